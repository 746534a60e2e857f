/*
 * Turns stage records and the live actor into the figures the hangar shows, and sets up the actor
 * for the preview. Part records and actor values are scaled into plain readout structs held as
 * globals, which the pages then read. The functions ending in From or Of work only on their
 * arguments; the shorter ones feed them from the console and the working selection. Without a
 * console they change nothing. startHangarPreview starts play, applies the selection and respawns
 * the actor, in that order.
 */
#include "hangar/HangarPreview.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "hangar/EquipmentPage.h"
#include "hangar/HangarScreen.h"
#include "hangar/PaintPage.h"
#include "hangar/UserProfileStore.h"
#include "shell/HangarSelection.h"
#include "world/Console.h"

PartReadout partReadout;
PerformanceReadout performanceReadout;
ItemBonuses itemBonuses;
float totalLoad = 0.0f;

// Clears the whole buffer and fills all but its last byte, so the result is terminated at any
// length. Separators turn into dashes: a record named A\B shows as A-B.
void partDisplayName(const char* name, char out[kReadoutNameSize]) {
    std::memset(out, 0, kReadoutNameSize);
    for (int i = 0; i < kReadoutNameSize - 1 && name[i]; ++i) out[i] = name[i] == '\\' || name[i] == '/' ? '-' : name[i];
}

void readPartRecordsFrom(const Stage& stage, const int parts[5], PartReadout& r) {
    // Everything starts at zero, so a part whose record isn't found shows an empty name and zeros
    // and not the figures of the part before it.
    std::memset(&r, 0, sizeof r);
    if (const ActorHeadInfo* h = stage.actorHeadInfo.find(parts[0])) {
        partDisplayName(h->name(), r.headName);
        r.headWeight = h->floatAt(headWord::weight);
        // Stored values are scaled for display here: a range of 25000 reads 250, and a lock angle
        // of 300 reads 30.
        r.headStat1 = h->floatAt(headWord::range) * 0.01f;
        r.headStat2 = h->floatAt(headWord::lockAngle) * 0.1f;
        r.headStat3 = h->intAt(headWord::sensorLevel);
        r.headStat4 = h->floatAt(headWord::lockTimeFactor) * 100.0f;
        r.headStat5 = h->floatAt(headWord::lockHoldTime) * 1000.0f;
    }
    if (const ActorChestInfo* c = stage.actorChestInfo.find(parts[1])) {
        partDisplayName(c->name(), r.chestName);
        r.chestStat1 = c->floatAt(chestWord::loadCapacity);
        r.chestStat2 = c->intAt(chestWord::armor);
        r.chestStat3 = c->intAt(chestWord::shield);
    }
    if (const ActorArmInfo* a = stage.actorArmInfo.find(parts[2])) {
        partDisplayName(a->name(), r.armName);
        r.armWeight = a->floatAt(armWord::weight);
        r.armStat1 = a->intAt(armWord::accuracy);
        // The four ammunition limits lie in consecutive words, so they are reached by offsets from
        // the first.
        r.armStat2 = a->intAt(armWord::ammoMax);
        r.armStat3 = a->intAt(armWord::ammoMax + 1);
        r.armStat4 = a->intAt(armWord::ammoMax + 2);
        r.armStat5 = a->intAt(armWord::ammoMax + 3);
    }
    if (const ActorLegInfo* l = stage.actorLegInfo.find(parts[3])) {
        partDisplayName(l->name(), r.legName);
        r.legWeight = l->floatAt(legWord::weight);
        r.legStat1 = l->floatAt(legWord::controlRate);
        r.legStat2 = l->floatAt(legWord::acceleration);
        r.legStat3 = l->floatAt(legWord::topSpeedBonus) * 100.0f;
        r.legStat4 = l->floatAt(legWord::boostForwardBonus) * 100.0f;
        r.legStat5 = l->floatAt(legWord::boostSideBonus) * 100.0f;
        r.legStat6 = l->floatAt(legWord::boostBackwardBonus) * 100.0f;
    }
    if (const ActorBoosterInfo* b = stage.actorBoosterInfo.find(parts[4])) {
        partDisplayName(b->name(), r.boosterName);
        r.boosterWeight = b->floatAt(boosterWord::weight);
        r.boosterKind = b->intAt(boosterWord::kind);
        r.boosterStat2 = b->floatAt(boosterWord::boostDuration) * 1000.0f;
        r.boosterStat3 = b->floatAt(boosterWord::rechargeTime) * 1000.0f;
        r.boosterStat4 = b->floatAt(boosterWord::rechargeDelay) * 1000.0f;
        // A stored speed of 5000 reads 180. The performance readout uses the same factor, which
        // keeps the two comparable.
        r.boosterSpeed1 = b->floatAt(boosterWord::topSpeed) * 0.036f;
        r.boosterSpeed2 = b->floatAt(boosterWord::boostForward) * 0.036f;
        r.boosterSpeed3 = b->floatAt(boosterWord::boostBackward) * 0.036f;
        r.boosterSpeed4 = b->floatAt(boosterWord::boostSide) * 0.036f;
    }
}

// Takes most figures from the live actor, so they show what is in effect on it. The leg bonuses
// and the booster kind come from the part records, which is why the part indexes are needed too.
void readActorPerformanceFrom(const Actor& a, const Stage& stage, const int parts[5], PerformanceReadout& r) {
    std::memset(&r, 0, sizeof r);
    // A negative square under the root reads 0.
    r.perfStat1 = a.rangeSquared > 0.0f ? std::sqrt(a.rangeSquared) * 0.01f : 0.0f;
    r.value1 = a.lockAngle * 0.1f;
    r.perfStat2 = a.sensorLevel;
    r.value3 = a.lockTimeFactor * 100.0f;
    r.value4 = a.lockHoldTime * 1000.0f;
    r.perfStat3 = a.armorMax;
    r.perfStat4 = a.shieldMax;
    r.perfStat5 = a.armAccuracy;
    for (int i = 0; i < 4; ++i) r.perfStat6[i] = a.ammoMax[i];
    r.perfStat7 = a.controlRate;
    if (const ActorLegInfo* l = stage.actorLegInfo.find(parts[3])) {
        r.legValues[0] = l->floatAt(legWord::acceleration);
        r.legValues[1] = l->floatAt(legWord::topSpeedBonus) * 100.0f;
        r.legValues[2] = l->floatAt(legWord::boostForwardBonus) * 100.0f;
        r.legValues[3] = l->floatAt(legWord::boostSideBonus) * 100.0f;
        r.legValues[4] = l->floatAt(legWord::boostBackwardBonus) * 100.0f;
    }
    if (const ActorBoosterInfo* b = stage.actorBoosterInfo.find(parts[4])) r.boosterKind = b->intAt(boosterWord::kind);
    r.perfStat8a = a.boostDuration * 1000.0f;
    r.perfStat8b = a.boostRechargeTime * 1000.0f;
    r.value21 = a.boostRechargeDelay * 1000.0f;
    r.perfSpeed1 = a.topSpeed * 0.036f;
    // The other speeds are the scaled top speed times the actor's factors: 180 with a forward
    // factor of 1.5 gives 270. The backward product is negated, so a factor of -0.8 shows as 144.
    r.perfSpeed2 = r.perfSpeed1 * a.boostForwardFactor;
    r.perfSpeed3 = -(r.perfSpeed1 * a.boostBackwardFactor);
    r.perfSpeed4 = r.perfSpeed1 * a.boostSideFactor;
    r.loadCapacity = a.loadCapacity;
    r.value26 = a.totalWeight;
}

// Notes which ids are present before giving any bonus, so the same item in both slots counts once
// and the order of the slots doesn't matter.
ItemBonuses specialItemBonusesOf(int item1, int item2) {
    bool present[36] = {};
    // Ids outside 27 to 35 give no bonus, and the test also keeps a negative id from indexing the
    // array.
    for (int id : {item2, item1})
        if (id >= 27 && id <= 35) present[id] = true;
    ItemBonuses b{};
    if (present[27]) b.bonus27 = 0.3f;
    if (present[28]) b.bonus28 = 100.0f;
    if (present[29]) b.bonus29 = 100.0f;
    if (present[30]) b.bonus30 = 100.0f;
    if (present[31]) b.bonus31 = 50.0f;
    if (present[32]) {
        b.bonus32Head = 100.0f;
        b.bonus32Factor = 0.5f;
        b.bonus32Level = 3.0f;
        b.bonus32HoldFactor = 1.0f;
    }
    if (present[33]) {
        b.bonus33Duration = 0.5f;
        b.bonus33Recharge = -0.1f;
    }
    if (present[34]) b.bonus34 = 0.2f;
    if (present[35]) b.bonus35 = 0.3f;
    return b;
}

// Adds six weights and those of booster, legs, arms and head. The chest isn't part of the sum; its
// readout holds a load capacity and no weight.
float sumLoad(const float w[6], const PartReadout& p) {
    float total = 0.0f;
    for (int i = 0; i < 6; ++i) total += w[i];
    return total + p.boosterWeight + p.legWeight + p.armWeight + p.headWeight;
}

namespace {
const int* localParts() {
    // Stands in when there is no valid local player, so callers get five entries in any case. It
    // is static because its address is returned.
    static int none[5] = {-1, -1, -1, -1, -1};
    if (!console || console->localPlayerIndex < 0 || console->localPlayerIndex >= Stage::kActorTypeCount) return none;
    return console->stage.actorType[console->localPlayerIndex].partIndex;
}
}  // namespace

void readPartRecords() {
    if (!console) return;
    readPartRecordsFrom(console->stage, localParts(), partReadout);
}

void readActorPerformance() {
    if (!console) return;
    Stage& s = console->stage;
    const int slot = console->localPlayerIndex;
    // With no actor in use for the local player, the last readout stays as it was and isn't
    // cleared.
    if (slot < 0 || !s.isActorUsedBy(slot)) return;
    readActorPerformanceFrom(s.actorPool[slot], s, localParts(), performanceReadout);
}

// The bonuses are a snapshot of the two items, so this must run again after either changes.
void applySpecialItemEffects() { itemBonuses = specialItemBonusesOf(workingSelection.items[0], workingSelection.items[1]); }

// Maps the selection to the number of the piece to highlight, or -1 for none. Categories below the
// summary keep their number, the four weapon slots share 5, and item slots 4 and 5 become 6 and 7.
int previewHighlight(int tab, int partsCategory, int equipSlot, bool slotEmpty) {
    switch (tab) {
    case HANGAR_TAB_PARTS: return partsCategory >= 0 && partsCategory < kSummaryCategory ? partsCategory : -1;
    case HANGAR_TAB_EQUIPMENT:
        if (slotEmpty || equipSlot < 0 || equipSlot >= kEquipSlots) return -1;
        return equipSlot <= 3 ? 5 : equipSlot + 2;
    default: return -1;
    }
}

float advancePreviewAngle(float angle, float frameFactor) {
    angle += 8.0f * frameFactor;
    // Goes back to exactly 0 and drops the excess: 3596 plus 8 is 3604 and becomes 0. At a frame
    // factor of 1 a full round takes 450 steps.
    return angle >= 3600.0f ? 0.0f : angle;
}

void setLocalPlayerFromWorkingSelection() {
    if (!console) return;
    const HangarSelection& w = workingSelection;
    // The arguments go by position: five parts, four weapons, then two items. Swapping two of them
    // would still compile.
    console->setLocalPlayerBy(userProfileStore.block.name, userProfileStore.block.character, 0, w.parts[0], w.parts[1],
                              w.parts[2], w.parts[3], w.parts[4], w.weapons[0], w.weapons[1], w.weapons[2],
                              w.weapons[3], w.items[0], w.items[1]);
}

void startHangarPreview() {
    if (!console) return;
    Console& c = *console;
    c.startPlayBy(0, 2);
    // The selection has to reach the player before the respawn, so that the actor is created with
    // the chosen parts and weapons.
    setLocalPlayerFromWorkingSelection();
    c.stage.respawnLocalActor();
    hangar.previewReady = 1;
    hangar.previewStarted = 1;
    // The respawned actor needs its paint applied again, so a recolouring of all parts is
    // requested.
    paint.recolourAll = 1;
}
