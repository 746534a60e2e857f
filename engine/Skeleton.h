#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/Matrix4.h"
#include "engine/Rotation.h"
#include "engine/Shape.h"
#include "engine/Vector3.h"

// Times are milliseconds; a key's duration runs to the next key (0 for the last one) and its
// delta is the change up to the next key.
struct PositionKey {
    int32_t time;
    int32_t duration;
    Vector3 position;
    Vector3 delta;
};
constexpr int kPositionKeySize = 32;
static_assert(sizeof(PositionKey) == kPositionKeySize);

struct RotationKey {
    int32_t time;
    int32_t duration;
    Rotation rotation;  // absolute at this key
    Rotation delta;     // from this key to the next
};
constexpr int kRotationKeySize = 40;
static_assert(sizeof(RotationKey) == kRotationKeySize);

// One node: rest transform relative to its parent (which always comes first) and its tracks.
struct SkeletonNode {
    char name[64];
    int32_t parent;  // -1 for a root
    Vector3 restPosition;
    Rotation restRotation;
    int32_t positionKeyCount;
    int32_t positionKeysOffset;  // from this record, inside the skeleton's block
    int32_t rotationKeyCount;
    int32_t rotationKeysOffset;

    PositionKey* positionKeys() const { return relativeArray<PositionKey>(this, positionKeysOffset); }
    RotationKey* rotationKeys() const { return relativeArray<RotationKey>(this, rotationKeysOffset); }

    // m x the node's transform at time t (milliseconds), the position scaled first. A time
    // raised to the first position key's goes on to the rotation track only with carryRaisedTime:
    // a sampled skeleton does that, an animated unit keeps its tracks apart.
    void transformBy(Matrix4& m, int32_t t, float positionScale, bool carryRaisedTime) const;
};
constexpr int kSkeletonNodeSize = 112;
static_assert(sizeof(SkeletonNode) == kSkeletonNodeSize);

constexpr int kSkeletonHeaderSize = 36;

// The key in force at time t: key 0 with t raised to its time when t is earlier, else the
// last key whose time <= t. weight is the fraction of the way to the next key.
template <typename Key>
int findKeyBy(const Key* keys, int count, int32_t& t, float& weight) {
    int index = 0;
    if (t < keys[0].time) {
        t = keys[0].time;
    } else {
        int lo = 0, hi = count - 1;
        while (lo < hi) {
            int mid = lo + (hi - lo + 1) / 2;
            if (t < keys[mid].time)
                hi = mid - 1;
            else
                lo = mid;
        }
        index = lo;
    }
    const Key& key = keys[index];
    weight = key.duration < 1 ? 0.0f : static_cast<float>(double(t) - double(key.time)) / static_cast<float>(key.duration);
    return index;
}

// One animation: nodes with rest transforms and keyed tracks, in one block.
class Skeleton {
public:
    Skeleton() { clear(); }
    virtual ~Skeleton();
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    void clear();
    void release();

    // Picks the reader by the extension's first three letters: ske or ase.
    void loadFrom(const char* path, void* reservedMemory, int reservedSize);
    // Read from the file's position; fileName names the source in error reports, and for an
    // item of an archive, archivePath the archive it lies in.
    void loadSkeFormatFrom(FILE* file, void* reservedMemory, int reservedSize, const char* fileName = "",
                           const char* archivePath = nullptr);
    void loadAseFormatFrom(FILE* file, void* reservedMemory, int reservedSize, const char* fileName = "");

    // The node's local transform at duration x phase; the identity for a node it does not have.
    void getTransformBy(Matrix4& out, int node, float phase) const;

    // Durations and deltas of a track whose times and values are set.
    static void completePositionKeysBy(PositionKey* keys, int count);
    static void completeRotationKeysBy(RotationKey* keys, int count);

    SkeletonNode& node(int index) const { return nodes[index]; }

    int32_t dataSize;
    unsigned char* data;
    int32_t owned;
    int32_t nodeCount;
    SkeletonNode* nodes;
    int32_t positionKeyTotal;
    int32_t rotationKeyTotal;
    int32_t duration;

};

// m x the drawing interface's rotation for an angle in radians (passed on in degrees), left
// out when the direction is (0, 0, 0).
void turnMatrixBy(Matrix4& m, float radians, float x, float y, float z);
// Time within duration x phase, truncated and limited to 0..duration.
int32_t timeOfPhaseBy(int32_t duration, float phase);
