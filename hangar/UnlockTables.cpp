/*
 * Decides which parts, weapons and items can be chosen and moves finished selections to where they
 * are kept. The lists in hangarLists are built from the rows of one unlock table up to the row
 * reached; locateListPositions then finds the working parts in them, and cyclePart steps from
 * those positions. Edits touch workingSelection until a commit copies them into savedSelection,
 * for the profile hook or for the lobby request. Positions refer to the lists last built, so they
 * must be located again after a rebuild or a change of the working selection.
 */
#include "hangar/UnlockTables.h"

#include <algorithm>
#include <cstring>

#include "hangar/HangarScreen.h"
#include "net/LadderCharacter.h"
#include "net/LobbyClient.h"
#include "net/LobbyProtocol.h"
#include "screens/LadderAccount.h"
#include "shell/MainWindow.h"
#include "shell/RegistrySettings.h"
#include "shell/ShellHooks.h"

// Shared by the list builders and cyclePart. Rebuilding the lists leaves partPos as it was.
HangarLists hangarLists;

namespace {
constexpr UnlockRow none{0, {}};
// Both ends are included: range(0, 5) holds six ids. A range may span at most kUnlockRowIds ids,
// the size of the row's array.
constexpr UnlockRow range(int first, int last) {
    UnlockRow r{last - first + 1, {}};
    for (int i = 0; i < r.count; ++i) r.ids[i] = first + i;
    return r;
}
constexpr UnlockRow one(int a) { return {1, {a}}; }
constexpr UnlockRow two(int a, int b) { return {2, {a, b}}; }
constexpr UnlockRow three(int a, int b, int c) { return {3, {a, b, c}}; }
constexpr UnlockRow firstWeapons{5, {0, 2, 8, 11, 22}};
// A short name for the empty row, which keeps a place in the tables where a rank unlocks nothing.
constexpr UnlockRow N = none;

// The extra part of each kind that only the ladder's top row holds.
constexpr int kExtraPart[kHangarPartCount] = {19, 13, 17, 19, 15};
}  // namespace

// clang-format off
const UnlockTable campaignUnlocks = {
    // head
    {range(0, 5), one(6), one(7), one(8), one(9), one(10), one(11), one(12), one(13), one(14), one(15), one(16), N,
     one(17), one(18), N, N, N, N, N},
    // chest
    {range(0, 5), one(6), one(7), N, one(8), one(9), N, one(10), N, one(11), N, N, one(12), N, N, N, N, N, N, N},
    // arm
    {range(0, 5), one(6), one(7), one(8), one(9), one(10), one(11), one(12), one(13), N, one(14), one(15), one(16),
     N, N, N, N, N, N, N},
    // leg
    {range(0, 5), N, one(6), one(7), one(8), one(9), one(10), one(11), one(12), one(13), one(14), one(15), one(16),
     one(17), one(18), N, N, N, N, N},
    // booster
    {range(0, 5), one(6), N, one(7), one(8), one(9), one(10), one(11), N, one(12), one(13), one(14), N, N, N, N, N,
     N, N, N},
    // weapon
    {firstWeapons, two(1, 3), one(7), one(5), one(15), one(10), N, one(6), N, N, one(23), one(12), N, two(4, 24),
     two(25, 26), N, N, N, N, N},
    // item
    {one(17), one(28), one(35), two(13, 29), one(32), two(16, 30), three(20, 31, 33), one(27), one(21), two(9, 34), N,
     one(18), one(14), N, one(19), N, N, N, N, N},
};

// The column is the level less one, so empty rows must stay to keep later ones in place. With all
// rows reached, the head and leg lists hold 20 ids, the weapons 20 and the items 19 with their
// leading -1. These are exactly the capacities, so one more id there would be dropped unless the
// capacity grows too.
const UnlockTable ladderUnlocks = {
    // head
    {range(0, 5), one(6), one(7), one(8), N, one(9), N, N, one(10), N, one(11), one(12), one(13), N, one(14), one(15),
     one(16), one(17), one(18), one(19)},
    // chest
    {range(0, 5), N, one(6), N, one(7), N, one(8), N, N, one(9), N, one(10), N, one(11), N, one(12), N, N, N,
     one(13)},
    // arm
    {range(0, 5), one(6), N, N, N, one(7), one(8), N, N, one(9), one(10), N, one(11), N, one(12), one(13), one(14),
     one(15), one(16), one(17)},
    // leg
    {range(0, 5), N, one(6), one(7), N, one(8), N, N, one(9), N, one(10), one(11), one(12), one(13), one(14),
     one(15), one(16), one(17), one(18), one(19)},
    // booster
    {range(0, 5), one(6), N, one(7), N, one(8), N, N, one(9), N, N, one(10), N, one(11), one(12), one(13), N,
     one(14), N, one(15)},
    // weapon
    {firstWeapons, two(1, 3), N, one(7), two(5, 10), N, N, N, N, one(4), one(15), one(12), two(6, 23), one(25),
     one(24), N, one(26), N, N, one(36)},
    // item
    {one(17), N, one(28), two(13, 35), one(29), one(32), two(20, 30), N, two(16, 33), two(21, 31), two(14, 27),
     two(9, 34), N, one(19), one(18), N, N, N, N, N},
};
// clang-format on

namespace {
void append(ChoiceList& list, int capacity, const UnlockRow& row) {
    // The row's count is held to its array and the loop also stops at the list's capacity; ids
    // that no longer fit are left out silently.
    const int count = std::clamp(row.count, 0, kUnlockRowIds);
    for (int i = 0; i < count && list.count < capacity; ++i) list.entries[list.count++] = row.ids[i];
}

HangarSelection* bothSelections[2] = {&workingSelection, &savedSelection};
}  // namespace

// Level 1 gives row 0 and level 20 row 19; a level of 0 or less also gives row 0.
int ladderUnlockRow(int level) { return std::clamp(level, 1, kTopRankLevel) - 1; }
// Progress is already counted from 0, so it is the row itself. The campaign table's rows above 14
// are empty.
int campaignUnlockRow(int progress) { return std::clamp(progress, 0, kCampaignTopRow); }

void buildUnlockListsFrom(const UnlockTable& table, int lastRow) {
    HangarLists& l = hangarLists;
    // The clamped row is stored and then serves as the bound of the loop below, which keeps that
    // loop inside the table.
    l.unlockLevel = std::clamp(lastRow, 0, kUnlockRows - 1);
    for (ChoiceList& list : l.parts) list.count = 0;
    // Weapons and items start with -1 in position 0, so having none remains a choice at every
    // rank.
    l.weapons.count = 1;
    l.weapons.entries[0] = -1;
    l.items.count = 1;
    l.items.entries[0] = -1;
    // Going through the rows upwards puts the ids in the order they unlock, which is the order
    // cyclePart steps through.
    for (int row = 0; row <= l.unlockLevel; ++row) {
        for (int c = 0; c < kHangarPartCount; ++c) append(l.parts[c], kPartListCapacity, table[c][row]);
        append(l.weapons, kWeaponListCapacity, table[kUnlockWeapon][row]);
        append(l.items, kItemListCapacity, table[kUnlockItem][row]);
    }
}

void buildUnlockLists() {
    if (hangar.origin == kHangarOriginOnlineLobby)
        buildUnlockListsFrom(ladderUnlocks, ladderUnlockRow(ladderCharacter.level));
    else
        buildUnlockListsFrom(campaignUnlocks, campaignUnlockRow(askHook(shellHooks.skirmishProgress)));
}

void locateListPositions() {
    for (int c = 0; c < kHangarPartCount; ++c) {
        const ChoiceList& list = hangarLists.parts[c];
        // Set before the search, so a part that its list lacks, or an empty list, leaves position
        // 0.
        hangarLists.partPos[c] = 0;
        for (int i = 0; i < list.count; ++i) {
            if (list.entries[i] == workingSelection.parts[c]) {
                hangarLists.partPos[c] = i;
                break;
            }
        }
    }
}

void cyclePart(int category, int direction) {
    if (category < 0 || category >= kHangarPartCount) return;
    const ChoiceList& list = hangarLists.parts[category];
    // An empty list has no entry to move to and would give the clamp below an upper bound of -1.
    if (list.count <= 0) return;
    int& pos = hangarLists.partPos[category];
    if (direction == 1) {
        // Stepping back from position 0 goes to the end: with six entries, 0 becomes 5.
        if (--pos < 0) pos = list.count - 1;
    } else {
        if (++pos >= list.count) pos = 0;
    }
    // Catches a position left from a longer list: 12 stepped back to 11 in a list of six becomes
    // 5.
    pos = std::clamp(pos, 0, list.count - 1);
    workingSelection.parts[category] = list.entries[pos];
    hangar.rebuildPart = 1;
}

void wrapPartIndexes() {
    // Covers both selections, so restoring the working one from the saved one cannot bring an
    // extra part back. A head of 19 or a chest of 13 becomes 0.
    for (HangarSelection* s : bothSelections)
        for (int c = 0; c < kHangarPartCount; ++c)
            if (s->parts[c] == kExtraPart[c]) s->parts[c] = 0;
}

// Discards the edits of the visit by copying the whole saved selection back.
void restoreWorkingSelection() { workingSelection = savedSelection; }

void commitHangarSelection() {
    wrapPartIndexes();
    // The copy follows the wrap so that it takes the replaced ids, and the save hook runs last,
    // once the saved selection is complete.
    savedSelection = workingSelection;
    wrapPartIndexes();
    callHook(shellHooks.saveProfile);
}

namespace {
// Stores -1 as the byte 255; loadLadderLoadout turns it back into -1.
uint8_t signedByte(int v) { return static_cast<uint8_t>(static_cast<int8_t>(v)); }

// The logged-in account's name: the ladder character's, else the one kept in the registry.
void accountName(char out[kAccountNameSize]) {
    const char* name = ladderCharacter.name[0] ? ladderCharacter.name : ladderAccountName;
    copyTextField(out, kAccountNameSize, name, kAccountNameSize);
}
}  // namespace

void fillMechSetup(const char* name, const HangarSelection& s, MechSetup& out) {
    // Clears the rest of the body, so no bytes of an earlier request remain behind a short name.
    std::memset(&out, 0, sizeof out);
    // A 30-character name fills the field without a terminator.
    copyTextField(out.name, kAccountNameSize, name, kAccountNameSize);
    // The loadout's layout is fixed: bytes 0 to 4 are the parts, 5 and 6 the items, and the
    // weapons follow from 7. loadLadderLoadout reads the same positions.
    for (int c = 0; c < kHangarPartCount; ++c) out.loadout[c] = signedByte(s.parts[c]);
    out.loadout[5] = signedByte(s.items[0]);
    out.loadout[6] = signedByte(s.items[1]);
    for (int w = 0; w < kHangarWeaponSlots; ++w) out.loadout[7 + w] = signedByte(s.weapons[w]);
    for (int r = 0; r < kHangarPaintRows; ++r)
        for (int v = 0; v < kHangarPaintValues; ++v) out.paint[r * kHangarPaintValues + v] = s.paint[r][v];
}

void sendMechSetup() {
    std::memcpy(savedSelection.paint, workingSelection.paint, sizeof savedSelection.paint);
    // Only a top-rank account keeps the extra parts.
    if (ladderCharacter.level != kTopRankLevel) wrapPartIndexes();
    // Copied after the rank check above, so an account below the top rank sends part 0 in place of
    // an extra part.
    std::memcpy(savedSelection.parts, workingSelection.parts, sizeof savedSelection.parts);
    std::memcpy(savedSelection.items, workingSelection.items, sizeof savedSelection.items);
    std::memcpy(savedSelection.weapons, workingSelection.weapons, sizeof savedSelection.weapons);
    char name[kAccountNameSize];
    accountName(name);
    // The body has to be filled before the request below, which passes just the request id and the
    // channel.
    fillMechSetup(name, savedSelection, lobbyBodies.mechSetup);
    // The account's record keeps what was sent, so the next visit and the lobby show it.
    std::memcpy(ladderAccount.loadout, lobbyBodies.mechSetup.loadout, sizeof ladderAccount.loadout);
    std::memcpy(ladderAccount.paint, lobbyBodies.mechSetup.paint, sizeof ladderAccount.paint);
    sendLobbyRequest(LOBBY_MECH_SETUP, kLadderChannel);
}

void loadLadderLoadout(const uint8_t loadout[11], const float paint[36]) {
    // The cast through int8_t restores the sign, so the byte 255 reads as -1 and not as 255.
    const auto value = [&](int i) { return static_cast<int>(static_cast<int8_t>(loadout[i])); };
    // The server's part bytes are not checked there: one outside its kind's parts is part 0.
    for (int c = 0; c < kHangarPartCount; ++c) {
        const int part = value(c);
        // The extra part is the highest id accepted for each kind: a head byte of 19 is kept,
        // while 20 or -1 becomes 0.
        savedSelection.parts[c] = part >= 0 && part <= kExtraPart[c] ? part : 0;
    }
    // Items and weapons keep their signed value, since -1 stands for none there. Only the saved
    // selection changes; the working one follows when restoreWorkingSelection is called.
    savedSelection.items[0] = value(5);
    savedSelection.items[1] = value(6);
    for (int w = 0; w < kHangarWeaponSlots; ++w) savedSelection.weapons[w] = value(7 + w);
    // Paint lies row after row in the flat array, the same order fillMechSetup writes.
    for (int r = 0; r < kHangarPaintRows; ++r)
        for (int v = 0; v < kHangarPaintValues; ++v) savedSelection.paint[r][v] = paint[r * kHangarPaintValues + v];
}
