#pragma once
#include <cmath>

#include "engine/Vector3.h"
#include "world/ComponentRecords.h"

// Points another station may name for a shot: finite, and within 100 km of the origin (every
// stage lies well inside), so no sum or difference of two of them overflows.
inline constexpr float kWorldPointLimit = 1.0e7f;
inline bool isWorldPoint(const Vector3& p) {
    return std::fabs(p.x) <= kWorldPointLimit && std::fabs(p.y) <= kWorldPointLimit &&
           std::fabs(p.z) <= kWorldPointLimit;
}

// The values of a weapon record that its projectiles use.
struct BulletWeapon {
    int damageMode;
    int damage;
    float range;
    float bulletSpeed;  // 0 or less: the shot arrives at once
    float spread;
    float effectSize;
    float splashRadius;
    int kind;  // weaponKind 0-9
    int fireSound;
    int hitSound;
    float homingRate;  // tenths of a degree per steering step; 0 no homing
    float knockback;

    static BulletWeapon of(const ActorItemInfo& w) {
        return {w.intAt(itemWord::damageMode),     w.intAt(itemWord::damage),       w.floatAt(itemWord::range),
                w.floatAt(itemWord::bulletSpeed),  w.floatAt(itemWord::spread),     w.floatAt(itemWord::effectSize),
                w.floatAt(itemWord::splashRadius), w.intAt(itemWord::weaponKind),   w.intAt(itemWord::fireSound),
                w.intAt(itemWord::hitSound),       w.floatAt(itemWord::homingRate), w.floatAt(itemWord::knockback)};
    }
    bool isHoming() const { return homingRate > 0.0f; }
};
