/*
 * Draws rectangles, lines, images and sheet buttons in immediate-mode OpenGL. Shapes take their
 * colour from shapeColor, while images and buttons are drawn in whatever GL colour is current.
 * Images bind their own texture and switch texturing on and off again; buttons do neither, so the
 * caller binds the button sheet and enables texturing around them.
 */
#include "shell/InterfaceKit.h"

#include "engine/GL.h"
#include "engine/TextureManager.h"
#include "shell/MenuView.h"

using namespace qgl;

RealColor shapeColor{1, 1, 1, 1};

void bindTextureId(int textureId) {
    if (!textureManager) return;
    // A texture id covers both set and place: the set is looked up by the whole id, and the
    // remainder is the texture's index in it. When no set is found, the previous binding stays.
    if (Texture* set = textureManager->getSetBy(textureId)) set->bind(textureId % textureObjectCapacity);
}

void setRect(Rect& rect, int left, int top, int right, int bottom) {
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
}

namespace {
void vertex(int x, int y) { vertex2D(x, y); }

void shapeColour() { glColor4f(shapeColor.red, shapeColor.green, shapeColor.blue, shapeColor.alpha); }

struct SheetRegion {
    float u0, u1, v0, v1;
};

// Pairs u0 and v0 with the corner x1, y1, so swapping two texture coordinates mirrors the picture
// without moving the quad.
void sheetQuad(int x1, int y1, int x2, int y2, const SheetRegion& r) {
    glBegin(GL_QUADS);
    glTexCoord2f(r.u0, r.v0);
    vertex(x1, y1);
    glTexCoord2f(r.u1, r.v0);
    vertex(x2, y1);
    glTexCoord2f(r.u1, r.v1);
    vertex(x2, y2);
    glTexCoord2f(r.u0, r.v1);
    vertex(x1, y2);
    glEnd();
}

// Only the value 1 lights the button; any other non-zero value draws the normal form.
void button(int x1, int y1, int x2, int y2, int highlighted, const SheetRegion& normal, const SheetRegion& lit) {
    sheetQuad(x1, y1, x2, y2, highlighted == 1 ? lit : normal);
}

void image(int x1, int y1, int x2, int y2, int textureId, float vTop, float vBottom) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(textureId);
    sheetQuad(x1, y1, x2, y2, {0, 1, vTop, vBottom});
    glDisable(GL_TEXTURE_2D);
}
}  // namespace

// Leaves texturing as it finds it, so a plain coloured shape needs it off, as drawImage leaves it.
void drawRect(int x1, int y1, int x2, int y2, int filled) {
    shapeColour();
    if (filled == 1) {
        glBegin(GL_QUADS);
        vertex(x1, y1);
        vertex(x2, y1);
        vertex(x2, y2);
        vertex(x1, y2);
        glEnd();
        return;
    }
    // GL_LINES takes vertices in pairs, so each corner is given twice, once for each line that
    // meets there.
    glBegin(GL_LINES);
    vertex(x1, y1);
    vertex(x2, y1);
    vertex(x2, y1);
    vertex(x2, y2);
    vertex(x2, y2);
    vertex(x1, y2);
    vertex(x1, y2);
    vertex(x1, y1 - 1);
    glEnd();
}

void drawLine(int x1, int y1, int x2, int y2) {
    shapeColour();
    glBegin(GL_LINES);
    vertex(x1, y1);
    vertex(x2, y2);
    glEnd();
}

void drawImage(int x1, int y1, int x2, int y2, int textureId) { image(x1, y1, x2, y2, textureId, 0, 1); }
// Passing v from 1 to 0 turns the image upside down.
void drawImageFlipped(int x1, int y1, int x2, int y2, int textureId) { image(x1, y1, x2, y2, textureId, 1, 0); }

void drawButton(int x1, int y1, int x2, int y2, int h) {
    button(x1, y1, x2, y2, h, {0.005f, 0.375f, 0.375f, 0.5f}, {0.38f, 0.75f, 0.375f, 0.5f});
}
// The lit form lies directly below the normal one on the sheet; in the other buttons it lies to
// the right.
void drawWideButton(int x1, int y1, int x2, int y2, int h) {
    button(x1, y1, x2, y2, h, {0, 0.625f, 0.5f, 0.65625f}, {0, 0.625f, 0.65625f, 0.8125f});
}
void drawLeftArrowButton(int x1, int y1, int x2, int y2, int h) {
    button(x1, y1, x2, y2, h, {0, 0.25f, 0.25f, 0.375f}, {0.5f, 0.75f, 0.25f, 0.375f});
}
void drawRightArrowButton(int x1, int y1, int x2, int y2, int h) {
    button(x1, y1, x2, y2, h, {0.25f, 0.5f, 0.25f, 0.375f}, {0.75f, 1, 0.25f, 0.375f});
}
void drawUpArrowButton(int x1, int y1, int x2, int y2, int h) {
    button(x1, y1, x2, y2, h, {0.75f, 0.875f, 0.375f, 0.625f}, {0.875f, 1, 0.375f, 0.625f});
}
void drawDownArrowButton(int x1, int y1, int x2, int y2, int h) {
    button(x1, y1, x2, y2, h, {0.75f, 0.875f, 0.625f, 0.875f}, {0.875f, 1, 0.625f, 0.875f});
}
