/*
 * Resets a unit record to link nothing, and switches its planes off or on for queries by walking
 * from planeChain along each plane's next until a negative index.
 */
#include "world/CollisionUnit.h"

#include "world/CollisionVolume.h"

void CollisionUnit::clear() {
    id = -1;
    planeChain = -1;
    nodeList = -1;
    prev = -1;
    next = -1;
}

void CollisionUnit::disablePlanes(CollisionVolume& volume) const {
    for (int32_t i = planeChain; i >= 0; i = volume.plane(i).next) volume.plane(i).flags |= COLLISION_PLANE_DISABLED;
}

void CollisionUnit::enablePlanes(CollisionVolume& volume) const {
    for (int32_t i = planeChain; i >= 0; i = volume.plane(i).next) volume.plane(i).flags &= ~COLLISION_PLANE_DISABLED;
}
