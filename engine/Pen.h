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

// Screen text, rectangles and big numbers in window pixels with the origin at the top left,
// drawn from the font texture. Callers have set a 2D projection.
// Takes the font texture's id; 0 (after a report) when the pen is set up already.
int penInit(const char* textureName);
// printf-formatted; a tab moves 64 pixels on, a line feed starts the next line at x. Bytes
// outside ' ' to '~' draw nothing. The text is cut at 1023 characters.
void penDrawText(int x, int y, int largeFont, const char* format, ...) __attribute__((format(printf, 4, 5)));
// The rectangles include their right and bottom pixel rows.
void penDrawRect(int left, int top, int right, int bottom);
void penFillRect(int left, int top, int right, int bottom);
// An integer in digit glyphs centred on (x, y), in digitCount slots of 28 x scale pixels.
void penDrawNumber(int x, int y, float scale, int value, int digitCount, int leadingZeros);
// Back to the start state (for tests).
void penReset();
