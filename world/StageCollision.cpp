/*
 * Builds the stage's collision volume and answers two questions against it: how far a sphere can
 * move, and what a line hits first. The build sizes a grid from the area box, then adds the floor,
 * the solid ground layers and the objects' shapes, leaving a collision unit on the objects it
 * adds. Both queries depend on those units: they pick the animated objects near the motion and
 * pass them to the volume beside its own planes. The picked objects go into movingObjectList,
 * shared scratch that the next query overwrites.
 */
#include <cmath>
#include <cstdint>

#include "engine/ClassTags.h"
#include "engine/Matrix4.h"
#include "engine/Shape.h"
#include "world/Stage.h"

namespace {
// trunc(extent / cell), converted after clamping in float: NaN gives 0 and a huge quotient the
// largest int, both refused by the volume's set-up.
int32_t cellCountOf(float extent, float cell) {
    const float n = extent / cell;
    if (std::isnan(n)) return 0;
    // 2147483520 is the largest float below 2^31, so whatever gets past both limits converts
    // without overflow, which would be undefined. An extent of 100 over cells of 30 gives 3.
    if (n >= 2147483520.0f) return INT32_MAX;
    if (n <= -2147483520.0f) return -INT32_MAX;
    return static_cast<int32_t>(n);
}

float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool strictlyInside(const Vector3& p, const Vector3& lo, const Vector3& hi) {
    // A point on a face counts as outside, and so does a NaN coordinate.
    return lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z && p.z < hi.z;
}

float axisOf(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Whether the segment a-z misses the box by the clip test of the line query: both ends beyond
// one x face; otherwise the ends beyond an x face are moved onto it, then the same for y, then
// z (the last only tested). A value equal to the minimum counts as below.
bool segmentMissesBox(Vector3 a, Vector3 z, const Vector3& lo, const Vector3& hi) {
    for (int axis = 0; axis < 3; ++axis) {
        const float l = axisOf(lo, axis), h = axisOf(hi, axis);
        // Read afresh for each axis, because the cuts on earlier axes have moved the ends.
        const float va = axisOf(a, axis), vz = axisOf(z, axis);
        if ((va <= l && vz <= l) || (va >= h && vz >= h)) return true;
        if (axis == 2) break;
        // Move each end lying outside a face of this axis along the segment onto that face.
        auto moveOnto = [&](Vector3& end, const Vector3& other) {
            const float v = axisOf(end, axis), w = axisOf(other, axis);
            const float face = v <= l ? l : (v >= h ? h : v);
            if (face == v) return;
            // The divisor can't be zero: the test above returned if both ends lay beyond the same
            // face. With x from -10 to 10 and a box from -5 to 5, t is 0.25 for the first end,
            // which carries its y and z a quarter of the way too.
            const float t = (face - v) / (w - v);
            end = end + (other - end) * t;
        };
        // The second cut works from the uncut first end, so both follow the same segment without
        // the rounding of the first cut.
        const Vector3 oldA = a;
        moveOnto(a, z);
        moveOnto(z, oldA);
    }
    return false;
}
}  // namespace

// One cell over the whole area, with no margin or splitting and no planes added.
void Stage::setCollisionBounds() { collisionVolume.setBy(areaMin, areaMax, 1, 1, 1, 0.0f, 0, 0); }

void Stage::initCollisionVolume(float cellZ, float cellX, float cellY, float margin, int split, int depth) {
    reportProgressBy(0, 0, "init. collision volume");
    const int32_t nz = cellCountOf(areaMax.z - areaMin.z, cellZ);
    const int32_t nx = cellCountOf(areaMax.x - areaMin.x, cellX);
    const int32_t ny = cellCountOf(areaMax.y - areaMin.y, cellY);
    // The world box is the stage file's: one the grid cannot hold names that file, in the
    // volume's own words.
    if (groundFile[0]) {
        // A NaN extent, or an area thinner than one cell, ends up here as a count below 1. With no
        // ground file there is no name to report, and the volume's own set-up does the refusing.
        if (nz < 1 || nx < 1 || ny < 1)
            stageTag.errorTermination("non-zero size required(%dx%dx%d) in file %s - initCollisionVolume()", nz, nx,
                                      ny, groundFile);
        int64_t cells = 0;
        // Two 32-bit counts always fit in 64 bits, but the third factor may not: 3,000,000 cells a
        // side make 2.7e19. Pinning the product to the maximum makes the capacity test below still
        // fire.
        if (__builtin_mul_overflow(int64_t(nz), int64_t(nx), &cells) || __builtin_mul_overflow(cells, int64_t(ny), &cells))
            cells = INT64_MAX;
        if (cells > collisionVolume.blockIndexCapacity)
            stageTag.errorTermination("blockIndexTable overflow((%dx%dx%d=%lld)/%d) in file %s - initCollisionVolume()",
                                      nz, nx, ny, static_cast<long long>(cells), collisionVolume.blockIndexCapacity,
                                      groundFile);
    }
    collisionVolume.setBy(areaMin, areaMax, nz, nx, ny, margin, split, depth);

    reportProgressBy(0, 0, "add floor planes");
    if (floorType != 0) {
        const float y = areaMin.y;
        // Two triangles share a diagonal at the area's lowest y, wound so that their normals point
        // up. processWorldImpactBy leaves no scorch mark on planes with this flag.
        collisionVolume.addPlaneBy(COLLISION_PLANE_FLOOR_OR_SORTED, {areaMin.x, y, areaMin.z},
                                   {areaMin.x, y, areaMax.z}, {areaMax.x, y, areaMin.z}, nullptr, -1, -1, -1, -1);
        collisionVolume.addPlaneBy(COLLISION_PLANE_FLOOR_OR_SORTED, {areaMax.x, y, areaMin.z},
                                   {areaMin.x, y, areaMax.z}, {areaMax.x, y, areaMax.z}, nullptr, -1, -1, -1, -1);
    }

    // Every cell of a solid layer, also those the ground drawing leaves out: floors face up,
    // ceilings down.
    for (int i = 0; i < groundLayerCount && i < kGroundLayerLimit; ++i) {
        const GroundLayer& layer = groundLayers[i];
        if (layer.type != GROUND_LAYER_FLOOR && layer.type != GROUND_LAYER_CEILING) continue;
        const bool floor = layer.type == GROUND_LAYER_FLOOR;
        for (int r = 0; r < layer.nz; ++r) {
            reportProgressBy(0, r,
                             floor ? "add layer floor type planes row %d" : "add layer ceiling type planes row %d", r);
            for (int c = 0; c < layer.nx; ++c) {
                // A layer of nz by nx cells needs nz + 1 by nx + 1 vertices, since the last cell
                // reads one row and one column further.
                const Vector3& v00 = layer.vertexAt(r, c);
                const Vector3& v01 = layer.vertexAt(r, c + 1);
                const Vector3& v10 = layer.vertexAt(r + 1, c);
                const Vector3& v11 = layer.vertexAt(r + 1, c + 1);
                if (floor) {
                    collisionVolume.addPlaneBy(0, v00, v10, v01, nullptr, -1, -1, -1, -1);
                    collisionVolume.addPlaneBy(0, v01, v10, v11, nullptr, -1, -1, -1, -1);
                } else {
                    // Same diagonal as the floor, with the last two corners swapped in both
                    // triangles; that order alone turns the normal down.
                    collisionVolume.addPlaneBy(0, v00, v01, v10, nullptr, -1, -1, -1, -1);
                    collisionVolume.addPlaneBy(0, v01, v11, v10, nullptr, -1, -1, -1, -1);
                }
            }
        }
    }

    for (int i = 0; i < objectCount && i < kObjectPoolSize; ++i) {
        ObjectInstance& object = objectPool[i];
        // Cleared before the skip below, so an object that is hidden or has no collision can't
        // keep a unit from an earlier build. The queries pass over objects without one.
        object.collisionUnit = nullptr;
        if (object.isShown != 1 || (object.flags & OBJECT_NO_COLLISION) || !object.shape) continue;
        if (i % 2 == 0) reportProgressBy(0, i, "add object %d planes", i);
        // The slot number goes in as the unit's id, by which processWorldImpactBy finds the object
        // again.
        object.collisionUnit = collisionVolume.addShapeBy(i, *object.shape, &object.currentMatrix);
    }
}

int Stage::moveSphereBy(float radius, const Vector3& start, const Vector3& motion, float step, float bounce,
                        Vector3& outEnd, Vector3& outSlide, float& outRemaining, float* outPlane,
                        const Vector3* guide) {
    const Vector3 wanted = start + motion;
    // The wanted end is held inside the move area: from x = 90 a motion of 20 with a limit of 100
    // becomes a move of 10. An unclamped motion is passed on untouched, sparing it the rounding of
    // end - start.
    const Vector3 end{clampTo(wanted.x, moveAreaMin.x, moveAreaMax.x), clampTo(wanted.y, moveAreaMin.y, moveAreaMax.y),
                      clampTo(wanted.z, moveAreaMin.z, moveAreaMax.z)};
    const Vector3 move = end == wanted ? motion : end - start;

    // Animated objects whose shape box, grown by the sphere's reach, holds the start.
    const float reach = radius + move.length();
    const Vector3 grow{reach, reach, reach};
    movingObjectCount = 0;
    for (int i = 0; i < objectCount && i < kObjectPoolSize; ++i) {
        const ObjectInstance& object = objectPool[i];
        if (object.isShown != 1 || !object.isAnimated || !object.collisionUnit || object.collisionUnit->nodeList < 0 ||
            !object.shape)
            continue;
        // The shape's box is in model space, so the start is brought there. The volume gets the
        // motion matrices instead, the ones processWorldImpactBy applies to a plane's corners.
        const Vector3 local = transformPointBy(object.inverseCurrentMatrix, start);
        if (!strictlyInside(local, object.shape->boxMin - grow, object.shape->boxMax + grow)) continue;
        movingObjectList[movingObjectCount++] = {object.collisionUnit->nodeList, object.motionMatrix,
                                                 object.inverseMotionMatrix};
    }
    return collisionVolume.collideMovingSphereBy(radius, start, move, step, bounce, outEnd, outSlide, outRemaining,
                                                 outPlane, guide, movingObjectList, movingObjectCount);
}

const CollisionPlane* Stage::getLineHitBy(const Vector3& start, const Vector3& end, Vector3& outPoint) {
    movingObjectCount = 0;
    for (int i = 0; i < objectCount && i < kObjectPoolSize; ++i) {
        const ObjectInstance& object = objectPool[i];
        if (object.isShown != 1 || !object.isAnimated || !object.collisionUnit || object.collisionUnit->nodeList < 0 ||
            !object.shape)
            continue;
        const Vector3 a = transformPointBy(object.inverseCurrentMatrix, start);
        const Vector3 z = transformPointBy(object.inverseCurrentMatrix, end);
        // The box isn't grown here as it is for the sphere, because a line has no radius.
        if (segmentMissesBox(a, z, object.shape->boxMin, object.shape->boxMax)) continue;
        movingObjectList[movingObjectCount++] = {object.collisionUnit->nodeList, object.motionMatrix,
                                                 object.inverseMotionMatrix};
    }
    // Null means nothing was hit. A plane of an animated object comes back unmoved, so a caller
    // that needs its world corners must apply the object's motionMatrix.
    return collisionVolume.collideLineBy(start, end, outPoint, movingObjectList, movingObjectCount);
}
