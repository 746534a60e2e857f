/*
 * Draws the pen's character sheet with FreeType, as one 256 x 256 image of white pixels whose
 * alpha is the glyph coverage. renderPenFontSheet opens two fonts, puts the characters into the
 * cells that the pen's own rectangle functions give, and adds a bar for the minus sign. Each
 * character is rendered into its face's glyph slot and copied from there at once, since the next
 * render overwrites the slot. penFontStep runs this during the build, passes the result on as a
 * demo texture and prints the reason if anything fails.
 */
#include "PenFontSheet.h"
#include "SystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "DemoTextures.h"
#include "Registry.h"
#include "engine/Pen.h"

namespace qorvdata {
namespace {

const char* const sansBold = kSansBoldFont;
const char* const monoBold = kMonoBoldFont;
constexpr int sheetSide = 256;

// Owns one open font; face is null when the file could not be opened, which the user has to check.
// It must be destroyed before its FT_Library, and it cannot be copied because two owners would
// close the same font twice.
class Face {
public:
    Face(FT_Library library, const char* path) {
        if (FT_New_Face(library, path, 0, &face) != 0) face = nullptr;
    }
    ~Face() {
        if (face) FT_Done_Face(face);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face face = nullptr;
};

// Renders one character; its bitmap stays in the face's glyph slot.
bool render(FT_Face face, int pixelSize, int code, std::string& error) {
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    // Index 0 is the font's missing-glyph picture; refusing it keeps an empty box from being drawn
    // in place of the character.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
        char text[80];
        std::snprintf(text, sizeof text, "the font %s cannot draw character %d", face->family_name, code);
        error = text;
        return false;
    }
    return true;
}

// Copies the rendered glyph with its origin at (originX, baseline), clipped to the cell.
void place(FT_Face face, int originX, int baseline, const PenGlyphRect& cell, std::vector<unsigned char>& coverage) {
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned column = 0; column < bitmap.width; ++column) {
            int x = originX + slot->bitmap_left + static_cast<int>(column);
            // bitmap_top counts upwards from the baseline while y grows downwards: with the
            // baseline at 11 and a top of 9, the first row lands on y 2.
            int y = baseline - slot->bitmap_top + static_cast<int>(row);
            if (x < cell.left || x >= cell.right || y < cell.top || y >= cell.bottom) continue;
            unsigned char& p = coverage[static_cast<size_t>(y * sheetSide + x)];
            // The larger value wins, so drawing over existing ink cannot thin it. Rows are pitch
            // bytes apart, which may be more than the width.
            p = std::max(p, bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)]);
        }
}

// Each glyph is centred in its cell by its advance.
bool drawCentred(FT_Face face, int pixelSize, int code, const PenGlyphRect& cell, int baselineFromTop,
                 std::vector<unsigned char>& coverage, std::string& error) {
    if (!render(face, pixelSize, code, error)) return false;
    // The advance is in 64ths of a pixel: 448 is 7 pixels. In a cell 16 wide the origin would then
    // be (16 - 7) / 2 = 4 from the left.
    int advance = static_cast<int>(face->glyph->advance.x >> 6);
    int originX = cell.left + (cell.right - cell.left - advance) / 2;
    place(face, originX, cell.top + baselineFromTop, cell, coverage);
    return true;
}

// A digit's ink is centred both ways in its 35 x 27 cell.
bool drawDigit(FT_Face face, int digit, std::vector<unsigned char>& coverage, std::string& error) {
    if (!render(face, 30, '0' + digit, error)) return false;
    const FT_GlyphSlot slot = face->glyph;
    PenGlyphRect cell = penDigitRectOf(digit);
    // Centres the bitmap rather than the advance. Ink 17 wide in a cell 35 wide starts at 9;
    // bitmap_left is taken off here because place adds it again, and bitmap_top is added below
    // because place subtracts it.
    int originX = cell.left + (cell.right - cell.left - static_cast<int>(slot->bitmap.width)) / 2 - slot->bitmap_left;
    int baseline = cell.top + (cell.bottom - cell.top - static_cast<int>(slot->bitmap.rows)) / 2 + slot->bitmap_top;
    place(face, originX, baseline, cell, coverage);
    return true;
}

bool penFontStep(const GameContext&) {
    DemoTexture texture;
    texture.name = "Interface\\PenFont";
    texture.width = texture.height = sheetSide;
    texture.withAlpha = true;
    texture.quality = 400;  // small glyphs stay sharp
    std::string error;
    // The texture is registered only after the sheet was drawn, and its pixels are moved, so it
    // must not be used afterwards.
    if (!renderPenFontSheet(texture.rgba, error) || !addDemoTexture(std::move(texture), error)) {
        std::fprintf(stderr, "qorvdata: pen font: %s\n", error.c_str());
        return false;
    }
    return true;
}

QORVDATA_REGISTER(GameStep{500, "pen font", penFontStep});

}  // namespace

bool renderPenFontSheet(std::vector<unsigned char>& rgba, std::string& error) {
    std::vector<unsigned char> coverage(sheetSide * sheetSide, 0);
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    bool good;
    {
        // The inner block closes both fonts before FT_Done_FreeType, which would otherwise free
        // them first and leave the destructors with dead handles.
        Face sans(library, sansBold), mono(library, monoBold);
        good = sans.face && mono.face;
        if (!good) error = std::string("cannot open ") + (sans.face ? monoBold : sansBold);
        // Covers the 94 characters from 33 to 126, in both fonts. The tests of good end the loops
        // at the first failure, so its message is not overwritten and a null face is not used.
        for (int code = '!'; good && code <= '~'; ++code)
            good = drawCentred(sans.face, 12, code, penGlyphRectOf(1, code), 11, coverage, error) &&
                   drawCentred(mono.face, 8, code, penGlyphRectOf(0, code), 6, coverage, error);
        for (int digit = 0; good && digit < 10; ++digit) good = drawDigit(sans.face, digit, coverage, error);
    }
    FT_Done_FreeType(library);
    if (!good) return false;
    // The minus sign is a bar; the pen stretches it to the width of a digit.
    PenGlyphRect minus = penDigitRectOf(penMinusDigit);
    // Five full rows, 123 to 127, across the whole width of the minus cell.
    for (int y = 123; y < 128; ++y)
        for (int x = minus.left; x < minus.right; ++x) coverage[static_cast<size_t>(y * sheetSide + x)] = 255;

    // All bytes start at 255, so colour is white everywhere and only alpha, the fourth byte of a
    // pixel, is replaced. Pixel (2, 1) has index 258 and its alpha is byte 1035.
    rgba.assign(static_cast<size_t>(sheetSide * sheetSide * 4), 255);
    for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    return true;
}

}  // namespace qorvdata
