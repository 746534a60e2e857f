#include "world/CollisionBlock.h"

namespace {
// One middle for building and searching, so a point is always looked for in the child it was
// filed under.
Vector3 middleOf(const Vector3& min, const Vector3& max) {
    return {min.x + (max.x - min.x) * 0.5f, min.y + (max.y - min.y) * 0.5f, min.z + (max.z - min.z) * 0.5f};
}
}  // namespace

void CollisionBlock::clear() {
    min = Vector3::zero;
    max = Vector3::zero;
    nodeList = -1;
    nodeCount = 0;
    split = 0;
    for (int32_t& c : child) c = -1;
    prev = -1;
    next = -1;
}

void CollisionBlock::getChildBoxBy(int i, Vector3& outMin, Vector3& outMax) const {
    const Vector3 mid = middleOf(min, max);
    outMin = {(i & 1) ? mid.x : min.x, (i & 4) ? mid.y : min.y, (i & 2) ? mid.z : min.z};
    outMax = {(i & 1) ? max.x : mid.x, (i & 4) ? max.y : mid.y, (i & 2) ? max.z : mid.z};
}

int CollisionBlock::childIndexOf(const Vector3& p) const {
    const Vector3 mid = middleOf(min, max);
    return (p.x >= mid.x ? 1 : 0) | (p.z >= mid.z ? 2 : 0) | (p.y >= mid.y ? 4 : 0);
}
