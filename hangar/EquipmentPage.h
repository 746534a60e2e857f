#pragma once
#include <cstdint>

struct ActorItemInfo;
struct ChoiceList;

// The Equipment tab: six slots (weapons 1-4, items 1 and 2) filled by stepping through the
// weapon or item list; each step equips the entry at once.

inline constexpr int kEquipSlots = 6;
inline constexpr int kListEntryReadout = 6;
inline constexpr int kItemReadoutNameSize = 64;

// What the page, the load readout and the specification sheet show of an item.
struct ItemReadout {
    char name[kItemReadoutNameSize];  // after the record name's last "\" or "/"
    int32_t kind;                     // -1 empty
    int32_t attackClass;              // -1 not a weapon
    int32_t value3, value4, value5;
    int32_t baseDamage;
    float value7, value8, value9, value10, value11;
    int32_t value12;
    float value13, value14, value15;
    float weight;
};
static_assert(sizeof(ItemReadout) == 128);

struct EquipmentState {
    int equipSlot = 0;  // 0-5, -1 forces the next selection to refresh
    int listPos = 0;
    int iconIds[kListEntryReadout + 1] = {-1, -1, -1, -1, -1, -1, -1};
    ItemReadout readouts[kListEntryReadout + 1]{};
};
extern EquipmentState equipment;

// The record of an item (null: the empty readout). listEntry: a non-weapon shows its id as
// value 3.
void fillItemReadout(const ActorItemInfo* record, int id, bool listEntry, ItemReadout& out);
// The item id of the working selection's slot.
int slotItemId(int slot);
const ChoiceList& listOfSlot(int slot);
void readSlotItem(int slot, int id);
void readListItem(int id);
void loadItemIcon(int index);

void openEquipmentTab();
void selectEquipSlot(int slot);
void showListEntry();
void equipListEntry();
int isSpecialItemEquipped(int position);
// The list position one step back (direction -1) or forward (+1) for the slot, before wrapping:
// weapon 1 never steps onto none, and an item slot skips a special item the other carries.
int steppedListPos(int slot, int position, int direction);
// Buttons 12 and 13 and the arrow keys.
void stepEquipment(int direction);

// The sixteen value texts of a weapon's detail panel, shown against the labels text lines 301
// to 316; bonusPercent is the pilot's damage bonus for the weapon's attack class.
inline constexpr int kWeaponDetailLines = 16;
inline constexpr int kWeaponDetailTextSize = 64;
void weaponDetailTexts(const ItemReadout& r, int bonusPercent, char (&out)[kWeaponDetailLines][kWeaponDetailTextSize]);

void drawEquipmentPage();
