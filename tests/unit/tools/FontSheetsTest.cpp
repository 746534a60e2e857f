#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Pen.h"
#include "shell/GlyphCells.h"
#include "tools/qorvdata/FontSheets.h"
#include "tools/qorvdata/PenFontSheet.h"

namespace {

// A glyph's quad maps its cell's edges onto pixel edges, and the device samples at pixel centres
// on texel edges: each screen row blends the texel rows either side of it. So a quad shows the
// texel rows from the one above the cell's top edge to the one above its bottom edge, the first
// and the last at half weight only; the rows between are shown in full.
struct Cell {
    int left, top, right, bottom;  // edges in texels
};

// The lowest texel row, counted from the cell's top, that a glyph inks (alpha above half) among
// the rows its quad shows in full; -1 for none.
int lowestShownRow(const std::vector<unsigned char>& rgba, const Cell& c) {
    int lowest = -1;
    for (int y = c.top; y < c.bottom - 1; ++y)
        for (int x = c.left - 1; x < c.right; ++x)
            if (x >= 0 && rgba[static_cast<size_t>(y * 256 + x) * 4 + 3] > 127) lowest = y - c.top;
    return lowest;
}

Cell fromGlyphCell(GlyphCellPixels p) { return {p.left, p.top, p.right, p.bottom}; }
Cell fromPenRect(PenGlyphRect r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// Every font shows the descenders of g, j, p, q and y: each reaches below the foot of n on a row
// that its quad shows in full.
TEST(FontSheets, EveryFontShowsItsDescenders) {
    std::vector<qorvdata::FontSheet> sheets;
    std::string error;
    ASSERT_TRUE(qorvdata::renderFontSheets(sheets, error)) << error;
    const std::vector<unsigned char>* english8 = nullptr;
    const std::vector<unsigned char>* english16 = nullptr;
    for (const auto& s : sheets) {
        if (std::string(s.name) == "iftex/english8") english8 = &s.rgba;
        if (std::string(s.name) == "iftex/english16") english16 = &s.rgba;
    }
    ASSERT_TRUE(english8 && english16);
    std::vector<unsigned char> pen;
    ASSERT_TRUE(qorvdata::renderPenFontSheet(pen, error)) << error;

    const struct {
        const char* font;
        const std::vector<unsigned char>* sheet;
        Cell (*cellOf)(int code);
    } fonts[] = {
        {"standard", english8, [](int c) { return fromGlyphCell(asciiStandardCellPixels(c - 1)); }},
        {"small", english8, [](int c) { return fromGlyphCell(asciiSmallCellPixels(c - 1)); }},
        {"medium and large", english16, [](int c) { return fromGlyphCell(asciiLargeCellPixels(c - 1)); }},
        {"pen large", &pen, [](int c) { return fromPenRect(penGlyphRectOf(1, c)); }},
        {"pen small", &pen, [](int c) { return fromPenRect(penGlyphRectOf(0, c)); }},
    };
    for (const auto& f : fonts) {
        const int foot = lowestShownRow(*f.sheet, f.cellOf('n'));
        ASSERT_GT(foot, 0) << f.font;
        for (char letter : std::string("gjpqy"))
            EXPECT_GT(lowestShownRow(*f.sheet, f.cellOf(letter)), foot) << f.font << " " << letter;
    }
}
