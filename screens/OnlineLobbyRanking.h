#pragma once
#include <cstdint>

// The online lobby's ranking page: the ladder server's ranking ten places at a time, sorted by
// rating, kills or points; equal values share a place, also across a page boundary.

inline constexpr int kRankingRows = 10;
inline constexpr int kLastRankingPageNone = 999;
inline constexpr int kRankingMaxPage = 99;

struct RankingRow {
    int32_t place = 0;
    char name[30] = {};  // not terminated when full
    int32_t points = 0;
    int32_t games = 0;
    int32_t kills = 0;
    int32_t deaths = 0;
    float ratio = 0;
    int32_t level = 1;
    float rating = 0;
};

extern RankingRow rankingRows[kRankingRows];
extern int rankingTab;       // 0 rating, 1 kills, 2 points (3 ratio: no control selects it)
extern int rankingPage;      // 0-99: places 10 x page + 1 to 10 x page + 10
extern int lastRankingPage;  // 999 until a page came back short
extern int rankingPending;   // a request waits for its reply

struct RankingPageState {
    int savedTab = 0;   // the tab of the rows on show
    int savedPage = 0;  // the page of the rows on show
    int carriedPlace = 0;
    float carriedValue = 10000000.0f;
    int requestWanted = 0;
    int rowsValid = 0;
    float blink = 0;  // 1000 down to 0
};
extern RankingPageState rankingState;

// Request kinds of the three tabs (tab 3 asks nothing).
int rankingKindOfTab(int tab);

void showRankingPage();
void rankingPageFrame();
void rankingPageMouse();
void rankingPageKeys();
void fillRankingRows();
void previousRankingPage();
void nextRankingPage();
void nextRankingTab();
// A column header: the tab it sorts by (the carried place and value stay).
void sortRankingBy(int tab);
// Sends the wanted request (each frame, before anything else).
void sendWantedRankingRequest();
