#pragma once
#include <cstdint>

// A colour of four bytes in memory order red, green, blue, alpha (the vertex colour of meshes).
struct PackedColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;

    // As RealColor::adjustHsvBy, through floats; alpha comes back unchanged.
    void adjustHsvBy(float hue, float saturationShift, float valueShift);
};
static_assert(sizeof(PackedColor) == 4);

inline bool operator==(const PackedColor& a, const PackedColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

constexpr PackedColor packedColorClear{0, 0, 0, 0};
constexpr PackedColor packedColorBlack{0, 0, 0, 255};
constexpr PackedColor packedColorGrey{127, 127, 127, 255};
constexpr PackedColor packedColorWhite{255, 255, 255, 255};
constexpr PackedColor packedColorRed{255, 0, 0, 255};
constexpr PackedColor packedColorGreen{0, 255, 0, 255};
constexpr PackedColor packedColorBlue{0, 0, 255, 255};
constexpr PackedColor packedColorYellow{255, 255, 0, 255};

extern const PackedColor packedColorPalette[16];
