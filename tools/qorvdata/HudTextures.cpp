// The HUD's cells of the common stage textures: marks and lock boxes (1), the bottom strip and
// the weapon cells (3), the king and commander marks (4), the icons, timed items and level
// badges (5) and the menu panel's frame (6).
#include <cmath>
#include <vector>

#include "StageTextures.h"

namespace qorvdata {
namespace {

constexpr ArtColor kWhite{1, 1, 1, 1};
constexpr ArtColor kGold{1.0f, 0.82f, 0.25f, 1};
constexpr ArtColor kTeamColors[3] = {{1.0f, 0.25f, 0.2f, 1}, {0.25f, 0.5f, 1.0f, 1}, {0.3f, 0.9f, 0.35f, 1}};

float cx(const StageTextureCell& c) { return c.x + c.width * 0.5f; }
float cy(const StageTextureCell& c) { return c.y + c.height * 0.5f; }

// A crown in the lower part of a cell.
void crown(ArtCanvas& canvas, const StageTextureCell& c, const ArtColor& colour) {
    const float x0 = c.x + c.width * 0.2f, x1 = c.x + c.width * 0.8f;
    const float top = c.y + c.height * 0.35f, bottom = c.y + c.height * 0.85f;
    const float w = x1 - x0;
    canvas.polygon({x0, bottom, x0, top, x0 + w * 0.25f, top + (bottom - top) * 0.45f, x0 + w * 0.5f, top - 4,
                    x0 + w * 0.75f, top + (bottom - top) * 0.45f, x1, top, x1, bottom},
                   colour);
    canvas.disc(x0 + w * 0.5f, top - 4, 3, colour);
}

void paintKing(ArtCanvas& canvas, const StageTextureCell& c) { crown(canvas, c, kGold); }

void paintCommander(ArtCanvas& canvas, const StageTextureCell& c) {
    const ArtColor colour = kTeamColors[(c.x - 64) / 64 % 3];
    // Three chevrons, the commander's stripes.
    for (int k = 0; k < 3; ++k) {
        const float y = c.y + 30.0f + k * 9.0f;
        canvas.line(cx(c) - 16, y, cx(c), y + 8, 4, colour);
        canvas.line(cx(c), y + 8, cx(c) + 16, y, 4, colour);
    }
}

void paintTeamArrow(ArtCanvas& canvas, const StageTextureCell& c) {
    canvas.polygon({c.x + 6.0f, c.y + 10.0f, c.x + 26.0f, c.y + 10.0f, cx(c), c.y + 28.0f}, {0.4f, 1.0f, 0.45f, 0.9f});
}

void paintLeader(ArtCanvas& canvas, const StageTextureCell& c) {
    // A five-pointed star in the lower half, where the 64 x 32 quad shows it.
    std::vector<float> star;
    for (int k = 0; k < 10; ++k) {
        const float angle = -1.5707963f + k * 0.6283185f;
        const float r = k % 2 ? 9.0f : 22.0f;
        star.push_back(cx(c) + r * std::cos(angle));
        star.push_back(cy(c) + 6 + r * std::sin(angle));
    }
    canvas.polygon(star, kGold);
}

// Corner brackets of a square box.
void brackets(ArtCanvas& canvas, const StageTextureCell& c, const ArtColor& colour, float width) {
    const float l = c.x + 3.0f, t = c.y + 3.0f, r = c.x + c.width - 3.0f, b = c.y + c.height - 3.0f, arm = c.width * 0.3f;
    canvas.line(l, t, l + arm, t, width, colour);
    canvas.line(l, t, l, t + arm, width, colour);
    canvas.line(r, t, r - arm, t, width, colour);
    canvas.line(r, t, r, t + arm, width, colour);
    canvas.line(l, b, l + arm, b, width, colour);
    canvas.line(l, b, l, b - arm, width, colour);
    canvas.line(r, b, r - arm, b, width, colour);
    canvas.line(r, b, r, b - arm, width, colour);
}

void paintAimBox(ArtCanvas& canvas, const StageTextureCell& c) { brackets(canvas, c, {1.0f, 0.85f, 0.2f, 1}, 3); }

// A speech balloon: another player is typing, to all (white dots) or to the team (green dots).
void paintTypingMark(ArtCanvas& canvas, const StageTextureCell& c, const ArtColor& dots) {
    const float x = cx(c), y = cy(c) - 2;
    canvas.disc(x, y, 12, kWhite);
    canvas.disc(x, y, 10, {0.1f, 0.12f, 0.16f, 0.9f});
    for (int i = -1; i <= 1; ++i) canvas.disc(x + i * 6.0f, y, 2, dots);
}

void paintTypingToAll(ArtCanvas& canvas, const StageTextureCell& c) { paintTypingMark(canvas, c, kWhite); }
void paintTypingToTeam(ArtCanvas& canvas, const StageTextureCell& c) {
    paintTypingMark(canvas, c, {0.3f, 1.0f, 0.3f, 1});
}

void paintLockBox(ArtCanvas& canvas, const StageTextureCell& c) {
    brackets(canvas, c, {1.0f, 0.2f, 0.15f, 1}, 4);
    canvas.ring(cx(c), cy(c), 9, 12, {1.0f, 0.2f, 0.15f, 1});
}

void paintStrip(ArtCanvas& canvas, const StageTextureCell& c) {
    const float top = static_cast<float>(c.y), bottom = static_cast<float>(c.y + c.height);
    canvas.fillRect(0, top + 8, 256, bottom, {0.05f, 0.08f, 0.1f, 0.55f});
    canvas.fillRect(0, top + 8, 256, top + 10, {0.4f, 0.9f, 1.0f, 0.8f});
    // The armour (left) and shield (right) panels the numbers sit on.
    canvas.fillRect(8, top + 16, 72, bottom - 6, {0.2f, 0.8f, 0.3f, 0.35f});
    canvas.fillRect(184, top + 16, 248, bottom - 6, {0.25f, 0.55f, 1.0f, 0.35f});
}

void paintWeaponCell(ArtCanvas& canvas, const StageTextureCell& c) {
    canvas.fillRect(c.x + 1.0f, c.y + 1.0f, c.x + 31.0f, c.y + 31.0f, {0.1f, 0.15f, 0.2f, 0.7f});
    canvas.fillRect(c.x + 1.0f, c.y + 1.0f, c.x + 31.0f, c.y + 3.0f, {0.4f, 0.9f, 1.0f, 0.9f});
    // The slot's number in pips: hand weapons 1-4, shoulders 5-6.
    const int slot = c.x / 32;
    for (int k = 0; k <= slot; ++k) canvas.disc(c.x + 5.0f + k * 4.0f, c.y + 27.0f, 1.5f, kWhite);
}

// The HUD draws a number 24 texels after the left edge of icons 0 to 7, so their art keeps to
// texels 2 to 20 of the cell (at most 9 from this middle): the sampling blurs each edge by a
// texel, and a gap stays before the first digit.
constexpr float kIconMiddle = 11.5f;

void paintIcon(ArtCanvas& canvas, const StageTextureCell& c) {
    const int cell = (c.y / 32 - 3) * 8 + c.x / 32;
    const float x = c.x + kIconMiddle, y = cy(c);
    switch (cell) {
    case 0:  // points
        canvas.ring(x, y, 6.5f, 9, kGold);
        canvas.disc(x, y, 3.5f, kGold);
        break;
    case 1: {  // frags: a target
        const ArtColor red{1.0f, 0.3f, 0.25f, 1};
        canvas.ring(x, y, 5.5f, 7.5f, red);
        canvas.line(x - 8, y, x + 8, y, 2, red);
        canvas.line(x, y - 8, x, y + 8, 2, red);
        break;
    }
    case 2:  // time: a clock
        canvas.ring(x, y, 7, 9, kWhite);
        canvas.line(x, y, x, y - 6, 2, kWhite);
        canvas.line(x, y, x + 4.5f, y, 2, kWhite);
        break;
    case 3:  // frame rate: a screen
        canvas.fillRect(x - 9, y - 7, x + 9, y + 5, {0.4f, 0.9f, 1.0f, 1});
        canvas.fillRect(x - 7, y - 5, x + 7, y + 3, {0.05f, 0.1f, 0.15f, 1});
        canvas.fillRect(x - 3, y + 6, x + 3, y + 8, {0.4f, 0.9f, 1.0f, 1});
        break;
    case 4:  // recording
        canvas.disc(x, y, 8, {1.0f, 0.15f, 0.1f, 1});
        break;
    case 6:  // camera preset
        canvas.fillRect(x - 9, y - 6, x + 3, y + 7, kWhite);
        canvas.polygon({x + 3, y - 1, x + 9, y - 6, x + 9, y + 7, x + 3, y + 2}, kWhite);
        break;
    case 8:  // king
        crown(canvas, c, kGold);
        break;
    default:
        if (cell >= 9 && cell < 12) {  // team commanders
            const ArtColor colour = kTeamColors[cell - 9];
            const float mx = cx(c);
            canvas.line(mx - 10, y - 4, mx, y + 4, 4, colour);
            canvas.line(mx, y + 4, mx + 10, y - 4, 4, colour);
            canvas.line(mx - 10, y + 3, mx, y + 11, 4, colour);
            canvas.line(mx, y + 11, mx + 10, y + 3, 4, colour);
        }
        break;
    }
}

void paintTimedItem(ArtCanvas& canvas, const StageTextureCell& c) {
    // DAMAGE AMP, CLOAKING FIELD, OVERED BOOSTER, GRAVITY ARMOR.
    static const ArtColor colours[4] = {
        {1.0f, 0.3f, 0.2f, 1}, {0.8f, 0.85f, 0.9f, 1}, {1.0f, 0.65f, 0.2f, 1}, {0.35f, 0.6f, 1.0f, 1}};
    const int i = c.x / 32;
    canvas.fillRect(c.x + 1.0f, c.y + 1.0f, c.x + 31.0f, c.y + 31.0f, {0.05f, 0.08f, 0.1f, 0.7f});
    canvas.ring(cx(c), cy(c), 9, 13, colours[i]);
    canvas.disc(cx(c), cy(c), 5, colours[i]);
}

void paintBadge(ArtCanvas& canvas, const StageTextureCell& c) {
    const int level = (c.y - 224) / 16 * 10 + c.x / 24 + 1;
    // Bronze for 1-5, silver for 6-10, gold for 11-15, red gold above; one bar per level of five.
    static const ArtColor tiers[4] = {
        {0.8f, 0.5f, 0.3f, 1}, {0.8f, 0.85f, 0.9f, 1}, {1.0f, 0.82f, 0.25f, 1}, {1.0f, 0.45f, 0.3f, 1}};
    const ArtColor tier = tiers[(level - 1) / 5];
    canvas.fillRect(c.x + 1.0f, c.y + 1.0f, c.x + 23.0f, c.y + 15.0f, {0.05f, 0.05f, 0.08f, 0.85f});
    const int bars = (level - 1) % 5 + 1;
    for (int k = 0; k < bars; ++k) canvas.fillRect(c.x + 3.0f + k * 4.0f, c.y + 4.0f, c.x + 5.5f + k * 4.0f, c.y + 12.0f, tier);
}

void paintPanelFrame(ArtCanvas& canvas, const StageTextureCell& c) {
    // The nine cells of a frame: the border is the outer 32 texels around a 32 x 32 middle; the
    // line sits just outside the framed rectangle so that rows 40 apart do not cover each other.
    const int column = c.x / 32, row = c.y / 32;
    const ArtColor fill{0.08f, 0.1f, 0.14f, 0.7f}, edge{1, 1, 1, 0.9f};
    const float x0 = column == 0 ? c.x + 26.0f : c.x, x1 = column == 2 ? c.x + 6.0f : c.x + 32.0f;
    const float y0 = row == 0 ? c.y + 26.0f : c.y, y1 = row == 2 ? c.y + 6.0f : c.y + 32.0f;
    canvas.fillRect(x0, y0, x1, y1, fill);
    if (row == 0) canvas.fillRect(x0, y0, x1, y0 + 1.5f, edge);
    if (row == 2) canvas.fillRect(x0, y1 - 1.5f, x1, y1, edge);
    if (column == 0) canvas.fillRect(x0, y0, x0 + 1.5f, y1, edge);
    if (column == 2) canvas.fillRect(x1 - 1.5f, y0, x1, y1, edge);
}

}  // namespace

void addHudTextureCells(std::vector<StageTextureCell>& cells) {
    cells.push_back({1, 32, 160, 32, 32, "team arrow", paintTeamArrow});
    cells.push_back({1, 0, 192, 64, 64, "leader mark", paintLeader});
    cells.push_back({1, 192, 192, 64, 64, "aiming box", paintAimBox});
    cells.push_back({1, 64, 128, 64, 64, "locked box", paintLockBox});
    cells.push_back({1, 0, 128, 32, 32, "typing to all", paintTypingToAll});
    cells.push_back({1, 0, 160, 32, 32, "typing to the team", paintTypingToTeam});
    cells.push_back({3, 0, 182, 256, 74, "bottom strip", paintStrip});
    for (int slot = 0; slot < 6; ++slot) cells.push_back({3, slot * 32, 0, 32, 32, "weapon cell", paintWeaponCell});
    cells.push_back({4, 0, 192, 64, 64, "king mark", paintKing});
    for (int team = 0; team < 3; ++team)
        cells.push_back({4, 64 + team * 64, 192, 64, 64, "commander mark", paintCommander});
    for (int icon : {0, 1, 2, 3, 4, 6, 8, 9, 10, 11})
        cells.push_back({5, icon % 8 * 32, (icon / 8 + 3) * 32, 32, 32, "icon", paintIcon});
    for (int i = 0; i < 4; ++i) cells.push_back({5, i * 32, 192, 32, 32, "timed item", paintTimedItem});
    for (int level = 0; level < 20; ++level)
        cells.push_back({5, level % 10 * 24, 224 + level / 10 * 16, 24, 16, "level badge", paintBadge});
    for (int k = 0; k < 9; ++k) cells.push_back({6, k % 3 * 32, k / 3 * 32, 32, 32, "panel frame", paintPanelFrame});
}

}  // namespace qorvdata
