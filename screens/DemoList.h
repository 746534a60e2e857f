#pragma once
#include "shell/InterfaceKit.h"

// The window of recorded demos over the main menu: the auto-play files of the folder
// "autoplay", marked ones played one after another as a demo game. The list itself
// (demoList, demoCount) and the play options (isLooping, isRandomOrder) are the world's,
// which plays them.

inline constexpr int kDemoRows = 10;
inline constexpr int kDemoListRects = 18;
inline constexpr int kDemoNameLimit = 63;  // longer names do not fit an entry

enum DemoListRect {
    DEMO_SCROLL_UP,
    DEMO_SCROLL_DOWN,
    DEMO_REPEAT,
    DEMO_SHUFFLE,
    DEMO_MARK_ALL,
    DEMO_UNMARK_ALL,
    DEMO_PLAY,
    DEMO_CLOSE,
    DEMO_FIRST_ROW,  // rows 0-9 follow
};

extern int demoListOpen;
extern int demoListScroll;  // the first entry shown
extern Rect demoWindowRect;
extern Rect demoListRects[kDemoListRects];

// Empties the list, lays out the window and scans the folder; the window opens with the panel
// animation.
void openAutoplayList();
void closeAutoplayList();
// Appends the folder's ".ape" files (any case), sorted by name, up to the list's capacity.
void scanAutoplayFolder();
void toggleDemoMark(int index);
void markAllDemos();
// Also turns repeat back on and shuffle off.
void unmarkAllDemos();
// With a marked entry: the warp into the demo game starts and the window closes.
void playMarkedDemos();
// The first rectangle holding the point, -1 when none does.
int demoListRectAt(int x, int y);

void autoplayListMouse();
void autoplayListKeys();
void drawAutoplayList();
