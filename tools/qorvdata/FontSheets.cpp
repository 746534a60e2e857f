#include "FontSheets.h"
#include "SystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/GlyphCells.h"

namespace qorvdata {
namespace {

const char* const latinMonoFont = kMonoBoldFont;
const char* const latinFont = kSansBoldFont;
const char* const hangulFont = kHangulBoldFont;

constexpr int sheetSize = 256;

// Coverage plane of one sheet; turned into white RGBA at the end.
struct Plane {
    std::vector<unsigned char> a = std::vector<unsigned char>(sheetSize * sheetSize, 0);
    void put(int x, int y, int value) {
        if (x < 0 || y < 0 || x >= sheetSize || y >= sheetSize) return;
        unsigned char& p = a[y * sheetSize + x];
        p = static_cast<unsigned char>(std::max<int>(p, std::min(value, 255)));
    }
};

class Font {
public:
    Font(FT_Library library, const char* path, std::string& error) {
        if (FT_New_Face(library, path, 0, &face) != 0) {
            face = nullptr;
            error = std::string("cannot open the font ") + path;
        }
    }
    ~Font() {
        if (face) FT_Done_Face(face);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    bool ok() const { return face != nullptr; }
    FT_Face face = nullptr;
};

// The size a face is rendered at, in pixels of its em: as wide as high, or narrower in height.
struct FaceSize {
    int width, height;
};

// Draws one character at its natural size with its baseline at (x, baseline), squeezed
// horizontally to at most maxWidth pixels of advance, clipped to the cell. The text layout steps
// every letter of a size by the same advance, so a proportional font's letters are centred in
// that advance (centred): drawn from the cell's left edge, a narrow letter leaves a gap after it.
bool drawLatin(Font& font, FaceSize size, unsigned long code, const GlyphCellPixels& cell, int baseline, int maxWidth,
               bool centred, Plane& plane, std::string& error) {
    FT_Face face = font.face;
    FT_Set_Char_Size(face, size.width * 64, size.height * 64, 72, 72);
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "the font has no glyph for character %lu", code);
        error = text;
        return false;
    }
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return error = "cannot load a glyph", false;
    double advance = face->glyph->advance.x / 64.0;
    if (advance > maxWidth) {
        FT_Matrix squeeze{static_cast<FT_Fixed>(65536.0 * maxWidth / advance), 0, 0, 0x10000};
        FT_Set_Transform(face, &squeeze, nullptr);
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return error = "cannot render a glyph", false;
    FT_Set_Transform(face, nullptr, nullptr);
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    const int inkLeft = centred ? std::max(0, (maxWidth - static_cast<int>(bm.width)) / 2) : g->bitmap_left;
    for (unsigned row = 0; row < bm.rows; ++row) {
        for (unsigned col = 0; col < bm.width; ++col) {
            int x = cell.left + inkLeft + static_cast<int>(col);
            int y = cell.top + baseline - g->bitmap_top + static_cast<int>(row);
            if (x < cell.left || x >= cell.right || y < cell.top || y >= cell.bottom) continue;
            plane.put(x, y, bm.buffer[row * bm.pitch + col]);
        }
    }
    return true;
}

struct Box {
    float x0, y0, x1, y1;  // in pixels of a 15 x 15 Hangul cell
};

// Draws a letter standing alone, rendered large, shrunk into a box of the cell: the parts of a
// syllable are such letters in the place and shape their neighbours leave them.
bool drawFitted(Font& font, unsigned long code, const GlyphCellPixels& cell, Box box, Plane& plane,
                std::string& error) {
    FT_Face face = font.face;
    FT_Set_Transform(face, nullptr, nullptr);
    FT_Set_Pixel_Sizes(face, 0, 96);
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "the Hangul font cannot draw U+%04lX", code);
        error = text;
        return false;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    int ix0 = static_cast<int>(bm.width), iy0 = static_cast<int>(bm.rows), ix1 = -1, iy1 = -1;
    for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col)
            if (bm.buffer[row * bm.pitch + col] > 64) {
                ix0 = std::min<int>(ix0, col), ix1 = std::max<int>(ix1, col);
                iy0 = std::min<int>(iy0, row), iy1 = std::max<int>(iy1, row);
            }
    if (ix1 < 0) return true;
    float inkW = static_cast<float>(ix1 - ix0 + 1), inkH = static_cast<float>(iy1 - iy0 + 1);
    float sx = (box.x1 - box.x0) / inkW, sy = (box.y1 - box.y0) / inkH;
    // Thin letters (bars, strokes) keep roughly their proportions instead of swelling.
    const float maxRatio = 1.5f;
    sy = std::min(sy, sx * maxRatio);
    sx = std::min(sx, sy * maxRatio);
    float left = box.x0 + ((box.x1 - box.x0) - inkW * sx) / 2;
    float top = box.y0 + ((box.y1 - box.y0) - inkH * sy) / 2;
    const int sub = 8;
    for (int py = 0; py < 15; ++py) {
        for (int px = 0; px < 15; ++px) {
            int sum = 0;
            for (int j = 0; j < sub; ++j) {
                for (int i = 0; i < sub; ++i) {
                    float fx = (px + (i + 0.5f) / sub - left) / sx + ix0;
                    float fy = (py + (j + 0.5f) / sub - top) / sy + iy0;
                    int col = static_cast<int>(std::floor(fx)), row = static_cast<int>(std::floor(fy));
                    if (col < ix0 || col > ix1 || row < iy0 || row > iy1) continue;
                    sum += bm.buffer[row * bm.pitch + col];
                }
            }
            int value = sum / (sub * sub);
            // Strokes a pixel or two wide stay visible after the shrink.
            value = std::min(255, value * 3 / 2);
            if (value > 0) plane.put(cell.left + px, cell.top + py, value);
        }
    }
    return true;
}

// Compatibility letters in the order of the composition indexes (index 0 is the fill: no letter).
const unsigned long initialLetters[20] = {0,      0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139,
                                          0x3141, 0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148,
                                          0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
const unsigned long finalLetters[28] = {0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136,
                                        0x3137, 0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E,
                                        0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146,
                                        0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
unsigned long medialLetter(int jung) { return jung == 0 ? 0 : 0x314F + (jung - 1); }

// Where each initial shape sits: by vowel kind (vertical, flat, flat with a stem, compound),
// without and with a final.
const Box initialBoxes[8] = {
    {1, 2, 9, 13},   // vertical vowel
    {3, 1, 12, 8},   // o yo eu
    {3, 1, 12, 7},   // u yu
    {1, 1, 9, 8},    // wa wae oe ui
    {1, 1, 9, 7},    // wo we wi
    {1, 1, 9, 8},    // vertical vowel, final below
    {3, 0, 12, 5},   // flat vowel, final below
    {1, 0, 9, 5},    // compound vowel, final below
};

enum VowelKind { VERTICAL, FLAT, STEM, COMPOUND };
VowelKind kindOf(int jung) {
    switch (jung) {
        case 9: case 13: case 19: return FLAT;
        case 14: case 18: return STEM;
        case 10: case 11: case 12: case 15: case 16: case 17: case 20: return COMPOUND;
        default: return VERTICAL;
    }
}

// Medial sets: 0 after g/k without a final, 1 after the others, 2 and 3 the same with a final.
Box medialBox(int jung, int set) {
    bool withFinal = set >= 2;
    bool afterG = set == 0 || set == 2;
    switch (kindOf(jung)) {
        case FLAT:
            return withFinal ? Box{1, afterG ? 6.5f : 6.0f, 14, afterG ? 9.5f : 9.0f}
                             : Box{1, afterG ? 10.0f : 9.0f, 14, afterG ? 14.0f : 13.0f};
        case STEM: return withFinal ? Box{1, 5.5f, 14, 10} : Box{1, afterG ? 8.5f : 8.0f, 14, 14};
        case COMPOUND: return withFinal ? Box{1, 0, 14, 10} : Box{1, 0.5f, 14, 14.5f};
        default: return withFinal ? Box{10, 0, 14, 9.5f} : Box{10, 0.5f, 14, 14.5f};
    }
}

// Final sets by the vowel above: 0 a ya wa, 1 eo yeo and the like, 2 double-stroke vowels, 3 flat ones.
const Box finalBoxes[4] = {{2, 10, 12, 14.5f}, {2, 10, 12, 14.5f}, {2, 10, 12.5f, 14.5f}, {3, 10.5f, 12, 14.5f}};

// The small font's 7 x 7 quad samples with pixel centres on texel edges: each screen row blends
// the two texel rows either side of it, so the quad sees from the row above its cell to the
// cell's last row, both at half weight. The letters (caps 5 rows, ascenders 6, descenders 1) are
// drawn one row up in that window: ascenders in the row above the cell, the baseline after its
// fifth row, the descenders on its sixth, so no letter loses its descender and the last row,
// which the quad shows at half weight only, stays clear.
constexpr FaceSize kSmallSize{8, 7};
constexpr int kSmallBaseline = 6;  // from the top of the box below
GlyphCellPixels smallGlyphBox(int n) {
    GlyphCellPixels box = asciiSmallCellPixels(n);
    --box.top;
    return box;
}

// The list marker of a game with a password, a padlock in the cell below the last finals
// (pixels 0-15 across, 208-223 down), clear of every glyph cell.
void drawPasswordMarker(Plane& plane) {
    constexpr int left = 0, top = 208;
    for (int y = 7; y <= 14; ++y)
        for (int x = 3; x <= 12; ++x) plane.put(left + x, top + y, (x == 7 || x == 8) && y >= 9 && y <= 11 ? 0 : 255);
    for (int y = 2; y <= 6; ++y) {
        plane.put(left + 5, top + y, 255);
        plane.put(left + 10, top + y, 255);
    }
    for (int x = 6; x <= 9; ++x) plane.put(left + x, top + 1, 255);
}

}  // namespace

bool renderFontSheets(std::vector<FontSheet>& sheets, std::string& error) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    bool good = true;
    Plane cho, jungJong, english8, english16;
    {
        Font mono(library, latinMonoFont, error), sans(library, latinFont, error), hangul(library, hangulFont, error);
        good = mono.ok() && sans.ok() && hangul.ok();
        for (int c = 33; good && c < 127; ++c) {
            good = drawLatin(mono, {12, 12}, c, asciiStandardCellPixels(c - 1), 11, 7, false, english8, error) &&
                   drawLatin(mono, kSmallSize, c, smallGlyphBox(c - 1), kSmallBaseline, 6, false, english8, error) &&
                   drawLatin(sans, {14, 14}, c, asciiLargeCellPixels(c - 1), 12, (c == 'I' || c == 'i') ? 11 : 13,
                             true, english16, error);
        }
        for (int set = 0; good && set < 8; ++set)
            for (int i = 1; good && i < 20; ++i)
                good = drawFitted(hangul, initialLetters[i], hangulInitialCellPixels(i + 20 * set), initialBoxes[set],
                                  cho, error);
        for (int set = 0; good && set < 4; ++set)
            for (int j = 1; good && j < 22; ++j)
                good = drawFitted(hangul, medialLetter(j), hangulMedialCellPixels(j + 22 * set), medialBox(j, set),
                                  jungJong, error);
        for (int set = 0; good && set < 4; ++set)
            for (int f = 1; good && f < 28; ++f)
                good = drawFitted(hangul, finalLetters[f], hangulFinalCellPixels(f + 28 * set), finalBoxes[set],
                                  jungJong, error);
    }
    FT_Done_FreeType(library);
    if (!good) return false;
    drawPasswordMarker(jungJong);
    sheets.clear();
    const std::pair<const char*, Plane*> planes[] = {{"iftex/han_cho", &cho},
                                                     {"iftex/han_jung_jong", &jungJong},
                                                     {"iftex/english8", &english8},
                                                     {"iftex/english16", &english16}};
    for (const auto& [name, plane] : planes) {
        FontSheet sheet{name, std::vector<unsigned char>(sheetSize * sheetSize * 4)};
        for (int k = 0; k < sheetSize * sheetSize; ++k) {
            sheet.rgba[4 * k] = sheet.rgba[4 * k + 1] = sheet.rgba[4 * k + 2] = 255;
            sheet.rgba[4 * k + 3] = plane->a[k];
        }
        sheets.push_back(std::move(sheet));
    }
    return true;
}

}  // namespace qorvdata
