/*
 * Puts actors into the slots of the pool, takes them out again and keeps the stage's indices that
 * name an actor in step. Every creation here goes through addActorBy, which clears a taken slot
 * before initActorBy fills it. An actor owned by localActorIndex is simulated on this station, so
 * mission spawns need a local actor and wait in pendingSpawn until processActors finds one. Weapon
 * choice, supply and cloaking work on the same slots.
 */
#include <cstdint>

#include "engine/ClassTags.h"
#include "world/ActorValues.h"
#include "world/Stage.h"

namespace {
// 100 / 3.6, from km/h to hundredths of a metre per second: 36 becomes 1000.
constexpr float kKmhToUnits = 27.777779f;

bool isActorSlot(int slot) { return slot >= 0 && slot < Stage::kActorCount; }

}  // namespace

// Returns the slot, or -1 when refused. Both checks come before the removal, so a refused request
// leaves the present occupant alone.
int Stage::addActorBy(int slot, int id, int owner, const ActorInit& init) {
    if (!isActorSlot(slot)) return -1;
    // An actor needs its set-up: a type outside the table has no parts to be built from.
    if (init.actorType < 0 || init.actorType >= kActorTypeCount) return -1;
    // Re-creation into a taken slot (a respawn) first lets go of what named the old occupant.
    if (actorPool.isUsed(slot)) removeActorBy(slot);
    actorPool.takeAt(slot);
    initActorBy(slot, id, owner, init);
    return slot;
}

int Stage::addLocalActorBy(int slot, int id, int owner, const ActorInit& init) {
    if (addActorBy(slot, id, owner, init) < 0) return -1;
    // Set only after success: a refused set-up must not change which actors count as simulated
    // here.
    localActorIndex = slot;
    selectWeaponBy(slot, 0);
    return slot;
}

void Stage::respawnLocalActor() {
    const int slot = localActorIndex;
    if (!isActorSlot(slot)) return;
    // Read before addActorBy removes the old occupant. A negative type falls back to the slot
    // number, which addActorBy still checks against the type table.
    const int type = actorPool[slot].actorType >= 0 ? actorPool[slot].actorType : slot;
    const ActorInit init{type, 0, Vector3{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
    addActorBy(slot, -1, slot, init);
}

int Stage::spawnActorBy(int slot, const ActorSpawnInfo& info) {
    if (!isActorSlot(slot)) return -1;
    // A mission trigger of time 0 fires before the player is placed: the spawn waits for the
    // first actor update that has a local actor.
    if (!isActorSlot(localActorIndex)) {
        // One request is kept per slot, so a later one replaces it. The -1 returned here means
        // postponed as well as refused.
        pendingSpawn[slot] = info;
        isSpawnPending[slot] = 1;
        return -1;
    }
    // Only a free slot or one holding an actor simulated here may be filled. The player's own slot
    // is refused although its owner matches.
    if (slot == localActorIndex ||
        (actorPool.isUsed(slot) && actorPool[slot].ownerSlot != localActorIndex)) {
        stageTag.errorMessage("actor slot(%d) is taken by a player - spawnActorBy()", slot);
        return -1;
    }
    const ActorInit init{info.actorType, info.computerKind, info.position, info.pitch, info.yaw};
    if (addActorBy(slot, -1, localActorIndex, init) < 0) return -1;
    // The mission's values go in last, so that they hold over whatever initActorBy set up.
    Actor& a = actorPool[slot];
    a.spareSpawnValue = info.spareValue;
    a.armorMax = a.armor = info.armor;
    a.shieldMax = a.shield = info.shield;
    a.topSpeed = a.baseSpeed = info.topSpeed * kKmhToUnits;
    a.turnRate = info.turnRate * 10.0f;
    // The square of the range times 100: a range of 50 is 5000 units, kept as 25000000.
    a.rangeSquared = info.range * info.range * 10000.0f;
    a.spareSpawnFactor = info.spareFactor;
    a.aimSpread = truncatedOf(info.aimSpread * 10.0f);
    a.missionFlag = info.missionFlag;
    a.strafeWidth = info.strafeWidth * 100.0f;
    a.climbWidth = info.climbWidth * 100.0f;
    a.strafePeriod = info.strafePeriod;
    a.climbPeriod = info.climbPeriod;
    a.keepDistance = info.keepDistance;
    a.burstPause = info.burstPause;
    a.burstLength = info.burstLength;
    a.path = a.point = -1;
    return slot;
}

void Stage::removeActorBy(int slot) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    // The projectile hit test looks at lifeState and not at the pool, so a freed slot must not
    // stay LIFE_ALIVE.
    a.lifeState = LIFE_FREE;
    a.screen.isVisible = 0;
    a.aimTime = 0.0f;
    a.closeViewClock = 0.0f;
    if (kingActorIndex == slot) kingActorIndex = -1;
    if (a.team >= 0 && a.team < kTeamCount && teamCommanderIndex[a.team] == slot) teamCommanderIndex[a.team] = -1;
    // Kept per slot outside the actor, so it would otherwise be left for the next occupant.
    lockTime[slot] = 0.0f;
    actorPool.free(slot);
    isPlayerListChanged = 1;
}

void Stage::removeAllActors() {
    for (int slot = 0; slot < actorPool.count; ++slot) removeActorBy(slot);
}

// A negative slot detaches the camera; an unused slot or a dead actor leaves it where it was.
void Stage::setCameraActorBy(int slot) {
    if (slot < 0 || (actorPool.isUsed(slot) && actorPool[slot].isAlive())) cameraActorIndex = slot;
}

void Stage::setSilentActorBy(int slot) { silentActorIndex = slot; }

void Stage::suspendActorBy(int slot, int value, int flag) {
    // The previous actor is released before the new slot is checked. A negative slot therefore
    // only releases.
    if (actorPool.isUsed(suspendedActorIndex)) actorPool[suspendedActorIndex].isSuspended = 0;
    if (slot >= 0 && !(actorPool.isUsed(slot) && actorPool[slot].isAlive())) return;
    suspendedActorIndex = slot;
    suspendValue = value;
    if (slot >= 0) actorPool[slot].isSuspended = flag;
}

void Stage::selectWeaponBy(int slot, int itemSlot) {
    if (!isActorSlot(slot)) return;
    Actor& a = actorPool[slot];
    if (itemSlot == a.weaponSlot) return;
    a.weaponSlot = itemSlot;
    // Slots 4 and 5 do not touch lastGunSlot, so it still names the last of slots 0 to 3.
    if (itemSlot >= 0 && itemSlot <= 3) a.lastGunSlot = itemSlot;
    const bool known = itemSlot >= 0 && itemSlot < 6 && a.actorType >= 0 && a.actorType < kActorTypeCount;
    a.weaponItemIndex = known ? actorType[a.actorType].itemIndex[itemSlot] : -1;
}

void Stage::resetActorSupplyBy(int slot) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    // The arena types fix the supply: one ammunition kind, no shield.
    auto arena = [&a](int armor, int kind, int ammo) {
        // shieldMax takes the armour's figure and not 0, because flagsOf would report a shield of
        // 0 out of 0 as full.
        a.armorMax = a.shieldMax = a.armor = armor;
        a.shield = 0;
        for (int k = 0; k < 4; ++k) a.ammo[k] = 0;
        if (kind >= 0) {
            a.ammoMax[kind] = 100;
            a.ammo[kind] = ammo;
        }
    };
    switch (gameType) {
    case 2:
    case 3: arena(10, 0, 10); break;
    case 4:
    case 5: arena(150, 1, 50); break;
    case 6:
    case 7: arena(150, 2, 50); break;
    case 8:
    case 9: arena(150, 3, 50); break;
    case 10:
    case 11: arena(150, -1, 0); break;
    default:
        a.armor = a.armorMax;
        a.shield = a.shieldMax;
        for (int k = 0; k < 4; ++k) a.ammo[k] = a.ammoMax[k] / 2;
        break;
    }
}

bool Stage::isCloakedToLocalBy(int slot) const {
    if (!isActorSlot(slot) || !(actorPool[slot].flags & ACTOR_CLOAKING_FIELD)) return false;
    if (!isActorSlot(localActorIndex)) return true;
    // Equal levels stay cloaked: at level 2 the local actor cannot see a cloaked level 2, at level
    // 3 it can.
    return actorPool[slot].sensorLevel >= actorPool[localActorIndex].sensorLevel;
}
