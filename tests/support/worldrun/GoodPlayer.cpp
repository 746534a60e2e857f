#include "tests/support/worldrun/GoodPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Angle.h"

namespace {

// The ammunition kind an item point's cells give, -1 for any other item.
int cellKindOf(int type) {
    static const int kinds[6] = {0, 0, 1, 2, 3, 3};
    return type >= 0 && type < 6 ? kinds[type] : -1;
}

// The nearest present item point that the mech needs now: cells of a kind its weapons fire
// when none has a shot left, armour when it is down to a third; -1 when it needs none.
int neededItemPoint(Stage& stage, int me, bool seeksArmour) {
    const Actor& a = stage.actorPool[me];
    bool usesKind[4] = {}, anyShot = false;
    for (int slot = 0; slot < 6; ++slot) {
        const ActorItemInfo* item = stage.getSlotItemBy(me, slot);
        const int kind = item ? item->intAt(itemWord::ammoKind) : -1;
        if (kind < 0 || kind > 3) continue;
        usesKind[kind] = true;
        anyShot = anyShot || Stage::hasAmmunitionFor(a, *item);
    }
    const bool wantArmour = seeksArmour && a.armor * 3 < a.armorMax;
    int best = -1;
    float bestDistance = 1.0e30f;
    for (int i = 0; i < stage.numOfItemPoint; ++i) {
        const ItemPoint& p = stage.itemPoint[i];
        if (p.type < 0 || p.state != kItemPresent) continue;
        const int kind = cellKindOf(p.type);
        const bool wanted = (!anyShot && kind >= 0 && usesKind[kind] && a.ammo[kind] < a.ammoMax[kind]) ||
                            (wantArmour && p.type >= 10 && p.type <= 14);
        const float distance = (p.position - a.current.position).length();
        if (wanted && distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

void flyAsGoodPlayer(Actor& a) {
    a.computerKind = 1;
    a.turnRate = 1800.0f;
    a.aimSpread = 10;
    a.burstPause = 0.3f;
    a.burstLength = 2.0f;
}

// It closes in to the reach of the weapon in its hands and holds its fire until a shot can
// still meet a mech on the move (a third of a second of flight, or the distance it keeps); it
// runs for cells when every weapon is empty and for armour when it is nearly wrecked; and when
// it has hardly moved for a while (a wall between it and where it goes) it steps aside, a
// second and a half to one side. It steers itself for those and hands back to the rules
// afterwards.
void GoodPlayer::playBy(Stage& stage, int me, float dt) {
    if (!stage.isActorUsedBy(me) || !stage.actorPool[me].isAlive()) {
        reset();
        return;
    }
    Actor& a = stage.actorPool[me];
    // The rules walk the pilot along the stage's routes, but a player's mech takes no orders
    // from their points: a raider's hold there would keep it waiting for good.
    a.waitClock = 0.0f;
    a.waitFlag = -1;
    a.topSpeed = a.baseSpeed;
    reach = 1.0e30f;
    if (const ActorItemInfo* held = stage.getSlotItemBy(me, a.weaponSlot)) {
        const float range = held->floatAt(itemWord::range), speed = held->floatAt(itemWord::bulletSpeed);
        a.keepDistance = std::clamp(0.5f * range, 800.0f, 4000.0f);
        const float step = std::min(1000.0f, 0.5f * a.keepDistance);
        a.strafeWidth = step * strafeShare;
        reach = speed > 0.0f ? std::min(std::max(0.35f * speed, a.keepDistance + 2.0f * step), range) : range;
    }
    if (stage.isActorUsedBy(a.target) &&
        (stage.actorPool[a.target].current.position - a.current.position).length() > reach)
        a.burstPauseClock = std::max(a.burstPauseClock, 2.0f * dt);
    markClock -= dt;
    if (markClock <= 0.0f) {
        if (stepClock <= 0.0f && (a.current.position - mark).length() < kStuckDistance) {
            stepClock = kStepSeconds;
            side = -side;
        }
        mark = a.current.position;
        markClock = kCheckSeconds;
    }
    if (stepClock > 0.0f) {
        stepClock -= dt;
        a.computerKind = 0;
        stage.setActorControlBy(me, 0, 0, side > 0 ? 1 : 0, side < 0 ? 1 : 0, 0, 0, 0, 0, 1, -1, 0, 0);
        return;
    }
    const int point = neededItemPoint(stage, me, seeksArmour);
    if (point < 0) {
        a.computerKind = 1;
        return;
    }
    a.computerKind = 0;
    const Vector3 d = stage.itemPoint[point].position - a.current.position;
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    const float limit = dt * a.turnRate;
    const float yaw =
        std::clamp(getAngleDifferenceBy(a.current.yaw, std::atan2(d.x, d.z) * 572.95776f), -limit, limit);
    const float pitch =
        std::clamp(getAngleDifferenceBy(a.current.pitch, std::atan2(-d.y, horizontal) * 572.95776f), -limit, limit);
    Vector3 hit;
    const bool blocked = stage.getLineHitBy(a.current.position, stage.itemPoint[point].position, hit) != nullptr;
    stage.setActorControlBy(me, 1, 0, 0, 0, pitch, yaw, 0, blocked ? 1 : 0, 1, -1, 0, 0);
}
