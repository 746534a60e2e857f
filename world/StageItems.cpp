/*
 * Runs the item points of a stage: respawning, pick-ups, warp zones and drawing.
 * processItemStateBy matches living actors to points with a box test, hands out the item through
 * applyItemBy and keeps each point's state and timer, which renderItems reads to hide taken items
 * and fade in new ones. It also notes in itemPointsNeared which player slots came close to a
 * point, and takeReportedItemBy uses those notes to accept or ignore a reported pick-up. An item
 * type is a two-part number: the tens give the category, the units the variant.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ClassTags.h"
#include "engine/SoundTable.h"
#include "engine/ViewVolume.h"
#include "shell/SettingsRecords.h"
#include "world/ActorValues.h"
#include "world/Stage.h"

namespace {

constexpr float kSpinRate = 600.0f;       // tenths of a degree per second
constexpr float kTouchFactor = 1.5f;      // of the actor's radius, on each axis
constexpr float kItemSoundRange = 100000.0f;
constexpr float kPowerUpClock = 30.0f;
constexpr float kWarpClock = 1.0f;
constexpr float kWarpCooldown = 2.0f;
constexpr int kExtendedBonus = 100;
constexpr float kBillboardHalfSize = 150.0f;
constexpr float kBillboardDepthOffset = 150.0f;
constexpr int kItemSheetTexture = 9;
constexpr int kItemSheetColumns = 8;
constexpr float kItemCellSize = 0.125f;
constexpr int kWarpZoneTypeB = 34;

bool isWarpZone(int type) { return type == 24 || type == kWarpZoneTypeB; }

// A pick-up's amount onto a value: up to the limit, and never lowering one already above it.
int32_t raisedBy(int32_t value, int amount, int32_t limit) {
    // The sum is made in 64 bits so that it cannot overflow. With a limit of 100, 90 plus 25 gives
    // 100, while a value already at 150 is first cut to 100 and then restored to 150 by the max.
    const int64_t raised = std::min<int64_t>(int64_t(value) + amount, limit);
    return static_cast<int32_t>(std::max<int64_t>(raised, value));
}

// refused means the actor's flags bar the item, nothing means the type has no effect; the caller
// leaves the item in place for both.
enum class Pickup { taken, refused, nothing };

// The table of item types: what the collector gets and the supply bit that refuses it.
Pickup applyItemBy(Actor& a, int type, const char*& text) {
    struct Ammunition {
        const char* text;
        int kind, amount;
    };
    static const Ammunition kAmmunition[6] = {{"+1 30MM CELL", 0, 1},      {"+40 30MM CELLS", 0, 40},
                                              {"+40 60MM CELLS", 1, 40},   {"+40 E-PACK CELLS", 2, 40},
                                              {"+15 MISSILE CELLS", 3, 15}, {"+5 MISSILE CELLS", 3, 5}};
    static const char* const kArmor[5] = {"+10 ARMOR", "+25 ARMOR", "+50 ARMOR", "+100 ARMOR",
                                          "+100 EXTENDED ARMOR"};
    static const char* const kShield[5] = {"+10 SHIELD", "+25 SHIELD", "+50 SHIELD", "+100 SHIELD",
                                           "+100 EXTENDED SHIELD"};
    static const int kAmounts[4] = {10, 25, 50, 100};
    const int category = type / 10, index = type % 10;
    if (category == 0) {
        // The table has six rows, so the index must not pass 5; processItemStateBy checks this
        // before the call.
        const Ammunition& row = kAmmunition[index];
        // The full flags of the ammunition kinds are consecutive bits, so the kind serves as the
        // shift.
        if (a.flags & (ACTOR_AMMO_FULL << row.kind)) return Pickup::refused;
        a.ammo[row.kind] = raisedBy(a.ammo[row.kind], row.amount, a.ammoMax[row.kind]);
        text = row.text;
        return Pickup::taken;
    }
    if (category == 1) {
        const bool isArmor = index < 5;
        // Units 0 to 4 are armor and 5 to 9 shield, in the same five steps. Type 17 has index 7,
        // so step 2 of the shield: +50.
        const int step = isArmor ? index : index - 5;
        const bool extended = step == 4;
        int32_t& value = isArmor ? a.armor : a.shield;
        const int32_t max = isArmor ? a.armorMax : a.shieldMax;
        const int refusedBy = isArmor ? (extended ? ACTOR_ARMOR_EXTENDED_FULL : ACTOR_ARMOR_FULL)
                                      : (extended ? ACTOR_SHIELD_EXTENDED_FULL : ACTOR_SHIELD_FULL);
        if (a.flags & refusedBy) return Pickup::refused;
        // An extended pack may go 100 above the maximum: with a maximum of 200, 180 becomes 280
        // and 250 becomes 300. kAmounts has four entries, so the extended step must not index it.
        value = extended ? raisedBy(value, kExtendedBonus, max + kExtendedBonus) : raisedBy(value, kAmounts[step], max);
        text = isArmor ? kArmor[step] : kShield[step];
        return Pickup::taken;
    }
    // Categories 2 and 3 share these cases, so types 20 and 30 give the same power-up. The clock
    // is set, not added to, so a second pick-up restarts it at 30.
    switch (index) {
    case 0: a.powerUpClock[POWER_DAMAGE_AMP] = kPowerUpClock; text = "DAMAGE AMP"; return Pickup::taken;
    case 1: a.powerUpClock[POWER_CLOAKING_FIELD] = kPowerUpClock; text = "CLOAKING FIELD"; return Pickup::taken;
    case 3: a.powerUpClock[POWER_OVERED_BOOSTER] = kPowerUpClock; text = "OVERED BOOSTER"; return Pickup::taken;
    case 7: a.powerUpClock[POWER_GRAVITY_ARMOR] = kPowerUpClock; text = "GRAVITY ARMOR"; return Pickup::taken;
    default: return Pickup::nothing;
    }
}

bool touches(const Actor& a, const Vector3& point, float factor = kTouchFactor) {
    // The reach applies to each axis separately, which makes the test a cube: a radius of 100
    // accepts offsets below 150 on x, y and z.
    const float reach = factor * a.radius;
    return std::fabs(a.current.position.x - point.x) < reach && std::fabs(a.current.position.y - point.y) < reach &&
           std::fabs(a.current.position.z - point.z) < reach;
}

// A remote mech is seen here a little behind where its station has it: a pick-up it reports
// counts where it came within this much of the touch.
constexpr float kReportReachFactor = 3.0f * kTouchFactor;

// The kinds a pick-up reports to the others: the extended packs and the power-ups (a warp
// zone is never taken).
bool isReportedKind(int type) {
    // 14 and 19 are the extended armor and shield packs, step 4 of their halves in applyItemBy.
    return type == 14 || type == 19 || ((type / 10 == 2 || type / 10 == 3) && !isWarpZone(type));
}

}  // namespace

void Stage::processItemStateBy(float dt) {
    const int actorCount = actorPool.count;
    // Cleared before the scan and set again by a touched warp zone, so the last loop can tell who
    // has stepped off.
    for (int j = 0; j < actorCount; ++j)
        if (actorPool.isUsed(j) && actorPool[j].isAlive()) actorPool[j].isOnWarp = 0;

    for (int i = 0; i < numOfItemPoint; ++i) {
        ItemPoint& item = itemPoint[i];
        if (item.type < 0 || item.type >= numOfItemType) continue;
        const RecordImage<kItemTypeImageSize>& kind = itemTypeInfo[item.type].image;
        if (item.state != kItemPresent) {
            // The timer counts up from the pick-up. On respawn it goes back to zero and becomes
            // the item's age, from which renderItems takes the fade; the item can be collected
            // from the next call on.
            if (item.timer > kind.floatAt(itemTypeWord::respawnTime)) {
                play3DSoundBy(kind.intAt(itemTypeWord::respawnSound), cameraEye, item.position, cameraDirection,
                              kItemSoundRange);
                item.state = kItemPresent;
                item.timer = 0.0f;
            }
            item.timer += dt;
            continue;
        }
        // 600 tenths a second is a full turn in six seconds. A type 34 zone keeps its stored yaw,
        // which a warp leading to it gives to the actor.
        if (item.type != kWarpZoneTypeB) item.yaw += dt * kSpinRate;
        for (int j = 0; j < kPlayerCount && j < actorCount; ++j) {
            const Actor& a = actorPool[j];
            if (actorPool.isUsed(j) && a.isAlive() && touches(a, item.position, kReportReachFactor))
                itemPointsNeared[j][i / 64] |= uint64_t(1) << (i % 64);
        }

        const int category = item.type / 10;
        // The first alive actor on the point is its one collector this frame.
        bool taken = false;
        for (int j = 0; j < actorCount && !taken; ++j) {
            if (!actorPool.isUsed(j) || !actorPool[j].isAlive() || !touches(actorPool[j], item.position)) continue;
            Actor& a = actorPool[j];
            if (category > 3) {
                // Reported once per point, not once a frame.
                if (itemReportedType[i] != item.type) {
                    itemReportedType[i] = item.type;
                    stageTag.errorMessage("can't figure out the item type (%d) - processItemStateBy()", item.type);
                }
                break;
            }
            // Category 0 has just six kinds, and a larger index would read past the ammunition
            // table.
            if (category == 0 && item.type % 10 > 5)
                stageTag.errorTermination("can't figure out the item type (%d) - processItemStateBy()", item.type);

            if (isWarpZone(item.type)) {
                // The collector keeps its warp point; the station that moves it sends it on, and
                // the zone stays.
                a.isOnWarp = 1;
                // warpPoint stops an arriving actor from being sent straight back. If zone 3 leads
                // to zone 8, the warp stores 8, and zone 8 does nothing until the actor has left
                // it and the last loop has reset warpPoint to -1.
                if (a.ownerSlot != localActorIndex || a.warpCooldown > 0.0f || a.warpPoint == i) break;
                const ItemPoint& to = itemPoint[item.link];
                // The move goes into next; touches() reads current, so the rest of this scan still
                // sees the old position.
                a.next.position = to.position;
                a.next.pitch = float(to.pitchTenth) * 10.0f;
                a.next.yaw = to.yaw;
                a.warpPoint = item.link;
                std::snprintf(a.noticeText, sizeof a.noticeText, "WARP ZONE");
                a.noticeClock = 0.0f;
                a.warpClock = kWarpClock;
                a.warpCooldown = kWarpCooldown;
                a.serialId = actorPool.serial++;
                play3DSoundBy(kind.intAt(itemTypeWord::pickupSound), cameraEye, item.position, cameraDirection,
                              kItemSoundRange);
                break;
            }

            const char* text = nullptr;
            const Pickup result = applyItemBy(a, item.type, text);
            // A refusal ends the search as well, and the item stays present.
            if (result != Pickup::taken) break;
            std::snprintf(a.noticeText, sizeof a.noticeText, "%s", text);
            a.noticeClock = 0.0f;
            // Warp zones and categories above 3 have already left the loop, so this picks the same
            // types as isReportedKind.
            if (item.type == 14 || item.type == 19 || category >= 2) lastTakenItemPoint = i;
            play3DSoundBy(kind.intAt(itemTypeWord::pickupSound), cameraEye, item.position, cameraDirection,
                          kItemSoundRange);
            item.state = kItemTaken;
            item.timer = 0.0f;
            taken = true;
        }
        // Also reached after a pick-up, so a taken item's timer starts at dt.
        item.timer += dt;
    }

    for (int j = 0; j < actorCount; ++j)
        if (actorPool.isUsed(j) && !actorPool[j].isOnWarp) actorPool[j].warpPoint = -1;
}

void Stage::takeReportedItemBy(int slot, int point) {
    if (slot < 0 || slot >= kPlayerCount) return;
    uint64_t (&neared)[(kItemPointCapacity + 63) / 64] = itemPointsNeared[slot];
    const bool near = point >= 0 && point < numOfItemPoint && point < kItemPointCapacity &&
                      (neared[point / 64] >> (point % 64) & 1) != 0;
    // A report uses up the slot's bits whether it is granted or not, so one approach cannot back
    // two reports; processItemStateBy sets them again while the player is near.
    for (uint64_t& bits : neared) bits = 0;
    if (!near) return;
    ItemPoint& item = itemPoint[point];
    if (item.state != kItemPresent || !isReportedKind(item.type)) return;
    // Just the point changes here; no actor is given anything.
    item.state = kItemTaken;
    item.timer = 0.0f;
}

void Stage::renderItems(ViewVolume& viewVolume) {
    const bool isHighDetail = videoSettings.polygonDetail != 0;
    for (int i = 0; i < numOfItemPoint; ++i) {
        const ItemPoint& item = itemPoint[i];
        if (item.type < 0 || item.type >= numOfItemType || item.state == kItemTaken) continue;
        if (std::fabs(cameraEye.x - item.position.x) > viewRange || std::fabs(cameraEye.y - item.position.y) > viewRange ||
            std::fabs(cameraEye.z - item.position.z) > viewRange)
            continue;
        // A respawned item fades in over its first second.
        const bool fading = item.timer < 1.0f;
        // At 0.5 seconds the fade is 127. The clamp matters for older items, whose value would
        // otherwise wrap in the cast to 8 bits.
        const uint8_t fade = static_cast<uint8_t>(std::clamp(truncatedOf(item.timer * 255.0f), 0, 255));
        itemTint[i] = PackedColor{fade, fade, fade, fade};

        if (isHighDetail || item.type == kWarpZoneTypeB) {
            const Shape* shape = itemTypeInfo[item.type].model;
            if (!shape) continue;
            // Matrix and tint are handed on by pointer, so they live in per-point member arrays
            // and not in locals of this loop.
            Matrix4& m = itemMatrix[i];
            m = Matrix4::identity;
            translateMatrixBy(m, item.position.x, item.position.y, item.position.z);
            rotateMatrixBy(m, item.yaw / 10.0f, 0.0f, 1.0f, 0.0f);
            viewVolume.addShapeBy(*shape, nullptr, &m, nullptr, fading ? &itemTint[i] : nullptr, 1, -1, nullptr);
            continue;
        }
        // The sheet has eight cells a row, each an eighth wide: type 13 lies in column 5 of row 1,
        // so u is 0.625 and v 0.125.
        const float u = float(item.type % kItemSheetColumns) * kItemCellSize;
        const float v = float(item.type / kItemSheetColumns) * kItemCellSize;
        viewVolume.addBillboardBy(commonTextureId[kItemSheetTexture], u, v, u + kItemCellSize, v + kItemCellSize,
                                  kBillboardDepthOffset, fading ? itemTint[i] : PackedColor{255, 255, 255, 255},
                                  Vector2{-kBillboardHalfSize, -kBillboardHalfSize},
                                  Vector2{kBillboardHalfSize, kBillboardHalfSize}, item.position, 2, 1);
    }
}
