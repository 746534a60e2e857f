/*
 * Edits the two-key bindings through one table that gives each action its slot, page position and
 * default key. Binding a key first takes it from every action, then places it and closes gaps, so
 * a key serves one action at a time and a lone key sits in the first place. Code 0 means no key
 * throughout.
 */
#include "hangar/KeyBindingEdit.h"

// Removal and the defaults walk this table while compacting walks the slots, so every action needs
// a row here, even quick load, which has no place on the page.
const KeyActionPlace keyActionPlaces[kKeyActionPlaceCount] = {
    {ACTION_FORWARD, 0, 0, 17, false},
    {ACTION_BACKWARD, 0, 1, 31, false},
    {ACTION_LEFT_STEP, 0, 2, 30, false},
    {ACTION_RIGHT_STEP, 0, 3, 32, false},
    {ACTION_LEFT_TURN, 0, 4, 203, false},
    {ACTION_RIGHT_TURN, 0, 5, 205, false},
    {ACTION_FIXED_ALTITUDE, 0, 6, 251, false},
    {ACTION_BOOSTER, 0, 7, 57, false},
    {ACTION_MOVE_UP, 0, 8, 19, false},
    {ACTION_MOVE_DOWN, 0, 9, 33, false},
    {ACTION_FIRE, 1, 0, 250, false},
    {ACTION_PREVIOUS_WEAPON, 1, 1, 16, false},
    {ACTION_NEXT_WEAPON, 1, 2, 18, false},
    {ACTION_HAND_WEAPON_1, 1, 3, 2, false},
    {ACTION_HAND_WEAPON_2, 1, 4, 3, false},
    {ACTION_HAND_WEAPON_3, 1, 5, 4, false},
    {ACTION_HAND_WEAPON_4, 1, 6, 5, false},
    {ACTION_RIGHT_SHOULDER_WEAPON, 1, 7, 6, false},
    {ACTION_LEFT_SHOULDER_WEAPON, 1, 8, 7, false},
    {ACTION_ZOOM, 1, 9, 42, false},
    {ACTION_ALT_SHOOT, 1, 10, 29, false},
    {ACTION_TALK, 2, 0, 28, false},
    {ACTION_TEAM_TALK, 2, 1, 46, false},
    {ACTION_USE_ITEM, 2, 2, 45, false},
    {ACTION_FEEDBACK, 2, 3, 48, false},
    {ACTION_CALL_MENU, 2, 4, 1, true},
    {ACTION_QUICK_SAVE, 2, 5, 62, false},
    {ACTION_QUICK_LOAD, -1, -1, 63, false},
    {ACTION_SCORE, 2, 6, 15, false},
    {ACTION_MISSION_OBJECTIVE, 2, 7, 68, false},
    {ACTION_CHANGE_VIEWMODE, 2, 8, 47, false},
    {ACTION_HELP, 2, 9, 59, true},
};

int keyActionAt(int column, int row) {
    for (const KeyActionPlace& place : keyActionPlaces)
        if (place.column >= 0 && place.column == column && place.row == row) return place.slot;
    return -1;
}

void removeKeyFromBindings(KeyBindings& keys, int code) {
    // Code 0 would match every empty place and shift first keys into second ones.
    if (code == 0) return;
    // Every action, not only up to the first second-key match: a hand-edited file may bind a
    // key twice.
    for (const KeyActionPlace& place : keyActionPlaces) {
        int* pair = &keys.keys[2 * place.slot];
        if (pair[0] == code) pair[0] = 0;
        // Removing 31 from {17, 31} leaves {0, 17}. Testing the first place beforehand means {31,
        // 31} ends as {0, 0}.
        if (pair[1] == code) {
            pair[1] = pair[0];
            pair[0] = 0;
        }
    }
}

void compactBindings(KeyBindings& keys) {
    for (int slot = 0; slot < KEY_ACTION_COUNT; ++slot) {
        int* pair = &keys.keys[2 * slot];
        if (pair[0] == 0) {
            pair[0] = pair[1];
            pair[1] = 0;
        }
    }
}

// Refused codes change nothing. A slot out of range still loses the key everywhere and returns
// true. Because removal runs first, giving 31 to {17, 31} passes through {0, 17} and ends as {31,
// 0}, while giving it to {17, 0} ends as {17, 31}.
bool bindKeyToAction(KeyBindings& keys, int slot, int code) {
    if (code == kKeyF1 || code <= 0) return false;
    removeKeyFromBindings(keys, code);
    if (slot >= 0 && slot < KEY_ACTION_COUNT) {
        int* pair = &keys.keys[2 * slot];
        if (pair[1] != 0) {
            pair[0] = code;
            pair[1] = 0;
        } else if (pair[0] == 0) {
            pair[0] = code;
        } else if (pair[0] != code) {
            pair[1] = code;
        }
    }
    compactBindings(keys);
    return true;
}

void restoreDefaultKeys(ControlsWork& work) {
    for (const KeyActionPlace& place : keyActionPlaces) {
        work.keys.keys[2 * place.slot] = place.defaultKey;
        work.keys.keys[2 * place.slot + 1] = 0;
    }
    work.mouse = {0, 0, 50, 0};
}
