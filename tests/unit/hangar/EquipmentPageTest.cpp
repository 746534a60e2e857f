/*
 * Checks the logic behind the equipment page: stepping a slot through the unlocked items, turning
 * an item record into display values, the preview's highlight and angle, and the load sum. The
 * stepping tests work on global selection and list state, which their fixture rebuilds each time.
 * The last group builds the component database and English texts from the content sources, loads
 * them into a Stage and a global text table, and compares the finished detail lines with their
 * labels.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "hangar/EquipmentPage.h"
#include "hangar/HangarPreview.h"
#include "hangar/HangarScreen.h"
#include "hangar/UnlockTables.h"
#include "shell/HangarSelection.h"
#include "shell/TextTable.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ComponentWriter.h"
#include "tools/qorvdata/TextTableWriter.h"
#include "world/ComponentRecords.h"
#include "world/Stage.h"

namespace {
// Stepping through the lists of row 9 of the campaign table, without a Console (records read
// as empty).
class Stepping : public ::testing::Test {
protected:
    // The selection, lists and equipment state are global, so each test starts them afresh;
    // otherwise a slot chosen by an earlier test would carry over.
    void SetUp() override {
        resetHangarSelection();
        buildUnlockListsFrom(campaignUnlocks, 9);
        equipment = EquipmentState{};
    }
    // Forces a refresh. Selecting the slot that is already selected does nothing, so the slot is
    // set to -1 first and the list position is then taken from the working selection.
    void select(int slot) {
        equipment.equipSlot = -1;
        selectEquipSlot(slot);
    }
    // Position of an item in the unlocked list, or -1 if it is not there.
    int itemPos(int id) const {
        for (int i = 0; i < hangarLists.items.count; ++i)
            if (hangarLists.items.entries[i] == id) return i;
        return -1;
    }
};
}  // namespace

// Entry 0 of the weapon list stands for no weapon, and slot 0 steps over it both ways: forward
// from the last entry leads to 1, and back from 1 leads to the last.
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

// This slot may be empty: a weapon of -1 puts the position at entry 0, and one step back from
// there wraps round to the end.
TEST_F(Stepping, WeaponTwoBackFromNoneIsTheLast) {
    workingSelection.weapons[2] = -1;
    select(2);
    EXPECT_EQ(equipment.listPos, 0);
    stepEquipment(-1);
    EXPECT_EQ(workingSelection.weapons[2], hangarLists.weapons.entries[hangarLists.weapons.count - 1]);
}

// Slot 5 edits the second item. In the first case it stands on 17 while item 1 is 28, so the step
// passes over 28 to the entry after it. In the second it starts from none while item 1 is 17, and
// 17 is accepted again.
TEST_F(Stepping, ASpecialItemIsSkippedOnceAnOrdinaryOneMayBeCarriedTwice) {
    struct Case {
        int first;  // item 1
        int next;   // the entry after item 2's position
        int expected;
    };
    // Row 1 unlocks 28 right after 17.
    const int pos17 = itemPos(17);
    // The cases rely on these two being neighbours, so a changed unlock table stops the test here.
    ASSERT_EQ(hangarLists.items.entries[pos17 + 1], 28);
    for (const Case c : {Case{28, 28, hangarLists.items.entries[pos17 + 2]}, Case{17, 17, 17}}) {
        workingSelection.items[0] = c.first;
        // Puts item 2 one entry before the one to be tried: on 17 when that is 28, and on none
        // when it is 17.
        workingSelection.items[1] = c.next == 28 ? 17 : -1;
        select(5);
        stepEquipment(1);
        EXPECT_EQ(workingSelection.items[1], c.expected) << c.first;
    }
    // Item 1 is 17 after the last case, so the answer 0 means that 17 is not special, not that it
    // is not carried.
    EXPECT_EQ(isSpecialItemEquipped(itemPos(17)), 0);
}

// The position of 4 is set by hand and would be overwritten if the second call looked it up again.
TEST_F(Stepping, SelectingTheSelectedSlotRefreshesNothing) {
    select(1);
    equipment.listPos = 4;
    selectEquipSlot(1);
    EXPECT_EQ(equipment.listPos, 4);
}

// Most fields are rescaled for display: the range of 30000 is divided by 100 and the spread of 60
// by 10, while the weight passes through unchanged. The name keeps only what follows the last
// separator, whether that is a backslash or a slash.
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
    record.setFloatAt(itemWord::homingRate, 0.5f);
    record.setFloatAt(itemWord::lockTime, 2.0f);
    record.setFloatAt(itemWord::knockback, 0.25f);
    ItemReadout r;
    fillItemReadout(&record, 4, true, r);
    EXPECT_STREQ(r.name, "RF00 Rifle");
    EXPECT_EQ(r.attackClass, 1);
    EXPECT_EQ(r.value3, 3) << "a weapon keeps its value";
    EXPECT_EQ(r.baseDamage, 40);
    EXPECT_FLOAT_EQ(r.value7, 300.0f);
    EXPECT_FLOAT_EQ(r.value9, 6.0f);
    EXPECT_FLOAT_EQ(r.value13, 500.0f) << "homing in thousandths";
    EXPECT_FLOAT_EQ(r.value14, 0.2f) << "lock time in tens of seconds";
    EXPECT_FLOAT_EQ(r.value15, 250.0f) << "knockback in thousandths";
    EXPECT_FLOAT_EQ(r.weight, 2.5f);

    // An ammoKind of -1 marks an item that is not a weapon. With the flag set, value3 then shows
    // the id passed in; without it, the ammo per shot from the record.
    record.setIntAt(itemWord::ammoKind, -1);
    fillItemReadout(&record, 33, true, r);
    EXPECT_EQ(r.value3, 33) << "equipment in the list shows its id";
    fillItemReadout(&record, 33, false, r);
    EXPECT_EQ(r.value3, 3);

    // The readout still holds the values of the previous call, so this also shows that a null
    // record resets it instead of leaving it as it was.
    fillItemReadout(nullptr, 99, true, r);
    EXPECT_EQ(r.kind, -1);
    EXPECT_EQ(r.name[0], '\0');
    EXPECT_EQ(r.weight, 0.0f);
}

// The result is the index of the preview part to highlight, or -1 for none. On the equipment tab
// slot 2 gives 5, while the item slots 4 and 5 give 6 and 7, and an empty slot gives -1.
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
    // 3595 + 8 makes 3603, and the angle restarts at 0 instead of keeping the 3 left over.
    EXPECT_FLOAT_EQ(advancePreviewAngle(3595.0f, 1.0f), 0.0f);
}

// The slots add up to 5 and head, arms, legs and booster to 10. The chest value of 500 would show
// at once if it were counted.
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

namespace {
// Reads the whole file unchanged. A file that cannot be opened gives an empty string, not an
// error.
std::string readSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo game's component database and English texts, as the content compiler writes them.
class DemoWeapons : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("QORV_SOURCE_DIR");
        // Stops here if the variable is not set, since a string must not be built from a null
        // pointer.
        ASSERT_NE(source, nullptr);
        const std::string content = std::string(source) + "/content";
        std::string bytes, texts, error;
        // Accepts each name it is asked about, so the database is built without checking names
        // against other content.
        const auto any = [](const std::string&) { return true; };
        ASSERT_TRUE(qorvdata::buildComponentDatabase(content + "/components", any, any, bytes, error)) << error;
        ASSERT_TRUE(qorvdata::buildTextTable(readSource(content + "/text/english.txt"), false, texts, error)) << error;
        parseTextMessages(texts, textTable, kTextTableLines);
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the database is loaded.
        std::ofstream(dir.file("C.dat"), std::ios::binary) << bytes;
        // The database is loaded by a bare file name, which is looked up in the current directory.
        ScopedChdir cd(dir.path());
        stage = std::make_unique<Stage>();
        ASSERT_EQ(stage->loadActorComponentInfoFrom("C.dat"), 1);
    }
    // The text table is global and outlives the fixture, so it is parsed again with no text for
    // the tests that follow.
    void TearDown() override { parseTextMessages("", textTable, kTextTableLines); }

    // Label and value text of every line of the item's detail panel.
    std::map<std::string, std::string> detailOf(int item, int bonusPercent = 0) {
        ItemReadout r;
        fillItemReadout(stage->actorItemInfo.find(item), item, true, r);
        char values[kWeaponDetailLines][kWeaponDetailTextSize];
        weaponDetailTexts(r, bonusPercent, values);
        std::map<std::string, std::string> lines;
        // Line n has its label at entry 301 + n of the text table. Two equal labels would fall
        // together in the map, which the caller notices by the number of lines.
        for (int n = 0; n < kWeaponDetailLines; ++n) lines[textTable[301 + n]] = values[n];
        return lines;
    }
    TempDir dir;
    std::unique_ptr<Stage> stage;
};
}  // namespace

// Compares text with text, so a value printed on the wrong line fails even if the number itself is
// right. The rifle's 0.15 s between shots gives 60 / 0.15 = 400 shots a minute. Only the labels
// listed for an item are compared, but the number of lines is checked for each one.
TEST_F(DemoWeapons, EachValueStandsAgainstItsOwnLabel) {
    struct Case {
        int item;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {0,  // the rifle: 300 m range, 200 m/s shots, 0.15 s between them
         {{"Mount", "Hand"}, {"Ammo type", "Ballistic"}, {"Ammo per shot", "1rds"}, {"Salvo", "1rds"},
          {"Damage type", "Normal"}, {"Damage", "8 +0"}, {"Range", "300m"}, {"Muzzle speed", "200m/s"},
          {"Spread", "6.0deg"}, {"Hit radius", "0.4m"}, {"Blast radius", "0.0m"}, {"Shots/min", "400"},
          {"Homing turn", "0pt"}, {"Lock time", "0.0deg"}, {"Knockback", "0.0pt"}, {"Weight", "2.0t"}}},
        {2, {{"Ammo type", "Energy"}, {"Muzzle speed", "0m/s"}, {"Range", "280m"}}},  // the ion beam: no flight
        {13,  // the homing missiles: they turn, lock on and push
         {{"Mount", "Shoulder"}, {"Ammo type", "Missile"}, {"Range", "500m"}, {"Muzzle speed", "60m/s"},
          {"Blast radius", "5.0m"}, {"Shots/min", "40"}, {"Homing turn", "450000pt"}, {"Lock time", "0.2deg"},
          {"Knockback", "300000.0pt"}}},
    };
    for (const Case& c : cases) {
        const auto shown = detailOf(c.item);
        ASSERT_EQ(shown.size(), static_cast<size_t>(kWeaponDetailLines)) << "every label is its own";
        for (const auto& [label, value] : c.expected) {
            // Checked before the lookup below, because at() throws on a missing label.
            ASSERT_TRUE(shown.count(label)) << c.item << " has no line " << label;
            EXPECT_EQ(shown.at(label), value) << c.item << " " << label;
        }
    }
}

// The rifle's damage is 8, so 25 percent adds 2 and -25 percent takes 2 away. A bonus of zero is
// still written out, as +0.
TEST_F(DemoWeapons, TheDamageLineAlwaysCarriesThePilotsBonus) {
    for (const auto& [percent, expected] :
         std::map<int, std::string>{{0, "8 +0"}, {25, "8 +2"}, {-25, "8 -2"}})
        EXPECT_EQ(detailOf(0, percent).at("Damage"), expected) << percent;
}
