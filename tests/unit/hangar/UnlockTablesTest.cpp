/*
 * Checks which parts, weapons and items the hangar offers for campaign progress or ladder level,
 * and how a chosen loadout is stepped through, committed and sent. buildUnlockLists() takes a row
 * number from the hangar's origin and fills hangarLists; workingSelection is what the player
 * edits, and committing or sending copies it to savedSelection. The later tests follow the same
 * loadout as bytes in the setup message and back. These are globals, so the fixture resets the
 * hangar, selection and ladder state before each of its tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hangar/HangarScreen.h"
#include "hangar/UnlockTables.h"
#include "net/LadderCharacter.h"
#include "net/LobbyClient.h"
#include "net/LobbyRecords.h"
#include "screens/LadderAccount.h"
#include "shell/HangarSelection.h"
#include "shell/ShellHooks.h"

namespace {
// Copies just the first count entries, so what lies beyond them does not enter a comparison.
std::vector<int> entries(const ChoiceList& l) { return {l.entries, l.entries + l.count}; }

class UnlockLists : public ::testing::Test {
protected:
    void SetUp() override {
        shellHooks = ShellHooks{};
        resetHangarSelection();
        hangar = HangarState{};
        ladderCharacter = LadderCharacter{};
    }
    void TearDown() override { shellHooks = ShellHooks{}; }
};

// Kept outside the test because the hook is set to a lambda without captures, which can still read
// a variable of this scope.
int progressValue = 0;
}  // namespace

TEST_F(UnlockLists, CampaignProgressPicksTheRowsAndIsHeldToTheTable) {
    shellHooks.skirmishProgress = [] { return progressValue; };
    hangar.origin = kHangarOriginMainMenu;

    progressValue = 0;
    buildUnlockLists();
    EXPECT_EQ(entries(hangarLists.parts[0]), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (int c = 1; c < kHangarPartCount; ++c) EXPECT_EQ(hangarLists.parts[c].count, 6) << c;
    // Weapon and item lists begin with -1, the choice of carrying nothing; part lists have no such
    // entry.
    EXPECT_EQ(entries(hangarLists.weapons), (std::vector<int>{-1, 0, 2, 8, 11, 22}));
    EXPECT_EQ(entries(hangarLists.items), (std::vector<int>{-1, 17}));

    progressValue = 14;
    buildUnlockLists();
    const HangarLists at14 = hangarLists;
    progressValue = 16;
    buildUnlockLists();
    // The comparison covers the whole structure, unlockLevel included, so progress 16 must be cut
    // to the same row as 14 and not just give equal lists.
    EXPECT_EQ(std::memcmp(&at14, &hangarLists, sizeof at14), 0) << "16 unlocks what 14 does";
    EXPECT_EQ(hangarLists.parts[0].entries[hangarLists.parts[0].count - 1], 18);

    progressValue = -3;
    buildUnlockLists();
    EXPECT_EQ(hangarLists.unlockLevel, 0);
    EXPECT_EQ(entries(hangarLists.items), (std::vector<int>{-1, 17}));
}

TEST_F(UnlockLists, LadderLevelsFromOneToTwentyAndOutsideThem) {
    hangar.origin = kHangarOriginOnlineLobby;
    struct Case {
        int level;
        int row;
    };
    // The row is the level minus one, held to 0 through 19: level 20 gives 19, level 0 would give
    // -1 and becomes 0, and 255 becomes 19.
    for (const Case c : {Case{1, 0}, Case{20, 19}, Case{0, 0}, Case{255, 19}, Case{-7, 0}}) {
        ladderCharacter.level = c.level;
        buildUnlockLists();
        EXPECT_EQ(hangarLists.unlockLevel, c.row) << c.level;
    }
    ladderCharacter.level = 1;
    buildUnlockLists();
    EXPECT_EQ(entries(hangarLists.weapons), (std::vector<int>{-1, 0, 2, 8, 11, 22}));

    // The top rank fills the lists exactly.
    ladderCharacter.level = 20;
    buildUnlockLists();
    EXPECT_EQ(hangarLists.parts[0].count, kPartListCapacity);
    EXPECT_EQ(hangarLists.parts[0].entries[19], 19);
    EXPECT_EQ(hangarLists.parts[1].entries[hangarLists.parts[1].count - 1], 13);
    EXPECT_EQ(hangarLists.parts[2].entries[hangarLists.parts[2].count - 1], 17);
    EXPECT_EQ(hangarLists.parts[3].entries[hangarLists.parts[3].count - 1], 19);
    EXPECT_EQ(hangarLists.parts[4].entries[hangarLists.parts[4].count - 1], 15);
    EXPECT_EQ(hangarLists.weapons.count, kWeaponListCapacity);
    EXPECT_EQ(hangarLists.weapons.entries[kWeaponListCapacity - 1], 36);
    EXPECT_EQ(hangarLists.items.count, kItemListCapacity);
}

// Checks the tables themselves: a count above kUnlockRowIds would send a reader of the row past
// its ids.
TEST(UnlockTableRows, NoRowNamesMoreIdsThanItHolds) {
    for (const UnlockTable* t : {&campaignUnlocks, &ladderUnlocks})
        for (int c = 0; c < kUnlockCategories; ++c)
            for (int r = 0; r < kUnlockRows; ++r) {
                const UnlockRow& row = (*t)[c][r];
                ASSERT_GE(row.count, 0);
                ASSERT_LE(row.count, kUnlockRowIds);
            }
}

TEST_F(UnlockLists, CyclingWrapsBothWaysAndAnAbsentPartStartsAtTheFirstEntry) {
    buildUnlockListsFrom(campaignUnlocks, 0);
    workingSelection.parts[2] = 12;  // not unlocked at row 0
    locateListPositions();
    EXPECT_EQ(hangarLists.partPos[2], 0);

    // Row 0 unlocks parts 0 to 5 of this kind, so stepping back from position 0 lands on position
    // 5. The step also asks for the part to be rebuilt.
    cyclePart(2, 1);  // back from the first entry
    EXPECT_EQ(hangarLists.partPos[2], 5);
    EXPECT_EQ(workingSelection.parts[2], 5);
    EXPECT_EQ(hangar.rebuildPart, 1);
    cyclePart(2, 0);  // forward from the last
    EXPECT_EQ(hangarLists.partPos[2], 0);
    EXPECT_EQ(workingSelection.parts[2], 0);

    workingSelection.parts[4] = 3;
    locateListPositions();
    EXPECT_EQ(hangarLists.partPos[4], 3);
}

TEST_F(UnlockLists, OnlyTheExtraPartsWrapInBothSelections) {
    // The highest part of each kind, the ones that the top ladder rank adds. The ids in kept are
    // one lower and must stay as they are.
    const int extra[5] = {19, 13, 17, 19, 15};
    const int kept[5] = {18, 12, 16, 18, 14};
    for (int c = 0; c < 5; ++c) {
        workingSelection.parts[c] = extra[c];
        // Odd kinds get the extra part in the saved selection and even kinds the one below it, so
        // both outcomes are tested there in one pass.
        savedSelection.parts[c] = c % 2 ? extra[c] : kept[c];
    }
    wrapPartIndexes();
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(workingSelection.parts[c], 0) << c;
        EXPECT_EQ(savedSelection.parts[c], c % 2 ? 0 : kept[c]) << c;
    }
}

TEST_F(UnlockLists, CommitWrapsCopiesAndSaves) {
    // Static, so that the lambda can count without a capture, and set to 0 separately because a
    // static keeps its value if the test is repeated in one process.
    static int saves;
    saves = 0;
    shellHooks.saveProfile = [] { ++saves; };
    workingSelection.parts[0] = 19;
    workingSelection.parts[1] = 7;
    workingSelection.weapons[3] = 22;
    workingSelection.paint[2][3] = 120.0f;
    commitHangarSelection();
    EXPECT_EQ(saves, 1);
    // Part 19 was wrapped to 0 before the copy, so the saved selection gets the wrapped value.
    EXPECT_EQ(savedSelection.parts[0], 0);
    EXPECT_EQ(savedSelection.parts[1], 7);
    EXPECT_EQ(savedSelection.weapons[3], 22);
    EXPECT_EQ(savedSelection.paint[2][3], 120.0f);
}

// Fixes the layout of the setup message: a 30-byte name, then 11 loadout bytes from offset 30
// (five parts, two items, four weapons), then 36 little-endian floats from offset 41. An empty
// slot of -1 is stored as 0xFF. The extra parts 19 and 13 pass unwrapped, because filling the
// message does not limit them.
TEST(MechSetupBody, GoldenBytes) {
    HangarSelection s{};
    const int parts[5] = {19, 13, 2, 3, 4};
    for (int c = 0; c < 5; ++c) s.parts[c] = parts[c];
    s.items[0] = 28;
    s.items[1] = -1;
    s.weapons[0] = 36;
    s.weapons[1] = -1;
    s.weapons[2] = 5;
    s.weapons[3] = -1;
    s.paint[0][0] = 1.0f;   // 00 00 80 3f
    s.paint[5][5] = -2.0f;  // 00 00 00 c0
    MechSetup body;
    fillMechSetup("pilot", s, body);
    unsigned char out[kMechSetupSize];
    writeMechSetup(body, out);
    EXPECT_EQ(std::memcmp(out, "pilot\0\0\0", 8), 0);
    EXPECT_EQ(out[29], 0);
    const unsigned char loadout[11] = {19, 13, 2, 3, 4, 28, 0xFF, 36, 0xFF, 5, 0xFF};
    EXPECT_EQ(std::memcmp(out + 30, loadout, sizeof loadout), 0);
    const unsigned char first[4] = {0x00, 0x00, 0x80, 0x3f};
    const unsigned char last[4] = {0x00, 0x00, 0x00, 0xc0};
    EXPECT_EQ(std::memcmp(out + 41, first, 4), 0);
    // paint[5][5] is float 5 * 6 + 5 = 35, at offset 41 + 140 = 181, and ends the message at 185
    // bytes.
    EXPECT_EQ(std::memcmp(out + 41 + 35 * 4, last, 4), 0);
    EXPECT_EQ(41 + 36 * 4, static_cast<int>(kMechSetupSize));

    // The account's loadout read back the same way, -1 from 0xFF.
    loadLadderLoadout(out + 30, body.paint);
    EXPECT_EQ(savedSelection.parts[0], 19);
    EXPECT_EQ(savedSelection.items[1], -1);
    EXPECT_EQ(savedSelection.weapons[0], 36);
    EXPECT_EQ(savedSelection.weapons[3], -1);
    EXPECT_EQ(savedSelection.paint[5][5], -2.0f);
}

TEST_F(UnlockLists, SendingKeepsTheExtraPartsOnlyAtTheTopRank) {
    for (int level : {19, 20}) {
        resetHangarSelection();
        ladderCharacter.level = level;
        workingSelection.parts[0] = 19;
        workingSelection.items[0] = 30;
        sendMechSetup();
        // At level 19 part 19 is wrapped to 0 before sending, at level 20 it stays. Item 30 is
        // kept in both cases.
        EXPECT_EQ(savedSelection.parts[0], level == 20 ? 19 : 0) << level;
        EXPECT_EQ(savedSelection.items[0], 30);
    }
}

TEST_F(UnlockLists, TheAccountsLoadoutIsBoundedAndFollowsWhatIsSent) {
    // Part bytes outside each kind's parts come from a hostile or damaged account: part 0.
    const unsigned char loadout[11] = {19, 14, 0xFF, 0x80, 15, 0xFF, 17, 0, 2, 8, 0xFF};
    float paint[36] = {};
    loadLadderLoadout(loadout, paint);
    const int parts[5] = {19, 0, 0, 0, 15};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(savedSelection.parts[c], parts[c]) << c;
    EXPECT_EQ(savedSelection.items[1], 17);

    // What is sent becomes the account's loadout; a 30-character name goes whole.
    resetHangarSelection();
    ladderCharacter.level = 20;
    // Fills the field to its last byte, so the name has no terminator and copying it must go by
    // length.
    std::memset(ladderCharacter.name, 'n', sizeof ladderCharacter.name);
    workingSelection.parts[1] = 13;
    workingSelection.weapons[0] = 36;
    workingSelection.paint[2][1] = 0.25f;
    sendMechSetup();
    EXPECT_EQ(ladderAccount.loadout[1], 13);
    EXPECT_EQ(ladderAccount.loadout[7], 36);
    // paint[2][1] is float 2 * 6 + 1 = 13 in the flat array, and loadout byte 7 is the first
    // weapon, after five parts and two items.
    EXPECT_EQ(ladderAccount.paint[13], 0.25f);
    EXPECT_EQ(std::memcmp(lobbyBodies.mechSetup.name, std::string(30, 'n').data(), 30), 0);
    clearLadderCharacter();
}
