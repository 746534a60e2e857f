/*
 * Paints the ten common textures, three tiling overlays and eight crosshairs, and hands each one
 * to addDemoTexture under its name. The common textures come from one table of cells, which
 * stageTextureCells gathers once from the item, effect and HUD sources. stageTexturesStep checks
 * that table before it paints, since each painter gets the whole canvas and is trusted to stay
 * within its own cell. One ok flag and one error string run through the step, so the first failure
 * stops the later additions and is the one reported.
 */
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

// The middle of the canvas is at 32, and every shape is placed by its offset from there. Reticle 7
// is drawn by the default case, so a higher kCrosshairCount needs new cases or the extra ones
// repeat it.
ArtCanvas crosshair(int n) {
    ArtCanvas c(kCrosshairSize, kCrosshairSize);
    const ArtColor green{0.3f, 1.0f, 0.4f, 1.0f};
    const float mid = kCrosshairSize / 2.0f;
    switch (n) {
    case 0:  // open cross
        // The sign mirrors each arm: along x one runs from 38 to 56 and the other from 26 to 8,
        // which leaves the centre open.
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
        // Quarter turns give four ticks from radius 12 to 28, so they cross the ring at 22 to 24
        // and still end inside the half width of 32.
        for (int k = 0; k < 4; ++k) {
            const float a = k * kPi / 2;
            c.line(mid + 12 * std::cos(a), mid + 12 * std::sin(a), mid + 28 * std::cos(a), mid + 28 * std::sin(a), 2,
                   green);
        }
        break;
    case 5: c.disc(mid, mid, 3, green); c.ring(mid, mid, 8, 9.5f, withAlpha(green, 0.7f)); break;
    case 6:
        c.line(mid - 24, mid, mid + 24, mid, 1.5f, green);
        // The steps -20, -10, 0, 10 and 20 are exact in a float, so the test with <= includes the
        // fifth tick.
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
            // u and v each make one full turn over the 128 pixels, and the waves below use them
            // only in whole multiples. The left edge therefore continues the right one and the top
            // the bottom, so the pattern can scroll and repeat without a seam; a factor such as
            // 2.5 would show one.
            const float u = x / 128.0f * 2 * kPi, v = y / 128.0f * 2 * kPi;
            float wave = 0.0f;
            if (kind == 0) wave = 0.5f + 0.5f * std::sin(3 * u + 2 * std::sin(2 * v));   // energy streaks
            if (kind == 1) wave = 0.5f + 0.5f * std::sin(4 * v + std::sin(u));           // heat bands
            if (kind == 2) wave = 0.5f + 0.5f * std::cos(3 * u) * std::cos(3 * v);       // shield cells
            // Squaring narrows the bright parts. Alpha runs from 0.15 where wave is 0, through 0.3
            // at 0.5, to 0.75 at 1, so the overlay never vanishes or hides the surface fully.
            c.set(x, y, withAlpha(tint, 0.15f + 0.6f * wave * wave));
        }
    return c;
}

// ---- Common texture 9: the item picture sheet, 8 x 8 cells of 32 x 32, type t in column t mod 8
// and row t div 8 ----

constexpr int kItemSheetTexture = 9;
// Eight cells of 32 fill the texture's 256 pixels exactly; the 8 in the position formulas depends
// on this size.
constexpr int kItemCellSize = 32;
// The item types a stage can place (the others are left clear).
constexpr int kItemSheetTypes[] = {0,  1,  2,  3,  4,  5,  10, 11, 12, 13, 14, 15, 16, 17,
                                   18, 19, 20, 21, 22, 23, 24, 27, 30, 31, 32, 33, 34, 37};

void paintItemCell(ArtCanvas& c, const StageTextureCell& cell) {
    // The cell has no field for its type, so the type is worked out from its position, the reverse
    // of addItemSheetCells: x 160 and y 32 give 1 * 8 + 5 = 13. Both formulas must change
    // together.
    const int type = cell.y / kItemCellSize * 8 + cell.x / kItemCellSize;
    const float x0 = static_cast<float>(cell.x), y0 = static_cast<float>(cell.y);
    const float cx = x0 + 16, cy = y0 + 16;
    const ArtColor back{0.08f, 0.1f, 0.12f, 0.85f};
    const ArtColor white{1, 1, 1, 1};
    c.disc(cx, cy, 14.5f, back);
    // kindOf and shellsOf hold entries for types 0 to 5 only, the ones in kItemSheetTypes. Extend
    // both arrays before adding any of the types 6 to 9 to that list.
    if (type < 10) {
        // Ammunition: shells in the colour of their kind, more shells for bigger packs.
        static const ArtColor kinds[4] = {{1.0f, 0.85f, 0.25f, 1}, {1.0f, 0.55f, 0.15f, 1}, {0.3f, 0.9f, 1.0f, 1},
                                          {1.0f, 0.3f, 0.25f, 1}};
        static const int kindOf[6] = {0, 0, 1, 2, 3, 3};
        static const int shellsOf[6] = {1, 3, 3, 3, 3, 2};
        const ArtColor shell = kinds[kindOf[type]];
        const int shells = shellsOf[type];
        for (int i = 0; i < shells; ++i) {
            // Centres the row whatever its length: three shells sit at -7, 0 and 7 from the
            // middle, two at -3.5 and 3.5, and a single one at 0.
            const float x = cx + (static_cast<float>(i) - (shells - 1) * 0.5f) * 7.0f;
            c.fillRect(x - 2.5f, cy - 6, x + 2.5f, cy + 8, shell);
            c.disc(x, cy - 6, 2.5f, mixColor(shell, white, 0.4f));
        }
        return;
    }
    if (type < 20) {
        const bool armour = type < 15;
        const int step = armour ? type - 10 : type - 15;  // 0..3 by size, 4 extended
        const ArtColor tone = armour ? ArtColor{0.35f, 1.0f, 0.4f, 1} : ArtColor{0.35f, 0.65f, 1.0f, 1};
        const ArtColor colour = step == 4 ? mixColor(tone, ArtColor{1.0f, 0.85f, 0.3f, 1}, 0.6f) : tone;
        // The half size grows from 5 at step 0 to 11 at step 4, which still fits in the backing
        // disc of radius 14.5.
        const float size = 5.0f + 1.5f * static_cast<float>(step);
        if (armour) {
            c.line(cx - size, cy, cx + size, cy, 4, colour);
            c.line(cx, cy - size, cx, cy + size, 4, colour);
        } else {
            c.ring(cx, cy, size - 2.0f, size + 1.0f, colour);
        }
        if (step == 4) c.ring(cx, cy, 12.5f, 14.0f, colour);
        return;
    }
    // Types ten apart share a picture: 23 and 33 both draw the chevrons. Types 27 and 37 reach the
    // default case, as would any other type ending in 5 to 9.
    switch (type % 10) {
    case 0:  // DAMAGE AMP: a red bolt
        c.polygon({cx + 3, y0 + 4, cx - 6, cy + 2, cx - 1, cy + 2, cx - 3, y0 + 28, cx + 6, cy - 2, cx + 1, cy - 2},
                  {1.0f, 0.3f, 0.2f, 1});
        break;
    case 1:  // CLOAKING FIELD: a faint eye
        c.ring(cx, cy, 7, 9, {0.8f, 0.85f, 0.9f, 0.6f});
        c.disc(cx, cy, 3.5f, {0.8f, 0.85f, 0.9f, 0.8f});
        break;
    case 2:  // no effect: a grey core
        c.disc(cx, cy, 6, {0.5f, 0.5f, 0.5f, 1});
        break;
    case 3:  // OVERED BOOSTER: orange chevrons
        for (float dy : {-5.0f, 3.0f}) {
            c.line(cx - 7, cy + dy + 5, cx, cy + dy - 2, 3, {1.0f, 0.65f, 0.2f, 1});
            c.line(cx, cy + dy - 2, cx + 7, cy + dy + 5, 3, {1.0f, 0.65f, 0.2f, 1});
        }
        break;
    case 4:  // WARP ZONE: violet rings
        for (float r : {4.0f, 8.0f, 12.0f}) c.ring(cx, cy, r - 1.2f, r + 0.2f, {0.75f, 0.4f, 1.0f, 1});
        break;
    default: {  // GRAVITY ARMOR: a blue hexagon
        // The outline is a flat list of x, y pairs, so the six corners, 60 degrees apart, make
        // twelve numbers.
        std::vector<float> hex;
        for (int k = 0; k < 6; ++k) {
            const float a = static_cast<float>(k) * kPi / 3;
            hex.push_back(cx + 9 * std::cos(a));
            hex.push_back(cy + 9 * std::sin(a));
        }
        c.polygon(hex, {0.35f, 0.6f, 1.0f, 1});
        c.disc(cx, cy, 3, white);
        break;
    }
    }
    if (type >= 30) c.ring(cx, cy, 13, 14.5f, {1.0f, 0.9f, 0.4f, 0.9f});  // the longer-lasting kinds
}

// Type 37 lands in column 5 of row 4, at x 160 and y 128. Types missing from the list get no cell,
// so their squares stay clear.
void addItemSheetCells(std::vector<StageTextureCell>& cells) {
    for (int type : kItemSheetTypes)
        cells.push_back({kItemSheetTexture, type % 8 * kItemCellSize, type / 8 * kItemCellSize, kItemCellSize,
                         kItemCellSize, "item picture", paintItemCell});
}

void addCanvas(const std::string& name, const ArtCanvas& canvas, bool& ok, std::string& error) {
    // Returning early keeps the first error and lets callers chain calls without testing each one.
    // The canvas argument is painted before this test, which is why the loops in stageTexturesStep
    // also test ok.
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
    // Checked before any painting, because overlapping cells would otherwise just draw over each
    // other with no message.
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
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. The order of the three calls is the painting order.
    static const std::vector<StageTextureCell> cells = [] {
        std::vector<StageTextureCell> all;
        addItemSheetCells(all);
        addEffectTextureCells(all);
        addHudTextureCells(all);
        return all;
    }();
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
        // The far edge may equal the texture size: a cell at x 224 and 32 wide ends at 256 and
        // passes, while one at 225 fails.
        if (a.texture < 0 || a.texture >= kCommonTextureCount || a.width <= 0 || a.height <= 0 || a.x < 0 ||
            a.y < 0 || a.x + a.width > kCommonTextureSize || a.y + a.height > kCommonTextureSize) {
            error = "cell outside its texture: " + describe(a);
            return false;
        }
        // Comparing only with earlier cells tests each pair once and spares a cell from being
        // compared with itself.
        for (size_t j = 0; j < i; ++j) {
            const StageTextureCell& b = cells[j];
            if (a.texture != b.texture) continue;
            // The strict comparisons let cells touch: with widths of 32, cells at x 0 and x 32
            // share an edge but no pixel, because 32 < 32 is false.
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
    // Painters work in the coordinates of the whole texture, not of their cell. A cell without a
    // painter stays clear but still keeps its area reserved in the check.
    for (const StageTextureCell& cell : cells)
        if (cell.texture == texture && cell.paint) cell.paint(canvas, cell);
    return canvas;
}

}  // namespace qorvdata
