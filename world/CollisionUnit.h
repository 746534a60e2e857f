#pragma once
#include <cstdint>

class CollisionVolume;

// The planes of one added shape: a chain through the planes' prev and next, and one node per
// plane in the same order (what a moving object's query walks). References are indices.
struct CollisionUnit {
    int32_t id;  // -1 in a fresh record
    int32_t planeChain;
    int32_t nodeList;
    int32_t prev;  // free list
    int32_t next;

    void clear();
    // Set or clear the disabled bit of every plane of the chain: the world part of every
    // query skips them while the owner moves or is hidden.
    void disablePlanes(CollisionVolume& volume) const;
    void enablePlanes(CollisionVolume& volume) const;
};
static_assert(sizeof(CollisionUnit) == 20);
