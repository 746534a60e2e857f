/*
 * Checks hue, saturation and value adjustment on packed and real colours, the conversions between
 * RGB and HSV, and some palette entries. Hues are degrees, saturation and value run from 0 to 1,
 * and the adjustments are added to the colour's own values.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "engine/PackedColor.h"
#include "engine/RealColor.h"

namespace {
// Joins the four channels into one string, so that a single comparison covers them and a failure
// prints them as numbers.
std::string show(const PackedColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}
}  // namespace

TEST(Color, PackedAdjustHsv) {
    struct Case {
        PackedColor in;
        float hue, saturation, value;
        PackedColor out;
    } cases[] = {
        {{127, 127, 127, 255}, 120, 0.5f, 0, {63, 127, 63, 255}},  // hue shows once there is saturation
        {{255, 0, 0, 255}, 240, 0, 0, {0, 0, 255, 255}},
        {{255, 0, 0, 40}, 0, 0, -2, {0, 0, 0, 40}},                 // black, alpha kept
        {{200, 50, 100, 255}, 30, -1, 0, {200, 200, 200, 255}},     // grey of its value
        {{255, 0, 0, 255}, 360, 0, 0, {255, 0, 0, 255}},
        {{255, 0, 0, 255}, 60, 0, 0.5f, {255, 255, 0, 255}},
    };
    // Saturation and value are held within 0 to 1 after the addition. Grey 127 with saturation 0.5
    // and hue 120 keeps green at 127 and halves the others, 63.5 cut to 63. Pure red with value +
    // 0.5 stays at full value and only its hue moves.
    for (const auto& c : cases) {
        PackedColor color = c.in;
        color.adjustHsvBy(c.hue, c.saturation, c.value);
        EXPECT_EQ(show(color), show(c.out)) << "hue " << c.hue;
    }
}

TEST(Color, HueOutsideOneTurnWraps) {
    struct Case {
        float hue, same;
    } cases[] = {{-30, 330}, {400, 40}, {3610, 10}, {-7190, 10}, {1e9f, 280}, {-1e9f, 80}};
    // 1e9 is 2777777 turns and 280 degrees, so its negative is the same as 80.
    for (const auto& c : cases) {
        RealColor a{0.2f, 0.4f, 0.9f, 0.5f}, b = a;
        a.adjustHsvBy(c.hue, 0, 0);
        b.adjustHsvBy(c.same, 0, 0);
        EXPECT_NEAR(a.red, b.red, 1e-4f) << c.hue;
        EXPECT_NEAR(a.green, b.green, 1e-4f) << c.hue;
        EXPECT_NEAR(a.blue, b.blue, 1e-4f) << c.hue;
        EXPECT_EQ(a.alpha, 0.5f);
    }
    // Hues of many turns are wrapped, not left out of range (which would write no channel).
    for (float hue : {1e30f, -1e30f, FLT_MAX, -FLT_MAX}) {
        // fmod is exact, so the expected hue carries no rounding error and the results can be
        // compared with EXPECT_EQ.
        float wrapped = std::fmod(hue, 360.0f);
        if (wrapped < 0) wrapped += 360.0f;
        RealColor a{0.9f, 0.1f, 0.1f, 1}, b = a;
        a.adjustHsvBy(hue, 0, 0);
        b.adjustHsvBy(wrapped, 0, 0);
        EXPECT_EQ(a.red, b.red) << hue;
        EXPECT_EQ(a.green, b.green) << hue;
        EXPECT_EQ(a.blue, b.blue) << hue;
    }
    // A hue that is no number at all counts as 0.
    for (float hue : {std::nanf(""), INFINITY, -INFINITY}) {
        RealColor c{0.1f, 0.9f, 0.1f, 1};
        c.adjustHsvBy(hue, 0, 0);
        // It is the resulting hue that becomes 0, not the amount added: the green input turns red.
        // With an added 0 it would have stayed green.
        EXPECT_NEAR(c.red, 0.9f, 1e-6f);
        EXPECT_NEAR(c.green, 0.1f, 1e-6f);
        EXPECT_NEAR(c.blue, 0.1f, 1e-6f);
    }
}

TEST(Color, RgbHsvConversions) {
    struct Case {
        float r, g, b, h, s, v;
    } cases[] = {
        {1, 0, 0, 0, 1, 1},      {0, 1, 0, 120, 1, 1},     {0, 0, 1, 240, 1, 1},
        {1, 0, 1, 300, 1, 1},    {0.5f, 0.25f, 0.25f, 0, 0.5f, 0.5f}, {1, 1, 0, 60, 1, 1},
    };
    for (const auto& c : cases) {
        float h, s, v, r, g, b;
        convertRgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-3f);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
        // Converts back from the table's values and not from those just computed, so an error in
        // one direction cannot cancel one in the other.
        convertHsvToRgb(c.h, c.s, c.v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-6f);
        EXPECT_NEAR(g, c.g, 1e-6f);
        EXPECT_NEAR(b, c.b, 1e-6f);
    }
    float h, s, v;
    convertRgbToHsv(0.3f, 0.3f, 0.3f, h, s, v);
    // Callers must test the saturation before using the hue, since FLT_MAX is no angle.
    EXPECT_EQ(h, FLT_MAX);  // undefined without saturation
    EXPECT_EQ(s, 0.0f);
    convertRgbToHsv(0, 0, 0, h, s, v);
    // For black the greatest channel is 0, and the saturation must be 0 rather than the result of
    // a division by it.
    EXPECT_EQ(s, 0.0f);
}

TEST(Color, PaletteEntryThreeKeepsBothSpellings) {
    // The two palettes differ in this entry, 85 packed against 84 real, so one table cannot be
    // generated from the other.
    EXPECT_EQ(packedColorPalette[3].green, 85);
    EXPECT_FLOAT_EQ(realColorPalette[3].green * 255, 84.0f);
    EXPECT_FLOAT_EQ(realColorPalette[14].blue * 255, 58.0f);
    EXPECT_EQ(show(packedColorPalette[15]), "0,255,162,255");
}
