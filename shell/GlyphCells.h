#pragma once

// Texture coordinates of one glyph cell of a 256 x 256 font sheet: u left to right, v top to bottom.
struct GlyphCell {
    float u0, v0, u1, v1;
};

extern GlyphCell hangulInitialCells[256];  // "iftex/han_cho"
extern GlyphCell hangulMedialCells[96];    // "iftex/han_jung_jong", rows 0-5
extern GlyphCell hangulFinalCells[112];    // "iftex/han_jung_jong", below the medials
extern GlyphCell asciiStandardCells[256];  // "iftex/english8", character c at c - 1
extern GlyphCell asciiSmallCells[128];     // "iftex/english8", lower half
extern GlyphCell asciiLargeCells[128];     // "iftex/english16", medium and large sizes

void buildHangulGlyphCells();
void buildAsciiGlyphCells();

// Pixel rectangle of a cell on its sheet (right and bottom are the last u and v pixel lines).
struct GlyphCellPixels {
    int left, top, right, bottom;
};
GlyphCellPixels hangulInitialCellPixels(int n);
GlyphCellPixels hangulMedialCellPixels(int n);
GlyphCellPixels hangulFinalCellPixels(int n);
GlyphCellPixels asciiStandardCellPixels(int n);
GlyphCellPixels asciiSmallCellPixels(int n);
GlyphCellPixels asciiLargeCellPixels(int n);
