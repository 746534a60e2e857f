#pragma once
#include <vector>

#include "screens/MissionFile.h"
#include "shell/InterfaceKit.h"

// The mission briefing (screen 900): a list page of the missions of the mission file and a
// text page on which the chosen mission's briefing types itself out page by page. It starts
// no game, and no screen leads to it: it runs when the screen state is set to it.

inline constexpr int kBriefingListPage = 10, kBriefingTextPage = 20;
inline constexpr int kMissionRows = 8;
inline constexpr int kPageStackSize = 50;
inline constexpr int kTypedTextSize = 1600;  // a page types at most 1599 bytes

enum MissionListButton { MISSION_OPEN = kMissionRows, MISSION_LEAVE };
enum MissionTextButton { BRIEFING_NONE_BUTTON, BRIEFING_BACK, BRIEFING_MORE, BRIEFING_PREVIOUS };

struct MissionBriefingState {
    int state = 2;  // 1 flying in, 2 open, 0 flying out
    int page = -1;  // 10 list, 20 text, -1 after leaving
    int tunnel = 0;
    Rect panel{10, 20, 630, 460};
    int listTop = 0, cursorRow = 0, selected = 0;
    std::vector<unsigned char> text;  // the opened mission's briefing
    int pageStart = 0;
    int typedCount = 0;  // bytes of the page typed so far
    int lastStep = 0;    // bytes the last typing step added
    float typeTimer = 0.0f;
    int textEnded = 0;
    int pageFull = 0;       // the page holds no more: the next page can be shown
    int nextPageStart = 0;  // where it starts
    int pageStack[kPageStackSize] = {};
    int pageDepth = 0;
    char typedText[kTypedTextSize] = {};
    Rect listRects[kMissionRows + 2]{};
    Rect textRects[4]{};
};
extern MissionBriefingState briefing;
extern MissionTable missionTable;

void missionBriefingEnter();
void missionBriefingFrame();
void missionBriefingKeys();
void missionBriefingMouse();

void loadMissionIndex();
void loadMissionText(int mission);
void missionBriefingLeave();
void nextBriefingPage();
void previousBriefingPage();
void selectMissionRow(int row);
void moveMissionCursorUp();
void moveMissionCursorDown();
int missionListButtonAt(int x, int y);  // rows 0-7, 8 open, 9 leave, or -1
int missionTextButtonAt(int x, int y);  // 0-3 or -1

// One typing step when its time has come (the typewriter's first half).
void typeBriefingText();
// The text page's typed text, clipped to the page: a clipped page is full.
void drawBriefingText();
void drawMissionListPage();
void drawMissionTextPage();
