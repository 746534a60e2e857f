#pragma once
#include <cstdint>

#include "net/LobbyRecords.h"

// The ladder totals of the logged-in account that the battles add to; the online lobby fills
// it at login and reports it to the ladder server after each ladder battle.
struct LadderCharacter {
    char name[kAccountNameSize];  // zero-padded; a full name has no terminator
    int32_t level;
    int32_t points;
    float rating;
    int32_t games;
    int32_t kills;
    int32_t deaths;
};

extern LadderCharacter ladderCharacter;

void clearLadderCharacter();
