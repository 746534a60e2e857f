/*
 * Computes the ground height of simple landforms by formula, with no stored height map. A form has
 * to pass checkLandForm first, since its limits keep the spans that landLevelAt divides by above
 * zero. landLevelAt then turns a position into a shape value t, maps t between the low and high
 * steps and adds small noise on top. The noise is hashed from position and seed alone, so equal
 * forms give equal heights at a point whoever asks.
 */
#include "StageLandForms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qorvdata {
namespace {

constexpr float kPi = 3.14159265358979f;

// Unsigned arithmetic wraps, so negative lattice indices or seeds hash like other numbers once
// cast.
uint32_t mixSeed(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 73856093u ^ y * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Smooth value noise, 0 to 1, of `cells` lattice cells across the unit square.
float noiseAt(float u, float v, float cells, uint32_t seed) {
    // Neighbouring cells hash a shared corner to the same value, which keeps the noise continuous
    // across cell borders.
    auto lattice = [&](int i, int j) { return float(mixSeed(uint32_t(i), uint32_t(j), seed) & 1023) / 1023.0f; };
    const float x = u * cells, y = v * cells;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * fx;
    const float bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Flat ledges joined by steep risers.
float terraced(float t, float steps) {
    if (steps < 1) return t;
    // With 4 steps, t = 0.5 gives f = 2 and rests on the ledge at 0.5; t = 0.45 gives f = 1.8,
    // already on the riser, and yields about 0.31.
    const float f = t * steps, k = std::floor(f);
    return std::min(1.0f, (k + smooth(0.7f, 1.0f, f - k)) / steps);
}

}  // namespace

bool checkLandForm(const LandForm& f, std::string& why) {
    static const char* const kinds[] = {"flat", "hills", "bowl", "gorge", "pit", "peak", "ridges", "dunes"};
    if (std::none_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return f.kind == k; })) {
        why = "land forms are flat, hills, bowl, gorge, pit, peak, ridges and dunes";
        return false;
    }
    if (f.low < 0 || f.high > 255 || f.low > f.high || f.rough < 0 || f.high + f.rough > 255) {
        why = "a land form lies between height steps 0 and 255, its roughness included";
        return false;
    }
    if (f.a < 0 || f.b < 0 || f.a > 64 || f.b > 64) {
        why = "a land form's shape values are 0 to 64";
        return false;
    }
    // landLevelAt divides by b - a for a bowl and by 1 - a for a gorge.
    if ((f.kind == "bowl" && !(f.b > f.a)) || ((f.kind == "gorge" || f.kind == "peak") && !(f.a < 1))) {
        why = "a bowl's rim lies outside its floor; a gorge's floor and a peak's plateau inside the layer";
        return false;
    }
    return true;
}

float landLevelAt(const LandForm& f, float u, float v) {
    const float cu = 2 * u - 1, cv = 2 * v - 1;
    const float r = std::sqrt(cu * cu + cv * cv);
    const uint32_t seed = uint32_t(f.seed);
    // A kind without a branch below keeps t at 0 and lies at the low step, which is how "flat"
    // works.
    float t = 0;
    if (f.kind == "hills") {
        t = noiseAt(u, v, std::max(1.0f, f.a), seed);
    } else if (f.kind == "bowl") {
        t = smooth(f.a, f.b, r);
    } else if (f.kind == "gorge") {
        // The walls wander a little along the gorge.
        const float d = std::fabs(cu + 0.08f * std::sin(cv * kPi * 1.5f + float(f.seed)));
        t = terraced(std::clamp((d - f.a) / (1 - f.a), 0.0f, 1.0f), f.b);
    } else if (f.kind == "pit") {
        t = terraced(std::clamp(r / std::max(0.05f, f.a), 0.0f, 1.0f), f.b);
    } else if (f.kind == "peak") {
        t = terraced(1 - std::clamp((r - f.a) / (1.3f - f.a), 0.0f, 1.0f), f.b);
    } else if (f.kind == "ridges") {
        const float wave = std::fabs(std::sin((cu * 0.8f + cv * 0.35f + 0.3f * noiseAt(u, v, 3, seed)) * f.a * kPi * 0.5f));
        // Ground rises only where wave is below 1/3, leaving plain between the crests. The max
        // matters: pow of a negative base with exponent 1.5 is not a number.
        t = std::pow(std::max(0.0f, 1 - wave * 3.0f), 1.5f);
    } else if (f.kind == "dunes") {
        t = 0.5f + 0.5f * std::sin(cu * f.a * kPi + 1.2f * std::sin(cv * 2.5f + float(f.seed)));
        t *= 0.6f + 0.4f * noiseAt(u, v, 4, seed);
    }
    float level = float(f.low) + t * float(f.high - f.low);
    // The shifted seed gives the roughness a pattern of its own; it only ever raises the ground.
    if (f.rough > 0) level += noiseAt(u, v, 16, seed + 7) * float(f.rough);
    return std::clamp(level, 0.0f, 255.0f);
}

}  // namespace qorvdata
