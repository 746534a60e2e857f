#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qorvdata {

struct Rgb {
    uint8_t r, g, b;
};

// A tiling picture of two colours by pattern, RGBA top row first:
//   noise     soft value noise, `scale` cells across
//   clouds    several octaves of noise, brighter puffs of b on a
//   checker   squares of `scale` pixels
//   gradient  a at the top to b at the bottom
//   stripes   horizontal bands `scale` pixels high
//   panels    plates of `scale` pixels with darker seams
//   bricks    courses of bricks `scale` pixels high
//   waves     ripples of b over a, moved along by frame (0 to 15) so 16 frames loop
//   glow      b in the middle fading to a at the rim
// Alpha is 255, or with alphaPeak 0-255 follows the pattern from 0 at a to alphaPeak at b (a
// haze that is clear where the pattern is a).
// False with the reason for an unknown pattern or a scale below 1.
bool paintPattern(const std::string& pattern, int width, int height, Rgb a, Rgb b, float scale, int frame,
                  uint32_t seed, std::vector<uint8_t>& rgba, std::string& error, int alphaPeak = -1);

}  // namespace qorvdata
