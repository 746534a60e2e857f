/*
 * Paints small RGBA pictures from arithmetic alone and hands a set of them to the demo textures.
 * For each pixel a pattern works out one weight, and that weight picks a colour between the two
 * given ones and, on request, the alpha as well. A hash of position and seed supplies the
 * randomness, so the same arguments give the same picture on each run. The build step at the end
 * feeds a table of recipes through this painter and stops at the first failure.
 */
#include "ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DemoTextures.h"
#include "Registry.h"

namespace qorvdata {
namespace {

constexpr float kTwoPi = 6.2831853f;

// Unsigned arithmetic wraps on overflow by definition, so the large products are well defined. The
// shifts carry high bits down, because callers mask off just the low 8 or 16 bits.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Value noise on a lattice of `cells` across that wraps, so the picture tiles.
float noise(float u, float v, int cells, uint32_t seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int i, int j) {
        // The double remainder wraps negative indexes too: with 8 cells, 8 becomes 0 and -1
        // becomes 7. The right edge therefore reads the same lattice values as the left.
        const uint32_t wi = static_cast<uint32_t>(((i % cells) + cells) % cells);
        const uint32_t wj = static_cast<uint32_t>(((j % cells) + cells) % cells);
        return static_cast<float>(hash(wi, wj, seed) & 0xffff) / 65535.0f;
    };
    // The curve has zero slope at both ends, which hides creases at cell borders; a fraction of
    // 0.25 becomes 0.15625.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Clamping here lets patterns overshoot 0 to 1 a little through their grain. Halfway between 30
// and 120 gives 75.
Rgb mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto one = [t](uint8_t p, uint8_t q) {
        return static_cast<uint8_t>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
    };
    return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

}  // namespace

bool paintPattern(const std::string& pattern, int width, int height, Rgb a, Rgb b, float scale, int frame,
                  uint32_t seed, std::vector<uint8_t>& rgba, std::string& error, int alphaPeak) {
    // A scale of at least 1 keeps step at 1 or more, so the divisions and remainders below never
    // meet a zero. Both refusals leave rgba untouched.
    if (scale < 1 || width < 1 || height < 1) {
        error = "a pattern needs a size and a scale of 1 or more";
        return false;
    }
    // Keep this list and the branches below in step: the last branch takes whatever is left, so a
    // name added only here would be painted as glow.
    static const char* const known[] = {"noise", "clouds", "checker", "gradient", "stripes",
                                        "panels", "bricks", "waves", "glow"};
    if (std::find(std::begin(known), std::end(known), pattern) == std::end(known)) {
        error = "unknown pattern '" + pattern + "'";
        return false;
    }
    const int cells = std::max(1, static_cast<int>(scale));
    const int step = static_cast<int>(scale);
    rgba.assign(static_cast<size_t>(width * height * 4), 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampling at pixel centres: in a width of 64, u runs from 0.0078125 to 0.9921875.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            const float grain = static_cast<float>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 255) / 255.0f;
            float t = 0;
            if (pattern == "noise") {
                t = noise(u, v, cells, seed) * 0.85f + grain * 0.15f;
            } else if (pattern == "clouds") {
                // Each octave doubles the cells and halves the weight. From 3 cells that is 3, 6,
                // 12 and 24 with weights adding up to 1.875, and dividing by that sum brings the
                // result back to 0 to 1.
                float sum = 0, weight = 0, amplitude = 1;
                for (int octave = 0, c = cells; octave < 4; ++octave, c *= 2, amplitude *= 0.5f) {
                    sum += noise(u, v, c, seed + static_cast<uint32_t>(octave)) * amplitude;
                    weight += amplitude;
                }
                // Averages up to 0.45 become plain a, and those from about 0.905 plain b, which
                // leaves clear gaps between the puffs.
                t = std::clamp((sum / weight - 0.45f) * 2.2f, 0.0f, 1.0f);
            } else if (pattern == "checker") {
                t = ((x / step + y / step) % 2 == 0 ? 0.15f : 0.85f) + (grain - 0.5f) * 0.1f;
            } else if (pattern == "gradient") {
                t = v + (grain - 0.5f) * 0.03f;
            } else if (pattern == "stripes") {
                t = ((y / step) % 2 == 0 ? 0.2f : 0.8f) + (grain - 0.5f) * 0.1f;
            } else if (pattern == "panels") {
                const bool seam = x % step < 2 || y % step < 2;
                // Hashing the plate's indexes instead of the pixel's gives the whole plate one
                // shade.
                const float plate = static_cast<float>(hash(static_cast<uint32_t>(x / step), static_cast<uint32_t>(y / step), seed) & 255) / 255.0f;
                t = seam ? 0.0f : 0.55f + plate * 0.35f + (grain - 0.5f) * 0.1f;
            } else if (pattern == "bricks") {
                const int row = y / step;
                // Odd courses move by half a brick. With a step of 16, upright joints start at x =
                // 0 and 32 in course 0, and at 16 and 48 in course 1.
                const int shifted = x + (row % 2) * step;
                const bool mortar = y % step < 2 || shifted % (2 * step) < 2;
                t = mortar ? 0.0f : 0.6f + (grain - 0.5f) * 0.3f;
            } else if (pattern == "waves") {
                // Frame 16 paints the same as frame 0. At scale 4 the two sines travel 4 and 2
                // whole cycles over the sixteen frames.
                const float phase = static_cast<float>(frame % 16) / 16.0f;
                const float w = std::sin((u + phase) * kTwoPi * scale) + std::sin((v * 2 + u - phase) * kTwoPi * scale * 0.5f);
                t = 0.5f + w * 0.22f + (grain - 0.5f) * 0.08f;
            } else {  // glow
                const float dx = u - 0.5f, dy = v - 0.5f;
                // The weight reaches 0 at half the picture's width from the centre, so the corners
                // are flat a. Squaring steepens the fall: halfway out, 0.5 becomes 0.25.
                t = 1.0f - std::min(1.0f, std::sqrt(dx * dx + dy * dy) * 2.0f);
                t = t * t;
            }
            const Rgb c = mix(a, b, t);
            uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            // mix clamped only its own copy of t, so it is clamped again before scaling. A
            // negative peak keeps the 255 filled in at the start.
            if (alphaPeak >= 0)
                p[3] = static_cast<uint8_t>(std::lround(std::clamp(t, 0.0f, 1.0f) * static_cast<float>(std::min(alphaPeak, 255))));
        }
    }
    return true;
}

namespace {

// The textures of the world's meshes: weapons, pick-ups and stage objects.
bool addWorldMeshTextures(const GameContext&) {
    struct Recipe {
        const char* name;
        const char* pattern;
        Rgb a, b;
        float scale;
    };
    // The scales measured in pixels repeat evenly within 64, including the two-course cycle of the
    // bricks, so opposite edges meet. For panels and bricks, a is the colour of the seams.
    const Recipe recipes[] = {
        {"DEMO\\WEAPON", "panels", {30, 32, 36}, {120, 124, 132}, 16},
        {"DEMO\\ITEM", "panels", {150, 150, 150}, {255, 255, 255}, 32},
        {"DEMO\\WALL", "bricks", {70, 66, 60}, {176, 168, 150}, 16},
        {"DEMO\\METAL", "panels", {60, 70, 80}, {150, 160, 170}, 32},
        {"DEMO\\LAMP", "glow", {255, 200, 120}, {255, 255, 235}, 1},
        {"DEMO\\CONCRETE", "noise", {120, 118, 112}, {190, 188, 180}, 8},
        {"DEMO\\ROCK", "noise", {80, 70, 60}, {160, 145, 125}, 6},
        {"DEMO\\ICE", "clouds", {170, 200, 230}, {240, 250, 255}, 3},
        {"DEMO\\REED", "stripes", {60, 90, 40}, {140, 160, 80}, 8},
    };
    // Seeds follow table order, from 17 for the first recipe to 25 for the last. Inserting a
    // recipe in the middle changes the grain of those after it.
    uint32_t seed = 17;
    for (const Recipe& r : recipes) {
        DemoTexture texture;
        texture.name = r.name;
        texture.width = texture.height = 64;
        std::string error;
        // The texture is moved away only once painting has succeeded, and either call leaves its
        // reason in error.
        if (!paintPattern(r.pattern, 64, 64, r.a, r.b, r.scale, 0, seed++, texture.rgba, error) ||
            !addDemoTexture(std::move(texture), error)) {
            std::fprintf(stderr, "qorvdata: world mesh textures: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

QORVDATA_REGISTER(GameStep{29, "world mesh textures", addWorldMeshTextures});

}  // namespace
}  // namespace qorvdata
