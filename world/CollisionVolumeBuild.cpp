#include <cmath>

#include "engine/GL.h"
#include "engine/Matrix4.h"
#include "engine/Shape.h"
#include "world/CollisionVolume.h"

namespace {
float axisOf(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// trunc(value) limited to lo..hi, clamped while still a float (a huge value or NaN has no
// defined truncation); NaN takes nanValue.
int32_t truncClamped(float value, int32_t lo, int32_t hi, int32_t nanValue) {
    if (std::isnan(value)) return nanValue;
    if (value <= static_cast<float>(lo)) return lo;
    if (value >= static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(value);
}
}  // namespace

CollisionPlane* CollisionVolume::addPlaneBy(uint32_t flags, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                            CollisionUnit* unit, int32_t partIndex, int32_t vertex0, int32_t vertex1,
                                            int32_t vertex2) {
    // A corner that is not finite is refused like a triangle outside the box, so the plane
    // indices stay the same on every station.
    if (!isFinite(p0) || !isFinite(p1) || !isFinite(p2)) return nullptr;
    const Vector3 lo{std::fmin(std::fmin(p0.x, p1.x), p2.x), std::fmin(std::fmin(p0.y, p1.y), p2.y),
                     std::fmin(std::fmin(p0.z, p1.z), p2.z)};
    const Vector3 hi{std::fmax(std::fmax(p0.x, p1.x), p2.x), std::fmax(std::fmax(p0.y, p1.y), p2.y),
                     std::fmax(std::fmax(p0.z, p1.z), p2.z)};
    const float m = margin;
    if (lo.x >= boxMax.x + m || lo.y >= boxMax.y + m || lo.z >= boxMax.z + m || hi.x <= boxMin.x - m ||
        hi.y <= boxMin.y - m || hi.z <= boxMin.z - m)
        return nullptr;

    CollisionPlane* plane = getNextFreePlanePtr();
    plane->setBy(flags, p0, p1, p2, indexOf(unit), partIndex, vertex0, vertex1, vertex2);

    int32_t first[3], last[3];
    for (int a = 0; a < 3; ++a) {
        const float origin = axisOf(boxMin, a), size = axisCellSize(a);
        const int32_t count = axisCount(a);
        // An empty range stays empty: first may reach count, last may drop to -1.
        first[a] = truncClamped((axisOf(lo, a) - m - origin) / size, 0, count, 0);
        last[a] = truncClamped((axisOf(hi, a) + m - origin) / size, -1, count - 1, count - 1);
    }
    for (int32_t y = first[1]; y <= last[1]; ++y) {
        for (int32_t z = first[2]; z <= last[2]; ++z) {
            for (int32_t x = first[0]; x <= last[0]; ++x) {
                const Vector3 cellMin{boxMin.x + static_cast<float>(x) * sizeX,
                                      boxMin.y + static_cast<float>(y) * sizeY,
                                      boxMin.z + static_cast<float>(z) * sizeZ};
                const Vector3 cellMax{cellMin.x + sizeX, cellMin.y + sizeY, cellMin.z + sizeZ};
                if (!plane->touchBoxBy(cellMin, cellMax, m)) continue;
                uint16_t& entry = blockIndexTable[(y * countZ + z) * countX + x];
                if (entry == kEmptyCell)
                    entry = static_cast<uint16_t>(indexOf(getNextFreeBlockPtrBy(cellMin, cellMax)));
                // The cell's block has the cell's box, just tested.
                insertTouchingPlaneBy(&block(entry), plane, depth);
            }
        }
    }
    return plane;
}

int CollisionVolume::insertPlaneBy(CollisionBlock* target, CollisionPlane* plane, int32_t levels) {
    if (!plane->touchBoxBy(target->min, target->max, margin)) return 0;
    if (target->nodeList >= 0 && node(target->nodeList).plane == indexOf(plane)) return 0;
    insertTouchingPlaneBy(target, plane, levels);
    return 1;
}

// Its callers rule out a plane already listed first here: the cell's and a new child's block
// meet a plane just taken (planes are never given back), and insertPlaneBy checks.
void CollisionVolume::insertTouchingPlaneBy(CollisionBlock* target, CollisionPlane* plane, int32_t levels) {
    const int32_t planeIndex = indexOf(plane);

    const int32_t blockIndex = indexOf(target);
    if (target->split) {
        for (int i = 0; i < 8; ++i) {
            if (target->child[i] < 0) {
                Vector3 childMin, childMax;
                target->getChildBoxBy(i, childMin, childMax);
                // A new child the plane misses would be taken, found empty and given back,
                // which leaves the pool as it was: only a pool without a free block tells, and
                // it ends the build as the take would.
                if (blocks.freeHead < 0) terminateWithPools("not enoush free block-getNextFreeBlockPtrBy()");
                if (!plane->touchBoxBy(childMin, childMax, margin)) continue;
                // A new child is empty and its box was just tested.
                target->child[i] = indexOf(getNextFreeBlockPtrBy(childMin, childMax));
                insertTouchingPlaneBy(&block(target->child[i]), plane, levels - 1);
                continue;
            }
            // A child here has planes or children, and keeps them: none is left empty.
            insertPlaneBy(&block(target->child[i]), plane, levels - 1);
        }
        return;
    }

    CollisionNode* added = getNextFreeNodePtr();
    const int32_t addedIndex = indexOf(added);
    added->plane = planeIndex;
    added->block = blockIndex;
    added->next = target->nodeList;
    if (target->nodeList >= 0) node(target->nodeList).prev = addedIndex;
    target->nodeList = addedIndex;
    ++target->nodeCount;

    if (target->nodeCount > splitCount && levels > 0) {
        for (int i = 0; i < 8; ++i) {
            Vector3 childMin, childMax;
            target->getChildBoxBy(i, childMin, childMax);
            target->child[i] = indexOf(getNextFreeBlockPtrBy(childMin, childMax));
        }
        target->split = 1;
        int32_t n = target->nodeList;
        target->nodeList = -1;
        target->nodeCount = 0;
        while (n >= 0) {
            const int32_t following = node(n).next;
            CollisionPlane& listed = this->plane(node(n).plane);
            for (int i = 0; i < 8; ++i) insertPlaneBy(&block(target->child[i]), &listed, levels - 1);
            releaseNodeBy(&node(n));
            n = following;
        }
        for (int i = 0; i < 8; ++i) {
            CollisionBlock& child = block(target->child[i]);
            if (child.nodeList < 0 && !child.split) {
                releaseBlockBy(&child);
                target->child[i] = -1;
            }
        }
    }
}

void CollisionVolume::addUnitPlaneBy(uint32_t flags, CollisionUnit* owner, int32_t partIndex, int32_t vertex0,
                                     int32_t vertex1, int32_t vertex2, const Vector3& p0, const Vector3& p1,
                                     const Vector3& p2) {
    CollisionPlane* added = addPlaneBy(flags, p0, p1, p2, owner, partIndex, vertex0, vertex1, vertex2);
    if (!added || !owner) return;
    const int32_t planeIndex = indexOf(added);
    added->prev = -1;
    added->next = owner->planeChain;
    if (owner->planeChain >= 0) plane(owner->planeChain).prev = planeIndex;
    owner->planeChain = planeIndex;

    CollisionNode* listed = getNextFreeNodePtr();
    const int32_t nodeIndex = indexOf(listed);
    listed->plane = planeIndex;
    listed->next = owner->nodeList;
    if (owner->nodeList >= 0) node(owner->nodeList).prev = nodeIndex;
    owner->nodeList = nodeIndex;
}

CollisionUnit* CollisionVolume::addShapeBy(int32_t id, const Shape& shape, const Matrix4* matrix) {
    Matrix4 m;
    if (matrix)
        m = *matrix;
    else
        qgl::glGetFloatv(qgl::GL_MODELVIEW_MATRIX, m.data());

    CollisionUnit* owner = getNextFreeUnitPtr();
    owner->id = id;
    for (int32_t k = 0; k < shape.partCount; ++k) {
        const ShapePart& part = shape.part(k);
        if (part.flags & SHAPE_PART_NO_COLLISION) continue;
        const uint32_t flags = (part.flags & SHAPE_PART_DEPTH_SORTED) ? COLLISION_PLANE_FLOOR_OR_SORTED : 0u;
        const Vector3* positions = part.positions();
        // A damaged shape's index outside its part's vertices adds no triangle.
        auto add = [&](int32_t a, int32_t b, int32_t c) {
            if (a < 0 || b < 0 || c < 0 || a >= part.vertexCount || b >= part.vertexCount || c >= part.vertexCount)
                return;
            addUnitPlaneBy(flags, owner, k, a, b, c, transformPointBy(m, positions[a]),
                           transformPointBy(m, positions[b]), transformPointBy(m, positions[c]));
        };
        const PrimitiveGroup* groups = part.groups();
        for (int32_t g = 0; g < part.groupCount; ++g) {
            const int32_t* idx = groups[g].indices();
            const int32_t count = groups[g].indexCount;
            switch (groups[g].kind) {
                case PRIMITIVE_TRIANGLES:
                    for (int32_t i = 0; i + 2 < count; i += 3) add(idx[i], idx[i + 1], idx[i + 2]);
                    break;
                case PRIMITIVE_TRIANGLE_STRIP:
                    // Odd triangles swap their first two corners, so the strip keeps one winding.
                    for (int32_t i = 2; i < count; ++i) {
                        if (i % 2 == 0)
                            add(idx[i - 2], idx[i - 1], idx[i]);
                        else
                            add(idx[i - 1], idx[i - 2], idx[i]);
                    }
                    break;
                case PRIMITIVE_TRIANGLE_FAN:
                    for (int32_t i = 2; i < count; ++i) add(idx[0], idx[i - 1], idx[i]);
                    break;
                default:
                    break;
            }
        }
    }
    return owner;
}
