/*
 * Loads keyframed node animations from a binary format or an ASE text export, and evaluates a
 * node's local transform at a given time. Both readers leave the same layout in one block: the
 * node table first, then key tracks that the nodes reach through relative offsets. The binary
 * reader takes key durations and deltas as stored, while the text reader computes them once the
 * key values are final. For sampling, getTransformBy turns a phase into a time, and transformBy
 * finds the key in force on both tracks and moves from it towards the next.
 */
#include "engine/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/DataMemory.h"
#include "engine/FileHelpers.h"
#include "engine/LineReader.h"
#include "platform/base/GamePath.h"

namespace {

// Translation times rotation, so a point is turned about the node's origin first and moved
// afterwards.
Matrix4 translatedRotation(const Vector3& position, const Rotation& rotation) {
    Matrix4 t = Matrix4::identity, m, out;
    translateMatrixBy(t, position.x, position.y, position.z);
    rotationToMatrixBy(m, rotation);
    return multiplyMatrixBy(out, t, m);
}

// The difference of two int32 times can need 33 bits: 2147483647 - (-1) is 2147483648 and comes
// back as 2147483647.
int32_t clampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void turnMatrixBy(Matrix4& m, float radians, float x, float y, float z) {
    // Rotations zeroed for a last key or for a node without a rest rotation arrive here with no
    // axis, and leave m as it is.
    if (x == 0.0f && y == 0.0f && z == 0.0f) return;
    rotateMatrixBy(m, radians * 57.295776f, x, y, z);
}

// The product is formed in double because a float cannot hold every int32 exactly. Duration 1000
// with phase 0.75 gives 750, and phase 1.5 gives 1000. The negated test also sends a NaN phase to
// 0.
int32_t timeOfPhaseBy(int32_t duration, float phase) {
    double t = std::trunc(double(duration) * double(phase));
    if (!(t > 0.0)) return 0;
    if (t >= double(duration)) return duration;
    return static_cast<int32_t>(t);
}

Skeleton::~Skeleton() { release(); }

// Forgets the block without freeing it, so a skeleton that holds data has to go through release
// instead.
void Skeleton::clear() {
    dataSize = 0;
    data = nullptr;
    owned = 0;
    nodeCount = 0;
    nodes = nullptr;
    positionKeyTotal = 0;
    rotationKeyTotal = 0;
    duration = 0;
}

void Skeleton::release() {
    // A block placed in the caller's reserved memory is not marked owned and stays with the
    // caller.
    if (owned) std::free(data);
    clear();
}

void Skeleton::loadFrom(const char* path, void* reservedMemory, int reservedSize) {
    bool ske = extensionIs(path, "ske");
    bool ase = !ske && extensionIs(path, "ase");
    FILE* file = platform::openGameFile(path, "rb");
    if (!file) skeletonTag.errorTermination("can not read file %s-loadFrom()", path);
    // Closes the file on every way out of the function, including an exception from a reader.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);
    if (!ske && !ase)
        skeletonTag.errorTermination("can't figure out what the format of the file(%s) is-loadFrom()", path);
    if (ske)
        loadSkeFormatFrom(file, reservedMemory, reservedSize, path);
    else
        loadAseFormatFrom(file, reservedMemory, reservedSize, path);
}

// Reads the header, then the whole node table, then the keys node by node, positions before
// rotations. The reads are strictly sequential, so their order is the file format.
void Skeleton::loadSkeFormatFrom(FILE* file, void* reservedMemory, int reservedSize, const char* fileName,
                                 const char* archivePath) {
    release();
    // Drops the half-filled block before reporting. The code after a check relies on control not
    // coming back, because release has set nodes to null.
    auto damaged = [&](const char* what) {
        release();
        // An item's name alone does not tell the user which file to replace.
        if (archivePath)
            skeletonTag.errorTermination("damaged skeleton item(%s) in file(%s): %s-loadSkeFormatFrom()", fileName,
                                         archivePath, what);
        skeletonTag.errorTermination("damaged skeleton file(%s): %s-loadSkeFormatFrom()", fileName, what);
    };
    auto readInto = [&](void* dst, int64_t size) {
        if (size > 0 && std::fread(dst, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
            damaged("truncated");
    };
    unsigned char header[kSkeletonHeaderSize];
    readInto(header, kSkeletonHeaderSize);
    int32_t size = loadI32(header + 4);
    int32_t count = loadI32(header + 16);
    int32_t length = loadI32(header + 32);
    if (size < 0 || count < 0) damaged("negative size");
    // Multiplied in 64 bits: 40000000 nodes of 112 bytes are 4480000000, which would wrap in an
    // int32 and could pass the test.
    if (int64_t(kSkeletonNodeSize) * count > size) damaged("nodes do not fit dataSize");
    // Accepts 0 to 2147483646, the same range the ASE reader allows.
    if (length < 0 || length == INT32_MAX) damaged("duration");

    takeDataMemory(data, owned, dataSize, size, reservedMemory, reservedSize, skeletonTag);
    nodeCount = count;
    nodes = reinterpret_cast<SkeletonNode*>(data);
    positionKeyTotal = loadI32(header + 24);
    rotationKeyTotal = loadI32(header + 28);
    duration = length;

    for (int i = 0; i < nodeCount; ++i) {
        unsigned char r[kSkeletonNodeSize];
        readInto(r, kSkeletonNodeSize);
        SkeletonNode& n = nodes[i];
        std::memcpy(n.name, r, sizeof n.name);
        // The name is used as a C string later, so its terminator must lie within the 64 bytes.
        if (!std::memchr(n.name, '\0', sizeof n.name)) damaged("node name of 64 characters");
        n.parent = loadI32(r + 64);
        n.restPosition = {loadF32(r + 68), loadF32(r + 72), loadF32(r + 76)};
        n.restRotation = {loadF32(r + 80), loadF32(r + 84), loadF32(r + 88), loadF32(r + 92)};
        n.positionKeyCount = loadI32(r + 96);
        n.rotationKeyCount = loadI32(r + 104);
        // The record's own offset fields, at bytes 100 and 108, are skipped; the second pass sets
        // the offsets from where the keys are placed.
        n.positionKeysOffset = 0;
        n.rotationKeysOffset = 0;
        // Node 3 may name -1, 0, 1 or 2. This keeps parents ahead of their children and rules out
        // cycles.
        if (n.parent < -1 || n.parent >= i) damaged("parent not before its node");
        if (n.positionKeyCount < 0 || n.rotationKeyCount < 0) damaged("negative key count");
    }
    // Keys begin right behind the node table, at byte 336 for three nodes.
    int64_t offset = int64_t(kSkeletonNodeSize) * nodeCount;
    for (int i = 0; i < nodeCount; ++i) {
        SkeletonNode& n = nodes[i];
        const int64_t positionBytes = int64_t(kPositionKeySize) * n.positionKeyCount;
        const int64_t rotationBytes = int64_t(kRotationKeySize) * n.rotationKeyCount;
        // Both tracks are checked before either is written. From offset 336, ten position keys
        // (320 bytes) and five rotation keys (200 bytes) end at 856, which must not exceed
        // dataSize.
        if (offset + positionBytes + rotationBytes > dataSize) damaged("keys do not fit dataSize");
        unsigned char* at = data + offset;
        // Has to be set before the loop, since positionKeys() goes through it. For node 1, whose
        // record starts at byte 112, keys at byte 336 give an offset of 224.
        n.positionKeysOffset = relativeOffset(&n, at);
        for (int k = 0; k < n.positionKeyCount; ++k) {
            unsigned char r[kPositionKeySize];
            readInto(r, kPositionKeySize);
            PositionKey& key = n.positionKeys()[k];
            key.time = loadI32(r);
            key.duration = loadI32(r + 4);
            key.position = {loadF32(r + 8), loadF32(r + 12), loadF32(r + 16)};
            key.delta = {loadF32(r + 20), loadF32(r + 24), loadF32(r + 28)};
        }
        n.rotationKeysOffset = relativeOffset(&n, at + positionBytes);
        for (int k = 0; k < n.rotationKeyCount; ++k) {
            unsigned char r[kRotationKeySize];
            readInto(r, kRotationKeySize);
            RotationKey& key = n.rotationKeys()[k];
            key.time = loadI32(r);
            key.duration = loadI32(r + 4);
            key.rotation = {loadF32(r + 8), loadF32(r + 12), loadF32(r + 16), loadF32(r + 20)};
            key.delta = {loadF32(r + 24), loadF32(r + 28), loadF32(r + 32), loadF32(r + 36)};
        }
        offset += positionBytes + rotationBytes;
    }
}

// Expects times in ascending order. Keys at 0 and 330 with x 1 and 4 give the first a duration of
// 330 and a delta x of 3. Two keys at the same time give a duration of 0, which findKeyBy turns
// into weight 0.
void Skeleton::completePositionKeysBy(PositionKey* keys, int count) {
    for (int k = 0; k < count; ++k) {
        if (k + 1 < count) {
            keys[k].duration = clampToInt32(int64_t(keys[k + 1].time) - keys[k].time);
            keys[k].delta = keys[k + 1].position - keys[k].position;
        } else {
            // With no next key, the zero duration holds the last position for later times.
            keys[k].duration = 0;
            keys[k].delta = Vector3::zero;
        }
    }
}

// Finds the turn that leads from one key to the next when applied after the first. About one
// shared axis, keys at 30 and 75 degrees give a delta of 45 degrees.
void Skeleton::completeRotationKeysBy(RotationKey* keys, int count) {
    for (int k = 0; k < count; ++k) {
        if (k + 1 < count) {
            keys[k].duration = clampToInt32(int64_t(keys[k + 1].time) - keys[k].time);
            Matrix4 here, next, back, step;
            rotationToMatrixBy(here, keys[k].rotation);
            rotationToMatrixBy(next, keys[k + 1].rotation);
            // The transpose of a pure rotation is its inverse, so here x step equals next.
            transposeMatrixBy(back, here);
            keys[k].delta.setMatrixBy(multiplyMatrixBy(step, back, next));
        } else {
            keys[k].duration = 0;
            keys[k].delta = {0.0f, 0.0f, 0.0f, 0.0f};
        }
    }
}

// Samples with the position unscaled and a raised time carried over to the rotation track.
void Skeleton::getTransformBy(Matrix4& out, int index, float phase) const {
    out = Matrix4::identity;
    if (index < 0 || index >= nodeCount) return;
    nodes[index].transformBy(out, timeOfPhaseBy(duration, phase), 1.0f, true);
}

// Multiplies the translation and then the rotation onto m, so m should already hold the transform
// the node hangs from.
void SkeletonNode::transformBy(Matrix4& m, int32_t t, float positionScale, bool carryRaisedTime) const {
    Vector3 position = restPosition;
    if (positionKeyCount > 0) {
        // findKeyBy may raise the time it is given, so it works on a copy. With a first key at 100
        // and t of 40, the copy becomes 100 and t changes only if carryRaisedTime is set.
        int32_t trackTime = t;
        float w;
        const PositionKey& key = positionKeys()[findKeyBy(positionKeys(), positionKeyCount, trackTime, w)];
        // The track replaces the rest position and is not added to it. A key at 0 with duration
        // 200 and delta x 8 gives, at time 50, weight 0.25 and x moved by 2.
        position = key.position + key.delta * w;
        if (carryRaisedTime) t = trackTime;
    }
    position *= positionScale;
    translateMatrixBy(m, position.x, position.y, position.z);
    if (rotationKeyCount == 0) {
        turnMatrixBy(m, restRotation.angle, restRotation.x, restRotation.y, restRotation.z);
    } else {
        int32_t trackTime = t;
        float w;
        const RotationKey& key = rotationKeys()[findKeyBy(rotationKeys(), rotationKeyCount, trackTime, w)];
        turnMatrixBy(m, key.rotation.angle, key.rotation.x, key.rotation.y, key.rotation.z);
        // The delta is applied after the key's rotation, matching how completeRotationKeysBy
        // derives it. Scaling the angle alone keeps the axis fixed: half of 0.8 radians is 0.4.
        turnMatrixBy(m, w * key.delta.angle, key.delta.x, key.delta.y, key.delta.z);
    }
}

namespace {

// The asterisk counts as a separator, so keywords are compared without the one that leads them in
// the file.
constexpr const char* kAseSeparators = "* \t";
constexpr int kMaxAseWords = 8;

// The first word of an ASE line and the words after it.
struct AseLine {
    char text[kTextLineSize];
    // Splitting works on this copy, leaving text whole so that quoted() can still read names with
    // spaces in them.
    char copy[kTextLineSize];
    char* words[kMaxAseWords];
    int count = 0;

    bool readFrom(FILE* file) {
        if (!readTextLineFrom(file, text)) return false;
        std::memcpy(copy, text, sizeof text);
        count = splitWordsBy(copy, kAseSeparators, words, kMaxAseWords);
        return true;
    }
    bool is(const char* keyword) const { return count > 0 && std::strcmp(words[0], keyword) == 0; }
    // A missing word reads as 0, so a short line yields zeros instead of an error.
    double number(int index) const { return index < count ? std::strtod(words[index], nullptr) : 0.0; }
    float real(int index) const { return static_cast<float>(number(index)); }
    // The text between the line's first pair of double quotes (empty without one); false when
    // it does not fit.
    bool quoted(char* out, size_t outSize) const {
        const char* open = std::strchr(text, '"');
        const char* close = open ? std::strchr(open + 1, '"') : nullptr;
        size_t length = close ? static_cast<size_t>(close - open - 1) : 0;
        // One byte is kept for the terminator: 63 characters fit a 64-byte buffer, 64 do not.
        if (length >= outSize) return false;
        if (length) std::memcpy(out, open + 1, length);
        out[length] = '\0';
        return true;
    }
};

// Shared by the counting and the filling pass, so that both recognise the same lines as position
// keys.
bool isPositionKeyLine(const AseLine& line) {
    return line.is("CONTROL_TCB_POS_KEY") || line.is("CONTROL_BEZIER_POS_KEY");
}

// z up in the file, y up here.
Vector3 fromFileAxes(float a, float b, float c) { return {a, c, -b}; }

}  // namespace

// Reads the text twice: once to count objects and keys for a single allocation, once to fill it.
// Afterwards rest transforms are made relative to their parents and the tracks are completed.
void Skeleton::loadAseFormatFrom(FILE* file, void* reservedMemory, int reservedSize, const char* fileName) {
    release();
    const long start = std::ftell(file);
    auto refuse = [&](const char* what) {
        release();
        skeletonTag.errorTermination("damaged animation file(%s): %s-loadAseFormatFrom()", fileName, what);
    };
    AseLine line;

    // The counts are an upper limit. Keys under a camera are counted too, though the second pass
    // skips them, so the block may end with spare room.
    int64_t nodesCounted = 0, positionKeys = 0, rotationKeys = 0;
    while (line.readFrom(file)) {
        if (line.is("GEOMOBJECT"))
            ++nodesCounted;
        else if (isPositionKeyLine(line))
            ++positionKeys;
        else if (line.is("CONTROL_TCB_ROT_KEY"))
            ++rotationKeys;
    }
    // A file without objects leaves an empty skeleton and is not an error.
    if (nodesCounted == 0) return;
    const int64_t size = int64_t(kSkeletonNodeSize) * nodesCounted + int64_t(kRotationKeySize) * rotationKeys +
                         int64_t(kPositionKeySize) * positionKeys;
    if (size > INT32_MAX) skeletonTag.errorTermination("insufficient memory for dataMemory(%lld)-loadFrom()", (long long)size);
    takeDataMemory(data, owned, dataSize, static_cast<int32_t>(size), reservedMemory, reservedSize, skeletonTag);
    nodes = reinterpret_cast<SkeletonNode*>(data);
    nodeCount = 0;

    // Back to where reading began, which need not be the start of the file; the seek also clears
    // the end-of-file state.
    std::fseek(file, start < 0 ? 0 : start, SEEK_SET);
    int64_t msPerFrame = 33, ticksPerFrame = 160, lastFrame = 0, length = 0;
    int64_t freeOffset = int64_t(kSkeletonNodeSize) * nodesCounted;
    bool readingNode = false;
    // Ticks become whole frames before milliseconds. With 160 ticks and 33 ms per frame, tick 330
    // is frame 2 and time 66. The negated comparison refuses NaN as well, before the cast.
    auto keyTime = [&](double ticks) {
        if (!(std::fabs(ticks) < 2147483648.0)) refuse("key time");
        int64_t time = (static_cast<int64_t>(ticks) / ticksPerFrame) * msPerFrame;
        if (time < INT32_MIN || time > INT32_MAX) refuse("key time");
        return static_cast<int32_t>(time);
    };
    // Hands out the block front to back. Keys of one track are requested in a row and so form an
    // array.
    auto place = [&](int64_t bytes) {
        if (freeOffset + bytes > dataSize) refuse("keys");
        unsigned char* at = data + freeOffset;
        freeOffset += bytes;
        return at;
    };

    while (line.readFrom(file)) {
        if (line.is("SCENE_LASTFRAME")) {
            // Limited before the cast, because converting a double beyond the int64 range is
            // undefined.
            lastFrame = static_cast<int64_t>(std::clamp(line.number(1), -1e12, 1e12));
        } else if (line.is("SCENE_FRAMESPEED")) {
            int64_t speed = static_cast<int64_t>(std::clamp(line.number(1), -1e12, 1e12));
            if (speed == 0) refuse("SCENE_FRAMESPEED of 0");
            msPerFrame = 1000 / speed;
            // Uses the last frame read so far, so SCENE_LASTFRAME has to come before this line.
            // Speed 30 and last frame 100 give 33 ms per frame and a duration of 3300.
            length = msPerFrame * lastFrame;
            if (length < 0 || length >= INT32_MAX) refuse("duration");
        } else if (line.is("SCENE_TICKSPERFRAME")) {
            ticksPerFrame = static_cast<int64_t>(std::clamp(line.number(1), -1e12, 1e12));
            if (ticksPerFrame == 0) refuse("SCENE_TICKSPERFRAME of 0");
        } else if (line.is("GEOMOBJECT")) {
            if (nodeCount >= nodesCounted) refuse("objects");
            SkeletonNode& n = nodes[nodeCount++];
            std::memset(&n, 0, sizeof n);
            n.parent = -1;
            // A node that turns out to have no keys still gets offsets into the block, with counts
            // of 0.
            n.positionKeysOffset = relativeOffset(&n, data + freeOffset);
            n.rotationKeysOffset = n.positionKeysOffset;
            readingNode = true;
        } else if (line.is("CAMERAOBJECT")) {
            // Lines that follow belong to the camera and are ignored until the next GEOMOBJECT.
            readingNode = false;
        } else if (readingNode) {
            SkeletonNode& n = nodes[nodeCount - 1];
            if (line.is("NODE_NAME")) {
                if (!line.quoted(n.name, sizeof n.name)) refuse("node name of 64 characters");
            } else if (line.is("NODE_PARENT")) {
                char name[kTextLineSize];
                // The result needs no check: quoted text is shorter than its line, and this buffer
                // is as large as a line.
                line.quoted(name, sizeof name);
                int parent = -1;
                // Searches earlier nodes alone, so a parent must be listed before its children;
                // the first of several equal names wins.
                for (int i = 0; i < nodeCount - 1 && parent < 0; ++i)
                    if (std::strcmp(nodes[i].name, name) == 0) parent = i;
                if (parent < 0) {
                    release();
                    skeletonTag.errorTermination("can't find parent part(%s) in file(%s)-loadAseFormatFrom()", name,
                                                 fileName);
                }
                n.parent = parent;
            } else if (line.is("TM_POS")) {
                n.restPosition = fromFileAxes(line.real(1), line.real(2), line.real(3));
            } else if (line.is("TM_ROTAXIS")) {
                Vector3 d = fromFileAxes(line.real(1), line.real(2), line.real(3));
                n.restRotation.x = d.x, n.restRotation.y = d.y, n.restRotation.z = d.z;
            } else if (line.is("TM_ROTANGLE")) {
                // The sign is flipped here and for rotation keys alike, so rest and keyed
                // rotations turn the same way.
                n.restRotation.angle = -line.real(1);
            } else if (line.is("CONTROL_POS_TCB") || line.is("CONTROL_POS_BEZIER")) {
                n.positionKeysOffset = relativeOffset(&n, data + freeOffset);
                n.positionKeyCount = 0;
                // Consumes the lines up to the closing brace itself, so the outer loop does not
                // see the keys.
                while (line.readFrom(file) && !(line.count > 0 && line.words[0][0] == '}')) {
                    if (!isPositionKeyLine(line)) continue;
                    auto* key = reinterpret_cast<PositionKey*>(place(kPositionKeySize));
                    key->time = keyTime(line.number(1));
                    key->position = fromFileAxes(line.real(2), line.real(3), line.real(4));
                    ++n.positionKeyCount;
                }
            } else if (line.is("CONTROL_ROT_TCB")) {
                n.rotationKeysOffset = relativeOffset(&n, data + freeOffset);
                n.rotationKeyCount = 0;
                while (line.readFrom(file) && !(line.count > 0 && line.words[0][0] == '}')) {
                    if (!line.is("CONTROL_TCB_ROT_KEY")) continue;
                    auto* key = reinterpret_cast<RotationKey*>(place(kRotationKeySize));
                    key->time = keyTime(line.number(1));
                    Vector3 d = fromFileAxes(line.real(2), line.real(3), line.real(4));
                    key->rotation = {-line.real(5), d.x, d.y, d.z};
                    // The file keys each step; the track holds absolute rotations.
                    if (n.rotationKeyCount > 0) {
                        // Copied first, since key->rotation is both an input and the result. Steps
                        // of 10, 20 and 30 degrees about one axis become 10, 30 and 60.
                        Rotation step = key->rotation;
                        composeRotationBy(key->rotation, step, (key - 1)->rotation);
                    }
                    ++n.rotationKeyCount;
                }
            }
        }
    }
    duration = static_cast<int32_t>(length);

    // Rest transforms relative to the parent, from the last node back, so that each parent is
    // still absolute when its children use it.
    for (int i = nodeCount - 1; i >= 0; --i) {
        SkeletonNode& n = nodes[i];
        if (n.parent < 0) continue;
        const SkeletonNode& p = nodes[n.parent];
        Matrix4 parentInverse = Matrix4::identity, relative;
        // The parent's inverse times the node's absolute transform: with an unrotated parent at x
        // 10, a child at x 12 ends up at x 2. Keys are not converted.
        invertMatrixBy(parentInverse, translatedRotation(p.restPosition, p.restRotation));
        multiplyMatrixBy(relative, parentInverse, translatedRotation(n.restPosition, n.restRotation));
        n.restPosition = {relative[12], relative[13], relative[14]};
        n.restRotation.setMatrixBy(relative);
    }
    // Summed from the nodes instead of reusing the first pass, whose counts may include skipped
    // keys.
    positionKeyTotal = rotationKeyTotal = 0;
    for (int i = 0; i < nodeCount; ++i) {
        SkeletonNode& n = nodes[i];
        completePositionKeysBy(n.positionKeys(), n.positionKeyCount);
        completeRotationKeysBy(n.rotationKeys(), n.rotationKeyCount);
        positionKeyTotal += n.positionKeyCount;
        rotationKeyTotal += n.rotationKeyCount;
    }
}
