/*
 * Checks two lookups: from points to a level between 1 and 20, and from a level to the experience
 * it is worth.
 */
#include <gtest/gtest.h>

#include "world/RankLevel.h"

namespace {

TEST(RankLevel, EachBoundIsExclusive) {
    // The rows pair the last points of a level with the first of the next: 99 is still level 1,
    // 100 is level 2. Negative points stay at level 1.
    const struct {
        int points;
        int level;
    } rows[] = {
        {-5, 1},           {0, 1},           {99, 1},          {100, 2},         {349, 2},
        {350, 3},          {849, 3},         {850, 4},         {1699, 4},        {1700, 5},
        {3199, 5},         {3200, 6},        {5799, 6},        {5800, 7},        {9999, 7},
        {10000, 8},        {15999, 8},       {16000, 9},       {24999, 9},       {25000, 10},
        {39999, 10},       {40000, 11},      {59999, 11},      {60000, 12},      {89999, 12},
        {90000, 13},       {134999, 13},     {135000, 14},     {199999, 14},     {200000, 15},
        {299999, 15},      {300000, 16},     {439999, 16},     {440000, 17},     {649999, 17},
        {650000, 18},      {949999, 18},     {950000, 19},     {1199999, 19},    {1200000, 20},
        {2147483647, 20},
    };
    for (const auto& row : rows) EXPECT_EQ(rankLevelFromPoints(row.points), row.level) << row.points;
}

// Levels outside 0-20 take the value of the nearer end: 21 gives the 150 of level 20, -7 the 0 of
// level 0.
TEST(RankLevel, ExperienceOfAnyReportedLevelStaysInTheTable) {
    EXPECT_EQ(experienceOfLevelBy(0), 0);
    EXPECT_EQ(experienceOfLevelBy(3), 15);
    EXPECT_EQ(experienceOfLevelBy(15), 80);
    EXPECT_EQ(experienceOfLevelBy(20), 150);
    EXPECT_EQ(experienceOfLevelBy(21), 150);
    EXPECT_EQ(experienceOfLevelBy(-7), 0);
    EXPECT_EQ(experienceOfLevelBy(1 << 30), 150);
}

}  // namespace
