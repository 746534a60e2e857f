#pragma once
#include <cstdint>

#include "engine/Matrix4.h"
#include "engine/Vector3.h"
#include "world/BulletSpawnInfo.h"

struct CollisionPlane;

// The smoke trail of weapon kind 3: cross-sections written in turn at ringCount mod 20, the
// newest always the nose. The beam of weapon kind 7 keeps its eight edge points in the first
// two entries and its length in ringTime[0].
inline constexpr int kSmokeRingCount = 20;

// One record of the Stage's projectile pool.
struct BulletInfo {
    int32_t serial;
    int32_t isUsed;
    int32_t item;
    int32_t owner;
    const Matrix4* muzzleMatrix;
    Vector3 start;
    Vector3 endPoint;  // the world or actor hit point, or the end of the range
    const CollisionPlane* hitPlane;
    float age;
    float flightTime;  // age at which it arrives at endPoint
    Vector3 tail;      // position at the start of the step
    Vector3 head;      // position at its end
    Vector3 reportedHead;
    int32_t hasMoved;
    Vector3 velocity;  // units per second; for an instant weapon the whole path
    Vector3 step;
    int32_t hitActor;  // -1 none
    int32_t target;    // homing target actor, -1 none
    float homingTimer;
    Vector3 aimPoint;  // homing goal without a target
    int32_t hasExploded;
    Vector3 ringPoint[kSmokeRingCount][4];
    float ringTime[kSmokeRingCount];
    int32_t ringCount;
};
