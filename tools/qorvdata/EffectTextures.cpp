// The pictures the effects and projectiles draw: their cells of the common stage textures 0, 1,
// 2, 4, 5 and 8, and the textures of the effect meshes. Every cell is painted pixel by pixel
// from its own coordinates, so nothing spills into a neighbour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTextures.h"
#include "Registry.h"
#include "StageTextures.h"

namespace qorvdata {
namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The edges may be given in falling order, which turns the curve round: smooth(1.0, 0.3, r) is 1
// up to r = 0.3 and 0 from r = 1. They must differ, since their difference is the divisor.
float smooth(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in 0..1 over a lattice, wrapping every `period` lattice steps (0: no wrap).
float hashNoise(int x, int y, uint32_t seed) {
    // The casts to unsigned make negative lattice points and overflow wrap in a defined way, so
    // the same point and seed give the same value on each run. The low 16 bits of the mix are
    // scaled to 0..1.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
// Blends the hashed values of the four lattice points around (x, y). The eased weights sx and sy
// have no slope at the lattice lines, which hides the grid.
float valueNoise(float x, float y, uint32_t seed, int period = 0) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int i, int j) {
        if (period > 0) {
            // The second modulo brings negative points into range: with period 8, -1 becomes 7.
            // Points 0 and 8 therefore share a value, and the noise joins up at the wrap.
            i = ((i % period) + period) % period;
            j = ((j % period) + period) % period;
        }
        return hashNoise(i, j, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}
// Three layers, each at twice the detail of the one before. The weights add up to 1, so the sum
// stays in 0..1.
float cloudNoise(float x, float y, uint32_t seed) {
    return 0.55f * valueNoise(x, y, seed) + 0.3f * valueNoise(2 * x, 2 * y, seed + 1) +
           0.15f * valueNoise(4 * x, 4 * y, seed + 2);
}

// A cell painted from a colour function of its coordinates u, v in 0..1 (v down).
template <typename Shade>
void shadeCell(ArtCanvas& canvas, const StageTextureCell& cell, Shade shade) {
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x) {
            // Samples at pixel centres: in a cell 32 wide u runs from 0.5/32 to 31.5/32, so a
            // picture symmetric about 0.5 comes out symmetric in pixels too.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(cell.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(cell.height);
            canvas.set(cell.x + x, cell.y + y, shade(u, v));
        }
}

// Distance from the cell's middle: 0 there, 1 at the middle of each side and about 1.41 in the
// corners. Painters whose cover ends at 1 thus leave the corners clear.
float radiusOf(float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) * 2.0f; }

// Fire from white through yellow and orange to red, then soot, by heat 1..0.
ArtColor fireColour(float heat) {
    const ArtColor stops[] = {{0.25f, 0.22f, 0.2f, 1},
                              {0.75f, 0.15f, 0.05f, 1},
                              {1.0f, 0.5f, 0.1f, 1},
                              {1.0f, 0.85f, 0.35f, 1},
                              {1.0f, 1.0f, 0.9f, 1}};
    const float s = clamp01(heat) * 4.0f;
    // Heat 0.6 gives s = 2.4, so stops 2 and 3 are mixed at 0.4. Heat 1 gives s = 4; the limit of
    // 3 keeps i + 1 inside the table and yields the last stop at weight 1.
    const int i = std::min(3, static_cast<int>(s));
    return mixColor(stops[i], stops[i + 1], s - static_cast<float>(i));
}

// Frame f of `frames` of a fireball: a hot core swelling into a cloud that cools and thins.
ArtColor fireballAt(float u, float v, int f, int frames, uint32_t seed) {
    // Progress runs from 0 in the first frame to 1 in the last, so frames must be at least 2. The
    // size grows with its square root from 0.45 to 0.95, fast at first and then slower.
    const float p = static_cast<float>(f) / static_cast<float>(frames - 1);
    const float r = radiusOf(u, v);
    const float size = 0.45f + 0.5f * std::sqrt(p);
    const float billow = cloudNoise(u * 5.0f, v * 5.0f, seed + static_cast<uint32_t>(f)) - 0.5f;
    const float edge = size * (1.0f + 0.35f * billow);
    // Beyond the edge the pixel is clear; for the rest inner lies above 0 and reaches 1 in the
    // middle.
    if (r >= edge) return {0, 0, 0, 0};
    const float inner = 1.0f - r / edge;
    const float heat = clamp01(inner * 1.6f * (1.0f - p) + (1.0f - p) * 0.5f - p * 0.4f);
    ArtColor c = fireColour(heat);
    // The factor 1 - p * p brings the cover to 0 at p = 1, so the last frame is fully transparent
    // and the burst ends without a jump.
    c.a = clamp01(smooth(0.0f, 0.35f, inner) * (1.0f - p * p) * (0.75f + 0.5f * billow + 0.25f));
    return c;
}

// ---- Texture 0, the effect sheet: cells of 32 x 32, and of 16 x 16 along its bottom ----

void paintSmokePuff(ArtCanvas& canvas, const StageTextureCell& cell) {
    // The seed comes from the cell's column, 100 to 107 over the eight cells, so each puff gets a
    // different cloud.
    const uint32_t seed = 100u + static_cast<uint32_t>(cell.x / 32);
    shadeCell(canvas, cell, [&](float u, float v) {
        const float n = cloudNoise(u * 4.0f, v * 4.0f, seed);
        const float r = radiusOf(u, v) * (0.85f + 0.4f * n);
        const float shade = 0.45f + 0.35f * n;
        return ArtColor{shade, shade, shade * 0.97f, clamp01((1.0f - r) * 1.4f) * 0.8f};
    });
}

void paintFlash(ArtCanvas& canvas, const StageTextureCell& cell) {
    shadeCell(canvas, cell, [](float u, float v) {
        const float r = radiusOf(u, v);
        const float angle = std::atan2(v - 0.5f, u - 0.5f);
        // Six cosine periods fit in a full turn, giving six rays; the scaling to 0..1 keeps the
        // gaps between them from eating into the core.
        const float rays = 0.5f + 0.5f * std::cos(angle * 6.0f);
        const float core = std::pow(clamp01(1.0f - r), 2.0f);
        const float streak = std::pow(clamp01(1.0f - r), 1.2f) * rays * 0.6f;
        return ArtColor{1.0f, 0.95f, 0.75f, clamp01(core + streak)};
    });
}

void paintGlow(ArtCanvas& canvas, const StageTextureCell& cell) {
    shadeCell(canvas, cell, [](float u, float v) {
        const float r = radiusOf(u, v);
        return ArtColor{1.0f, 0.85f, 0.55f, std::pow(clamp01(1.0f - r), 2.2f)};
    });
}

void paintTracerGlow(ArtCanvas& canvas, const StageTextureCell& cell) {
    shadeCell(canvas, cell, [](float u, float v) {
        const float r = radiusOf(u, v);
        // The tight core ends at r = 0.4, while the cubic falloff added to it reaches out to r =
        // 1.
        const float core = std::pow(clamp01(1.0f - r * 2.5f), 1.5f);
        return ArtColor{1.0f, 0.95f - 0.2f * r, 0.6f, clamp01(core + std::pow(clamp01(1.0f - r), 3.0f))};
    });
}

void paintSmallFireball(ArtCanvas& canvas, const StageTextureCell& cell) {
    // Recovers the frame from the cell's place, with the sheet's first fireball row at y = 96: a
    // cell at (64, 128) gives (4 - 3) * 8 + 2 = 10. The cells must stay where
    // addEffectTextureCells puts them.
    const int f = (cell.y / 32 - 3) * 8 + cell.x / 32;
    shadeCell(canvas, cell, [&](float u, float v) { return fireballAt(u, v, f, 16, 300); });
}

// A burst of sparks flying out and dimming over eight frames.
ArtColor sparkAt(float u, float v, int f, const ArtColor& hot, uint32_t seed) {
    const float p = static_cast<float>(f) / 7.0f;
    const float r = radiusOf(u, v);
    const float angle = std::atan2(v - 0.5f, u - 0.5f);
    // The absolute cosine peaks eight times in a turn, and the power of 24 narrows the peaks to
    // thin rays. The seed shifts the angle, so the two spark sheets have their rays turned
    // differently.
    const float rays = std::pow(std::fabs(std::cos(angle * 4.0f + static_cast<float>(seed % 7))), 24.0f);
    const float reach = 0.35f + 0.6f * p;
    const float ray = rays * smooth(reach, reach * 0.6f, r) * smooth(0.0f, 0.2f, r + 0.15f);
    // The core's radius shrinks from 0.5 to 0.1 over frames 0 to 7 and so stays a valid divisor.
    // The last frame keeps a fifth of the cover.
    const float core = std::pow(clamp01(1.0f - r / (0.5f - 0.4f * p)), 2.0f);
    ArtColor c = mixColor(hot, ArtColor{1, 1, 1, 1}, core);
    c.a = clamp01((ray + core) * (1.0f - p * 0.8f));
    return c;
}

void paintHitSpark(ArtCanvas& canvas, const StageTextureCell& cell) {
    const int f = cell.x / 32;
    shadeCell(canvas, cell, [&](float u, float v) { return sparkAt(u, v, f, {1.0f, 0.7f, 0.3f, 1}, 3); });
}

void paintSparkle(ArtCanvas& canvas, const StageTextureCell& cell) {
    const int f = cell.x / 16;
    shadeCell(canvas, cell, [&](float u, float v) {
        // Frame 7 still has size 2/9, so the divisions by size below are sound for the eight
        // frames.
        const float size = 1.0f - static_cast<float>(f) / 9.0f;
        const float dx = std::fabs(u - 0.5f) * 2.0f, dy = std::fabs(v - 0.5f) * 2.0f;
        // Taking the larger of the two arms, not their sum, keeps their crossing from being
        // counted twice; the round dot brightens the middle instead.
        const float cross = std::max(clamp01(1.0f - dx / size) * clamp01(1.0f - dy * 6.0f),
                                     clamp01(1.0f - dy / size) * clamp01(1.0f - dx * 6.0f));
        const float dot = clamp01(1.0f - radiusOf(u, v) / (0.45f * size));
        return ArtColor{0.85f, 0.95f, 1.0f, clamp01(cross + dot * dot)};
    });
}

void paintObjectFlare(ArtCanvas& canvas, const StageTextureCell& cell) {
    shadeCell(canvas, cell, [](float u, float v) {
        const float r = radiusOf(u, v);
        const float dx = std::fabs(u - 0.5f) * 2.0f, dy = std::fabs(v - 0.5f) * 2.0f;
        const float rays =
            clamp01(1.0f - dx) * clamp01(1.0f - dy * 20.0f) + clamp01(1.0f - dy) * clamp01(1.0f - dx * 20.0f);
        // A thin ring centred on r = 0.7 that fades to nothing 1/12 to either side.
        const float halo = 0.35f * clamp01(1.0f - std::fabs(r - 0.7f) * 12.0f);
        const float core = std::pow(clamp01(1.0f - r), 3.0f);
        return ArtColor{1.0f, 1.0f, 1.0f, clamp01(core + rays * 0.8f + halo)};
    });
}

// ---- Texture 1: the smoke trail's band ----

void paintSmokeTrail(ArtCanvas& canvas, const StageTextureCell& cell) {
    shadeCell(canvas, cell, [](float u, float v) {
        const float n = cloudNoise(u * 6.0f, v * 3.0f, 41);
        // Cover is strongest along the middle line of the band, but the base of 0.35 keeps some
        // smoke right up to its long edges.
        const float across = 1.0f - std::fabs(v - 0.5f) * 2.0f;
        const float shade = 0.7f + 0.25f * n;
        return ArtColor{shade, shade, shade, clamp01((0.35f + 0.5f * across) * (0.6f + 0.6f * n))};
    });
}

// ---- Texture 2: the large fireball, 4 x 4 frames of 64 x 64 ----

void paintLargeFireball(ArtCanvas& canvas, const StageTextureCell& cell) {
    // Rows of four frames: a cell at (64, 128) is frame 2 * 4 + 1 = 9. The seed differs from the
    // small fireball's, so the clouds do too.
    const int f = cell.y / 64 * 4 + cell.x / 64;
    shadeCell(canvas, cell, [&](float u, float v) { return fireballAt(u, v, f, 16, 700); });
}

// ---- Texture 4: four beam rows repeating every 256 pixels along u, and the second spark sheet ----

void paintBeamRow(ArtCanvas& canvas, const StageTextureCell& cell) {
    const uint32_t seed = 900u + static_cast<uint32_t>(cell.y / 32);
    shadeCell(canvas, cell, [&](float u, float v) {
        // The ribbons take each half of the row from its middle (the beam's core) outward.
        const float wiggle = 0.12f * (valueNoise(u * 8.0f, 0.0f, seed, 8) - 0.5f);
        const float d = std::fabs(v - 0.5f + wiggle) * 2.0f;
        const float core = std::pow(clamp01(1.0f - d * 3.0f), 2.0f);
        const float halo =
            std::pow(clamp01(1.0f - d), 2.0f) * (0.6f + 0.4f * valueNoise(u * 16.0f, v * 4.0f, seed, 16));
        ArtColor c = mixColor(ArtColor{0.45f, 0.55f, 1.0f, 1}, ArtColor{1, 1, 1, 1}, core);
        c.a = clamp01(core + halo * 0.8f);
        return c;
    });
}

void paintShieldSpark(ArtCanvas& canvas, const StageTextureCell& cell) {
    const int f = cell.x / 32;
    shadeCell(canvas, cell, [&](float u, float v) { return sparkAt(u, v, f, {0.4f, 0.7f, 1.0f, 1}, 5); });
}

// ---- Texture 5: the booster exhaust, a row of eight puffs per exhaust kind ----

void paintExhaust(ArtCanvas& canvas, const StageTextureCell& cell) {
    static const ArtColor kinds[3] = {{0.45f, 0.65f, 1.0f, 1}, {0.4f, 1.0f, 0.8f, 1}, {0.8f, 0.5f, 1.0f, 1}};
    // The row picks the colour and must stay below 3, the size of the table. Row and column
    // together give each of the 24 puffs a noise seed from 500 to 523.
    const int kind = cell.y / 32, f = cell.x / 32;
    shadeCell(canvas, cell, [&](float u, float v) {
        const float n = cloudNoise(u * 3.0f, v * 3.0f, 500u + static_cast<uint32_t>(kind * 8 + f));
        const float r = radiusOf(u, v) * (0.8f + 0.4f * n);
        const float heat = std::pow(clamp01(1.0f - r), 1.5f);
        // Squaring the heat again keeps the white to the hottest middle and leaves the rest in the
        // colour of the kind.
        ArtColor c = mixColor(kinds[kind], ArtColor{1, 1, 1, 1}, heat * heat);
        c.a = clamp01(heat * 1.3f);
        return c;
    });
}

// ---- Texture 8: the scorch mark, centred on the impact ----

void paintScorch(ArtCanvas& canvas, const StageTextureCell& cell) {
    shadeCell(canvas, cell, [](float u, float v) {
        const float n = cloudNoise(u * 8.0f, v * 8.0f, 77);
        const float r = radiusOf(u, v) * (0.85f + 0.3f * n);
        const float soot = 0.05f + 0.12f * n;
        // A faint ring around r = 0.55, added fully to red, partly to green and not to blue, which
        // tints the soot brown there.
        const float ring = 0.15f * clamp01(1.0f - std::fabs(r - 0.55f) * 8.0f);
        return ArtColor{soot + ring, soot + ring * 0.6f, soot, clamp01(smooth(1.0f, 0.3f, r) * 0.9f)};
    });
}

// ---- The textures of the effect meshes ----

// A 64 x 64 glow: bright along its middle row and column, fading to the edges, where it keeps
// edgeAlpha of its cover.
DemoTexture meshGlow(const char* name, ArtColor edge, ArtColor core, float edgeAlpha = 0.25f) {
    DemoTexture t;
    t.name = name;
    t.width = t.height = 64;
    t.withAlpha = true;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Worked out from y alone, so all pixels of a row are alike: about 0.016 in rows 0 and
            // 63, and 0.984 in rows 31 and 32.
            const float across = 1.0f - std::fabs((static_cast<float>(y) + 0.5f) / 32.0f - 1.0f);
            const float heat = std::pow(clamp01(across), 1.5f);
            const ArtColor c = mixColor(edge, core, heat);
            // The colour channels are scaled without a clamp, so edge and core must lie in 0..1.
            // Their own alpha is ignored; the cover comes from edgeAlpha and the heat.
            const uint8_t px[4] = {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255),
                                   uint8_t(clamp01(edgeAlpha + (1.0f - edgeAlpha) * heat) * 255)};
            t.rgba.insert(t.rgba.end(), px, px + 4);
        }
    return t;
}

DemoTexture missileSkin() {
    DemoTexture t;
    t.name = "EFFECT\\MISSILE";
    t.width = t.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool seam = y % 16 == 0 || x % 32 == 0;
            // Seams fall on rows 0, 16, 32 and 48 and on columns 0 and 32. Elsewhere the shade
            // varies between 225 and 230 in a fine diagonal pattern.
            const uint8_t shade = static_cast<uint8_t>(seam ? 150 : 230 - (x + y) % 6);
            const uint8_t px[4] = {shade, shade, shade, 255};
            t.rgba.insert(t.rgba.end(), px, px + 4);
        }
    return t;
}

// The chain stops at the first texture refused, so error holds that one's reason.
bool addEffectMeshTextures(const GameContext&) {
    std::string error;
    const bool ok =
        addDemoTexture(meshGlow("EFFECT\\FLAME", {1.0f, 0.45f, 0.1f, 1}, {1.0f, 0.95f, 0.7f, 1}), error) &&
        // Shell tracers fly over pale sand and sky: a deep orange, nearly opaque, stands out there.
        addDemoTexture(meshGlow("EFFECT\\SHELL", {1.0f, 0.3f, 0.02f, 1}, {1.0f, 0.85f, 0.3f, 1}, 0.8f), error) &&
        addDemoTexture(meshGlow("EFFECT\\RAIL", {0.2f, 0.45f, 1.0f, 1}, {0.85f, 0.95f, 1.0f, 1}), error) &&
        addDemoTexture(meshGlow("EFFECT\\LIGHTNING", {0.6f, 0.3f, 1.0f, 1}, {1.0f, 0.95f, 1.0f, 1}), error) &&
        addDemoTexture(missileSkin(), error);
    if (!ok) std::fprintf(stderr, "qorvdata: effect mesh textures: %s\n", error.c_str());
    return ok;
}

// Order 29 puts this ahead of the packing step at 900, which codes what the list holds by then.
QORVDATA_REGISTER(GameStep{29, "effect mesh textures", addEffectMeshTextures});

}  // namespace

// Lists each cell with its texture number, its place and size in pixels, a label and its painter.
// Several painters work out their frame, kind or seed from the place, so a cell moved here must
// have its painter's arithmetic changed with it.
void addEffectTextureCells(std::vector<StageTextureCell>& cells) {
    for (int c = 0; c < 8; ++c) cells.push_back({0, c * 32, 0, 32, 32, "smoke puff", paintSmokePuff});
    cells.push_back({0, 128, 32, 32, 32, "flash", paintFlash});
    cells.push_back({0, 224, 32, 32, 32, "glow", paintGlow});
    cells.push_back({0, 224, 64, 32, 32, "tracer glow", paintTracerGlow});
    // Frame 10 lands at x = 2 * 32 = 64 and y = (1 + 3) * 32 = 128, the place from which
    // paintSmallFireball gets 10 back.
    for (int f = 0; f < 16; ++f)
        cells.push_back({0, f % 8 * 32, (f / 8 + 3) * 32, 32, 32, "small fireball", paintSmallFireball});
    for (int f = 0; f < 8; ++f) cells.push_back({0, f * 32, 160, 32, 32, "hit spark", paintHitSpark});
    cells.push_back({0, 192, 192, 64, 64, "object flare", paintObjectFlare});
    for (int f = 0; f < 8; ++f) cells.push_back({0, f * 16, 240, 16, 16, "sparkle", paintSparkle});
    cells.push_back({1, 66, 66, 60, 28, "smoke trail", paintSmokeTrail});
    for (int f = 0; f < 16; ++f)
        cells.push_back({2, f % 4 * 64, f / 4 * 64, 64, 64, "large fireball", paintLargeFireball});
    // Each beam cell spans 256 pixels, the length over which paintBeamRow's noise repeats.
    for (int row = 0; row < 4; ++row) cells.push_back({4, 0, row * 32, 256, 32, "beam", paintBeamRow});
    for (int f = 0; f < 8; ++f) cells.push_back({4, f * 32, 160, 32, 32, "shield spark", paintShieldSpark});
    for (int kind = 0; kind < 3; ++kind)
        for (int f = 0; f < 8; ++f) cells.push_back({5, f * 32, kind * 32, 32, 32, "exhaust", paintExhaust});
    cells.push_back({8, 0, 0, 256, 256, "scorch mark", paintScorch});
}

}  // namespace qorvdata
