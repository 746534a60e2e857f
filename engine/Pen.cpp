/*
 * Draws text, rectangles and big numbers with immediate-mode drawing calls. penInit has to run
 * before text or numbers: it looks up the font texture and turns the glyphs' pixel rectangles into
 * texture coordinates, kept in one shared pen state that the drawing calls read. Text and numbers
 * bind the font, emit one quad per glyph and leave texturing off; rectangles take no texture
 * coordinates. Each shape is given in pixels from the top and flipped by the window height read at
 * that moment.
 */
#include "engine/Pen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/ClassTag.h"
#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/TextureManager.h"

using namespace qgl;

// Lower case takes the width of its capital, so 'i' is 7 wide like 'I'. Codes 127 to 136 have
// places in the grid but no width.
int penLargeWidthOf(int code) {
    if (code < penFirstCode || code >= penFirstCode + penGlyphCount || code >= 127) return 0;
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (std::strchr(" !'(),./1:;I[\\]`{|}", code)) return 7;
    if (code == 'M') return 15;
    if (code == '%' || code == 'W') return 17;
    return 12;
}

PenGlyphRect penGlyphRectOf(int largeFont, int code) {
    int index = code - penFirstCode;
    if (index < 0 || index >= penGlyphCount) return {0, 0, 0, 0};
    int row = index / penGlyphsPerRow, column = index % penGlyphsPerRow;
    if (!largeFont) {
        int top = 72 + penSmallLineHeight * row;
        return {penSmallWidth * column, top, penSmallWidth * (column + 1), top + penSmallLineHeight};
    }
    // The large font is proportional, so a glyph starts where the widths before it in its row end.
    // For '#' (code 35, column 3) that is 7 + 7 + 12 = 26, giving pixels 26 to 38.
    int left = 0;
    for (int c = code - column; c < code; ++c) left += penLargeWidthOf(c);
    int top = penLargeLineHeight * row;
    return {left, top, left + penLargeWidthOf(code), top + penLargeLineHeight};
}

PenGlyphRect penDigitRectOf(int digit) {
    if (digit == penMinusDigit) return {200, 112, 210, 139};
    if (digit < 0 || digit > 9) return {0, 0, 0, 0};
    // Cells of 35 x 27, five to a row: digit 7 is at left 70, top 139.
    int left = 35 * (digit % 5), top = digit < 5 ? 112 : 139;
    return {left, top, left + 35, top + 27};
}

namespace {

struct PenGlyph {
    int width;
    float corner[4][2];  // top-left, top-right, bottom-right, bottom-left
};

struct PenState {
    int fontTextureId = -1;
    int initialized = 0;
    PenGlyph glyphs[2][penGlyphCount];  // small, large
    // Their width stays unset; penDrawNumber works out its own from the scale.
    PenGlyph digits[penMinusDigit + 1];
};
PenState pen;

void setCorners(PenGlyph& glyph, const PenGlyphRect& r) {
    const float unit = 1.0f / 256.0f;
    const float left = r.left * unit, top = r.top * unit, right = r.right * unit, bottom = r.bottom * unit;
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    std::memcpy(glyph.corner, corners, sizeof corners);
}

// The id picks a texture set, and its remainder picks the object within that set. Without a set
// texturing is turned off, so glyphs come out as plain quads in the current colour.
void bindFont() {
    Texture* set = textureManager ? textureManager->getSetBy(pen.fontTextureId) : nullptr;
    if (!set) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    set->bind(pen.fontTextureId % textureObjectCapacity);
}

// One quad from window coordinates (y down) to the drawing interface's (y up).
void quad(const PenGlyph& glyph, int left, int top, int right, int bottom) {
    const int height = glWindowGetHeight();
    // Top-left, bottom-left, bottom-right, top-right: counter-clockwise once y points up.
    glTexCoord2f(glyph.corner[0][0], glyph.corner[0][1]);
    glVertex2i(left, height - top);
    glTexCoord2f(glyph.corner[3][0], glyph.corner[3][1]);
    glVertex2i(left, height - bottom);
    glTexCoord2f(glyph.corner[2][0], glyph.corner[2][1]);
    glVertex2i(right, height - bottom);
    glTexCoord2f(glyph.corner[1][0], glyph.corner[1][1]);
    glVertex2i(right, height - top);
}

void rectangle(GLenum mode, int left, int top, int right, int bottom) {
    const int height = glWindowGetHeight();
    glBegin(mode);
    glVertex2i(left, height - top);
    glVertex2i(right + 1, height - top);
    glVertex2i(right + 1, height - (bottom + 1));
    glVertex2i(left, height - (bottom + 1));
    glEnd();
}

}  // namespace

int penInit(const char* textureName) {
    if (pen.initialized) {
        errorMessage("pen duplicate initialization - penInit()");
        return 0;
    }
    // A missing texture manager is no failure: the id becomes -1 and the call still returns 1.
    pen.fontTextureId = textureManager ? textureManager->getIdBy(textureName, 0, 0, 0, 0, 0, 0, 0) : -1;
    for (int font = 0; font < 2; ++font)
        for (int i = 0; i < penGlyphCount; ++i) {
            const int code = penFirstCode + i;
            PenGlyph& glyph = pen.glyphs[font][i];
            glyph.width = font ? penLargeWidthOf(code) : penSmallWidth;
            setCorners(glyph, penGlyphRectOf(font, code));
        }
    for (int digit = 0; digit <= penMinusDigit; ++digit) setCorners(pen.digits[digit], penDigitRectOf(digit));
    pen.initialized = 1;
    return 1;
}

void penDrawText(int x, int y, int largeFont, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const int lineHeight = largeFont ? penLargeLineHeight : penSmallLineHeight;
    const PenGlyph* glyphs = pen.glyphs[largeFont ? 1 : 0];

    bindFont();
    glBegin(GL_QUADS);
    int px = x, py = y;
    for (const char* p = text; *p; ++p) {
        // Unsigned, so that bytes above 127 cannot turn negative and index before the glyphs.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\t') {
            // A fixed step, not a tab stop: from 10 the pen goes to 74.
            px += 64;
        } else if (c == '\n') {
            py += lineHeight;
            px = x;
        } else if (c >= ' ' && c <= '~') {
            const PenGlyph& glyph = glyphs[c - penFirstCode];
            quad(glyph, px, py, px + glyph.width, py + lineHeight);
            px += glyph.width;
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void penDrawRect(int left, int top, int right, int bottom) { rectangle(GL_LINE_LOOP, left, top, right, bottom); }

void penFillRect(int left, int top, int right, int bottom) { rectangle(GL_QUADS, left, top, right, bottom); }

// Digits are taken from the low end and placed right to left, so 1234 in three slots shows 234. At
// scale 1 with x = 100 and three slots, the units slot is 114 to 142, and its quad is widened by 3
// on both sides to 111 to 145.
void penDrawNumber(int x, int y, float scale, int value, int digitCount, int leadingZeros) {
    if (digitCount <= 0) return;
    const int slot = static_cast<int>(28.0f * scale);
    const int widen = static_cast<int>(3.0f * scale);
    const int height = static_cast<int>(26.0f * scale);
    const int top = y - height / 2, bottom = top + height;
    const int firstRight = x + digitCount * slot / 2;
    // Widened first, because the lowest int has no positive counterpart in an int.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;

    bindFont();
    glBegin(GL_QUADS);
    int used = 0;
    for (int i = 0; i < digitCount; ++i) {
        // The first digit is exempt, so that a value of 0 still shows one 0.
        if (i > 0 && !leadingZeros && magnitude == 0) break;
        const int right = firstRight - i * slot;
        quad(pen.digits[magnitude % 10], right - slot - widen, top, right + widen, bottom);
        magnitude /= 10;
        ++used;
    }
    if (value < 0) {
        // The minus goes into the slot after the last digit drawn, or shares the leftmost slot
        // when the digits fill them all.
        const int i = used < digitCount ? used : digitCount - 1;
        const int right = firstRight - i * slot;
        quad(pen.digits[penMinusDigit], right - slot - widen, top, right + widen, bottom);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void penReset() { pen = PenState{}; }
