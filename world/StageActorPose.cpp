// A mech's pose and model matrices, and its booster: energy, exhaust and engine sound.
#include <algorithm>

#include "engine/MathFunction.h"
#include "engine/SoundTable.h"
#include "world/Stage.h"

namespace {

constexpr int kBoosterLowSound = 16;
constexpr float kEngineSoundPeriod = 0.333f;
constexpr float kEngineSoundRange = 50000.0f;

// The matrix of part k of a unit, or base when the unit has no such part.
const Matrix4& partMatrixOf(const Unit& unit, int k, const Matrix4& base) {
    // An index of -1 or one past the loaded parts falls back to base, so with a missing record or
    // an unloaded model, whatever hangs there is placed at the body.
    return k >= 0 && k < unit.partCount && unit.parts ? unit.parts[k].matrix : base;
}

}  // namespace

// Works from the current state and goes down the chain: body, chest, then legs, arms, head and
// booster on the chest's mounts, and weapons on the arm's. A parent has to be animated before its
// mounts are read, or its children would follow stale matrices. Angles are in tenths of a degree,
// hence the divisions by 10.
void Stage::poseActorBy(int slot) {
    Actor& a = actorPool[slot];
    const ActorState& s = a.current;
    ActorPose& pose = a.pose;
    pose.twist = std::clamp(s.sideFactor * -200.0f, -450.0f, 450.0f);
    // Looking level without climbing gives half of boosterTilt, (0 + 900) / 1800; a full climb
    // brings it to 0.
    pose.boosterPitch = (s.pitch + 900.0f) * (1.0f - s.climbFactor) * static_cast<float>(a.boosterTilt) / 1800.0f;
    pose.legTwist = std::clamp(s.sideFactor * 200.0f, -450.0f, 450.0f);
    // Maps -900..900 to 0..1, with level at 0.5. The lean is taken off because the body matrix
    // already tips the whole mech by it.
    pose.upperPhase = (s.pitch - s.bodyLean + 900.0f) / 1800.0f;
    // Standing still or climbing fully gives 0.5. A forward factor of 1 gives 0.25 without boost
    // and 0 with full boost; backward goes the other way, up to 1.
    pose.legPhase =
        (1.0f - std::clamp((1.0f - s.climbFactor) * (s.boostFactor + 1.0f) * 0.5f * s.forwardFactor, -1.0f, 1.0f)) *
        0.5f;
    pose.boosterPhase = s.boostFactor;

    const int currentWeapon = a.weaponSlot == 4 ? MODEL_RIGHT_WEAPON : a.weaponSlot == 5 ? MODEL_LEFT_WEAPON : MODEL_GUN;
    a.units[MODEL_HEAD].setPoseBy(0, pose.upperPhase);
    a.units[MODEL_CHEST].setPoseBy(0, pose.upperPhase);
    a.units[MODEL_ARM].setPoseBy(0, pose.upperPhase);
    a.units[MODEL_LEG].setPoseBy(0, pose.legPhase);
    a.units[MODEL_BOOSTER].setPoseBy(0, pose.boosterPhase);
    a.units[currentWeapon].setPoseBy(0, s.firePhase);

    // The body: at the position, turned by the yaw and leaning.
    Matrix4 body = Matrix4::identity;
    translateMatrixBy(body, s.position.x, s.position.y, s.position.z);
    rotateMatrixBy(body, s.yaw / 10.0f, 0.0f, 1.0f, 0.0f);
    rotateMatrixBy(body, s.bodyLean / 10.0f, 1.0f, 0.0f, 0.0f);
    a.modelMatrix = body;

    const ActorType* type = a.actorType >= 0 && a.actorType < kActorTypeCount ? &actorType[a.actorType] : nullptr;
    const ActorChestInfo* chest = type ? actorChestInfo.find(type->partIndex[1]) : nullptr;
    const ActorArmInfo* arm = type ? actorArmInfo.find(type->partIndex[2]) : nullptr;
    // Each mount is a pair of record words, near then far; v picks one of them.
    const int v = a.detailLevel == kPartVariantFar ? 1 : 0;
    const auto chestMount = [&](int word) {
        return partMatrixOf(a.units[MODEL_CHEST], chest ? chest->intAt(word + v) : -1, body);
    };

    a.units[MODEL_CHEST].animateBy(&body);
    Matrix4 m = chestMount(chestWord::legMount);
    rotateMatrixBy(m, pose.legTwist / 10.0f, 0.0f, 1.0f, 0.0f);
    a.units[MODEL_LEG].animateBy(&m);
    m = chestMount(chestWord::armMount);
    a.units[MODEL_ARM].animateBy(&m);
    m = chestMount(chestWord::headMount);
    if (a.flags & ACTOR_BIG_HEAD) {
        const Matrix4 at = m;
        Matrix4 scale = Matrix4::identity;
        scale[0] = scale[5] = scale[10] = 5.0f;
        multiplyMatrixBy(m, at, scale);
    }
    a.units[MODEL_HEAD].animateBy(&m);
    m = chestMount(chestWord::boosterMount);
    // 0.05 is half of the usual tenth: a twist of -200 turns the booster by -10 degrees.
    rotateMatrixBy(m, pose.twist * 0.05f, 0.0f, 0.0f, 1.0f);
    rotateMatrixBy(m, pose.boosterPitch / 10.0f, 1.0f, 0.0f, 0.0f);
    a.units[MODEL_BOOSTER].animateBy(&m);

    // The weapons hang under the arm's mounts. The camera actor's current weapon is moved by
    // its cockpit offset and slides in from the side while it is raised.
    const ActorItemInfo* items[3] = {nullptr, nullptr, nullptr};
    // The items serve the cockpit offset below; without a type they stay null and the weapons keep
    // their plain mounts.
    if (type) {
        items[0] = a.weaponSlot >= 0 && a.weaponSlot <= 3 ? actorItemInfo.find(type->itemIndex[a.weaponSlot]) : nullptr;
        items[1] = actorItemInfo.find(type->itemIndex[4]);
        items[2] = actorItemInfo.find(type->itemIndex[5]);
    }
    static constexpr int kWeaponModels[3] = {MODEL_GUN, MODEL_RIGHT_WEAPON, MODEL_LEFT_WEAPON};
    static constexpr int kMounts[3] = {armWord::gunMount, armWord::rightShoulderMount, armWord::leftShoulderMount};
    for (int w = 0; w < 3; ++w) {
        const int model = kWeaponModels[w];
        m = partMatrixOf(a.units[MODEL_ARM], arm ? arm->intAt(kMounts[w] + v) : -1, body);
        if (slot == cameraActorIndex && model == currentWeapon && items[w]) {
            const int view = std::clamp(a.weaponView, 0, 2);
            const bool left = model == MODEL_LEFT_WEAPON;
            // Each view takes three words, so view 2 starts 6 words in. The left weapon reads its
            // own set of offsets.
            Vector3 offset = items[w]->vectorAt((left ? itemWord::secondCockpitOffset : itemWord::cockpitOffset) + 3 * view);
            // Fully raised gives 0. At raise 0.5 the weapon is 300 units out, the left weapon to
            // the opposite side from the others.
            const float slide = (1.0f - a.raise) * 600.0f;
            offset.x += left ? -slide : slide;
            translateMatrixBy(m, -offset.x, -offset.y, -offset.z);
        }
        a.units[model].animateBy(&m);
    }
}

// Energy runs from 0 to 1 and drains only while boosting and moving without the OVERED BOOSTER
// flag. Draining restarts the delay, and the charge rises once rechargeProgress has reached 1.
// With a duration of 4 s, a frame of 0.05 s costs 0.0125.
void Stage::processBoosterBy(int slot, float dt) {
    Actor& a = actorPool[slot];
    const ActorControl& c = a.control;
    const bool moving = c.forward || c.backward || c.stepLeft || c.stepRight;
    if (!(a.flags & ACTOR_OVERED_BOOSTER) && c.boost && moving) {
        a.boostEnergy = a.boostDuration > 0.0f ? a.boostEnergy - dt / a.boostDuration : 0.0f;
        if (a.boostEnergy < 0.0f) {
            a.boostEnergy = 0.0f;
            a.isBoostExhausted = 1;
        }
        a.rechargeProgress = 0.0f;
    } else if (a.rechargeProgress >= 1.0f) {
        a.boostEnergy = a.boostRechargeTime > 0.0f ? std::min(a.boostEnergy + dt / a.boostRechargeTime, 1.0f) : 1.0f;
    } else {
        a.rechargeProgress =
            a.boostRechargeDelay > 0.0f ? std::min(a.rechargeProgress + dt / a.boostRechargeDelay, 1.0f) : 1.0f;
    }
    a.isBoostLow = a.boostEnergy <= 0.2f;
    // Exhaustion lifts at half charge, not at the first bit of energy, so the boost does not
    // flicker on a nearly empty booster. Until then moveActorBy drops the boost control.
    if (a.boostEnergy >= 0.5f) a.isBoostExhausted = 0;

    // Energy is updated for a dead mech too, but it gets no exhaust or sound.
    if (!a.isAlive()) return;
    a.exhaustScale = std::clamp(a.next.forwardFactor, 0.5f, 3.0f);
    const ActorType* type = a.actorType >= 0 && a.actorType < kActorTypeCount ? &actorType[a.actorType] : nullptr;
    const ActorLegInfo* leg = type ? actorLegInfo.find(type->partIndex[3]) : nullptr;
    const ActorBoosterInfo* booster = type ? actorBoosterInfo.find(type->partIndex[4]) : nullptr;

    // The exhaust at the leg's and the booster's exhaust points: the ones flagged 1 only while
    // boosting.
    if (slot != cameraActorIndex && !a.isBoosterHidden && booster) {
        // 16 of 255 is the alpha renderActorBy gives a cloaked mech other than the local one, and
        // the 3 s match its fade-in.
        float opacity = isCloakedToLocalBy(slot) ? 16.0f / 255.0f : (a.age < 3.0f ? a.age / 3.0f : 1.0f);
        if (slot == localActorIndex) opacity *= 0.5f;
        const auto exhaustAt = [&](const Unit& unit, const auto* record, int partsWord, int flagsWord, int countWord) {
            if (!record) return;
            const int count = record->intAt(countWord);
            for (int i = 0; i < count; ++i) {
                const int k = record->intAt(partsWord + i);
                if (k < 0 || k >= unit.partCount) continue;
                if (record->intAt(flagsWord + i) == 1 && !(a.current.boostFactor > 0.0f)) continue;
                EffectSpawnInfo e{};
                e.type = EFFECT_EXHAUST + booster->intAt(boosterWord::kind);
                e.param = static_cast<int32_t>(drawRandom() % 8);
                e.position = unit.parts[k].worldPosition;
                e.target = Vector3{a.exhaustScale, opacity, 0.0f};
                // Points at the part's own matrix, not a copy, so the unit must stay loaded while
                // the effect reads it.
                e.matrixRef = &unit.parts[k].matrix;
                addEffectBy(e);
            }
        };
        exhaustAt(a.units[MODEL_LEG], leg, legWord::exhaustParts, legWord::exhaustFlags, legWord::exhaustCount);
        exhaustAt(a.units[MODEL_BOOSTER], booster, boosterWord::exhaustParts, boosterWord::exhaustFlags,
                  boosterWord::exhaustCount);
    }

    a.engineSoundClock += dt;
    if (a.engineSoundClock <= kEngineSoundPeriod) return;
    a.engineSoundClock = 0.0f;
    const bool local = slot == localActorIndex;
    // Tested before the silent check, so the warning sounds even where the engine is silent, at
    // most about three times a second.
    if (local && (a.isBoostLow || a.isBoostExhausted) && !(a.flags & ACTOR_OVERED_BOOSTER))
        playSoundBy(kBoosterLowSound, 100);
    if (slot == silentActorIndex || !booster) return;
    // The kind selects both the exhaust effect and the engine sound; the boosting sound lies 3
    // above the plain one.
    const int sound = booster->intAt(boosterWord::kind);
    if (local)
        playSoundBy(c.boost ? sound + 3 : sound, c.boost ? 80 : 40);
    else
        play3DSoundBy(a.current.boostFactor > 0.0f ? sound + 3 : sound, cameraEye, a.current.position, cameraDirection,
                      kEngineSoundRange);
}
