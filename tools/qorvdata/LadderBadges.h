#pragma once
#include <vector>

// The online lobby's pictures in the free lower rows of the 256 x 256 "iftex/english8" sheet:
// the twenty rank level badges (24 x 16 each, ten a row, from y 224) and the room lock icon
// (16 x 16 at x 0, y 208). The glyph cells end above y 160.
namespace qorvdata {

inline constexpr int kBadgeWidth = 24, kBadgeHeight = 16, kBadgesTop = 224;
inline constexpr int kLockSize = 16, kLockTop = 208;

struct PixelBox {
    int left, top, right, bottom;  // right and bottom exclusive
};
PixelBox levelBadgeBox(int level);  // level 1-20
PixelBox lockIconBox();

// Paints the badges and the lock into an RGBA sheet of side x side pixels, top row first.
void paintLadderBadges(std::vector<unsigned char>& rgba, int side);

}  // namespace qorvdata
