/*
 * Edits a scratch copy of the map set and commits it in one step. initCustomMapList must run
 * first, because it fills the set and the rectangles that hit-testing reads; openCustomMapList
 * then copies the set into the draft. The mouse and key handlers change the draft alone, until
 * applyCustomMapList copies it back or cancelCustomMapList closes the window and leaves the set as
 * it was. A clicked row becomes a map index by adding customMapScroll, which opening the window
 * does not reset.
 */
#include "screens/CustomMapList.h"

#include "engine/Input.h"
#include "screens/CylinderInstances.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"

CustomMapEntry customMapDraft[kCustomMapCapacity] = {};
int customMapSetReady = 0;
int customMapListOpen = 0;
int customMapScroll = 0;
Rect customMapRects[CUSTOM_MAP_BUTTON_COUNT] = {};

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2;
constexpr int kLastListedType = 13;

// Clamps mapCount to 0..kCustomMapCapacity, so loops and index checks built on it stay inside the
// arrays.
int usedMaps() { return mapCount < 0 ? 0 : mapCount > kCustomMapCapacity ? kCustomMapCapacity : mapCount; }

void hideHidden(CustomMapEntry* set) {
    // Clears the on flag and leaves the game type. The indexes do not depend on mapCount, so the
    // array must reach past kLastHiddenMap.
    for (int m = kFirstHiddenMap; m <= kLastHiddenMap; ++m) set[m].isOn = 0;
}

bool shiftOrControlHeld() {
    return isKeyDown(keys.leftShift) || isKeyDown(keys.rightShift) || isKeyDown(keys.leftControl) ||
           isKeyDown(keys.rightControl);
}

bool scrollUp() {
    if (customMapScroll <= 0) return false;
    --customMapScroll;
    return true;
}
bool scrollDown() {
    // Stops once the last map is in the last row: with 25 maps the scroll ends at 15.
    if (customMapScroll + kCustomMapRows >= usedMaps()) return false;
    ++customMapScroll;
    return true;
}

void layOut() {
    // Rows are 24 apart and 20 high, so the 3 pixels between two rows hit nothing. The drawing
    // code repeats these numbers, so change both together.
    for (int r = 0; r < kCustomMapRows; ++r) {
        setRect(customMapRects[CUSTOM_MAP_NAME_CELL + r], 150, 87 + 24 * r, 340, 107 + 24 * r);
        setRect(customMapRects[CUSTOM_MAP_TYPE_CELL + r], 360, 87 + 24 * r, 420, 107 + 24 * r);
    }
    setRect(customMapRects[CUSTOM_MAP_SCROLL_UP], 450, 150, 480, 202);
    setRect(customMapRects[CUSTOM_MAP_SCROLL_DOWN], 450, 220, 480, 272);
    setRect(customMapRects[CUSTOM_MAP_NONE], 170, 350, 310, 382);
    setRect(customMapRects[CUSTOM_MAP_ALL], 330, 350, 470, 382);
    setRect(customMapRects[CUSTOM_MAP_APPLY], 170, 390, 310, 422);
    setRect(customMapRects[CUSTOM_MAP_CANCEL], 330, 390, 470, 422);
}
}  // namespace

void initCustomMapList() {
    if (!customMapSetReady) {
        // Slots past the last map are cleared too. The ready flag keeps later page openings from
        // undoing the player's choices, so mapCount must be set before the first call.
        for (CustomMapEntry& e : customMapSet) e = {};
        for (int m = 0; m < usedMaps(); ++m) customMapSet[m] = {1, 0};
        customMapSetReady = 1;
    }
    hideHidden(customMapSet);
    customMapListOpen = 0;
    layOut();
}

void openCustomMapList() {
    for (int m = 0; m < usedMaps(); ++m) customMapDraft[m] = customMapSet[m];
    hideHidden(customMapDraft);
    customMapListOpen = 1;
}

void applyCustomMapList() {
    bool anyOn = false;
    for (int m = 0; m < usedMaps(); ++m)
        if (customMapDraft[m].isOn) anyOn = true;
    // With no map on there is no sound and no copy, and the window stays open.
    if (!anyOn) return;
    playInterfaceSound(kSoundSelect);
    hideHidden(customMapDraft);
    for (int m = 0; m < usedMaps(); ++m) customMapSet[m] = customMapDraft[m];
    customMapListOpen = 0;
}

void cancelCustomMapList() {
    playInterfaceSound(kSoundSelect);
    customMapListOpen = 0;
}

void selectAllCustomMaps() {
    playInterfaceSound(kSoundSelect);
    // Game types are kept here, while clearCustomMaps resets them to 0. The loop turns the hidden
    // maps on as well, so hideHidden has to come after it.
    for (int m = 0; m < usedMaps(); ++m) customMapDraft[m].isOn = 1;
    hideHidden(customMapDraft);
}

void clearCustomMaps() {
    playInterfaceSound(kSoundSelect);
    for (int m = 0; m < usedMaps(); ++m) customMapDraft[m] = {0, 0};
}

void toggleCustomMap(int map) {
    if (map < 0 || map >= usedMaps()) return;
    CustomMapEntry& e = customMapDraft[map];
    e.isOn = isHiddenMap(map) ? 0 : 1 - (e.isOn ? 1 : 0);
}

void cycleCustomMapType(int map) {
    if (map < 0 || map >= usedMaps()) return;
    CustomMapEntry& e = customMapDraft[map];
    if (isHiddenMap(map)) {
        e.gameType = 0;
        return;
    }
    if (shiftOrControlHeld()) {
        // Stepping back from 0 wraps to 13, and a value above the range, such as 20, also lands on
        // 13. In the forward branch both cases go to 0.
        if (--e.gameType < 0 || e.gameType > kLastListedType) e.gameType = kLastListedType;
    } else {
        if (++e.gameType > kLastListedType || e.gameType < 0) e.gameType = 0;
    }
}

int customMapButtonAt(int x, int y) {
    for (int i = 0; i < CUSTOM_MAP_BUTTON_COUNT; ++i) {
        const Rect& r = customMapRects[i];
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
    }
    return -1;
}

void customMapListMouse() {
    const int hit = customMapButtonAt(menuCursorX, menuCursorY);
    if (leftClick) {
        // Restarting the timer makes a held arrow wait the full 5 units after the click before it
        // repeats.
        menuTime = 0.0f;
        if (hit >= CUSTOM_MAP_NAME_CELL && hit < CUSTOM_MAP_NAME_CELL + kCustomMapRows) {
            // With customMapScroll at 5, a hit on cell 2 is map 7. Rows below the last map need no
            // test here, since toggleCustomMap rejects the index.
            toggleCustomMap(customMapScroll + hit - CUSTOM_MAP_NAME_CELL);
        } else if (hit >= CUSTOM_MAP_TYPE_CELL && hit < CUSTOM_MAP_TYPE_CELL + kCustomMapRows) {
            cycleCustomMapType(customMapScroll + hit - CUSTOM_MAP_TYPE_CELL);
        } else if (hit == CUSTOM_MAP_SCROLL_UP) {
            playInterfaceSound(kSoundMove);
            scrollUp();
        } else if (hit == CUSTOM_MAP_SCROLL_DOWN) {
            playInterfaceSound(kSoundMove);
            scrollDown();
        } else if (hit == CUSTOM_MAP_NONE) {
            clearCustomMaps();
        } else if (hit == CUSTOM_MAP_ALL) {
            selectAllCustomMaps();
        } else if (hit == CUSTOM_MAP_APPLY) {
            applyCustomMapList();
        } else if (hit == CUSTOM_MAP_CANCEL) {
            cancelCustomMapList();
        }
        return;
    }
    // A held arrow repeats without a sound.
    if (leftButtonDown && arenaPanelState == 2 && menuTime >= 5.0f &&
        (hit == CUSTOM_MAP_SCROLL_UP || hit == CUSTOM_MAP_SCROLL_DOWN)) {
        if (hit == CUSTOM_MAP_SCROLL_UP)
            scrollUp();
        else
            scrollDown();
        menuTime = 0.0f;
    }
}

void customMapListKeys() {
    // The chain runs at most one action per call, and apply wins if several keys go down together.
    if (isKeyPressed(keys.letters['O' - 'A'])) {
        applyCustomMapList();
    } else if (isKeyPressed(keys.letters['A' - 'A'])) {
        selectAllCustomMaps();
    } else if (isKeyPressed(keys.letters['D' - 'A'])) {
        clearCustomMaps();
    } else if (isKeyPressed(keys.letters['C' - 'A']) || isKeyPressed(keys.escape)) {
        cancelCustomMapList();
    }
}
