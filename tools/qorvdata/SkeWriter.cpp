/*
 * Turns skeletons into the bytes of an ske file. Both encodeSke overloads reduce their input to
 * one track per node and pass the list to write(), which checks it, adds up the sizes and then
 * appends a header, the node records and last the keys. The overload for sources builds full nodes
 * and completes their keys first, while the one for a loaded skeleton copies the keys as they
 * stand. The output string is first touched after the checks have passed, so a failed call leaves
 * it as it was and fills the error text.
 */
#include "SkeWriter.h"

#include <cstring>

#include "ByteAppend.h"

namespace qorvdata {

namespace {
void putRotation(std::string& out, const Rotation& r) {
    putF32(out, r.angle);
    putF32(out, r.x);
    putF32(out, r.y);
    putF32(out, r.z);
}

// The node is borrowed and the keys are owned: whatever holds the node must stay in place until
// write() has returned.
struct Track {
    const SkeletonNode* node;
    std::vector<PositionKey> positions;
    std::vector<RotationKey> rotations;
};

bool write(int32_t duration, const std::vector<Track>& tracks, std::string& out, std::string& error) {
    int64_t size = int64_t(kSkeletonNodeSize) * tracks.size();
    int64_t positionTotal = 0, rotationTotal = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const SkeletonNode& n = *tracks[i].node;
        // A parent has to stand earlier in the list: node 0 can have just -1, node 3 anything from
        // -1 to 2. Names stop at 63 characters so the 64-byte field keeps a closing zero.
        if (std::strlen(n.name) >= 64 || n.parent < -1 || n.parent >= int64_t(i)) {
            error = std::string("bad node '") + n.name + "': name of 64 characters or parent not before it";
            return false;
        }
        positionTotal += tracks[i].positions.size();
        rotationTotal += tracks[i].rotations.size();
    }
    size += kPositionKeySize * positionTotal + kRotationKeySize * rotationTotal;
    if (size > INT32_MAX || duration < 0) {
        error = "skeleton too large or of negative duration";
        return false;
    }
    out.clear();
    putI32(out, 0);
    // This size covers the node records and keys but not the header words around it.
    putI32(out, static_cast<int32_t>(size));
    putI32(out, 0);
    putI32(out, 0);
    putI32(out, static_cast<int32_t>(tracks.size()));
    putI32(out, 0);
    putI32(out, static_cast<int32_t>(positionTotal));
    putI32(out, static_cast<int32_t>(rotationTotal));
    putI32(out, duration);
    for (const auto& track : tracks) {
        const SkeletonNode& n = *track.node;
        // The zeroed buffer makes the bytes behind the name zero, whatever the node holds after
        // its terminator.
        char name[64] = {};
        std::memcpy(name, n.name, std::strlen(n.name));
        out.append(name, 64);
        putI32(out, n.parent);
        putVector(out, n.restPosition);
        putRotation(out, n.restRotation);
        putI32(out, static_cast<int32_t>(track.positions.size()));
        putI32(out, 0);
        putI32(out, static_cast<int32_t>(track.rotations.size()));
        putI32(out, 0);
    }
    // Keys carry no node number. They follow in node order, positions before rotations within a
    // node, so the counts in the node records are what separates them.
    for (const auto& track : tracks) {
        for (const auto& k : track.positions) {
            putI32(out, k.time);
            putI32(out, k.duration);
            putVector(out, k.position);
            putVector(out, k.delta);
        }
        for (const auto& k : track.rotations) {
            putI32(out, k.time);
            putI32(out, k.duration);
            putRotation(out, k.rotation);
            putRotation(out, k.delta);
        }
    }
    return true;
}
}  // namespace

bool encodeSke(const SkeSource& source, std::string& out, std::string& error) {
    // Sized once before the loop, because the tracks keep pointers to its elements and growth
    // would move them.
    std::vector<SkeletonNode> nodes(source.nodes.size());
    std::vector<Track> tracks;
    for (size_t i = 0; i < source.nodes.size(); ++i) {
        const SkeNodeSource& s = source.nodes[i];
        SkeletonNode& n = nodes[i];
        std::memset(&n, 0, sizeof n);
        if (s.name.size() >= sizeof n.name) {
            error = "node name '" + s.name + "' of 64 characters or more";
            return false;
        }
        std::memcpy(n.name, s.name.data(), s.name.size());
        n.parent = s.parent;
        n.restPosition = s.restPosition;
        n.restRotation = s.restRotation;
        Track track{&n, {}, {}};
        // Durations and deltas start as zero here; the two calls below fill them in place.
        for (const auto& k : s.positionKeys) track.positions.push_back({k.time, 0, k.position, Vector3::zero});
        for (const auto& k : s.rotationKeys) track.rotations.push_back({k.time, 0, k.rotation, {0, 0, 0, 0}});
        Skeleton::completePositionKeysBy(track.positions.data(), static_cast<int>(track.positions.size()));
        Skeleton::completeRotationKeysBy(track.rotations.data(), static_cast<int>(track.rotations.size()));
        tracks.push_back(std::move(track));
    }
    return write(source.duration, tracks, out, error);
}

bool encodeSke(const Skeleton& skeleton, std::string& out, std::string& error) {
    std::vector<Track> tracks;
    for (int i = 0; i < skeleton.nodeCount; ++i) {
        const SkeletonNode& n = skeleton.node(i);
        tracks.push_back({&n, std::vector<PositionKey>(n.positionKeys(), n.positionKeys() + n.positionKeyCount),
                          std::vector<RotationKey>(n.rotationKeys(), n.rotationKeys() + n.rotationKeyCount)});
    }
    return write(skeleton.duration, tracks, out, error);
}

}  // namespace qorvdata
