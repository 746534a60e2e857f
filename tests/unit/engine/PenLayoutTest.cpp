#include <gtest/gtest.h>

#include "engine/Pen.h"

TEST(PenLayout, GlyphCellsOfTheFontTexture) {
    struct Case {
        int large, code;
        int left, top, right, bottom;
    } cases[] = {
        {1, ' ', 0, 0, 7, 14},        {1, '&', 67, 0, 79, 14},  // after ' ' ! " # $ %: 7 + 7 + 12 + 12 + 12 + 17
        {1, 'W', 159, 28, 176, 42},                             // row 2 from 'J': eleven of 12 and 'M' of 15 before it
        {1, 'w', 36, 56, 53, 70},                               // row 4 from 't'
        {1, 'i', 115, 42, 122, 56},                             // after _ ` a to h; lower case as wide as its capital
        {1, 127, 122, 56, 122, 70},                             // codes from 127 on have no width
        {0, 'A', 96, 80, 104, 88},                              // index 33: row 1, column 12
        {0, 136, 160, 104, 168, 112},
    };
    for (const auto& c : cases) {
        PenGlyphRect r = penGlyphRectOf(c.large, c.code);
        EXPECT_EQ(r.left, c.left) << c.code;
        EXPECT_EQ(r.top, c.top) << c.code;
        EXPECT_EQ(r.right, c.right) << c.code;
        EXPECT_EQ(r.bottom, c.bottom) << c.code;
    }
    PenGlyphRect seven = penDigitRectOf(7), minus = penDigitRectOf(penMinusDigit);
    EXPECT_EQ(seven.left, 70);
    EXPECT_EQ(seven.top, 139);
    EXPECT_EQ(seven.bottom, 166);
    EXPECT_EQ(minus.left, 200);
    EXPECT_EQ(minus.right, 210);
}

TEST(PenLayout, LargeRowsFitTheTexture) {
    for (int row = 0; row < 5; ++row) {
        int last = penFirstCode + row * penGlyphsPerRow + penGlyphsPerRow - 1;
        EXPECT_LE(penGlyphRectOf(1, last).right, 256) << row;
    }
}
