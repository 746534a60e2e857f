#pragma once
#include "shell/SettingsRecords.h"

// The controls page's working copy of the key bindings and the mouse settings, and the edits
// it makes to it: every action has two key slots, and a key given to one action is taken from
// every other.

struct ControlsWork {
    KeyBindings keys;
    MouseSettings mouse;
};
static_assert(sizeof(ControlsWork) == 272, "64 key codes, then the four mouse ints");

// One action as the page shows it, in the order of the configuration file's lines.
struct KeyActionPlace {
    int slot;        // KeyAction
    int column;      // 0-2; -1: not on the page
    int row;         // 0-10
    int defaultKey;  // restoreDefaultKeys' first key; the second is always none
    bool fixed;      // shown but not selectable
};
inline constexpr int kKeyActionPlaceCount = KEY_ACTION_COUNT;
extern const KeyActionPlace keyActionPlaces[kKeyActionPlaceCount];

inline constexpr int kKeyF1 = 59;
inline constexpr int kKeyLeftButton = 250, kKeyRightButton = 251, kKeyWheelUp = 253, kKeyWheelDown = 254;

// The action shown at a column and row, or -1.
int keyActionAt(int column, int row);
// Takes a key from every action: as a second key the first moves into its place, as a first
// key the place is emptied (compactBindings then closes the gap).
void removeKeyFromBindings(KeyBindings& keys, int code);
// Every action without a first key takes its second one there.
void compactBindings(KeyBindings& keys);
// Gives a key to one action: a full action keeps the new key alone, an empty one takes it
// first, one with a different first key takes it second. F1 is never bound (false).
bool bindKeyToAction(KeyBindings& keys, int slot, int code);
// The page's own default table (not the start-up defaults of qorv.cfg) and the mouse defaults.
void restoreDefaultKeys(ControlsWork& work);
