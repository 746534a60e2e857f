/*
 * Runs the hangar's equipment page, where each slot's weapon or item is picked from a list.
 * Opening the tab fills a readout and an icon for every slot and for the current list entry, then
 * selects slot 0. Stepping moves the list position, shows the entry there and equips it at once,
 * which writes its id to the working selection and hands that to the local player. The functions
 * share the equipment state, above all equipSlot and listPos, and selecting a slot that is already
 * selected does nothing.
 */
#include "hangar/EquipmentPage.h"

#include <cstdio>
#include <cstring>

#include "engine/TextureManager.h"
#include "hangar/HangarPreview.h"
#include "hangar/HangarScreen.h"
#include "hangar/UnlockTables.h"
#include "shell/HangarSelection.h"
#include "shell/InterfaceSounds.h"
#include "world/Console.h"

EquipmentState equipment;

namespace {
constexpr int kSoundArmEquip = 8;
EquipmentState& e = equipment;

const ActorItemInfo* itemRecord(int id) { return console ? console->stage.actorItemInfo.find(id) : nullptr; }

// Slots 0 to 3 are weapons and 4 and 5 are items 0 and 1; other slots are ignored. slotItemId
// reads back by the same mapping.
void setSlotId(int slot, int id) {
    if (slot >= 0 && slot <= 3)
        workingSelection.weapons[slot] = id;
    else if (slot == 4 || slot == 5)
        workingSelection.items[slot - 4] = id;
}

int lastIndexOf(const ChoiceList& list, int id) {
    for (int i = list.count - 1; i >= 0; --i)
        if (list.entries[i] == id) return i;
    return -1;
}
}  // namespace

void fillItemReadout(const ActorItemInfo* record, int id, bool listEntry, ItemReadout& r) {
    std::memset(&r, 0, sizeof r);
    if (!record) {
        r.kind = -1;
        return;
    }
    const char* name = record->name();
    const char* cut = name;
    // Keeps what follows the last slash of either kind, so "a/b\c" gives "c".
    for (const char* p = name; *p && p < name + kComponentNameSize; ++p)
        if (*p == '\\' || *p == '/') cut = p + 1;
    // Copies at most one byte less than the field, so the zero left by memset ends the name.
    std::memcpy(r.name, cut, strnlen(cut, sizeof r.name - 1));
    r.kind = record->intAt(itemWord::mount);
    r.attackClass = record->intAt(itemWord::ammoKind);
    r.value3 = record->intAt(itemWord::ammoPerShot);
    r.value4 = record->intAt(itemWord::shotsPerCycle);
    r.value5 = record->intAt(itemWord::damageMode);
    r.baseDamage = record->intAt(itemWord::damage);
    // Stored numbers are scaled for display: a range of 2500 is shown as 25.
    r.value7 = record->floatAt(itemWord::range) * 0.01f;
    r.value8 = record->floatAt(itemWord::bulletSpeed) * 0.01f;
    r.value9 = record->floatAt(itemWord::spread) * 0.1f;
    r.value10 = record->floatAt(itemWord::effectSize) * 0.01f;
    r.value11 = record->floatAt(itemWord::splashRadius) * 0.01f;
    r.value12 = record->intAt(itemWord::displayValue);
    r.value13 = record->floatAt(itemWord::homingRate) * 1000.0f;
    r.value14 = record->floatAt(itemWord::lockTime) * 0.1f;
    r.value15 = record->floatAt(itemWord::knockback) * 1000.0f;
    r.weight = record->floatAt(itemWord::weight);
    // In the list readout an entry whose attack class is -1 carries its id in value3 instead of
    // the ammo figure; slot readouts keep the figure.
    if (listEntry && r.attackClass == -1) r.value3 = id;
}

int slotItemId(int slot) {
    if (slot >= 0 && slot <= 3) return workingSelection.weapons[slot];
    if (slot == 4 || slot == 5) return workingSelection.items[slot - 4];
    return -1;
}

const ChoiceList& listOfSlot(int slot) { return slot >= 4 ? hangarLists.items : hangarLists.weapons; }

void readSlotItem(int slot, int id) {
    if (slot < 0 || slot >= kEquipSlots) return;
    fillItemReadout(itemRecord(id), id, false, e.readouts[slot]);
}

void readListItem(int id) { fillItemReadout(itemRecord(id), id, true, e.readouts[kListEntryReadout]); }

void loadItemIcon(int index) {
    if (index < 0 || index > kListEntryReadout) return;
    const char* name = e.readouts[index].name;
    // With an empty or one-character name no icon is looked up, and the previous icon id stays.
    if (std::strlen(name) <= 1) return;
    // The fixed text takes 20 characters and the terminator one, which fits in the 32 added to the
    // name size.
    char path[kItemReadoutNameSize + 32];
    std::snprintf(path, sizeof path, "Actor/item/%s/snapshot", name);
    if (textureManager) e.iconIds[index] = textureManager->getIdBy(path, 0, 0, 0, 0, 0, 0, 0);
}

void openEquipmentTab() {
    hangar.tab = HANGAR_TAB_EQUIPMENT;
    e.equipSlot = 0;
    for (int slot = 0; slot < kEquipSlots; ++slot) readSlotItem(slot, slotItemId(slot));
    e.listPos = 0;
    for (int i = 0; i < hangarLists.weapons.count; ++i)
        if (hangarLists.weapons.entries[i] == workingSelection.weapons[0]) {
            e.listPos = i;
            break;
        }
    readListItem(hangarLists.weapons.entries[e.listPos]);
    for (int i = 0; i <= kListEntryReadout; ++i) loadItemIcon(i);
    // selectEquipSlot returns early for the slot already selected, so the slot is cleared to make
    // the call take effect.
    e.equipSlot = -1;
    selectEquipSlot(0);
    followCategoryCamera();
}

void selectEquipSlot(int slot) {
    if (slot == e.equipSlot) return;
    e.equipSlot = slot;
    const int at = lastIndexOf(listOfSlot(slot), slotItemId(slot));
    // If the slot's item is not in its list, the old position stays and showListEntry brings it
    // into range.
    if (at >= 0) e.listPos = at;
    if (slot >= 0 && slot <= 3 && console) console->stage.switchWeaponBy(0, slot);
    showListEntry();
}

void showListEntry() {
    const ChoiceList& list = listOfSlot(e.equipSlot);
    if (list.count <= 0) return;
    // Wraps around at both ends: in a list of 10, position 10 becomes 0 and -1 becomes 9.
    if (e.listPos >= list.count) e.listPos = 0;
    if (e.listPos < 0) e.listPos = list.count - 1;
    readListItem(list.entries[e.listPos]);
    loadItemIcon(kListEntryReadout);
    if (console) console->respawnPreviewActorBy(e.equipSlot);
    readActorPerformance();
}

void equipListEntry() {
    const int slot = e.equipSlot;
    if (slot < 0 || slot >= kEquipSlots) return;
    const ChoiceList& list = listOfSlot(slot);
    if (e.listPos < 0 || e.listPos >= list.count) return;
    const int id = list.entries[e.listPos];
    setSlotId(slot, id);
    readSlotItem(slot, id);
    loadItemIcon(slot);
    setLocalPlayerFromWorkingSelection();
    // Clearing the slot forces a full reselect, so the preview is rebuilt with the new equipment.
    e.equipSlot = -1;
    selectEquipSlot(slot);
}

int isSpecialItemEquipped(int position) {
    const ChoiceList& list = hangarLists.items;
    if (position < 0 || position >= list.count) return 0;
    const int id = list.entries[position];
    // Only ids from kFirstSpecialItem up count, so steppedListPos does not skip an ordinary item
    // that is already equipped.
    return id >= kFirstSpecialItem && (id == workingSelection.items[0] || id == workingSelection.items[1]) ? 1 : 0;
}

// May return -1 or the list's count, which showListEntry wraps. For slot 0 with 10 weapons,
// stepping back from 1 gives 9 and forward from 9 gives 1, so entry 0 is passed over.
int steppedListPos(int slot, int position, int direction) {
    const int weapons = hangarLists.weapons.count;
    const int items = hangarLists.items.count;
    position += direction < 0 ? -1 : 1;
    if (slot == 0) {
        // Weapon 1 is never none.
        if (direction < 0 && position == 0) position = weapons - 1;
        if (direction > 0 && position >= weapons) position = 1;
    } else if (slot == 4 || slot == 5) {
        if (position >= 0 && position < items && isSpecialItemEquipped(position)) position += direction < 0 ? -1 : 1;
    }
    return position;
}

void stepEquipment(int direction) {
    if (e.equipSlot < 0 || e.equipSlot >= kEquipSlots) return;
    e.listPos = steppedListPos(e.equipSlot, e.listPos, direction);
    playInterfaceSound(kSoundArmEquip);
    // Must come before equipListEntry, which refuses a position outside the list, while
    // showListEntry has wrapped it by then.
    showListEntry();
    equipListEntry();
}
