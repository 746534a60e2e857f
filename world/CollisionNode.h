#pragma once
#include <cstdint>

// One entry of a block's plane list or a unit's node list; references are indices (-1 none).
struct CollisionNode {
    int32_t plane;
    int32_t block;  // the block whose list holds it; none for a unit's node
    int32_t prev;
    int32_t next;

    void clear();
};
static_assert(sizeof(CollisionNode) == 16);
