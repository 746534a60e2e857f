/*
 * Holds a palette of sixteen opaque colours and shifts a byte colour's hue, saturation and value
 * by scaling it to floats, letting RealColor do the arithmetic and packing the result again.
 */
#include "engine/PackedColor.h"

#include "engine/RealColor.h"

const PackedColor packedColorPalette[16] = {
    {255, 255, 255, 255}, {243, 84, 84, 255},   {253, 183, 231, 255}, {102, 85, 243, 255},
    {0, 204, 255, 255},   {60, 211, 35, 255},   {204, 255, 166, 255}, {255, 240, 0, 255},
    {200, 200, 211, 255}, {144, 144, 160, 255}, {152, 154, 133, 255}, {133, 0, 0, 255},
    {12, 0, 255, 255},    {210, 0, 255, 255},   {46, 50, 58, 255},    {0, 255, 162, 255},
};

namespace {
// Truncates rather than rounds, so 0.5 gives 127. The negated test sends NaN to 0 along with the
// negatives.
uint8_t toByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f);
}
}  // namespace

void PackedColor::adjustHsvBy(float hue, float saturationShift, float valueShift) {
    const float scale = 0.003921569f;
    RealColor c{red * scale, green * scale, blue * scale, alpha * scale};
    c.adjustHsvBy(hue, saturationShift, valueShift);
    red = toByte(c.red);
    green = toByte(c.green);
    blue = toByte(c.blue);
}
