/*
 * Turns the part and item indices of an actor's type into loaded models, and queues those models
 * for drawing. The build methods look up a record, choose a detail variant and fill one of the
 * actor's units, or release that unit when the record is missing. Rendering culls by distance,
 * settles one tint and one overlay, then queues the cockpit weapon or the body with its weapons,
 * depending on the pass. If queueing fails, it runs the same build methods again and poses the
 * actor.
 */
#include <algorithm>
#include <cmath>

#include "engine/ItemNameSource.h"
#include "engine/Skeleton.h"
#include "shell/SettingsRecords.h"
#include "world/ActorValues.h"
#include "world/Stage.h"

namespace {

// The reserved block of each model holds its longest list.
constexpr int unitBytesFor(const ModelListLayout& layout) {
    return static_cast<int>(sizeof(UnitPart)) * layout.partCapacity +
           static_cast<int>(sizeof(Skeleton*)) * layout.poseCapacity;
}
// Raising a list's capacity without raising the block for that model stops the build here instead
// of overrunning the block at load time.
static_assert(unitBytesFor(headWord::model) <= Actor::kUnitMemorySize[MODEL_HEAD]);
static_assert(unitBytesFor(chestWord::model) <= Actor::kUnitMemorySize[MODEL_CHEST]);
static_assert(unitBytesFor(armWord::model) <= Actor::kUnitMemorySize[MODEL_ARM]);
static_assert(unitBytesFor(legWord::model) <= Actor::kUnitMemorySize[MODEL_LEG]);
static_assert(unitBytesFor(boosterWord::model) <= Actor::kUnitMemorySize[MODEL_BOOSTER]);
static_assert(unitBytesFor(itemWord::model) <= Actor::kUnitMemorySize[MODEL_GUN]);
static_assert(unitBytesFor(itemWord::secondModel) <= Actor::kUnitMemorySize[MODEL_LEFT_WEAPON]);

// Sizes the stack arrays for parts and for poses alike, so a layout with a longer list of either
// kind needs this raised too.
constexpr int kListCapacity = 20;  // the longest part list, the booster's

// Builds a unit from one variant of a record's model lists into the actor's block for it.
template <int Size>
void loadUnitBy(Actor& a, int model, const RecordImage<Size>& record, const ModelListLayout& layout, int variant,
                ShapeManager& shapes, SkeletonManager& skeletons) {
    UnitPartInfo parts[kListCapacity];
    UnitPoseInfo poses[kListCapacity];
    const int partCount = readModelPartsBy(record, layout, variant, parts);
    const int poseCount = readModelPosesBy(record, layout, variant, poses);
    const ItemNameSource source(componentDatabasePath());
    a.units[model].loadFrom(shapes, skeletons, partCount, parts, poseCount, poses, 0, nullptr, nullptr,
                            a.unitMemoryOf(model), Actor::kUnitMemorySize[model]);
}

bool isLowDetail() { return videoSettings.polygonDetail == 0; }

// Queues a model; false when a model that has parts could not be queued. A slot without an
// item has no model, which is no failure.
bool queueUnit(Unit& unit, ViewVolume& volume, const Light* light, const PackedColor* tint, int texture,
               const Matrix4* surface) {
    if (unit.partCount <= 0) return true;
    // Bit 0 of the result is read as success; the other bits are ignored.
    return (unit.renderBy(volume, light, tint, 1, texture, surface) & 1) != 0;
}

}  // namespace

void Stage::buildActorPartBy(int slot, int part) {
    if (!actorPool.isUsed(slot) || part < 0 || part > 4) return;
    Actor& a = actorPool[slot];
    if (a.actorType < 0 || a.actorType >= kActorTypeCount) return;
    ActorType& type = actorType[a.actorType];
    const int index = type.partIndex[part];
    const int variant = a.detailLevel == kPartVariantFar ? kPartVariantFar : kPartVariantNear;
    ShapeManager& shapes = type.partShapeManager[part];
    SkeletonManager& skeletons = type.partSkeletonManager[part];
    // Relies on the head, chest, arm, leg and booster models being numbered in a row in part
    // order: part 3 gives MODEL_HEAD + 3, the leg.
    const int model = MODEL_HEAD + part;
    // A part that is missing or outside its table has no model.
    switch (part) {
    case 0:
        if (const ActorHeadInfo* r = actorHeadInfo.find(index))
            return loadUnitBy(a, model, *r, headWord::model, variant, shapes, skeletons);
        break;
    case 1:
        if (const ActorChestInfo* r = actorChestInfo.find(index))
            return loadUnitBy(a, model, *r, chestWord::model, variant, shapes, skeletons);
        break;
    case 2:
        if (const ActorArmInfo* r = actorArmInfo.find(index))
            return loadUnitBy(a, model, *r, armWord::model, variant, shapes, skeletons);
        break;
    case 3:
        if (const ActorLegInfo* r = actorLegInfo.find(index))
            return loadUnitBy(a, model, *r, legWord::model, variant, shapes, skeletons);
        break;
    default:
        if (const ActorBoosterInfo* r = actorBoosterInfo.find(index))
            return loadUnitBy(a, model, *r, boosterWord::model, variant, shapes, skeletons);
        break;
    }
    // Reached only when the lookup gave no record, as a load returns from inside the switch.
    a.units[model].release();
}

void Stage::buildActorWeaponBy(int slot, int itemSlot, int view) {
    if (!actorPool.isUsed(slot) || itemSlot < 0 || itemSlot > 5) return;
    Actor& a = actorPool[slot];
    if (a.actorType < 0 || a.actorType >= kActorTypeCount) return;
    const bool isGun = itemSlot <= 3;
    // The four gun slots share MODEL_GUN, which shows the one in hand. With weaponSlot 2, calls
    // for 0, 1 and 3 end here, so a caller can loop over all six slots without a wrong gun
    // replacing it.
    if (isGun && itemSlot != a.weaponSlot) return;
    if (view < kWeaponViewCockpit || view > kWeaponViewFar) view = kWeaponViewNear;
    const ActorItemInfo* item = actorItemInfo.find(actorType[a.actorType].itemIndex[itemSlot]);
    const int model = isGun ? MODEL_GUN : itemSlot == 4 ? MODEL_RIGHT_WEAPON : MODEL_LEFT_WEAPON;
    if (!item) {
        a.units[model].release();
        if (isGun) a.weaponAmmoKind = -1;
        return;
    }
    const ModelListLayout& layout = itemSlot == 5 ? itemWord::secondModel : itemWord::model;
    loadUnitBy(a, model, *item, layout, view, itemShapeManager, itemSkeletonManager);
    if (isGun) a.weaponAmmoKind = item->intAt(itemWord::ammoKind);
}

void Stage::renderActors(ViewVolume& viewVolume, int pass) {
    for (int slot = 0; slot < actorPool.count; ++slot)
        if (actorPool.isUsed(slot)) renderActorBy(slot, viewVolume, pass);
}

void Stage::renderActorBy(int slot, ViewVolume& viewVolume, int pass) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    if (!a.isAlive() || a.isSuspended) return;
    const float reach = viewRange + a.radius;
    const Vector3& p = a.current.position;
    // Tests a box around the eye, not a sphere. The negated <= also drops a position that is not a
    // number.
    if (!(std::fabs(p.x - cameraEye.x) <= reach && std::fabs(p.y - cameraEye.y) <= reach &&
          std::fabs(p.z - cameraEye.z) <= reach))
        return;

    // The tint: the cloak, then the glow and the hit flash, then the fade-in of a new mech.
    const PackedColor* tint = nullptr;
    // A cloak wins over the other tints. The local mech keeps alpha 64, above the faint limit
    // below, while other mechs drop to 16 and become faint.
    if (isCloakedToLocalBy(slot)) {
        const uint8_t alpha = slot == localActorIndex ? 64 : 16;
        a.tint = PackedColor{255, 255, 255, alpha};
        tint = &a.tint;
    } else if (a.age > 3.0f) {
        if (a.glow > 0.0f || a.hitClock > 0.0f) {
            // The flash leans to red: with no glow and hitClock 0.5, b is 127, so red gets 127 and
            // green and blue 63. Sums can pass 255 (glow 0.5 and hitClock 1 give 382 for red), so
            // channel clamps before narrowing to a byte.
            int v = a.glow > 0.0f ? truncatedOf(a.glow * 255.0f) : 0;
            int w = v;
            if (a.hitClock > 0.0f) {
                const int b = truncatedOf(a.hitClock * 255.0f);
                w = v + b / 2;
                v = v + b;
            }
            const auto channel = [](int c) { return static_cast<uint8_t>(std::clamp(c, 0, 255)); };
            a.tint = PackedColor{channel(v), channel(w), channel(w), 255};
            tint = &a.tint;
        }
    } else if (a.age >= 1.5f) {
        // Falls from 255 at age 1.5 to 0 at age 3.0, since 1.5 * 170 is 255. The branch below
        // rises from 0 to 255 over the first 1.5 s and raises alpha with it.
        const uint8_t c = static_cast<uint8_t>(std::clamp(255 - truncatedOf((a.age - 1.5f) * 170.0f), 0, 255));
        a.tint = PackedColor{c, c, c, 255};
        tint = &a.tint;
    } else {
        const uint8_t c = static_cast<uint8_t>(std::clamp(truncatedOf(a.age * 170.0f), 0, 255));
        a.tint = PackedColor{c, c, c, c};
        tint = &a.tint;
    }
    // Besides a cloaked mech other than the local one, this catches a new mech younger than about
    // 0.1 s, whose alpha is still 16 or less.
    const bool faint = tint && tint->alpha <= 16;
    const Matrix4* surface = faint ? &cloakSurface : nullptr;

    // The power-up overlay: DAMAGE AMP first, else GRAVITY ARMOR, else OVERED BOOSTER.
    int overlay = -1;
    if (a.flags & ACTOR_DAMAGE_AMP)
        overlay = overlayTextureId[0];
    else if (a.flags & ACTOR_GRAVITY_ARMOR)
        overlay = overlayTextureId[2];
    else if (a.flags & ACTOR_OVERED_BOOSTER)
        overlay = overlayTextureId[1];
    const bool hasOverlay = (a.flags & ACTOR_POWER_UPS) != 0;

    bool drawn = true;
    // The passes split the actors: the camera actor is drawn in pass 1, the others in pass 0.
    if (slot == cameraActorIndex) {
        // Only the cockpit weapon, after the depth clear.
        if (pass == 0) return;
        Unit& weapon = a.units[a.weaponSlot == 4 ? MODEL_RIGHT_WEAPON : a.weaponSlot == 5 ? MODEL_LEFT_WEAPON : MODEL_GUN];
        drawn &= queueUnit(weapon, viewVolume, &actorLight, tint, -1, surface);
        if (hasOverlay) drawn &= queueUnit(weapon, viewVolume, &actorLight, tint, overlay, &overlaySurface);
    } else {
        if (pass == 1) return;
        static constexpr int kOrder[kActorModelCount] = {MODEL_HEAD,    MODEL_CHEST,        MODEL_ARM,
                                                         MODEL_LEG,     MODEL_BOOSTER,      MODEL_RIGHT_WEAPON,
                                                         MODEL_LEFT_WEAPON, MODEL_GUN};
        const float boxWidth = a.screen.right.x - a.screen.left.x;
        // The box width is scaled to a view 640 wide: 90 pixels at a camera width of 1920 count as
        // 30, which is small.
        const bool small = cameraWidth > 0 && boxWidth * 640.0f / static_cast<float>(cameraWidth) < 40.0f;
        // The plain models are left out where the overlay stands in for them, on a small or
        // low-detail mech, and where a faint mech meets low detail.
        const bool plain = !(hasOverlay && (isLowDetail() || small)) && !(isLowDetail() && faint);
        if (plain) {
            // A new mech shows up piece by piece as its textures are bound.
            const int shown = std::min(a.boundUnits + 1, static_cast<int>(kActorModelCount));
            if (a.boundUnits < 0) return;
            for (int i = 0; i < shown; ++i) {
                if (kOrder[i] == MODEL_BOOSTER && a.isBoosterHidden) continue;
                // The &= does not short-circuit, so the remaining models are still queued after
                // one fails.
                drawn &= queueUnit(a.units[kOrder[i]], viewVolume, &actorLight, tint, -1, surface);
            }
            if (shown < kActorModelCount) return;
        }
        if (hasOverlay)
            for (int model : kOrder) {
                if (model == MODEL_BOOSTER && a.isBoosterHidden) continue;
                drawn &= queueUnit(a.units[model], viewVolume, &actorLight, tint, overlay, &overlaySurface);
            }
    }
    a.isBoosterHidden = 0;

    // A model that could not be queued lost its shapes or skeletons: build them again, and pose
    // them at once, since what this call queued points at their matrices.
    if (!drawn) {
        // The flag does not tell which model failed, so all parts and item slots are rebuilt; gun
        // slots not in hand return early in buildActorWeaponBy.
        for (int part = 0; part < 5; ++part) buildActorPartBy(slot, part);
        for (int itemSlot = 0; itemSlot < 6; ++itemSlot) buildActorWeaponBy(slot, itemSlot, a.weaponView);
        poseActorBy(slot);
    }
}
