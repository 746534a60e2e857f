/*
 * Holds the single definitions of the shared settings, demo list and type names; a name's row is
 * the game type number that selects it.
 */
#include "world/GameSettings.h"

GameSettings gameSettings{};
DemoEntry demoList[kDemoListSize]{};
int32_t demoCount = 0;
int isLooping = 1;
int isRandomOrder = 0;

const char gameTypeNames[kGameTypeCount][64] = {
    "DEATH MATCH",     "TEAM DEATH MATCH", "SUDDEN DEATH",      "TEAM SUDDEN DEATH", "SHOTGUN ARENA",
    "TEAM SHOTGUN ARENA", "IONCANNON ARENA", "TEAM IONCANNON ARENA", "ROCKET ARENA", "TEAM ROCKET ARENA",
    "GLADIATOR",       "TEAM GLADIATOR",   "KING ON THE HILL",  "PLATOON",
};
