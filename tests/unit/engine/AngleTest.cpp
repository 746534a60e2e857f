/*
 * Checks the angle helpers on a circle of 3600 units, with tables of inputs and expected results.
 * Normalizing and interpolating must land in 0 up to but not including 3600, while a difference is
 * signed and at most half a turn.
 */
#include <gtest/gtest.h>

#include "engine/Angle.h"

TEST(Angle, NormalizeAngle) {
    struct Case {
        float in, out;
    } cases[] = {{0, 0}, {3599.5f, 3599.5f}, {3600, 0}, {-1, 3599}, {7250, 50}, {-7250, 3550}, {-3600, 0}};
    // -7250 needs three whole turns added, -7250 + 10800 = 3550, so a single correction by 3600 is
    // not enough.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(normalizeAngle(c.in), c.out) << c.in;
    // A tiny negative angle must not come back as a whole turn.
    float r = normalizeAngle(-0.0001f);
    // In float, 3600 - 0.0001 rounds to exactly 3600.
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 3600.0f);
}

TEST(Angle, DifferenceIsTheShortestSignedTurn) {
    struct Case {
        float a, b, out;
    } cases[] = {
        {10, 3590, -20}, {3590, 10, 20}, {0, 1800, 1800}, {1800, 0, -1800}, {100, 1900, 1800},
        {1900, 100, -1800}, {0, 1801, -1799}, {-30, 30, 60}, {7200, 3610, 10}, {500, 500, 0},
    };
    // At exactly half a turn both ways are equally long, and the sign follows b - a.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(getAngleDifferenceBy(c.a, c.b), c.out) << c.a << " -> " << c.b;
}

TEST(Angle, InterpolationTakesTheShorterWay) {
    struct Case {
        float a, b, t, out;
    } cases[] = {
        {3500, 100, 0.5f, 0},   {100, 3500, 0.5f, 0},  {0, 900, 0.5f, 450},  {3500, 100, 0.25f, 3550},
        {100, 3500, 0.25f, 50}, {3500, 100, 0, 3500},  {3500, 100, 1, 100},  {-100, 100, 0.5f, 0},
    };
    for (const auto& c : cases) {
        float r = interpolateAngleBy(c.a, c.b, c.t);
        EXPECT_NEAR(r, c.out, 1e-3f) << c.a << " " << c.b << " " << c.t;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 3600.0f);
    }
}
