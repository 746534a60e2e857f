#pragma once
#include <cstdint>

// The settings of the game being started or played: the front ends fill them, the stage start,
// the loading process and the battle read them, and an auto-play file's header overwrites them.
struct GameSettings {
    char title[32];  // up to 31 characters, terminated
    int32_t map;     // index into the map information table
    int32_t useCustomMaps;
    int32_t gameType;   // GameType 0-14
    int32_t fragLimit;  // 0 none
    int32_t timeLimit;  // minutes, 0 none
};
extern GameSettings gameSettings;

// The game types' names, as the loading screen and the lobbies show them.
inline constexpr int kGameTypeCount = 14;
extern const char gameTypeNames[kGameTypeCount][64];

// The main menu's list of recorded demos: file names below "AutoPlay", marked ones are played.
struct DemoEntry {
    char name[64];
    int32_t marked;
};
inline constexpr int kDemoEntrySize = 68;
static_assert(sizeof(DemoEntry) == kDemoEntrySize);
inline constexpr int kDemoListSize = 1024;
inline constexpr int kDemoListCapacity = 1023;
extern DemoEntry demoList[kDemoListSize];
extern int32_t demoCount;
// How the marked demos are played: after the last one the list starts again (on at start), and
// the next one is picked at random (off at start).
extern int isLooping;
extern int isRandomOrder;
