/*
 * Checks the pictures that share a 256-pixel square sheet with the glyphs: twenty level badges and
 * a lock icon. The first test pins where the cells lie and that they overlap neither each other
 * nor a glyph cell; the second paints a sheet and looks at which pixels changed and at the badges'
 * colours. Both take the cells from one list, so a picture number in a failure means the same in
 * each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/GlyphCells.h"
#include "tools/qorvdata/LadderBadges.h"

namespace {
using qorvdata::PixelBox;

// Right and bottom are exclusive, so cells that only touch do not overlap: with a.right 24 and
// left 24, left < a.right is false.
bool overlap(const PixelBox& a, int left, int top, int right, int bottom) {
    return a.left < right && left < a.right && a.top < bottom && top < a.bottom;
}

// Level n sits at index n - 1 and the lock icon at index 20.
std::vector<PixelBox> pictureBoxes() {
    std::vector<PixelBox> boxes;
    for (int level = 1; level <= 20; ++level) boxes.push_back(qorvdata::levelBadgeBox(level));
    boxes.push_back(qorvdata::lockIconBox());
    return boxes;
}

TEST(LadderBadges, CellsLieWhereTheLobbyReadsThemClearOfTheGlyphs) {
    // The cases are the ends of two rows of ten: the tenth cell starts at 9 x 24 = 216, and the
    // second row at 224 + 16 = 240 ends exactly at the sheet's edge, 256.
    struct Case {
        int level;
        int left, top;  // the lobby's texture coordinates x 256
    } cases[] = {{1, 0, 224}, {10, 216, 224}, {11, 0, 240}, {20, 216, 240}};
    for (const Case& c : cases) {
        const PixelBox b = qorvdata::levelBadgeBox(c.level);
        EXPECT_EQ(b.left, c.left) << c.level;
        EXPECT_EQ(b.top, c.top) << c.level;
        EXPECT_EQ(b.right - b.left, 24) << c.level;
        EXPECT_EQ(b.bottom - b.top, 16) << c.level;
    }
    const std::vector<PixelBox> boxes = pictureBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_LE(boxes[i].right, 256);
        EXPECT_LE(boxes[i].bottom, 256);
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(overlap(boxes[i], boxes[j].left, boxes[j].top, boxes[j].right, boxes[j].bottom)) << i << " " << j;
        for (int n = 0; n < 128; ++n) {
            // A glyph cell's right and bottom are its last pixels, so 1 is added to compare it
            // with the exclusive edges of a picture.
            for (GlyphCellPixels g : {asciiStandardCellPixels(n), asciiSmallCellPixels(n)})
                EXPECT_FALSE(overlap(boxes[i], g.left, g.top, g.right + 1, g.bottom + 1)) << "picture " << i << " glyph " << n;
        }
    }
}

TEST(LadderBadges, PaintOnlyTheirCellsAndTellTheTiersApart) {
    constexpr int side = 256;
    std::vector<unsigned char> sheet(side * side * 4, 0);
    for (size_t k = 3; k < sheet.size(); k += 4) sheet[k] = 7;  // a glyph-like coverage everywhere
    const std::vector<unsigned char> before = sheet;
    qorvdata::paintLadderBadges(sheet, side);
    const std::vector<PixelBox> boxes = pictureBoxes();
    std::vector<int> opaque(boxes.size(), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const size_t at = (static_cast<size_t>(y) * side + static_cast<size_t>(x)) * 4;
            int inside = -1;
            for (size_t b = 0; b < boxes.size(); ++b)
                if (x >= boxes[b].left && x < boxes[b].right && y >= boxes[b].top && y < boxes[b].bottom) inside = static_cast<int>(b);
            if (inside < 0) {
                // ASSERT stops at the first stray pixel instead of reporting thousands.
                ASSERT_EQ(sheet[at + 3], before[at + 3]) << x << "," << y;
            } else if (sheet[at + 3] == 255) {
                ++opaque[static_cast<size_t>(inside)];
            }
        }
    // A cell has 24 x 16 = 384 pixels; more than 40 of them must be fully opaque.
    for (size_t b = 0; b < boxes.size(); ++b) EXPECT_GT(opaque[b], 40) << "picture " << b << " is drawn";
    // The plate's face colour at the same spot differs between the tiers.
    auto face = [&](int level) {
        const PixelBox b = qorvdata::levelBadgeBox(level);
        // For level 1 this is pixel (20, 227), at byte (227 x 256 + 20) x 4 = 232528.
        const size_t at = (static_cast<size_t>(b.top + 3) * side + static_cast<size_t>(b.left + 20)) * 4;
        return sheet[at] << 16 | sheet[at + 1] << 8 | sheet[at + 2];
    };
    EXPECT_NE(face(1), face(6));
    EXPECT_NE(face(6), face(11));
    EXPECT_NE(face(11), face(16));
    // Levels 1 and 5 share a tier, so the sampled spot must show the tier's colour and not vary
    // with the level.
    EXPECT_EQ(face(1), face(5));

    // Sixteen bytes are 4 pixels, where a side of 256 needs 262144 bytes.
    std::vector<unsigned char> tooSmall(16, 0);
    qorvdata::paintLadderBadges(tooSmall, side);  // a sheet that cannot hold them is left alone
    EXPECT_EQ(tooSmall, std::vector<unsigned char>(16, 0));
}
}  // namespace
