/*
 * Carries out weapon changes for actors and keeps the local player's list of locked targets.
 * processWeaponRequestsBy turns the controls into a pending slot, and processWeaponChangeBy lowers
 * the old weapon, selects the pending one when raise has reached 0, and raises it.
 * processLockListBy holds a remaining time for each target and rebuilds the sorted list from those
 * times.
 */
#include <algorithm>

#include "engine/SoundTable.h"
#include "world/Stage.h"

namespace {

constexpr int kItemSlotCount = 6;
constexpr int kShoulderSlotRight = 4;
constexpr int kShoulderSlotLeft = 5;
constexpr float kChangeClock = 2.0f;
// raise runs from 1 to 0, so at 3 per second lowering takes a third of a second.
constexpr float kLowerRate = 3.0f;
constexpr float kLockFlash = 0.25f;

constexpr int kSoundLowering = 20;
constexpr int kSoundLock = 18;

// Weapons that are raised more slowly than the others.
constexpr int kSlowRaiseItemA = 11;
constexpr int kSlowRaiseItemB = 3;

// The rate is in raises per second: 1.95 takes about 0.51 seconds, 2.25 about 0.44, and 3 about
// 0.33.
float raiseRateOf(int itemIndex) {
    if (itemIndex == kSlowRaiseItemA) return 1.95f;
    if (itemIndex == kSlowRaiseItemB) return 2.25f;
    return 3.0f;
}

// The remainder of a negative number is negative in C++, hence the second step: -1 % 6 is -1, and
// adding 6 gives slot 5.
int wrapItemSlot(int s) { return ((s % kItemSlotCount) + kItemSlotCount) % kItemSlotCount; }

}  // namespace

// A negative kind marks an item that uses no ammunition, and it counts as having none. Exactly
// enough for one shot is still enough.
bool Stage::hasAmmunitionFor(const Actor& a, const ActorItemInfo& item) {
    const int kind = item.intAt(itemWord::ammoKind);
    if (kind < 0 || kind >= kAmmoKindCount) return false;
    return a.ammo[kind] >= item.intAt(itemWord::ammoPerShot);
}

const ActorItemInfo* Stage::getSlotItemBy(int slot, int itemSlot) const {
    if (!actorPool.isUsed(slot) || itemSlot < 0 || itemSlot >= kItemSlotCount) return nullptr;
    const Actor& a = actorPool[slot];
    if (a.actorType < 0 || a.actorType >= kActorTypeCount) return nullptr;
    return actorItemInfo.find(actorType[a.actorType].itemIndex[itemSlot]);
}

// Only records the wish; weaponSlot stays as it is until processWeaponChangeBy has lowered the
// weapon. Asking for the current slot does nothing, so it does not cancel a change already
// pending.
void Stage::switchWeaponBy(int slot, int itemSlot) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    if (itemSlot == a.weaponSlot) return;
    const ActorItemInfo* item = getSlotItemBy(slot, itemSlot);
    if (!item || item->intAt(itemWord::ammoKind) < 0) return;
    a.isLowering = 1;
    a.pendingSlot = itemSlot;
    a.changeClock = kChangeClock;
}

namespace {

void selectLoadedWeaponBy(Stage& stage, int slot, int step) {
    Actor& a = stage.actorPool[slot];
    // Begins at the neighbour, not at the current slot: going back from 0 gives 0 + 5 = 5, and
    // going on from 5 gives 6, wrapped to 0. The sixth try is the current slot itself, where
    // switchWeaponBy changes nothing.
    int s = wrapItemSlot(a.weaponSlot + (step < 0 ? kItemSlotCount - 1 : 1));
    for (int i = 0; i < kItemSlotCount; ++i, s = wrapItemSlot(s + step)) {
        const ActorItemInfo* item = stage.getSlotItemBy(slot, s);
        if (item && Stage::hasAmmunitionFor(a, *item)) {
            stage.switchWeaponBy(slot, s);
            return;
        }
    }
}

}  // namespace

void Stage::selectPreviousWeaponBy(int slot) {
    if (actorPool.isUsed(slot)) selectLoadedWeaponBy(*this, slot, -1);
}

void Stage::selectNextWeaponBy(int slot) {
    if (actorPool.isUsed(slot)) selectLoadedWeaponBy(*this, slot, 1);
}

void Stage::processWeaponRequestsBy(int slot) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];

    // The local player moves on from an empty weapon once it is fully raised; equipment in the
    // current slot counts as empty, so the player never stands without a weapon to fire.
    if (slot == localActorIndex && a.raise >= 1.0f) {
        const ActorItemInfo* item = actorItemInfo.find(a.weaponItemIndex);
        if (item && !hasAmmunitionFor(a, *item)) selectNextWeaponBy(slot);
    }

    // The later lines win when several requests arrive together, since each overwrites pendingSlot
    // and counts from weaponSlot. A request for slot 2 with nextWeapon set, made from slot 0, ends
    // at slot 1 if that one is loaded.
    if (a.control.weaponRequest >= 0) switchWeaponBy(slot, a.control.weaponRequest);
    if (a.control.previousWeapon == 1) selectPreviousWeaponBy(slot);
    if (a.control.nextWeapon == 1) selectNextWeaponBy(slot);

    // The cockpit model for the camera, the near or far one for everybody else.
    if (slot == cameraActorIndex) {
        if (a.weaponView != kWeaponViewCockpit) {
            a.weaponView = kWeaponViewCockpit;
            if (a.weaponSlot >= 0) buildActorWeaponBy(slot, a.weaponSlot, a.weaponView);
        }
    } else {
        const int view = a.detailLevel + 1;
        // The view is remembered so that the three models are built only when it changes, not in
        // every frame.
        if (a.weaponView != view) {
            a.weaponView = view;
            buildActorWeaponBy(slot, a.lastGunSlot, view);
            buildActorWeaponBy(slot, kShoulderSlotRight, view);
            buildActorWeaponBy(slot, kShoulderSlotLeft, view);
        }
    }

    // A remote actor shows the weapon its station reports.
    if (a.ownerSlot != localActorIndex && !a.isLowering && a.pendingSlot != a.weaponSlot) {
        // Copying the slot ends the mismatch, so the model is built once for each change. A slot
        // of -1 is copied but builds nothing.
        a.pendingSlot = a.weaponSlot;
        if (a.pendingSlot >= 0) buildActorWeaponBy(slot, a.pendingSlot, a.weaponView);
    }
}

void Stage::processWeaponChangeBy(int slot, float dt) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    if (!a.isLowering) {
        // Raise is 0 here only at the turn from lowering to raising, so this is where the new
        // weapon is taken. The select must come before the raise below, which uses the new
        // weaponItemIndex for its rate.
        if (a.raise <= 0.0f) {
            selectWeaponBy(slot, a.pendingSlot);
            buildActorWeaponBy(slot, a.pendingSlot, a.weaponView);
            const ActorItemInfo* item = getSlotItemBy(slot, a.pendingSlot);
            a.weaponAmmoKind = item ? item->intAt(itemWord::ammoKind) : -1;
        }
        if (a.raise < 1.0f) a.raise = std::min(1.0f, a.raise + dt * raiseRateOf(a.weaponItemIndex));
        return;
    }
    if (a.raise > 0.0f) {
        // Tested before the subtraction, so the sound belongs to the first lowering step from a
        // fully raised weapon.
        if (slot == localActorIndex && a.raise >= 1.0f) playSoundBy(kSoundLowering, 100);
        a.raise -= dt * kLowerRate;
    }
    if (a.raise <= 0.0f) {
        a.isLowering = 0;
        a.raise = 0.0f;
    }
}

void Stage::processLockListBy(int slot, float dt) {
    if (slot != localActorIndex || !actorPool.isUsed(slot)) return;
    const Actor& a = actorPool[slot];
    const int count = actorPool.count;
    const ActorItemInfo* item = actorItemInfo.find(a.weaponItemIndex);
    const float itemLockTime = item ? item->floatAt(itemWord::lockTime) : 0.0f;
    // Written as a negated comparison so that a NaN lock time also counts as no lock. All locks
    // are dropped at once instead of running down.
    if (!(itemLockTime > 0.0f)) {
        for (int j = 0; j < count; ++j) lockTime[j] = 0.0f;
        lockCount = 0;
        return;
    }

    for (int j = 0; j < count; ++j) {
        if (j == slot || !actorPool.isUsed(j) || !actorPool[j].isAlive()) {
            lockTime[j] = 0.0f;
            continue;
        }
        Actor& b = actorPool[j];
        b.lockFlash = std::max(0.0f, b.lockFlash - dt);
        // A target counts only once its aimTime passes the scaled lock time: with a factor of 0.8
        // and an item time of 2, that is 1.6. Below it, or on the same team, an existing lock runs
        // down by dt.
        if (b.aimTime <= a.lockTimeFactor * itemLockTime || b.team == a.team) {
            lockTime[j] -= dt;
            if (lockTime[j] <= 0.0f) lockTime[j] = 0.0f;
            continue;
        }
        // The sound and flash mark a new lock only; a lock that is still running down is refilled
        // silently.
        if (lockTime[j] <= 0.0f) {
            playSoundBy(kSoundLock, 100);
            b.lockFlash = kLockFlash;
        }
        lockTime[j] = a.lockHoldTime;
    }

    // Rebuilt in each call, because the times have just changed. Times of 0.2, 0.9 and 0.5 for
    // actors 1, 2 and 3 give the order 2, 3, 1.
    lockCount = 0;
    for (int j = 0; j < count; ++j)
        if (lockTime[j] > 0.0f) lockList[lockCount++] = {lockTime[j], j};
    // Largest time first: an exchange sort that swaps whenever a later entry is larger.
    for (int i = 0; i < lockCount; ++i)
        for (int k = i + 1; k < lockCount; ++k)
            if (lockList[k].remaining > lockList[i].remaining) std::swap(lockList[i], lockList[k]);
}
