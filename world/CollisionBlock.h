#pragma once
#include <cstdint>

#include "engine/Vector3.h"

// A grid cell's octree block: a leaf lists the planes within the margin of its box; a split
// block has children instead. Child i takes the upper half in x with bit 0, in z with bit 1,
// in y with bit 2. References are indices (-1 none).
struct CollisionBlock {
    Vector3 min;  // the box, without the margin
    Vector3 max;
    int32_t nodeList;
    int32_t nodeCount;
    int32_t split;
    int32_t child[8];
    int32_t prev;  // free list
    int32_t next;

    void clear();
    // The half of this block's box that child i covers.
    void getChildBoxBy(int i, Vector3& outMin, Vector3& outMax) const;
    // The child whose half holds p (upper halves from the middle on).
    int childIndexOf(const Vector3& p) const;
};
static_assert(sizeof(CollisionBlock) == 76);
