/*
 * Fills one actorPool slot from an actor type, so the slot can be reused without traces of its
 * previous occupant. Upgrade items are first summed into a set of modifiers, which then scale or
 * shift the values read from the head, chest, arm, leg and booster records together with the
 * pilot's percentage bonuses. Order matters throughout: weight decides the overload penalty, the
 * penalty decides top speed, and the boost factors are ratios to that speed. Current armor and
 * shield copy the computed maxima, and the models are built once the weapon view is known.
 */
#include <cstring>

#include "shell/CharacterProfiles.h"
#include "world/ActorValues.h"
#include "world/Stage.h"

namespace {

constexpr int kCharacterLimit = 9;

// B(n): the bonus percentage at byte offset n (40 to 72) of the pilot's character record.
struct CharacterBonus {
    // May be null; each bonus is then 0, so a factor of the form 1 + bonus leaves the component
    // value unchanged.
    const CharacterProfile* profile;
    float fractionAt(int offset) const {
        // Bonuses are four bytes apart: offset 56 gives index 4, and a stored 15 there becomes the
        // fraction 0.15.
        const int index = (offset - 40) / 4;
        if (!profile || index < 0 || index >= kCharacterBonusCount) return 0.0f;
        return static_cast<float>(profile->bonus[index]) / 100.0f;
    }
};

// A value of a component record, 0 without the record.
template <typename Record>
float floatOf(const Record* record, int word) {
    return record ? record->floatAt(word) : 0.0f;
}
template <typename Record>
int32_t intOf(const Record* record, int word) {
    return record ? record->intAt(word) : 0;
}

// x, or floor where x is below it or no number.
float atLeast(float x, float floor) { return x >= floor ? x : floor; }
// A NaN fails the comparison and so yields the ceiling, just as atLeast yields its floor.
float atMost(float x, float ceiling) { return x <= ceiling ? x : ceiling; }

// Sets the neutral values, 1 for multipliers and 0 for additions. This has to run before
// applyUpgrade, which only adjusts what is already there and would otherwise pile onto the slot's
// earlier upgrades.
void resetUpgrades(UpgradeModifiers& u) {
    for (int k = 0; k < 4; ++k) {
        u.ammoMultiplier[k] = 1.0f;
        u.ammoAddition[k] = 0;
    }
    u.rangeAddition = 0.0f;
    u.lockTimeMultiplier = u.lockHoldMultiplier = 1.0f;
    u.sensorAddition = 0;
    u.durationMultiplier = u.rechargeTimeMultiplier = u.rechargeDelayMultiplier = 1.0f;
    u.capacityMultiplier = u.shieldMultiplier = 1.0f;
    u.shieldRegeneration = 0;
}

// Effects add up instead of compounding: two of item 27 give an ammo multiplier of 1.6, not 1.69.
// Item numbers without a case change nothing.
void applyUpgrade(UpgradeModifiers& u, int item) {
    switch (item) {
    case 27:
        for (float& m : u.ammoMultiplier) m += 0.3f;
        break;
    // The ammo index does not follow the item order: items 28, 29, 30 and 31 raise kinds 2, 0, 1
    // and 3.
    case 28: u.ammoAddition[2] += 100; break;
    case 29: u.ammoAddition[0] += 100; break;
    case 30: u.ammoAddition[1] += 100; break;
    case 31: u.ammoAddition[3] += 100; break;
    case 32:
        u.rangeAddition += 10000.0f;
        u.lockTimeMultiplier -= 0.5f;
        u.lockHoldMultiplier += 1.0f;
        u.sensorAddition += 3;
        break;
    case 33:
        u.durationMultiplier += 0.5f;
        u.rechargeTimeMultiplier -= 0.5f;
        u.rechargeDelayMultiplier -= 0.5f;
        break;
    case 34: u.capacityMultiplier += 0.2f; break;
    case 35:
        u.shieldMultiplier += 0.3f;
        u.shieldRegeneration += 4;
        break;
    default: break;
    }
}

// Clears the whole state first, so fields that init does not supply return to their defaults.
void setState(ActorState& s, const ActorInit& init) {
    s = ActorState{};
    s.position = init.position;
    s.pitch = init.pitch;
    s.yaw = init.yaw;
}

}  // namespace

// A slot or actor type out of range returns before anything is changed. A non-negative id becomes
// the serial id as given and leaves the pool's counter alone; a negative one takes the next number
// from that counter.
void Stage::initActorBy(int slot, int id, int owner, const ActorInit& init) {
    if (slot < 0 || slot >= kActorCount || init.actorType < 0 || init.actorType >= kActorTypeCount) return;
    Actor& a = actorPool[slot];
    const ActorType& type = actorType[init.actorType];

    // Upgrade items: the slots holding an item that is no weapon.
    resetUpgrades(a.upgrade);
    for (int itemSlot = 0; itemSlot < 6; ++itemSlot) {
        const ActorItemInfo* item = actorItemInfo.find(type.itemIndex[itemSlot]);
        // A negative ammo kind marks an item as no weapon. Weapons are skipped here, but their
        // weight can still count further down.
        if (item && item->intAt(itemWord::ammoKind) < 0) applyUpgrade(a.upgrade, type.itemIndex[itemSlot]);
    }
    const UpgradeModifiers& u = a.upgrade;

    // Performance values from the components and the pilot's bonuses. A part that is missing
    // or outside its table gives zero values.
    const int characterIndex = type.characterIndex >= 0 && type.characterIndex < kCharacterLimit ? type.characterIndex : 0;
    // An invalid character has already become 0. If even that index is beyond the profile count,
    // the null profile makes the bonuses zero.
    const CharacterBonus bonus{characterIndex < characterProfileCount ? &characterProfiles[characterIndex] : nullptr};
    const ActorHeadInfo* head = actorHeadInfo.find(type.partIndex[0]);
    const ActorChestInfo* chest = actorChestInfo.find(type.partIndex[1]);
    const ActorArmInfo* arm = actorArmInfo.find(type.partIndex[2]);
    const ActorLegInfo* leg = actorLegInfo.find(type.partIndex[3]);
    const ActorBoosterInfo* booster = actorBoosterInfo.find(type.partIndex[4]);

    const float sensorBonus = 1.0f + bonus.fractionAt(68);
    // The pilot's bonus scales only the head's range; the upgrade is added afterwards at full
    // value. With 20000 and a 5 percent bonus, item 32 gives 21000 + 10000 = 31000.
    const float range = sensorBonus * floatOf(head, headWord::range) + u.rangeAddition;
    a.rangeSquared = range * range;
    a.lockAngle = sensorBonus * floatOf(head, headWord::lockAngle);
    a.sensorLevel = intOf(head, headWord::sensorLevel) + u.sensorAddition;
    a.lockTimeFactor = floatOf(head, headWord::lockTimeFactor) * u.lockTimeMultiplier;
    a.lockHoldTime = floatOf(head, headWord::lockHoldTime) * u.lockHoldMultiplier;
    a.loadCapacity = (1.0f + bonus.fractionAt(72)) * floatOf(chest, chestWord::loadCapacity) * u.capacityMultiplier;

    a.totalWeight = floatOf(booster, boosterWord::weight) + floatOf(leg, legWord::weight) +
                    floatOf(arm, armWord::weight) + floatOf(head, headWord::weight);
    // In game types 2 to 11 the carried items weigh nothing; otherwise all six slots count,
    // upgrades included.
    if (gameType < 2 || gameType > 11)
        for (int itemSlot = 0; itemSlot < 6; ++itemSlot)
            a.totalWeight += floatOf(actorItemInfo.find(type.itemIndex[itemSlot]), itemWord::weight);
    // The excess is taken relative to capacity and multiplied by four: weight 110 on capacity 100
    // gives 0.4, leaving g at 0.6. From 25 percent over, g is zero or negative. With a capacity of
    // 0 the division gives infinity, and the limits in atLeast and atMost below turn the resulting
    // infinities or NaNs into usable numbers.
    const float overload =
        a.totalWeight > a.loadCapacity ? (a.totalWeight - a.loadCapacity) / a.loadCapacity * 4.0f : 0.0f;
    const float g = 1.0f - overload;

    const float armorBonus = 1.0f + bonus.fractionAt(64);
    a.armorMax = roundedOf(armorBonus * static_cast<float>(intOf(chest, chestWord::armor)));
    a.shieldMax = roundedOf(armorBonus * static_cast<float>(intOf(chest, chestWord::shield)) * u.shieldMultiplier);
    a.armAccuracy = intOf(arm, armWord::accuracy);
    // The multiplied amount is rounded before the flat addition: 200 with items 27 and 29 becomes
    // 260 + 100 = 360 for kind 0.
    for (int k = 0; k < 4; ++k)
        a.ammoMax[k] = roundedOf(static_cast<float>(intOf(arm, armWord::ammoMax + k)) * u.ammoMultiplier[k]) +
                       u.ammoAddition[k];

    a.controlRate = atLeast(g * (1.0f + bonus.fractionAt(56)) * floatOf(leg, legWord::controlRate), 0.0f);
    if (isRocketArena) a.controlRate *= 0.333f;
    a.boosterTilt = intOf(booster, boosterWord::tilt);
    a.boostDuration = floatOf(booster, boosterWord::boostDuration) * u.durationMultiplier;
    a.boostRechargeTime = floatOf(booster, boosterWord::rechargeTime) * u.rechargeTimeMultiplier;
    a.boostRechargeDelay = floatOf(booster, boosterWord::rechargeDelay) * u.rechargeDelayMultiplier;

    const float speedBonus = 1.0f + bonus.fractionAt(60);
    // The leg bonus is added to the pilot's factor, not multiplied by it: 1.1 and 0.2 give 1.3.
    // The floor of 100 also keeps the divisor of the boost factors below above zero.
    a.topSpeed = atLeast(g * (speedBonus + floatOf(leg, legWord::topSpeedBonus)) *
                             floatOf(booster, boosterWord::topSpeed),
                         100.0f);
    // Derived from the final top speed, so overload reduces acceleration as well.
    a.acceleration = floatOf(leg, legWord::acceleration) * a.topSpeed;
    if (isRocketArena) a.acceleration *= 0.333f;
    // Boost is stored as a multiple of top speed. Both contain g, so moderate overload cancels out
    // of the ratio; it only shrinks once top speed rests on its floor, and reaches 0 when g does.
    a.boostForwardFactor = atLeast(g * (speedBonus + floatOf(leg, legWord::boostForwardBonus)) *
                                       floatOf(booster, boosterWord::boostForward) / a.topSpeed,
                                   0.0f);
    // Backward is stored as a negative factor, so its limit is a ceiling of 0: a negative g would
    // otherwise flip the sign and push forward.
    a.boostBackwardFactor = atMost(-(g * (speedBonus + floatOf(leg, legWord::boostBackwardBonus)) *
                                     floatOf(booster, boosterWord::boostBackward) / a.topSpeed),
                                   0.0f);
    a.boostSideFactor = atLeast(g * (speedBonus + floatOf(leg, legWord::boostSideBonus)) *
                                    floatOf(booster, boosterWord::boostSide) / a.topSpeed,
                                0.0f);
    a.boostNegativeSideFactor = -a.boostSideFactor;

    // Computer player settings until a spawn record overrides them.
    a.spareSpawnValue = 100;
    // Copied, so it must follow the top speed calculation.
    a.baseSpeed = a.topSpeed;
    a.turnRate = 900.0f;
    a.spareSpawnFactor = 3.0f;
    a.aimSpread = 10;
    a.missionFlag = 0;
    a.strafeWidth = 1000.0f;
    a.climbWidth = 500.0f;
    a.strafePeriod = 2.0f;
    a.climbPeriod = 1.0f;
    a.keepDistance = 4000.0f;
    a.burstPause = 5.0f;
    a.burstLength = 1.0f;

    // Identity.
    std::memcpy(a.name, type.name, sizeof a.name);
    a.hasEntered = 1;
    a.serialId = id >= 0 ? id : actorPool.serial++;
    a.isUsed = 1;
    a.actorType = init.actorType;
    a.ownerSlot = owner;
    a.character = characterIndex;
    a.team = type.team;
    a.computerKind = init.computerKind;
    a.age = 0.0f;
    a.deadline = 1.0f;
    a.armor = a.armorMax;
    a.shield = a.shieldMax;
    for (int32_t& n : a.ammo) n = 0;
    a.weaponSlot = -1;
    a.lastGunSlot = 0;
    selectWeaponBy(slot, 0);
    resetActorSupplyBy(slot);
    a.lifeState = LIFE_ALIVE;
    a.lifeClock = 0.0f;

    // State.
    setState(a.current, init);
    // Both states start out identical, so no movement between them is left from the slot's earlier
    // use.
    setState(a.next, init);
    a.network = ActorNetworkState{init.position, init.pitch, init.yaw, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    a.goalPosition = init.position;
    a.aimPitch = a.aimYaw = 0.0f;
    a.networkFire = a.firedThisFrame = a.burstShotsLeft = 0;
    a.burstClock = 0.0f;
    for (int i = 0; i < Actor::kShotSlots; ++i) {
        a.networkShot[i] = NetworkShot{};
        a.shotRecord[i] = BulletSpawnInfo{};
        a.shotBullet[i] = -1;
    }
    a.hasShotArrived = 0;
    a.velocity = a.motion = Vector3{0.0f, 0.0f, 0.0f};
    a.pose = ActorPose{};
    a.modelMatrix = Matrix4::identity;
    a.radius = 500.0f;
    a.chatIndicator = 0;
    // Depends on the serial id set above: 7 sets the flag, 8 leaves the flags at 0.
    a.flags = (a.serialId & 1) ? ACTOR_ODD_SERIAL : 0;
    for (float& clock : a.powerUpClock) clock = 0.0f;
    a.control = ActorControl{};
    // Has to follow the reset of the whole control struct, which would overwrite it.
    a.control.weaponRequest = -1;
    a.detailLevel = a.builtDetailLevel = 0;
    // A weapon change of the previous life does not go on.
    a.isLowering = 0;
    a.raise = 1.0f;
    a.changeClock = 0.0f;
    a.pendingSlot = 0;
    // Chosen before the models are built, because the weapon builder below is passed this view.
    a.weaponView = slot == cameraActorIndex ? kWeaponViewCockpit : kWeaponViewNear;
    a.isFireHeld = 0;
    a.exhaustScale = 0.0f;
    a.engineSoundClock = 0.0f;
    a.boostEnergy = a.rechargeProgress = 1.0f;
    a.isBoostExhausted = a.isBoostLow = 0;
    a.lastDamageKind = a.lastAttacker = a.lastDamageValue = -1;
    a.cheatCommand = -1;
    a.deathPosition = init.position;
    a.glow = 0.0f;
    a.tint = PackedColor{0, 0, 0, 0};
    a.noticeText[0] = '\0';
    a.noticeClock = -10000.0f;
    a.warpPoint = -1;
    a.isOnWarp = 0;
    a.warpCooldown = 0.0f;
    a.shieldClock = 0.0f;
    a.warpClock = 1.0f;
    a.boundUnits = 0;
    a.isBoosterHidden = 0;

    // Models: the five parts, then the weapons of slots 5 down to 0.
    for (int part = 0; part < 5; ++part) buildActorPartBy(slot, part);
    for (int itemSlot = 5; itemSlot >= 0; --itemSlot) buildActorWeaponBy(slot, itemSlot, a.weaponView);

    // Computer player state. A wait flag of 0 would wait for trigger 0: none is -1.
    a.needs = 0;
    a.path = a.point = -1;
    a.isBackward = 0;
    a.waitClock = 0.0f;
    a.waitFlag = -1;
    a.isInvulnerable = 0;
    a.lookAtActor = a.lookAtPath = a.lookAtPoint = -1;
    a.followActor = -1;
    a.target = -1;
    a.searchClock = a.burstPauseClock = a.aiBurstClock = a.strafeClock = a.climbClock = 0.0f;
    for (int32_t& v : a.aiSpare) v = 0;
    a.wanderClock = 0.0f;
    a.wayPointSearchRadius = 1500.0f;
    a.isSuspended = 0;
    a.hasHitEvent = 0;
    a.hitClock = a.lockGraceClock = 0.0f;
    a.knockBack = Vector3{0.0f, 0.0f, 0.0f};
    a.killPending = 0;
    a.stuckClock = 1.0f;
    a.lastAbandonedPath = -1;
    a.stuckSum = Vector3{0.0f, 0.0f, 0.0f};
    a.isMissileIncoming = 0;
    a.missileAlarmClock = 0.0f;
    // Lock time is kept per slot outside the actor, so resetting the actor's own fields does not
    // reach it.
    lockTime[slot] = 0.0f;
    // Reached only when the slot was really filled; the early return leaves the flag as it was.
    isPlayerListChanged = 1;
}
