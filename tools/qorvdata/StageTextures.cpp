#include "StageTextures.h"

#include <cmath>
#include <cstdio>

#include "DemoTextures.h"
#include "Registry.h"

namespace qorvdata {
namespace {
constexpr float kPi = 3.14159265f;

ArtColor withAlpha(ArtColor c, float a) {
    c.a = a;
    return c;
}

// ---- The crosshairs "Texture/Crosshair/Crosshair0" to "7": 64 x 64 reticles ----

constexpr int kCrosshairCount = 8;
constexpr int kCrosshairSize = 64;

ArtCanvas crosshair(int n) {
    ArtCanvas c(kCrosshairSize, kCrosshairSize);
    const ArtColor green{0.3f, 1.0f, 0.4f, 1.0f};
    const float mid = kCrosshairSize / 2.0f;
    switch (n) {
    case 0:  // open cross
        for (float s : {-1.0f, 1.0f}) {
            c.line(mid + s * 6, mid, mid + s * 24, mid, 2, green);
            c.line(mid, mid + s * 6, mid, mid + s * 24, 2, green);
        }
        break;
    case 1: c.ring(mid, mid, 14, 16.5f, green); c.disc(mid, mid, 2, green); break;
    case 2:  // corners
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                c.line(mid + sx * 20, mid + sy * 20, mid + sx * 10, mid + sy * 20, 2, green);
                c.line(mid + sx * 20, mid + sy * 20, mid + sx * 20, mid + sy * 10, 2, green);
            }
        break;
    case 3:  // triangle
        c.line(mid, mid - 6, mid + 18, mid + 14, 2, green);
        c.line(mid + 18, mid + 14, mid - 18, mid + 14, 2, green);
        c.line(mid - 18, mid + 14, mid, mid - 6, 2, green);
        break;
    case 4:
        c.ring(mid, mid, 22, 24, green);
        for (int k = 0; k < 4; ++k) {
            const float a = k * kPi / 2;
            c.line(mid + 12 * std::cos(a), mid + 12 * std::sin(a), mid + 28 * std::cos(a), mid + 28 * std::sin(a), 2,
                   green);
        }
        break;
    case 5: c.disc(mid, mid, 3, green); c.ring(mid, mid, 8, 9.5f, withAlpha(green, 0.7f)); break;
    case 6:
        c.line(mid - 24, mid, mid + 24, mid, 1.5f, green);
        for (float x = -20; x <= 20; x += 10) c.line(mid + x, mid - 3, mid + x, mid + 3, 1.5f, green);
        c.line(mid, mid, mid, mid + 22, 1.5f, green);
        break;
    default:
        c.line(mid - 16, mid - 16, mid + 16, mid + 16, 2, green);
        c.line(mid - 16, mid + 16, mid + 16, mid - 16, 2, green);
        c.ring(mid, mid, 25, 26.5f, withAlpha(green, 0.6f));
        break;
    }
    return c;
}

// ---- The power-up overlays that scroll over a mech's surfaces ----

ArtCanvas overlayPattern(const ArtColor& tint, int kind) {
    ArtCanvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float u = x / 128.0f * 2 * kPi, v = y / 128.0f * 2 * kPi;
            float wave = 0.0f;
            if (kind == 0) wave = 0.5f + 0.5f * std::sin(3 * u + 2 * std::sin(2 * v));   // energy streaks
            if (kind == 1) wave = 0.5f + 0.5f * std::sin(4 * v + std::sin(u));           // heat bands
            if (kind == 2) wave = 0.5f + 0.5f * std::cos(3 * u) * std::cos(3 * v);       // shield cells
            c.set(x, y, withAlpha(tint, 0.15f + 0.6f * wave * wave));
        }
    return c;
}

void addCanvas(const std::string& name, const ArtCanvas& canvas, bool& ok, std::string& error) {
    if (!ok) return;
    DemoTexture t;
    t.name = name;
    t.width = canvas.width();
    t.height = canvas.height();
    t.rgba = canvas.rgba();
    t.withAlpha = true;
    ok = addDemoTexture(std::move(t), error);
}

bool stageTexturesStep(const GameContext&) {
    std::string error;
    bool ok = checkStageTextureCells(stageTextureCells(), error);
    for (int i = 0; ok && i < kCommonTextureCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Texture\\%02d", i);
        addCanvas(name, paintCommonTexture(i, stageTextureCells()), ok, error);
    }
    addCanvas("Texture\\Item_damagemap_ani0", overlayPattern({1.0f, 0.25f, 0.2f, 1}, 0), ok, error);
    addCanvas("Texture\\Item_booster_ani0", overlayPattern({1.0f, 0.65f, 0.2f, 1}, 1), ok, error);
    addCanvas("Texture\\Item_shield_ani0", overlayPattern({0.35f, 0.6f, 1.0f, 1}, 2), ok, error);
    for (int n = 0; ok && n < kCrosshairCount; ++n)
        addCanvas("Texture/Crosshair/Crosshair" + std::to_string(n), crosshair(n), ok, error);
    if (!ok) std::fprintf(stderr, "qorvdata: stage textures: %s\n", error.c_str());
    return ok;
}

QORVDATA_REGISTER(GameStep{530, "stage textures", stageTexturesStep});
}  // namespace

const std::vector<StageTextureCell>& stageTextureCells() {
    static const std::vector<StageTextureCell> cells = {};
    return cells;
}

bool checkStageTextureCells(const std::vector<StageTextureCell>& cells, std::string& error) {
    auto describe = [](const StageTextureCell& c) {
        return std::string(c.use ? c.use : "?") + " (texture " + std::to_string(c.texture) + " at " +
               std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
               std::to_string(c.height) + ")";
    };
    for (size_t i = 0; i < cells.size(); ++i) {
        const StageTextureCell& a = cells[i];
        if (a.texture < 0 || a.texture >= kCommonTextureCount || a.width <= 0 || a.height <= 0 || a.x < 0 ||
            a.y < 0 || a.x + a.width > kCommonTextureSize || a.y + a.height > kCommonTextureSize) {
            error = "cell outside its texture: " + describe(a);
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            const StageTextureCell& b = cells[j];
            if (a.texture != b.texture) continue;
            if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) {
                error = "cells overlap: " + describe(b) + " and " + describe(a);
                return false;
            }
        }
    }
    return true;
}

ArtCanvas paintCommonTexture(int texture, const std::vector<StageTextureCell>& cells) {
    ArtCanvas canvas(kCommonTextureSize, kCommonTextureSize);
    for (const StageTextureCell& cell : cells)
        if (cell.texture == texture && cell.paint) cell.paint(canvas, cell);
    return canvas;
}

}  // namespace qorvdata
