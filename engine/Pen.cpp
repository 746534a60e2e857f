#include "engine/Pen.h"

#include <cstring>

int penLargeWidthOf(int code) {
    if (code < penFirstCode || code >= penFirstCode + penGlyphCount || code >= 127) return 0;
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (std::strchr(" !'(),./1:;I[\\]`{|}", code)) return 7;
    if (code == 'M') return 15;
    if (code == '%' || code == 'W') return 17;
    return 12;
}

PenGlyphRect penGlyphRectOf(int largeFont, int code) {
    int index = code - penFirstCode;
    if (index < 0 || index >= penGlyphCount) return {0, 0, 0, 0};
    int row = index / penGlyphsPerRow, column = index % penGlyphsPerRow;
    if (!largeFont) {
        int top = 72 + penSmallLineHeight * row;
        return {penSmallWidth * column, top, penSmallWidth * (column + 1), top + penSmallLineHeight};
    }
    int left = 0;
    for (int c = code - column; c < code; ++c) left += penLargeWidthOf(c);
    int top = penLargeLineHeight * row;
    return {left, top, left + penLargeWidthOf(code), top + penLargeLineHeight};
}

PenGlyphRect penDigitRectOf(int digit) {
    if (digit == penMinusDigit) return {200, 112, 210, 139};
    if (digit < 0 || digit > 9) return {0, 0, 0, 0};
    int left = 35 * (digit % 5), top = digit < 5 ? 112 : 139;
    return {left, top, left + 35, top + 27};
}
