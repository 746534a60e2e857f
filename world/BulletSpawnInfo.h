#pragma once
#include <cstdint>

#include "engine/Matrix4.h"
#include "engine/Vector3.h"

// A fire request handed to the projectile pool: an aimed shot (direction, spread and range
// apply) or a given one whose end point and hit plane another station already found.
struct BulletSpawnInfo {
    int32_t isGiven;
    int32_t item;         // ActorItemInfo index; negative: the request fails
    Vector3 start;        // muzzle point
    int32_t planeNumber;  // given shot: the collision plane hit at the end point, negative none; aimed: -1
    Vector3 direction;    // aimed shot: unit aim direction; given shot: the end point
    const Matrix4* muzzleMatrix;  // the muzzle the muzzle effect is placed by
};
