#pragma once

// The pen's font texture, 256 x 256 pixels with x to the right and y down from the top row:
// a large proportional font of 14-pixel rows, a small 8 x 8 font and big digits.
constexpr int penFirstCode = 32;
constexpr int penGlyphCount = 105;  // codes 32 to 136
constexpr int penGlyphsPerRow = 21;
constexpr int penLargeLineHeight = 14;
constexpr int penSmallLineHeight = 8;
constexpr int penSmallWidth = 8;
constexpr int penMinusDigit = 10;  // penDigitRectOf's index of the minus sign

// A glyph's pixels in the font texture; right and bottom are exclusive.
struct PenGlyphRect {
    int left, top, right, bottom;
};

// Width of a large-font glyph (0 outside codes 32 to 136).
int penLargeWidthOf(int code);
PenGlyphRect penGlyphRectOf(int largeFont, int code);
// Digits 0 to 9, then penMinusDigit.
PenGlyphRect penDigitRectOf(int digit);
