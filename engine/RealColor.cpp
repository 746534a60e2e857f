/*
 * Holds the float colour palette and converts colours between red, green, blue and hue,
 * saturation, value. adjustHsvBy() goes through both converters: it drops the hue it gets and sets
 * the caller's, so the undefined hue of a grey never reaches the way back. wrapHue() lets that way
 * back take a hue of any size.
 */
#include "engine/RealColor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr RealColor fromBytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// Any hue, however far outside, brought into [0, 360).
float wrapHue(float hue) {
    if (!std::isfinite(hue)) return 0.0f;
    float h = std::fmod(hue, 360.0f);
    if (h < 0.0f) h += 360.0f;
    // A tiny negative hue plus 360 rounds to 360 itself, which belongs to 0.
    if (h >= 360.0f) h -= 360.0f;
    return h;
}
}  // namespace

// Entry 3 differs by one in green from the byte palette; both are kept as they were made.
const RealColor realColorPalette[kColorPaletteSize] = {
    fromBytes(255, 255, 255), fromBytes(243, 84, 84),   fromBytes(253, 183, 231), fromBytes(102, 84, 243),
    fromBytes(0, 204, 255),   fromBytes(60, 211, 35),   fromBytes(204, 255, 166), fromBytes(255, 240, 0),
    fromBytes(200, 200, 211), fromBytes(144, 144, 160), fromBytes(152, 154, 133), fromBytes(133, 0, 0),
    fromBytes(12, 0, 255),    fromBytes(210, 0, 255),   fromBytes(46, 50, 58),    fromBytes(0, 255, 162),
};

void convertRgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value) {
    float largest = std::max({red, green, blue});
    float smallest = std::min({red, green, blue});
    value = largest;
    saturation = (largest > 1e-8f) ? (largest - smallest) / largest : 0.0f;
    // A grey has no hue, and returning here also keeps the divisions by d from meeting zero.
    if (saturation < 1e-8f) {
        hue = FLT_MAX;
        return;
    }
    float d = largest - smallest;
    if (red == largest)
        hue = (green - blue) / d;
    else if (green == largest)
        hue = 2.0f + (blue - red) / d;
    else
        hue = 4.0f + (red - green) / d;
    hue *= 60.0f;
    // Red 1, green 0, blue 0.5 gives -0.5, so -30 degrees, stored as 330.
    if (hue < 0.0f) hue += 360.0f;
}

void convertHsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue) {
    if (saturation < 1e-8f) {
        red = green = blue = value;
        return;
    }
    // A hue of exactly 360 counts as 0, and so does any whole number of turns.
    float h = wrapHue(hue) * 0.016666668f;
    // Keep the sector in 0..5 so every channel is written, whatever hue came in.
    int i = static_cast<int>(std::clamp(h, 0.0f, 5.0f));
    // Hue 90 at full saturation and value gives h 1.5, sector 1 and f 0.5: red falls to 0.5, green
    // is 1 and blue is 0.
    float f = h - static_cast<float>(i);
    float p = value * (1.0f - saturation);
    float q = value * (1.0f - saturation * f);
    float t = value * (1.0f - saturation * (1.0f - f));
    switch (i) {
        case 0: red = value, green = t, blue = p; break;
        case 1: red = q, green = value, blue = p; break;
        case 2: red = p, green = value, blue = t; break;
        case 3: red = p, green = q, blue = value; break;
        case 4: red = t, green = p, blue = value; break;
        default: red = value, green = p, blue = q; break;
    }
}

void RealColor::adjustHsvBy(float hue, float saturationShift, float valueShift) {
    float oldHue, saturation, value;
    convertRgbToHsv(red, green, blue, oldHue, saturation, value);
    // A grey starts at saturation 0, so a positive shift tints it with the given hue.
    saturation = std::clamp(saturation + saturationShift, 0.0f, 1.0f);
    value = std::clamp(value + valueShift, 0.0f, 1.0f);
    convertHsvToRgb(hue, saturation, value, red, green, blue);
}
