/*
 * Checks the layout and painting of the shared stage textures: a list of cells, each with a
 * texture number, a rectangle and a painter, is tested for overlaps, then painted onto a canvas
 * whose alpha is probed at chosen texels. Alpha above zero means a picture is there, zero means
 * the place is clear. Apart from the two tests with cells of their own, they read the real layout
 * from stageTextureCells.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/qorvdata/StageTextures.h"

using qorvdata::StageTextureCell;

TEST(StageTextures, TheLayoutHasNoOverlappingCells) {
    std::string error;
    EXPECT_TRUE(qorvdata::checkStageTextureCells(qorvdata::stageTextureCells(), error)) << error;
}

TEST(StageTextures, OverlapsAndCellsOutsideTheirTextureAreRefused) {
    // A cell is texture, x, y, width, height, name and painter. Cell a at 0 with width 64 ends at
    // texel 63, so b at 64 only touches it, while b at 63, 63 shares one texel. 200 + 57 = 257
    // runs past an edge at 256.
    struct Row {
        const char* what;
        std::vector<StageTextureCell> cells;
        bool ok;
    } rows[] = {
        {"side by side", {{0, 0, 0, 64, 64, "a", nullptr}, {0, 64, 0, 64, 64, "b", nullptr}}, true},
        {"one pixel shared", {{0, 0, 0, 64, 64, "a", nullptr}, {0, 63, 63, 8, 8, "b", nullptr}}, false},
        {"inside another", {{3, 0, 0, 128, 128, "a", nullptr}, {3, 10, 10, 8, 8, "b", nullptr}}, false},
        {"same place, other texture", {{0, 0, 0, 64, 64, "a", nullptr}, {1, 0, 0, 64, 64, "b", nullptr}}, true},
        {"past the right edge", {{2, 200, 0, 57, 8, "a", nullptr}}, false},
        {"no texture 10", {{10, 0, 0, 8, 8, "a", nullptr}}, false},
        {"empty", {{0, 0, 0, 0, 8, "a", nullptr}}, false},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(qorvdata::checkStageTextureCells(r.cells, error), r.ok) << r.what;
        if (!r.ok) {
            EXPECT_NE(error.find("texture"), std::string::npos) << error;
        }
    }
}

TEST(StageTextures, ACellIsPaintedIntoItsOwnTextureOnly) {
    const std::vector<StageTextureCell> cells = {
        {4, 8, 16, 4, 4, "dot", [](qorvdata::ArtCanvas& c, const StageTextureCell& cell) {
             c.fillRect(cell.x, cell.y, cell.x + cell.width, cell.y + cell.height, {1, 0, 0, 1});
         }}};
    const qorvdata::ArtCanvas painted = qorvdata::paintCommonTexture(4, cells);
    // The cell covers x 8 to 11 and y 16 to 19: 9, 17 lies inside, 20, 17 on the same row outside
    // it.
    EXPECT_EQ(painted.at(9, 17).a, 1.0f);
    EXPECT_EQ(painted.at(20, 17).a, 0.0f);
    EXPECT_EQ(qorvdata::paintCommonTexture(5, cells).at(9, 17).a, 0.0f);
}

// The items draw their picture from texture 9 at column type mod 8, row type div 8.
TEST(StageTextures, ItemPicturesSitInTheCellOfTheirType) {
    const qorvdata::ArtCanvas sheet = qorvdata::paintCommonTexture(9, qorvdata::stageTextureCells());
    // The centre of a 32-texel cell: type 13 is column 5, row 1, so the probe is at 176, 48.
    auto centreAlpha = [&](int type) { return sheet.at(type % 8 * 32 + 16, type / 8 * 32 + 16).a; };
    for (int type : {0, 4, 13, 19, 20, 24, 34, 37}) EXPECT_GT(centreAlpha(type), 0.5f) << type;
    // These types have no picture, so their cells must be fully clear.
    for (int type : {6, 9, 25, 38, 63}) EXPECT_EQ(centreAlpha(type), 0.0f) << type;
}

// The HUD reads its cells at fixed texture coordinates; each must hold a picture there.
TEST(StageTextures, HudCellsArePaintedWhereTheHudReadsThem) {
    const struct {
        const char* what;
        int texture, x, y;  // a texel inside the cell
    } probes[] = {
        {"team arrow", 1, 48, 176},
        {"leader mark", 1, 32, 230},
        {"locked box", 1, 75, 131},
        {"aiming box", 1, 205, 195},
        {"bottom strip", 3, 128, 200},
        {"weapon cell of slot 5", 3, 5 * 32 + 16, 16},
        {"king mark", 4, 32, 228},
        {"commander mark of team 1", 4, 160, 236},
        {"frags icon", 5, 32 + 16, 96 + 16},
        {"recording icon", 5, 4 * 32 + 16, 96 + 16},
        {"king icon", 5, 16, 128 + 20},
        {"timed item 3", 5, 3 * 32 + 16, 208},
        {"level badge 1", 5, 4, 232},
        {"level badge 20", 5, 9 * 24 + 4, 15 * 16 + 8},
        {"panel middle", 6, 48, 48},
        {"panel top edge", 6, 48, 30},
    };
    const auto& cells = qorvdata::stageTextureCells();
    for (const auto& p : probes) {
        const qorvdata::ArtCanvas canvas = qorvdata::paintCommonTexture(p.texture, cells);
        EXPECT_GT(canvas.at(p.x, p.y).a, 0.0f) << p.what;
    }
    // The frame's border stays clear away from the framed rectangle, so rows 40 apart do not
    // paint over each other.
    EXPECT_EQ(qorvdata::paintCommonTexture(6, cells).at(4, 4).a, 0.0f);
}

// The HUD draws a number 24 texels after the left edge of these icons: their art keeps clear
// of the texels from 22 on, so the first digit is never covered.
TEST(StageTextures, IconsFollowedByANumberLeaveItsPlaceClear) {
    const struct {
        const char* what;
        int cell;
    } icons[] = {{"ladder points", 0}, {"frags to go", 1}, {"time to go", 2},
                 {"frame rate", 3},    {"recording", 4},   {"camera preset", 6}};
    const qorvdata::ArtCanvas sheet = qorvdata::paintCommonTexture(5, qorvdata::stageTextureCells());
    for (const auto& icon : icons) {
        // Cells are 32 texels square, eight to a row, and cell 0 starts the fourth row: cell 6
        // begins at 192, 96.
        const int left = icon.cell % 8 * 32, top = (icon.cell / 8 + 3) * 32;
        int inked = 0, past = 0;
        for (int y = top; y < top + 32; ++y)
            for (int x = left; x < left + 32; ++x) {
                if (sheet.at(x, y).a <= 0.0f) continue;
                ++inked;
                // Column 22 is the first that must stay clear, two texels ahead of the number at
                // 24.
                if (x - left >= 22) ++past;
            }
        // An empty cell would pass the check on the number's place, so the icon must also have
        // more than 40 painted texels.
        EXPECT_GT(inked, 40) << icon.what;
        EXPECT_EQ(past, 0) << icon.what;
    }
}
