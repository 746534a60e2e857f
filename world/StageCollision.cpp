#include "world/Stage.h"

namespace {
float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

void Stage::setCollisionBounds() { collisionVolume.setBy(areaMin, areaMax, 1, 1, 1, 0.0f, 0, 0); }

int Stage::moveSphereBy(float radius, const Vector3& start, const Vector3& motion, float step, float bounce,
                        Vector3& outEnd, Vector3& outSlide, float& outRemaining, float* outPlane,
                        const Vector3* guide) {
    const Vector3 wanted = start + motion;
    const Vector3 end{clampTo(wanted.x, groundAreaMin.x, groundAreaMax.x),
                      clampTo(wanted.y, groundAreaMin.y, groundAreaMax.y),
                      clampTo(wanted.z, groundAreaMin.z, groundAreaMax.z)};
    const Vector3 move = end == wanted ? motion : end - start;
    movingObjectCount = 0;
    return collisionVolume.collideMovingSphereBy(radius, start, move, step, bounce, outEnd, outSlide, outRemaining,
                                                 outPlane, guide, movingObjectList, movingObjectCount);
}

const CollisionPlane* Stage::getLineHitBy(const Vector3& start, const Vector3& end, Vector3& outPoint) {
    movingObjectCount = 0;
    return collisionVolume.collideLineBy(start, end, outPoint, movingObjectList, movingObjectCount);
}
