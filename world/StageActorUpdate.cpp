// The actors' frame: the order of one actor's update and the clocks it keeps.
#include <climits>
#include <cmath>

#include "world/Stage.h"

namespace {

constexpr int kBindOrder[7] = {MODEL_HEAD, MODEL_CHEST, MODEL_ARM, MODEL_LEG, MODEL_BOOSTER, MODEL_RIGHT_WEAPON,
                               MODEL_LEFT_WEAPON};

void countDown(float& clock, float dt) {
    clock -= dt;
    if (clock < 0.0f) clock = 0.0f;
}

// The whole seconds of a fraction moved into its clock, which stops at its largest value.
void carrySeconds(int32_t& seconds, float& fraction) {
    const float whole = std::floor(fraction);
    const double sum = double(seconds) + double(whole);
    seconds = sum >= double(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(sum);
    fraction -= whole;
}

// The supply, power-up and status bits of a simulated actor.
int32_t flagsOf(const Actor& a) {
    int32_t flags = 0;
    if (a.armor >= a.armorMax) flags |= ACTOR_ARMOR_FULL;
    if (a.armor >= a.armorMax + 100) flags |= ACTOR_ARMOR_EXTENDED_FULL;
    if (a.shield >= a.shieldMax) flags |= ACTOR_SHIELD_FULL;
    if (a.shield >= a.shieldMax + 100) flags |= ACTOR_SHIELD_EXTENDED_FULL;
    for (int k = 0; k < 4; ++k)
        if (a.ammo[k] >= a.ammoMax[k]) flags |= ACTOR_AMMO_FULL << k;
    static constexpr int32_t kPowerUpBits[4] = {ACTOR_DAMAGE_AMP, ACTOR_CLOAKING_FIELD, ACTOR_OVERED_BOOSTER,
                                                ACTOR_GRAVITY_ARMOR};
    for (int i = 0; i < 4; ++i)
        if (a.powerUpClock[i] > 0.0f) flags |= kPowerUpBits[i];
    if (a.isBigHead) flags |= ACTOR_BIG_HEAD;
    if (a.shield < 1) flags |= ACTOR_SHIELD_EMPTY;
    if (a.serialId & 1) flags |= ACTOR_ODD_SERIAL;
    return flags;
}

}  // namespace

void Stage::setActorControlBy(int slot, int forward, int backward, int stepLeft, int stepRight, float turnPitch,
                              float turnYaw, int fire, int climb, int boost, int weaponRequest, int previousWeapon,
                              int nextWeapon) {
    if (slot < 0 || slot >= kActorCount) return;
    ActorControl& c = actorPool[slot].control;
    c.forward = forward;
    c.backward = backward;
    c.stepLeft = stepLeft;
    c.stepRight = stepRight;
    c.turnPitch = turnPitch;
    c.turnYaw = turnYaw;
    c.fire = fire;
    c.climb = climb;
    c.boost = boost;
    c.weaponRequest = weaponRequest;
    c.previousWeapon = previousWeapon;
    c.nextWeapon = nextWeapon;
}

void Stage::clearActorControlBy(int slot) {
    if (slot < 0 || slot >= kActorCount) return;
    ActorControl& c = actorPool[slot].control;
    c.forward = c.backward = c.stepLeft = c.stepRight = 0;
    c.turnPitch = c.turnYaw = 0.0f;
    c.fire = c.climb = c.boost = 0;
    c.weaponRequest = -1;
    c.previousWeapon = c.nextWeapon = 0;
}

void Stage::processActors(float dt) {
    if (sceneType != 0 && isScenePausing == 1) return;
    // Spawns that came before the local actor was placed.
    if (localActorIndex >= 0 && localActorIndex < kActorCount)
        for (int slot = 0; slot < kActorCount; ++slot)
            if (isSpawnPending[slot]) {
                isSpawnPending[slot] = 0;
                spawnActorBy(slot, pendingSpawn[slot]);
            }
    for (int slot = 0; slot < actorPool.count; ++slot)
        if (actorPool.isUsed(slot)) processActorBy(slot, dt);
    processTriggers();
    missionTimeFraction += dt;
    if (missionTimeFraction >= 1.0f) carrySeconds(missionTime, missionTimeFraction);
}

void Stage::processActorBy(int slot, float dt) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    const bool simulated = a.ownerSlot == localActorIndex;

    // 1. Time-out.
    if (a.age > a.deadline) {
        removeActorBy(slot);
        if (cameraActorIndex == slot) cameraActorIndex = -1;
        return;
    }
    // 2. Only the local player's own controls stay.
    if (!simulated || a.computerKind != 0) clearActorControlBy(slot);
    // 3. The part models follow the detail level.
    if (a.detailLevel != a.builtDetailLevel) {
        for (int part = 0; part < 5; ++part) buildActorPartBy(slot, part);
        a.builtDetailLevel = a.detailLevel;
    }
    // 4. Weapon requests and the weapon models' views.
    processWeaponRequestsBy(slot);
    // 5. The state computed last frame becomes the current one.
    a.current.position = a.isAlive() ? a.next.position : a.deathPosition;
    a.current.pitch = a.next.pitch;
    a.current.yaw = a.next.yaw;
    a.current.forwardFactor = a.next.forwardFactor;
    a.current.sideFactor = a.next.sideFactor;
    a.current.climbFactor = a.next.climbFactor;
    a.current.bodyLean = a.next.bodyLean;
    a.current.boostFactor = a.next.boostFactor;
    a.current.firePhase = a.next.firePhase;
    // 6. What a simulated actor decides: the king's powers, its needs, incoming missiles and,
    // for a computer player, its whole control.
    if (simulated) processActorAiBy(slot, dt);
    // 7. A cheat typed in the chat, once.
    processCheatCommandBy(slot);
    a.cheatCommand = -1;
    // 8. Movement of what is simulated here and alive; everything else follows its state.
    if (simulated && a.isAlive())
        moveActorBy(slot, dt);
    else
        interpolateActorBy(slot, dt);
    // 9. The fire phase of the current weapon runs out over its fire interval.
    if (a.current.firePhase > 0.0f) {
        if (const ActorItemInfo* item = actorItemInfo.find(a.weaponItemIndex)) {
            const float interval = item->floatAt(itemWord::fireInterval);
            a.next.firePhase = interval > 0.0f ? a.next.firePhase + dt / interval : 1.0f;
            if (a.next.firePhase >= 1.0f) a.next.firePhase = 0.0f;
        }
    }
    if (!a.isSuspended) {
        // 10. Weapon change, pose and matrices, the local player's locks, firing.
        processWeaponChangeBy(slot, dt);
        poseActorBy(slot);
        processLockListBy(slot, dt);
        processFiringBy(slot, dt);
        // 11. Booster energy, exhaust and engine sound.
        processBoosterBy(slot, dt);
        // 12. Destruction and death; a living actor that keeps its armour stays while it is
        // simulated here.
        processDestructionBy(slot);
        if (a.isAlive() && a.armor >= 1 && (simulated || a.computerKind != 0)) a.deadline = a.age + dt + 10.0f;
        // 13. Glow from the muzzle flash and the exhaust.
        a.glow = 0.0f;
        if (a.current.firePhase > 0.0f && a.current.firePhase < 0.5f) a.glow += (0.5f - a.current.firePhase) * 2.0f;
        if (!isCloakedToLocalBy(slot))
            a.glow += a.exhaustScale * 0.2f;
        else if (a.exhaustScale > 1.0f)
            a.glow += (a.exhaustScale - 1.0f) * 0.2f;
    } else {
        a.deadline = a.age + dt + 10.0f;
    }

    // 14. Clocks.
    a.age += dt;
    a.lifeClock += dt;
    a.playFraction += dt;
    if (a.playFraction > 1.0f) carrySeconds(a.playSeconds, a.playFraction);
    countDown(a.closeViewClock, dt);
    countDown(a.hitClock, dt);
    countDown(a.lockGraceClock, dt);
    countDown(a.changeClock, dt);
    countDown(a.warpCooldown, dt);
    countDown(a.warpClock, dt);
    for (float& clock : a.powerUpClock) countDown(clock, dt);
    a.noticeClock -= dt;
    processShieldRegenerationBy(slot, dt);

    // 15. This frame's displacement.
    a.motion = a.next.position - a.current.position;
    a.networkFire = 0;
    // 16. What the other stations learn of it.
    if (simulated) a.flags = flagsOf(a);
    // 17. One model's textures a frame, so a new mech shows up piece by piece.
    if (a.boundUnits >= 0 && a.boundUnits < 7) {
        a.units[kBindOrder[a.boundUnits]].bindTextures();
        ++a.boundUnits;
    }
}
