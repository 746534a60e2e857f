/*
 * Works out where each glyph lies on its font sheet, first as a pixel rectangle and then as
 * texture coordinates in the global cell tables. The two build functions must run before text is
 * drawn, since the tables are all 0 until then.
 */
#include "shell/GlyphCells.h"

GlyphCell hangulInitialCells[256];
GlyphCell hangulMedialCells[96];
GlyphCell hangulFinalCells[112];
GlyphCell asciiStandardCells[256];
GlyphCell asciiSmallCells[128];
GlyphCell asciiLargeCells[128];

GlyphCellPixels hangulInitialCellPixels(int n) {
    int col = n % 16, row = n / 16;
    return {16 * col, 16 * row, 16 * col + 15, 16 * row + 15};
}
GlyphCellPixels hangulMedialCellPixels(int n) { return hangulInitialCellPixels(n); }
// The 96 medials fill six rows of 16, so the finals start at pixel row 96.
GlyphCellPixels hangulFinalCellPixels(int n) {
    int col = n % 16, row = n / 16;
    return {16 * col, 96 + 16 * row, 16 * col + 15, 96 + 16 * row + 15};
}
// Columns are shifted a pixel right: cell 64 (column 0, row 2) spans 1 to 8 across and 32 to 47
// down.
GlyphCellPixels asciiStandardCellPixels(int n) {
    int col = n % 32, row = n / 32;
    return {8 * col + 1, 16 * row, 8 * col + 8, 16 * row + 15};
}
// Starts at 128, below the eight 16-pixel rows of the standard cells.
GlyphCellPixels asciiSmallCellPixels(int n) {
    int col = n % 32, row = n / 32;
    return {8 * col + 1, 128 + 8 * row, 8 * col + 8, 128 + 8 * row + 7};
}
GlyphCellPixels asciiLargeCellPixels(int n) { return hangulInitialCellPixels(n); }

namespace {
template <int N>
void fill(GlyphCell (&cells)[N], GlyphCellPixels (*pixels)(int)) {
    for (int n = 0; n < N; ++n) {
        GlyphCellPixels p = pixels(n);
        cells[n] = {p.left / 256.0f, p.top / 256.0f, p.right / 256.0f, p.bottom / 256.0f};
    }
}
}  // namespace

void buildHangulGlyphCells() {
    fill(hangulInitialCells, hangulInitialCellPixels);
    fill(hangulMedialCells, hangulMedialCellPixels);
    fill(hangulFinalCells, hangulFinalCellPixels);
}

void buildAsciiGlyphCells() {
    fill(asciiStandardCells, asciiStandardCellPixels);
    fill(asciiSmallCells, asciiSmallCellPixels);
    fill(asciiLargeCells, asciiLargeCellPixels);
}
