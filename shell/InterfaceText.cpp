/*
 * Draws mixed Korean and ASCII text as textured quads. Each drawer ends in drawSized, which takes
 * the layout rules from the screen state and clip globals and runs layoutText once for each font
 * sheet, with emitGlyph turning the glyphs of that pass into quads. Centred drawers first work out
 * a start x from the text's length. Colour, clip and end position are shared globals, so a setting
 * holds for later texts until it is changed. The glyph tables, font textures and mark colours must
 * be filled before the first text is drawn.
 */
#include "shell/InterfaceText.h"

#include <cstring>

#include "engine/GL.h"
#include "engine/Input.h"
#include "engine/TextureManager.h"
#include "shell/GlyphCells.h"
#include "shell/InterfaceKit.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"

using namespace qgl;

RealColor textColor{1, 1, 1, 1};
int textClipRight = 640;
int textClipBottom = 480;
int textClipped = 0;
int textEndX = 0, textEndY = 0;
RealColor interfaceColors[7];
// The ids stay -1 until loadFontTextures, and a negative id binds nothing.
int hanChoTexture = -1, hanJungJongTexture = -1, english8Texture = -1, english16Texture = -1;
char gameTextLine[1024];

namespace {

// One pass for each font sheet; medials and finals share a sheet and so share a pass.
enum Pass { INITIAL_PASS, MEDIAL_FINAL_PASS, ASCII_PASS };

struct PassContext {
    Pass pass;
    const GlyphCell* asciiCells;
};

void quad(const GlyphCell& cell, int x, int y, int w, int h) {
    glTexCoord2f(cell.u0, cell.v0);
    vertex2D(x, y);
    glTexCoord2f(cell.u1, cell.v0);
    vertex2D(x + w, y);
    glTexCoord2f(cell.u1, cell.v1);
    vertex2D(x + w, y + h);
    glTexCoord2f(cell.u0, cell.v1);
    vertex2D(x, y + h);
}

// Called by layoutText for each glyph, between the glBegin and glEnd of drawPass.
void emitGlyph(void* context, const TextGlyph& g) {
    const PassContext& pc = *static_cast<const PassContext*>(context);
    // Both sides are equal exactly when the glyph does not belong to this pass: Hangul in the
    // ASCII pass, or ASCII in a Hangul pass.
    if (g.hangul == (pc.pass == ASCII_PASS)) return;
    // A colour index of 0 or more comes from a colour mark and overrides textColor; a negative one
    // means no mark applies.
    const RealColor& c = g.colour >= 0 ? interfaceColors[g.colour] : textColor;
    glColor4f(c.red, c.green, c.blue, c.alpha);
    switch (pc.pass) {
        case INITIAL_PASS: quad(hangulInitialCells[g.pieces.initial], g.x, g.y, g.width, g.height); break;
        case MEDIAL_FINAL_PASS:
            quad(hangulMedialCells[g.pieces.medial], g.x, g.y, g.width, g.height);
            quad(hangulFinalCells[g.pieces.final], g.x, g.y, g.width, g.height);
            break;
        case ASCII_PASS: quad(pc.asciiCells[g.cell], g.x, g.y, g.width, g.height); break;
    }
}

// Mark and bar handling depend on the current screen, so the same string can be laid out
// differently in a battle and in the menus. drawLinesCentered repeats these two conditions and
// must be kept in step.
TextLayoutRules rulesFor(TextSize size) {
    TextLayoutRules rules;
    rules.size = size;
    rules.stickyMarks = screenState == SCREEN_ARENA || screenState == SCREEN_IN_GAME;
    rules.barBreaks = screenState != SCREEN_IN_GAME;
    rules.ksConversion = ksConversion != 0;
    rules.clipRight = textClipRight;
    rules.clipBottom = textClipBottom;
    return rules;
}

// A texture cannot be bound between glBegin and glEnd, so each sheet needs its own run. The whole
// text is laid out again with the same rules, which puts the pieces of a syllable on top of each
// other.
TextLayoutEnd drawPass(int x, int y, const char* text, const TextLayoutRules& rules, Pass pass, int texture,
                       const GlyphCell* asciiCells) {
    bindTextureId(texture);
    PassContext context{pass, asciiCells};
    glBegin(GL_QUADS);
    TextLayoutEnd end = layoutText(x, y, text, rules, emitGlyph, &context);
    glEnd();
    return end;
}

void drawSized(int x, int y, const char* text, TextSize size) {
    // Sets the projection itself, so callers need not.
    setProjection(2);
    glEnable(GL_TEXTURE_2D);
    TextLayoutRules rules = rulesFor(size);
    // Small text has only an ASCII pass: Hangul is not drawn, and textEndX, textEndY and
    // textClipped keep their earlier values.
    if (size == TEXT_SMALL) {
        drawPass(x, y, text, rules, ASCII_PASS, english8Texture, asciiSmallCells);
    } else {
        textEndX = x;
        textEndY = y;
        drawPass(x, y, text, rules, INITIAL_PASS, hanChoTexture, nullptr);
        drawPass(x, y, text, rules, MEDIAL_FINAL_PASS, hanJungJongTexture, nullptr);
        const GlyphCell* cells = size == TEXT_STANDARD ? asciiStandardCells : asciiLargeCells;
        TextLayoutEnd end = drawPass(x, y, text, rules, ASCII_PASS, size == TEXT_STANDARD ? english8Texture : english16Texture, cells);
        // Only ever set here, never cleared, so a clipped text is still known after later texts
        // that fit.
        if (end.clipped) textClipped = 1;
        textEndX = end.x;
        textEndY = end.y;
    }
    glDisable(GL_TEXTURE_2D);
}

int centre(int x1, int x2) { return x1 + (x2 - x1) / 2; }

// The medium and large centred drawers break lines themselves, on a copy of at most 99 bytes.
void drawLinesCentered(int x1, int y, int x2, const char* text, TextSize size) {
    // A copy is needed because each line is ended by writing a 0 over its bar.
    char copy[100];
    std::strncpy(copy, text, 99);
    copy[99] = 0;
    const bool bars = screenState != SCREEN_IN_GAME;
    const bool sticky = screenState == SCREEN_ARENA || screenState == SCREEN_IN_GAME;
    // Line spacing in pixels, from the top of one line to the top of the next.
    const int step = size == TEXT_MEDIUM ? 17 : 33;
    char* line = copy;
    for (int row = 0;; ++row) {
        char* cut = nullptr;
        if (bars) {
            for (char* p = line; *p; ++p) {
                // A double bar is stepped over as a pair and does not break the line; a single one
                // does. "A|B" gives two lines, while "A||B" stays one.
                if (p[0] == '|' && p[1] == '|') {
                    ++p;
                } else if (p[0] == '|') {
                    cut = p;
                    break;
                }
            }
        }
        if (cut) *cut = 0;
        int len = textLength(line), marks = countColourMarks(line);
        int ascii = countAsciiGlyphs(line, sticky, bars);
        // Moves left from the centre by half the line's width. Each colour mark takes 5 off the
        // length, as it draws nothing, and ASCII glyphs add 3 each because they are wider than
        // their share of the length. For length 2, no marks and 2 ASCII glyphs between 0 and 640,
        // medium starts at 320 - 8 - 6 = 306 and large at 320 - 16 - 6 + 4 = 302.
        int startX = size == TEXT_MEDIUM ? centre(x1, x2) - 4 * (len - 5 * marks) - 3 * ascii
                                         : centre(x1, x2) - 8 * (len - 5 * marks) - 3 * ascii + 4;
        if (size == TEXT_MEDIUM)
            drawTextMedium(startX, y + row * step, line);
        else
            drawTextLarge(startX, y + row * step, line);
        // Tested after drawing, so the last line, or an empty text, still goes through the drawer
        // once.
        if (!cut) break;
        line = cut + 1;
    }
}

}  // namespace

// Uses textureManager without a null test, so it has to exist by now.
void loadFontTextures() {
    english8Texture = textureManager->getIdBy("iftex/english8", 0, 0, 0, 0, 0, 0, 0);
    english16Texture = textureManager->getIdBy("iftex/english16", 0, 0, 0, 0, 0, 0, 0);
    hanChoTexture = textureManager->getIdBy("iftex/han_cho", 0, 0, 0, 0, 0, 0, 0);
    hanJungJongTexture = textureManager->getIdBy("iftex/han_jung_jong", 0, 0, 0, 0, 0, 0, 0);
}

void initInterfaceText() {
    buildHangulGlyphCells();
    buildAsciiGlyphCells();
    setTextClipRight(640);
    setTextClipBottom(480);
    textClipped = 0;
}

// The order is fixed by the colour marks, whose index picks the entry.
void fillInterfaceColors() {
    interfaceColors[0] = {1, 1, 1, 1};
    interfaceColors[1] = {1, 0, 0, 1};
    interfaceColors[2] = {0, 1, 0, 1};
    interfaceColors[3] = {0, 0, 1, 1};
    interfaceColors[4] = {0, 1, 1, 1};
    interfaceColors[5] = {1, 1, 0, 1};
    interfaceColors[6] = {1, 0, 1, 1};
}

void drawText(int x, int y, const char* text) { drawSized(x, y, text, TEXT_STANDARD); }
void drawTextMedium(int x, int y, const char* text) { drawSized(x, y, text, TEXT_MEDIUM); }
void drawTextLarge(int x, int y, const char* text) { drawSized(x, y, text, TEXT_LARGE); }
void drawTextSmall(int x, int y, const char* text) { drawSized(x, y, text, TEXT_SMALL); }

void drawTextCentered(int x1, int y, int x2, const char* text) {
    int len = textLength(text), marks = countColourMarks(text);
    // Half of 8 pixels for each unit of length, without the marks: length 10 with one mark counts
    // as 5, so between 0 and 640 the text starts at 320 - 20 = 300. Bars are not treated as line
    // breaks in this sum.
    drawText(centre(x1, x2) - 4 * (len - 5 * marks), y, text);
}
void drawTextSmallCentered(int x1, int y, int x2, const char* text) {
    int len = textLength(text), marks = countColourMarks(text);
    drawTextSmall(centre(x1, x2) - 3 * (len - 5 * marks), y, text);
}
void drawTextMediumCentered(int x1, int y, int x2, const char* text) { drawLinesCentered(x1, y, x2, text, TEXT_MEDIUM); }
void drawTextLargeCentered(int x1, int y, int x2, const char* text) { drawLinesCentered(x1, y, x2, text, TEXT_LARGE); }

void drawTextBySize(int x, int y, const char* text, int size) {
    switch (size) {
        case 5: drawTextSmall(x, y, text); break;
        case 8: drawText(x, y, text); break;
        case 16: drawTextMedium(x, y, text); break;
        case 32: drawTextLarge(x, y, text); break;
        default: break;
    }
}

void drawTextCenteredBySize(int x1, int y, int x2, const char* text, int size) {
    switch (size) {
        case 5: drawTextSmallCentered(x1, y, x2, text); break;
        case 8: drawTextCentered(x1, y, x2, text); break;
        case 16: drawTextMediumCentered(x1, y, x2, text); break;
        case 32: drawTextLargeCentered(x1, y, x2, text); break;
        default: break;
    }
}

void setTextColor(float r, float g, float b, float a) { setColor(textColor, r, g, b, a); }
void setTextClipRight(int x) { textClipRight = x; }
void setTextClipBottom(int y) { textClipBottom = y; }

// Gives up the keyboard device while the edit field collects typing; closeGameTextEntry creates it
// again, so the two calls belong in pairs.
void openGameTextEntry(int x, int y, int maxLength) {
    releaseKeyboard();
    textEntryActive = 1;
    resetEditBuffer(maxLength);
    inputCooldown = 20;
    openEditField(maxLength);
}

void closeGameTextEntry() {
    // Cleared first, so an empty entry leaves an empty line and not the previous one.
    std::memset(gameTextLine, 0, sizeof gameTextLine);
    // Copies the full size of gameTextLine, so editBuffer must be at least 1024 bytes. The copy is
    // taken before the key input is reset.
    if (editBuffer[0] != 0) std::memcpy(gameTextLine, editBuffer, sizeof gameTextLine);
    textEntryActive = 0;
    resetKeyInput();
    createKeyboard();
}
