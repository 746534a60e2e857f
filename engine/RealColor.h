#pragma once

// A colour of four floats, nominally 0 to 1 (interface and text drawing).
struct RealColor {
    float red;
    float green;
    float blue;
    float alpha;

    // Replaces the hue (degrees), shifts saturation and value (each kept in 0..1); alpha stays.
    void adjustHsvBy(float hue, float saturationShift, float valueShift);
};

// Hue in degrees 0..360; an undefined hue (no saturation) is the largest float.
void convertRgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value);
void convertHsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue);

constexpr RealColor realColorClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr RealColor realColorBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr RealColor realColorGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr RealColor realColorWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr RealColor realColorRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr RealColor realColorGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr RealColor realColorBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr RealColor realColorYellow{1.0f, 1.0f, 0.0f, 1.0f};

constexpr int kColorPaletteSize = 16;
extern const RealColor realColorPalette[kColorPaletteSize];
