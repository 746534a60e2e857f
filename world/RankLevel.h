#pragma once
#include <cstdint>

// A pilot's level 1-20 from the points (experience) earned so far: the first level whose
// bound the points stay below, 20 past the last bound. Negative points give level 1.
int rankLevelFromPoints(int points);

// Experience a kill earns by the victim's level 0-20.
inline constexpr int kExperienceLevelCount = 21;
extern const int32_t experienceTable[kExperienceLevelCount];

// The table's value for a level, the level first brought into 0-20 (a peer may report any).
int experienceOfLevelBy(int level);
