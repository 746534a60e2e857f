/*
 * Finds a pilot's level by scanning ascending point bounds, and looks up kill experience in a
 * table indexed by the victim's level.
 */
#include "world/RankLevel.h"

namespace {
// Levels 1 to 19 end below these points.
constexpr int32_t kLevelBounds[] = {100,    350,    850,    1700,   3200,   5800,   10000,
                                    16000,  25000,  40000,  60000,  90000,  135000, 200000,
                                    300000, 440000, 650000, 950000, 1200000};
static_assert(sizeof kLevelBounds / sizeof kLevelBounds[0] == 19);
}  // namespace

const int32_t experienceTable[kExperienceLevelCount] = {0,  5,  10, 15, 20, 25, 30, 35,  40,  45, 50,
                                                        55, 60, 65, 70, 80, 90, 100, 115, 130, 150};

int rankLevelFromPoints(int points) {
    int level = 1;
    for (int32_t bound : kLevelBounds) {
        // A total equal to a bound belongs to the next level: 100 points fail 100 < 100, then pass
        // 100 < 350, giving level 2.
        if (points < bound) return level;
        ++level;
    }
    return level;
}

int experienceOfLevelBy(int level) {
    if (level < 0) level = 0;
    if (level >= kExperienceLevelCount) level = kExperienceLevelCount - 1;
    return experienceTable[level];
}
