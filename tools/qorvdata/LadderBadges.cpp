/*
 * Paints twenty level badges and a lock icon straight into a caller's RGBA pixel buffer. The two
 * box functions fix where each picture sits, and the painters take their coordinates from them, so
 * other code that uses the same boxes finds the same cells. Each painter first wipes its cell to
 * transparent, then draws over it in layers, later pixels replacing earlier ones without blending.
 */
#include "LadderBadges.h"

#include <algorithm>

namespace qorvdata {
namespace {

struct Colour {
    unsigned char r, g, b;
};

class Sheet {
public:
    Sheet(std::vector<unsigned char>& rgba, int side) : rgba_(rgba), side_(side) {}
    // Clips against the side only, not the vector's size, so it relies on the buffer check in
    // paintLadderBadges.
    void put(int x, int y, Colour c, unsigned char alpha = 255) {
        if (x < 0 || y < 0 || x >= side_ || y >= side_) return;
        unsigned char* p = &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(side_) + static_cast<size_t>(x)) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = alpha;
    }
    void clear(const PixelBox& b) {
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) put(x, y, {0, 0, 0}, 0);
    }

private:
    std::vector<unsigned char>& rgba_;
    int side_;
};

// Four tiers of five levels: bronze, silver, gold, crimson; within a tier one to five pips.
constexpr Colour kTierColours[4] = {{176, 112, 56}, {184, 192, 204}, {236, 196, 64}, {220, 56, 72}};
constexpr Colour kShade{24, 24, 40}, kLight{255, 255, 240};

// The level must be 1 to 20: levelBadgeBox clamps it, but the tier index here does not. Level 14
// gives tier 2 (gold) and 4 pips.
void paintBadge(Sheet& sheet, int level) {
    const PixelBox b = levelBadgeBox(level);
    sheet.clear(b);
    const int tier = (level - 1) / 5, pips = (level - 1) % 5 + 1;
    const Colour face = kTierColours[tier];
    // A plate with cut corners, one pixel clear of the cell's edge so filtering keeps cells apart.
    for (int y = b.top + 1; y < b.bottom - 1; ++y)
        for (int x = b.left + 1; x < b.right - 1; ++x) {
            // Distances to the nearest plate edge in x and y. A sum below 2 drops three pixels at
            // each corner, which stay transparent from the clear; a sum of 2 outlines the diagonal
            // cut.
            const int dx = std::min(x - b.left - 1, b.right - 2 - x), dy = std::min(y - b.top - 1, b.bottom - 2 - y);
            if (dx + dy < 2) continue;
            const bool edge = dx == 0 || dy == 0 || dx + dy == 2;
            sheet.put(x, y, edge ? kShade : face);
        }
    // A chevron on the left, the pips on the right.
    for (int k = 0; k < 4; ++k) {
        sheet.put(b.left + 3 + k, b.top + 5 + k, kShade);
        sheet.put(b.left + 3 + k, b.top + 11 - k, kShade);
    }
    for (int p = 0; p < pips; ++p) {
        const int x = b.left + 9 + 3 * p, y = b.top + 7;
        for (int yy = 0; yy < 2; ++yy)
            for (int xx = 0; xx < 2; ++xx) sheet.put(x + xx, y + yy, tier == 3 ? kLight : kShade);
    }
}

void paintLock(Sheet& sheet) {
    const PixelBox b = lockIconBox();
    sheet.clear(b);
    constexpr Colour body{232, 200, 72}, shackle{200, 200, 210};
    // Shackle: an arch over the body.
    for (int x = b.left + 4; x <= b.left + 11; ++x) sheet.put(x, b.top + 2, shackle);
    for (int y = b.top + 2; y <= b.top + 7; ++y) {
        sheet.put(b.left + 4, y, shackle);
        sheet.put(b.left + 11, y, shackle);
    }
    // Drawn after the shackle, so the body's top edge covers the shackle's last row.
    for (int y = b.top + 7; y <= b.top + 14; ++y)
        for (int x = b.left + 2; x <= b.left + 13; ++x) {
            const bool edge = y == b.top + 7 || y == b.top + 14 || x == b.left + 2 || x == b.left + 13;
            sheet.put(x, y, edge ? kShade : body);
        }
    // Keyhole.
    for (int y = b.top + 9; y <= b.top + 12; ++y) sheet.put(b.left + 7, y, kShade), sheet.put(b.left + 8, y, kShade);
}

}  // namespace

PixelBox levelBadgeBox(int level) {
    // Out-of-range levels get the first or last badge. Level 14 gives n = 13, so left = 72 and top
    // = 240.
    const int n = std::clamp(level, 1, 20) - 1;
    const int left = (n % 10) * kBadgeWidth, top = kBadgesTop + (n / 10) * kBadgeHeight;
    return {left, top, left + kBadgeWidth, top + kBadgeHeight};
}

PixelBox lockIconBox() { return {0, kLockTop, kLockSize, kLockTop + kLockSize}; }

void paintLadderBadges(std::vector<unsigned char>& rgba, int side) {
    // A buffer too small for the side is left untouched, with no report to the caller.
    if (side <= 0 || rgba.size() < static_cast<size_t>(side) * static_cast<size_t>(side) * 4) return;
    Sheet sheet(rgba, side);
    for (int level = 1; level <= 20; ++level) paintBadge(sheet, level);
    paintLock(sheet);
}

}  // namespace qorvdata
