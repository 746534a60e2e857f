/*
 * Keeps the table of actor types, which says what a mech is called, which side it is on and which
 * parts, items and paint it has. Setters for name, character and team copy the new value into the
 * actors of that type, while those for parts and items make the used actors rebuild the affected
 * model. setActorTypeBy runs them all in order and marks the type used at the end. Paint is kept
 * as signed bytes in the table and handed as floats to the part's shape manager.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Angle.h"
#include "engine/ClassTags.h"
#include "world/Stage.h"

namespace {
bool isTypeSlot(int slot) { return slot >= 0 && slot < Stage::kActorTypeCount; }
}  // namespace

void Stage::resetActorTypes() {
    for (int slot = 0; slot < kActorTypeCount; ++slot) {
        ActorType& t = actorType[slot];
        t.isUsed = 0;
        t.name[0] = '\0';
        t.characterIndex = 0;
        t.team = -1;
        for (auto& n : t.partName) n[0] = '\0';
        for (auto& n : t.itemName) n[0] = '\0';
        // Also makes the next setActorTypePartBy load its part, since that returns early for an
        // index equal to the stored one.
        for (int32_t& i : t.partIndex) i = -1;
        for (int32_t& i : t.itemIndex) i = -1;
        std::memset(t.paintHue, 0, sizeof t.paintHue);
        std::memset(t.paintSaturation, 0, sizeof t.paintSaturation);
        std::memset(t.paintValue, 0, sizeof t.paintValue);
        releaseEmblemBy(slot);
    }
    numOfActorType = 0;
}

void Stage::setActorTypeNameBy(int slot, const char* name) {
    if (!isTypeSlot(slot)) return;
    ActorType& t = actorType[slot];
    // A null name clears the field and a long one is cut to fit.
    std::snprintf(t.name, sizeof t.name, "%s", name ? name : "");
    // The count is one past the highest slot set so far: naming slot 4 makes it 5 even if lower
    // slots are empty, and naming slot 1 afterwards leaves it at 5.
    if (numOfActorType < slot + 1) numOfActorType = slot + 1;
    for (int i = 0; i < actorPool.count; ++i)
        if (actorPool[i].actorType == slot) std::memcpy(actorPool[i].name, t.name, sizeof t.name);
}

void Stage::setActorTypeCharacterBy(int slot, int character) {
    if (!isTypeSlot(slot)) return;
    actorType[slot].characterIndex = character;
    if (numOfActorType < slot + 1) numOfActorType = slot + 1;
    for (int i = 0; i < actorPool.count; ++i)
        if (actorPool[i].actorType == slot) actorPool[i].character = character;
}

void Stage::setActorTypeTeamBy(int slot, int team) {
    if (!isTypeSlot(slot)) return;
    actorType[slot].team = team;
    if (numOfActorType < slot + 1) numOfActorType = slot + 1;
    for (int i = 0; i < actorPool.count; ++i) {
        Actor& a = actorPool[i];
        if (a.actorType != slot) continue;
        a.team = team;
        if (team < 0) a.lifeState = 0;
    }
    isPlayerListChanged = 1;
}

void Stage::useActorTypeBy(int slot) {
    if (isTypeSlot(slot)) actorType[slot].isUsed = 1;
}

// The part indices stay in place, so setting the same part again later still returns early in
// setActorTypePartBy.
void Stage::releaseActorTypeBy(int slot) {
    if (!isTypeSlot(slot)) return;
    actorType[slot].isUsed = 0;
    releaseEmblemBy(slot);
    forgetShotsBy(slot);
}

void Stage::releaseEmblemBy(int slot) {
    if (!isTypeSlot(slot)) return;
    ActorType& t = actorType[slot];
    std::memset(t.emblem, 0, sizeof t.emblem);
    t.hasEmblem = 0;
    t.isEmblemChanged = 0;
    // At the end rather than at 0, so that no pixels of the cleared emblem count as still to be
    // sent.
    t.emblemSendPosition = ActorType::kEmblemPixelCount;
    t.isEmblemSentWhole = 0;
    t.isEmblemResendDue = 0;
}

namespace {

constexpr int kPartCount = 5;
constexpr const char* kPartNames[kPartCount] = {"head", "chest", "arm", "leg", "booster"};
constexpr const char* kPartSetters[kPartCount] = {"setActorTypeHeadInfoBy", "setActorTypeChestInfoBy",
                                                  "setActorTypeArmInfoBy", "setActorTypeLegInfoBy",
                                                  "setActorTypeBoosterInfoBy"};

// A hue in degrees brought into (-180, 180]; what is no number counts as 0.
float normalizedHueOf(float hue) {
    if (!std::isfinite(hue)) return 0.0f;
    // normalizeAngle works in tenths of a degree. A hue of 200 stays 200 there and comes out as
    // -160.
    float h = normalizeAngle(hue * 10.0f) * 0.1f;
    if (h > 180.0f) h -= 360.0f;
    return h;
}

// A saturation or value limited to -1 up to just below 1.
float limitedShadeOf(float s) {
    if (!std::isfinite(s)) return 0.0f;
    if (s < -1.0f) return -1.0f;
    // 1.0 would pack to 128, which an int8_t cannot hold; 0.999 * 128 truncates to 127.
    if (s >= 1.0f) return 0.999f;
    return s;
}

// A component's name into a type's name field; both hold 64 bytes.
void copyComponentName(char (&out)[64], const char* name) {
    // Reads at most 63 bytes, which leaves room for the terminator even when the source fills its
    // whole field.
    const size_t length = strnlen(name, sizeof out - 1);
    std::memmove(out, name, length);
    out[length] = '\0';
}

// Spreads the circle over about 255 steps: a hue of 0 gives -0.5, which truncates to 0, and 90
// gives 63.
int8_t packedHueOf(float hue) { return static_cast<int8_t>((normalizedHueOf(hue) + 180.0f) * 0.7083333f - 128.0f); }
int8_t packedShadeOf(float s) { return static_cast<int8_t>(limitedShadeOf(s) * 128.0f); }

}  // namespace

int Stage::setActorTypeHeadInfoBy(int slot, int index) { return setActorTypePartBy(slot, 0, index); }
int Stage::setActorTypeChestInfoBy(int slot, int index) { return setActorTypePartBy(slot, 1, index); }
int Stage::setActorTypeArmInfoBy(int slot, int index) { return setActorTypePartBy(slot, 2, index); }
int Stage::setActorTypeLegInfoBy(int slot, int index) { return setActorTypePartBy(slot, 3, index); }
int Stage::setActorTypeBoosterInfoBy(int slot, int index) { return setActorTypePartBy(slot, 4, index); }

// Returns 1 when the part is in place, also when it already was, and 0 for a bad slot or a
// negative index. An index past the table is treated as fatal.
int Stage::setActorTypePartBy(int slot, int part, int index) {
    if (!isTypeSlot(slot) || index < 0) return 0;
    ActorType& t = actorType[slot];
    if (numOfActorType < slot + 1) numOfActorType = slot + 1;
    if (index == t.partIndex[part]) return 1;
    const int32_t counts[kPartCount] = {actorHeadInfo.count, actorChestInfo.count, actorArmInfo.count,
                                        actorLegInfo.count, actorBoosterInfo.count};
    if (index >= counts[part])
        stageTag.errorTermination("invalid %sIndex(%d) - %s()", kPartNames[part], index, kPartSetters[part]);
    const char* names[kPartCount] = {actorHeadInfo.records[index].name(), actorChestInfo.records[index].name(),
                                     actorArmInfo.records[index].name(), actorLegInfo.records[index].name(),
                                     actorBoosterInfo.records[index].name()};
    // Actors of this type share these managers and their units were built from them, so the used
    // ones are rebuilt below. The new index is stored before that because buildActorPartBy reads
    // it from the type.
    t.partShapeManager[part].releaseShapes();
    t.partSkeletonManager[part].releaseSkeletons();
    copyComponentName(t.partName[part], names[part]);
    t.partIndex[part] = index;
    for (int i = 0; i < actorPool.count; ++i)
        if (actorPool.isUsed(i) && actorPool[i].actorType == slot) buildActorPartBy(i, part);
    return 1;
}

void Stage::setActorTypeItemInfoBy(int slot, int itemSlot, int index) {
    if (!isTypeSlot(slot) || itemSlot < 0 || itemSlot > 5) return;
    int forced0 = -1, forced1 = -1;
    // A game type with a forced loadout overrides the caller: slots 0 and 1 take its two items and
    // slots 2 to 5 become empty.
    if (forcedLoadoutOf(gameType, forced0, forced1)) index = itemSlot == 0 ? forced0 : itemSlot == 1 ? forced1 : -1;
    ActorType& t = actorType[slot];
    if (index >= actorItemInfo.count)
        stageTag.errorTermination("invalid itemIndex(%d) - setActorTypeItemInfoBy()", index);
    if (index >= 0)
        copyComponentName(t.itemName[itemSlot], actorItemInfo.records[index].name());
    else
        t.itemName[itemSlot][0] = '\0';
    t.itemIndex[itemSlot] = index < 0 ? -1 : index;
    // Unlike the part setter, this rebuilds for an unchanged index too. Gun slots that an actor
    // does not hold are ignored by buildActorWeaponBy.
    for (int i = 0; i < actorPool.count; ++i)
        if (actorPool.isUsed(i) && actorPool[i].actorType == slot)
            buildActorWeaponBy(i, itemSlot, actorPool[i].weaponView);
}

// A negative part index keeps the part the type already had, while a negative item index empties
// its slot. The used flag is set once everything else is in place.
void Stage::setActorTypeBy(int slot, const char* name, int character, int team, int head, int chest, int arm,
                           int leg, int booster, int item0, int item1, int item2, int item3, int item4, int item5) {
    setActorTypeNameBy(slot, name);
    setActorTypeCharacterBy(slot, character);
    setActorTypeTeamBy(slot, team);
    setActorTypeHeadInfoBy(slot, head);
    setActorTypeChestInfoBy(slot, chest);
    setActorTypeArmInfoBy(slot, arm);
    setActorTypeLegInfoBy(slot, leg);
    setActorTypeBoosterInfoBy(slot, booster);
    const int items[6] = {item0, item1, item2, item3, item4, item5};
    for (int i = 0; i < 6; ++i) setActorTypeItemInfoBy(slot, i, items[i]);
    useActorTypeBy(slot);
}

void Stage::setActorTypeInfoBy(int slot, const ActorTypeInfo& info) {
    setActorTypeBy(slot, info.name, info.character, info.team, info.parts[0], info.parts[1], info.parts[2],
                   info.parts[3], info.parts[4], info.items[0], info.items[1], info.items[2], info.items[3],
                   info.items[4], info.items[5]);
}

void Stage::setActorTypeColorBy(int slot, int part, float hue1, float saturation1, float value1, float hue2,
                                float saturation2, float value2) {
    if (!isTypeSlot(slot) || part < 0 || part >= kPartCount) return;
    ActorType& t = actorType[slot];
    // Each part has two paints, at part * 2 and the entry after it: part 3 uses 6 and 7. The type
    // keeps packed bytes, while the shape manager gets the limited floats.
    t.paintHue[part * 2] = packedHueOf(hue1);
    t.paintSaturation[part * 2] = packedShadeOf(saturation1);
    t.paintValue[part * 2] = packedShadeOf(value1);
    t.paintHue[part * 2 + 1] = packedHueOf(hue2);
    t.paintSaturation[part * 2 + 1] = packedShadeOf(saturation2);
    t.paintValue[part * 2 + 1] = packedShadeOf(value2);
    char suffix[16];
    // The slot number keeps the suffixes of different types apart: slot 3 gives _T3.
    std::snprintf(suffix, sizeof suffix, "_T%d", slot);
    t.partShapeManager[part].setRecolourBy(suffix, kShapeRecolourFlag, normalizedHueOf(hue1), limitedShadeOf(saturation1),
                                           limitedShadeOf(value1), normalizedHueOf(hue2), limitedShadeOf(saturation2),
                                           limitedShadeOf(value2));
}

void Stage::setActorTypePackedColorBy(int slot, int part, int8_t hue1, int8_t saturation1, int8_t value1,
                                      int8_t hue2, int8_t saturation2, int8_t value2) {
    // 1.40625 is 360 / 256. Shades pack back to the same byte, but a hue can shift by a step: 63
    // becomes about 88.6 degrees and packs to 62.
    setActorTypeColorBy(slot, part, hue1 * 1.40625f, saturation1 / 128.0f, value1 / 128.0f, hue2 * 1.40625f,
                        saturation2 / 128.0f, value2 / 128.0f);
}
