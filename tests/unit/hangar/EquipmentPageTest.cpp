#include <gtest/gtest.h>

#include <cstring>

#include "hangar/EquipmentPage.h"
#include "hangar/HangarPreview.h"
#include "hangar/HangarScreen.h"
#include "hangar/UnlockTables.h"
#include "shell/HangarSelection.h"
#include "world/ComponentRecords.h"

namespace {
// Stepping through the lists of row 9 of the campaign table, without a Console (records read
// as empty).
class Stepping : public ::testing::Test {
protected:
    void SetUp() override {
        resetHangarSelection();
        buildUnlockListsFrom(campaignUnlocks, 9);
        equipment = EquipmentState{};
    }
    void select(int slot) {
        equipment.equipSlot = -1;
        selectEquipSlot(slot);
    }
    int itemPos(int id) const {
        for (int i = 0; i < hangarLists.items.count; ++i)
            if (hangarLists.items.entries[i] == id) return i;
        return -1;
    }
};
}  // namespace

TEST_F(Stepping, WeaponOneIsNeverNone) {
    const ChoiceList& w = hangarLists.weapons;
    workingSelection.weapons[0] = w.entries[w.count - 1];
    select(0);
    stepEquipment(1);
    EXPECT_EQ(equipment.listPos, 1);
    EXPECT_EQ(workingSelection.weapons[0], w.entries[1]);
    stepEquipment(-1);
    EXPECT_EQ(equipment.listPos, w.count - 1) << "back from the first real weapon";
}

TEST_F(Stepping, WeaponTwoBackFromNoneIsTheLast) {
    workingSelection.weapons[2] = -1;
    select(2);
    EXPECT_EQ(equipment.listPos, 0);
    stepEquipment(-1);
    EXPECT_EQ(workingSelection.weapons[2], hangarLists.weapons.entries[hangarLists.weapons.count - 1]);
}

TEST_F(Stepping, ASpecialItemIsSkippedOnceAnOrdinaryOneMayBeCarriedTwice) {
    struct Case {
        int first;  // item 1
        int next;   // the entry after item 2's position
        int expected;
    };
    // Row 1 unlocks 28 right after 17.
    const int pos17 = itemPos(17);
    ASSERT_EQ(hangarLists.items.entries[pos17 + 1], 28);
    for (const Case c : {Case{28, 28, hangarLists.items.entries[pos17 + 2]}, Case{17, 17, 17}}) {
        workingSelection.items[0] = c.first;
        workingSelection.items[1] = c.next == 28 ? 17 : -1;
        select(5);
        stepEquipment(1);
        EXPECT_EQ(workingSelection.items[1], c.expected) << c.first;
    }
    EXPECT_EQ(isSpecialItemEquipped(itemPos(17)), 0);
}

TEST_F(Stepping, SelectingTheSelectedSlotRefreshesNothing) {
    select(1);
    equipment.listPos = 4;
    selectEquipSlot(1);
    EXPECT_EQ(equipment.listPos, 4);
}

TEST(ItemReadoutRecord, FromASyntheticRecord) {
    static ActorItemInfo record;
    std::memset(&record, 0, sizeof record);
    record.setTextAt(0, 64, "WEAPONS\\SUB/RF00 Rifle");
    record.setFloatAt(itemWord::weight, 2.5f);
    record.setIntAt(itemWord::mount, 0);
    record.setIntAt(itemWord::ammoKind, 1);
    record.setIntAt(itemWord::ammoPerShot, 3);
    record.setIntAt(itemWord::damage, 40);
    record.setFloatAt(itemWord::range, 30000.0f);
    record.setFloatAt(itemWord::spread, 60.0f);
    record.setFloatAt(itemWord::lockTime, 2.0f);
    ItemReadout r;
    fillItemReadout(&record, 4, true, r);
    EXPECT_STREQ(r.name, "RF00 Rifle");
    EXPECT_EQ(r.attackClass, 1);
    EXPECT_EQ(r.value3, 3) << "a weapon keeps its value";
    EXPECT_EQ(r.baseDamage, 40);
    EXPECT_FLOAT_EQ(r.value7, 300.0f);
    EXPECT_FLOAT_EQ(r.value9, 6.0f);
    EXPECT_FLOAT_EQ(r.value14, 0.2f);
    EXPECT_FLOAT_EQ(r.weight, 2.5f);

    record.setIntAt(itemWord::ammoKind, -1);
    fillItemReadout(&record, 33, true, r);
    EXPECT_EQ(r.value3, 33) << "equipment in the list shows its id";
    fillItemReadout(&record, 33, false, r);
    EXPECT_EQ(r.value3, 3);

    fillItemReadout(nullptr, 99, true, r);
    EXPECT_EQ(r.kind, -1);
    EXPECT_EQ(r.name[0], '\0');
    EXPECT_EQ(r.weight, 0.0f);
}

TEST(PreviewValues, HighlightAndTurn) {
    struct Case {
        int tab, category, slot;
        bool empty;
        int expected;
    };
    for (const Case c : {Case{HANGAR_TAB_PARTS, 3, 0, false, 3}, Case{HANGAR_TAB_PARTS, 5, 0, false, -1},
                         Case{HANGAR_TAB_EQUIPMENT, 0, 2, false, 5}, Case{HANGAR_TAB_EQUIPMENT, 0, 4, false, 6},
                         Case{HANGAR_TAB_EQUIPMENT, 0, 5, false, 7}, Case{HANGAR_TAB_EQUIPMENT, 0, 5, true, -1},
                         Case{HANGAR_TAB_PAINT, 2, 0, false, -1}})
        EXPECT_EQ(previewHighlight(c.tab, c.category, c.slot, c.empty), c.expected) << c.tab << " " << c.slot;
    EXPECT_FLOAT_EQ(advancePreviewAngle(100.0f, 1.0f), 108.0f);
    EXPECT_FLOAT_EQ(advancePreviewAngle(3595.0f, 1.0f), 0.0f);
}

TEST(LoadReadout, SixSlotsAndFourPartsTheChestNot) {
    PartReadout p{};
    p.headWeight = 1.0f;
    p.chestStat1 = 500.0f;
    p.armWeight = 2.0f;
    p.legWeight = 3.0f;
    p.boosterWeight = 4.0f;
    const float slots[6] = {1, 1, 1, 1, 0.5f, 0.5f};
    EXPECT_FLOAT_EQ(sumLoad(slots, p), 15.0f);
}
