#pragma once
#include <cstdint>

#include "shell/HangarSelection.h"

struct MechSetup;

// What the hangar offers: per rank row the parts, weapons and items that become choosable, the
// choice lists built from the rows reached, the list positions of the working parts, and the
// commits of a finished visit (to the pilot's profile, or to the ladder server).

inline constexpr int kUnlockCategories = 7;  // head, chest, arm, leg, booster, weapon, item
inline constexpr int kUnlockRows = 20;
inline constexpr int kUnlockRowIds = 9;
inline constexpr int kUnlockWeapon = 5, kUnlockItem = 6;
inline constexpr int kPartListCapacity = 20;
inline constexpr int kWeaponListCapacity = 20;
inline constexpr int kItemListCapacity = 19;
inline constexpr int kCampaignTopRow = 14;
inline constexpr int kTopRankLevel = 20;
inline constexpr int kFirstSpecialItem = 27;

struct UnlockRow {
    int32_t count;
    int32_t ids[kUnlockRowIds];
};
static_assert(sizeof(UnlockRow) == 40);
// Category-major: a category's twenty rows lie together.
using UnlockTable = UnlockRow[kUnlockCategories][kUnlockRows];

extern const UnlockTable campaignUnlocks;
extern const UnlockTable ladderUnlocks;

struct ChoiceList {
    int32_t count;
    int32_t entries[kWeaponListCapacity];
};

struct HangarLists {
    ChoiceList parts[kHangarPartCount];
    ChoiceList weapons;  // led by -1 (none)
    ChoiceList items;    // led by -1 (none)
    int32_t partPos[kHangarPartCount];
    int32_t unlockLevel;
};
extern HangarLists hangarLists;

// Rows 0 to lastRow of the table into the lists; lastRow is held inside the table's rows and no
// list takes more than its capacity.
void buildUnlockListsFrom(const UnlockTable& table, int lastRow);
// The table and row of the hangar's origin: the ladder account's level less one (the level held
// to 1-20), else the pilot's progress held to 0-14.
void buildUnlockLists();
int ladderUnlockRow(int level);
int campaignUnlockRow(int progress);
// The position of each working part in its list, 0 where it is absent.
void locateListPositions();
// direction 1 steps back, anything else forward, wrapping; the working part follows.
void cyclePart(int category, int direction);
// The extra parts of the ladder's top row become part 0 in both selections.
void wrapPartIndexes();
void restoreWorkingSelection();
// OK from the main menu or the arena lobby: wrap, copy into the saved selection, wrap, save.
void commitHangarSelection();
// OK from the online lobby: the saved selection and the account's loadout, then request 27.
void sendMechSetup();
// The request body of an account name and a selection (ids as signed bytes).
void fillMechSetup(const char* accountName, const HangarSelection& selection, MechSetup& out);
// The online account's loadout (5 parts, item 1, item 2, 4 weapons as signed bytes, 36 paint
// floats) becomes the saved selection.
void loadLadderLoadout(const uint8_t loadout[11], const float paint[36]);
