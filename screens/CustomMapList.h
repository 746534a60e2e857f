#pragma once
#include "shell/CustomMapSet.h"
#include "shell/InterfaceKit.h"

// The custom map list: a window over a create page (the arena lobby's, the online lobby's)
// that edits a draft of the custom map set, map by map an on flag and a game type, and applies
// it. The hidden maps are never in the set and their rows stay blank.

inline constexpr int kFirstHiddenMap = 22, kLastHiddenMap = 24;
inline bool isHiddenMap(int map) { return map >= kFirstHiddenMap && map <= kLastHiddenMap; }

inline constexpr int kCustomMapRows = 10;
enum CustomMapButton {
    CUSTOM_MAP_NAME_CELL = 0,    // 0-9, one a row
    CUSTOM_MAP_TYPE_CELL = 10,   // 10-19
    CUSTOM_MAP_SCROLL_UP = 20,
    CUSTOM_MAP_SCROLL_DOWN = 21,
    CUSTOM_MAP_NONE = 22,
    CUSTOM_MAP_ALL = 23,
    CUSTOM_MAP_APPLY = 24,
    CUSTOM_MAP_CANCEL = 25,
    CUSTOM_MAP_BUTTON_COUNT = 26
};

extern CustomMapEntry customMapDraft[kCustomMapCapacity];
extern int customMapSetReady;  // the set was given its first contents this run
extern int customMapListOpen;
extern int customMapScroll;  // the map in the first row
extern Rect customMapRects[CUSTOM_MAP_BUTTON_COUNT];

// Called when a create page opens: the first time in a run every map goes into the set with
// type 0; every time the hidden maps leave it and the window is closed and laid out.
void initCustomMapList();
void openCustomMapList();
// With at least one map of the draft on, the draft becomes the set and the window closes.
void applyCustomMapList();
void cancelCustomMapList();
void selectAllCustomMaps();
void clearCustomMaps();
void toggleCustomMap(int map);
// Forward, or back while a Shift or Ctrl key is held, through 0-13.
void cycleCustomMapType(int map);
// The first rectangle holding the point, or -1.
int customMapButtonAt(int x, int y);

void customMapListMouse();
void customMapListKeys();
void drawCustomMapList();
