/*
 * Draws the pieces the options pages are built from, with immediate-mode OpenGL. A page calls the
 * panel background first, because that sets the projection and resets the matrix for what follows.
 * Pieces from the button sheet switch texturing on, bind the sheet and switch texturing off again,
 * so text can follow directly. The text colour is shared state that these functions may leave
 * changed.
 */
#include "hangar/OptionsDraw.h"

#include "engine/GL.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/MenuView.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
void texturedQuad(int x1, int y1, int x2, int y2, float u1, float v1, float u2, float v2) {
    glBegin(GL_QUADS);
    glTexCoord2f(u1, v1);
    vertex2D(x1, y1);
    glTexCoord2f(u2, v1);
    vertex2D(x2, y1);
    glTexCoord2f(u2, v2);
    vertex2D(x2, y2);
    glTexCoord2f(u1, v2);
    vertex2D(x1, y2);
    glEnd();
}
}  // namespace

const char* optionsLine(int n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

void drawOptionsPanelBackground(const Rect& panel) {
    setProjection(2);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    drawImage(panel.left, panel.top, panel.right, panel.bottom, panelTexture);
}

void drawOptionsButton(const Rect& r, int line, bool lit) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    drawButton(r.left, r.top, r.right, r.bottom, lit ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
    if (lit)
        setTextColor(0, 1, 1, 1);
    else
        setTextColor(0, 0.6f, 0.6f, 1);
    // The text starts 8 above the middle of the button: for 392 to 424 that is y 400.
    drawTextMediumCentered(r.left, (r.top + r.bottom) / 2 - 8, r.right, optionsLine(line));
}

void drawSliderArrow(const Rect& r, int arrow, bool pressed) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    if (arrow == 0)
        drawLeftArrowButton(r.left, r.top, r.right, r.bottom, pressed ? 1 : 0);
    else
        drawRightArrowButton(r.left, r.top, r.right, r.bottom, pressed ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
}

void drawSliderBar(const Rect& bar, int width, float u) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    texturedQuad(bar.left, bar.top, bar.right, bar.bottom, 0.0f, 0.0f, 1.0f, 0.125f);
    // The fill uses the sheet's second eighth, the bar its first. With u growing along with width,
    // the picture is cut off and not squeezed. Zero width draws no fill.
    if (width > 0) texturedQuad(bar.left, bar.top, bar.left + width, bar.bottom, 0.0f, 0.125f, u, 0.25f);
    glDisable(GL_TEXTURE_2D);
}

void drawOptionValue(int x, int y, const char* text, bool hovered) {
    // Uses the text colour the caller has set. The hovered path leaves orange behind, so the
    // caller sets its colour again before more text.
    if (!hovered) {
        drawText(x, y, text);
        return;
    }
    setTextColor(0.1f, 0.1f, 0.1f, 1);
    drawText(x + 1, y + 1, text);
    setTextColor(1, 0.8f, 0, 1);
    drawText(x, y, text);
}
