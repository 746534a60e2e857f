#pragma once
#include <cstdint>

#include "engine/Vector3.h"

// One solid triangle of the collision volume, with everything the tests need of it derived once
// when it is added. References to other records are indices into the volume's arrays (-1 none),
// so a plane is the same 168 bytes in every build and its index can travel to peers.
struct CollisionPlane {
    struct EdgePlane {
        Vector3 n;
        float d;
    };

    uint32_t flags;  // bit 0 disabled; bit 4 floor or depth-sorted part (carried, not read)
    Vector3 p[3];
    Vector3 edge[3];
    Vector3 normal;
    float d;
    EdgePlane edgePlane[3];
    int32_t unit;  // owning CollisionUnit
    int32_t partIndex;
    int32_t vertexIndex[3];
    int32_t prev;  // free list while free, the unit's plane chain while used
    int32_t next;

    // Every value field 0, every reference none.
    void clear();
    void setBy(uint32_t newFlags, const Vector3& p0, const Vector3& p1, const Vector3& p2, int32_t unitIndex,
               int32_t part, int32_t vertex0, int32_t vertex1, int32_t vertex2);
    // 1 when the triangle touches the axis-aligned box grown by margin on every side. It may
    // answer 1 for a box it only nearly touches, never 0 for one it crosses.
    int touchBoxBy(const Vector3& boxMin, const Vector3& boxMax, float margin) const;
    // 1 when the segment crosses the triangle's inside: the point and its distance to end.
    int hitLineBy(const Vector3& start, const Vector3& end, Vector3& outPoint, float& outDistance) const;
};
static_assert(sizeof(CollisionPlane) == 168);

enum CollisionPlaneFlag : uint32_t {
    COLLISION_PLANE_DISABLED = 1,
    COLLISION_PLANE_FLOOR_OR_SORTED = 16,
};

// The one near-zero threshold of the collision geometry.
inline constexpr float kCollisionEpsilon = 1e-8f;

void setVector4By(float* out, float x, float y, float z, float w);

// A sphere of radius r moving from start by motion against the plane: 1 on contact, with the
// centre at contact, the slide to go on with, the remaining length and the contact plane
// (normal and distance). outCentre receives start + motion first, so a 0 leaves the free end
// there. guide (or null) restricts the slide to the direction across both it and the normal.
int sweepSphereBy(const CollisionPlane& plane, float r, const Vector3& start, const Vector3& motion, float bounce,
                  Vector3& outCentre, Vector3& outSlide, float& outRemaining, float* outPlane, const Vector3* guide);
