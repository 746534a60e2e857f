/*
 * Draws the interface's ornaments and overlays with immediate-mode OpenGL, on a virtual screen of
 * 640 by 480 units. Textured pieces go through texturedQuad, or through texturedBox where a
 * picture is a single quad, and the drawing functions switch texturing on before and off after
 * them so that later plain shapes are not textured. The caret, title and cursor animations keep
 * their state in globals and move it on by frameFactor while drawing, so drawing one twice in a
 * frame would run it at double speed.
 */
#include "shell/KitPanels.h"

#include <cstring>

#include "engine/GL.h"
#include "engine/TextureManager.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"
#include "shell/TextTable.h"

using namespace qgl;

int editMasked = 0;
float caretPhase = 0.0f;
int cursorFrame = 0;
float cursorTimer = 0.0f;
int cornerTexture = -1, mouseTexture = -1, titleTextures[4] = {-1, -1, -1, -1},
    titleOverlayTextures[4] = {-1, -1, -1, -1}, loadingPictureId = -1;
int titleBreaking = 0, titleBreakStep = 0;
float titleOverlayAlpha = 0.1f, titleOverlayStep = 0.02f, titleFlash = 0.0f;

namespace {
// Emits the four vertices only. The caller binds the texture and opens glBegin(GL_QUADS), which
// lets several quads share one batch.
void texturedQuad(int x1, int y1, int x2, int y2, float u0, float v0, float u1, float v1) {
    glTexCoord2f(u0, v0);
    vertex2D(x1, y1);
    glTexCoord2f(u1, v0);
    vertex2D(x2, y1);
    glTexCoord2f(u1, v1);
    vertex2D(x2, y2);
    glTexCoord2f(u0, v1);
    vertex2D(x1, y2);
}

void texturedBox(int texture, int x1, int y1, int x2, int y2, float u0, float v0, float u1, float v1) {
    bindTextureId(texture);
    glBegin(GL_QUADS);
    texturedQuad(x1, y1, x2, y2, u0, v0, u1, v1);
    glEnd();
}

void drawCaret(int x, int y) {
    // The caret fades out and then jumps back to full strength. Alpha falls from 1 towards 0.1
    // until the phase passes 0.9, which at a frameFactor of 1 takes 26 frames (26 * 0.035 = 0.91).
    caretPhase += 0.035f * frameFactor;
    if (caretPhase > 0.9f) caretPhase = 0.0f;
    setProjection(2);
    glColor4f(0, 1, 0, 1 - caretPhase);
    glBegin(GL_QUADS);
    vertex2D(x, y);
    vertex2D(x + 7, y);
    vertex2D(x + 7, y + 15);
    vertex2D(x, y + 15);
    glEnd();
}
}  // namespace

void drawEditField(int x, int y) {
    if (panelBusy) return;
    setTextColor(0, 1, 0, 1);
    // A character counts as 8 units wide, so after 5 characters the caret stands at x + 40.
    drawCaret(x + 8 * editLength, y);
    if (editMasked) {
        char stars[31];
        // Thirty stars at most, because the last of the 31 bytes is for the terminator.
        int n = editLength < 30 ? editLength : 30;
        std::memset(stars, '*', static_cast<size_t>(n));
        stars[n] = 0;
        drawText(x, y, stars);
    } else {
        drawText(x, y, editBuffer);
    }
}

void drawFrameCorners(int x1, int y1, int x2, int y2) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(cornerTexture);
    glBegin(GL_QUADS);
    // The ornaments are 128 unit squares, each cut from one quarter of the corner texture. This
    // one runs from x1 - 30 to x1 + 98, so it hangs over the frame's edge by 30 units at the left
    // and 18 at the top.
    texturedQuad(x1 - 30, y1 - 18, x1 + 98, y1 + 110, 0, 0, 0.5f, 0.5f);
    texturedQuad(x2 - 102, y2 - 100, x2 + 26, y2 + 28, 0.5f, 0, 1, 0.5f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void drawFrameCornerTopRight(int x1, int y1, int x2, int y2) {
    glEnable(GL_TEXTURE_2D);
    texturedBox(cornerTexture, x2 - 114, y1 - 18, x2 + 14, y1 + 110, 0.5f, 0.5f, 1, 1);
    glDisable(GL_TEXTURE_2D);
}

void drawPanelOpening(int x1, int y1, int x2, int y2) {
    setProjection(2);
    glLoadIdentity();
    PanelOpeningFrame frame = stepPanelOpening(x1, y1, x2, y2, frameFactor);
    for (int i = 0; i < frame.lineCount; ++i) {
        const PanelLine& l = frame.lines[i];
        glColor4f(l.colour.red, l.colour.green, l.colour.blue, l.colour.alpha);
        glBegin(GL_LINES);
        vertex2D(static_cast<int>(l.x1), static_cast<int>(l.y1));
        vertex2D(static_cast<int>(l.x2), static_cast<int>(l.y2));
        glEnd();
    }
    if (frame.hasBox) {
        setColor(shapeColor, 0, 0, 0.5f, 0.3f);
        drawRect(frame.boxLeft, frame.boxTop, frame.boxRight, frame.boxBottom, 1);
    }
}

void drawNoticeBox() {
    setProjection(2);
    glLoadIdentity();
    setColor(shapeColor, 0.2f, 0.2f, 0.7f, 0.7f);
    drawRect(80, 200, 560, 280, 1);
    setTextColor(1, 1, 0, 1);
    drawTextMediumCentered(105, 220, 535, noticeText);
    drawTextMediumCentered(105, 244, 535, textTable[0]);
}

int titleBreakOffset(int step) {
    static const int offsets[20] = {0, 1, 1, 2, 3, 4, 6, 8, 11, 16, 23, 32, 44, 64, 88, 128, 180, 240, 310, 512};
    // Steps outside the table are clamped: -1 gives 0 and 25 gives 512. At 512 the quarters are
    // off the screen, as a left one then ends at 320 - 512 = -192.
    return offsets[step < 0 ? 0 : step > 19 ? 19 : step];
}

void drawTitle() {
    setProjection(2);
    glLoadIdentity();
    // After a very long frame the fades would jump, so such a frame counts as a normal one. This
    // writes the shared frameFactor, so whatever is drawn later in the same frame sees the 1.0 as
    // well.
    if (frameFactor > 3.0f) frameFactor = 1.0f;
    glEnable(GL_TEXTURE_2D);
    const int d = titleBreakOffset(titleBreakStep);
    // The break-apart also fades the picture, by 0.02 a step: at step 19 alpha is 0.62.
    const float leaving = 1.0f - 0.02f * titleBreakStep;
    glColor4f(1, 1, 1, titleBreaking ? leaving : 0.6f);
    texturedBox(titleTextures[0], -d, -d, 320 - d, 240 - d, 0, 0, 1, 1);
    texturedBox(titleTextures[1], 320 + d, -d, 640 + d, 240 - d, 0, 0, 1, 1);
    texturedBox(titleTextures[2], -d, 240 + d, 320 - d, 480 + d, 0, 0, 1, 1);
    texturedBox(titleTextures[3], 320 + d, 240 + d, 640 + d, 480 + d, 0, 0, 1, 1);
    titleOverlayAlpha = titleOverlayAlpha < 0 ? 0 : titleOverlayAlpha > 1 ? 1 : titleOverlayAlpha;
    glColor4f(1, 1, 1, titleBreaking ? leaving : titleOverlayAlpha);
    texturedBox(titleOverlayTextures[0], -d, -d, 321 - d, 241 - d, 0, 0, 1, 1);
    texturedBox(titleOverlayTextures[1], 319 + d, -d, 640 + d, 241 - d, 0, 0, 1, 1);
    texturedBox(titleOverlayTextures[2], -d, 239 + d, 321 - d, 480 + d, 0, 0, 1, 1);
    texturedBox(titleOverlayTextures[3], 319 + d, 239 + d, 640 + d, 480 + d, 0, 0, 1, 1);
    titleOverlayAlpha += titleOverlayStep * frameFactor;
    // From here the overlay pulses between 0.2 and 0.9, turning round at either end. At a
    // frameFactor of 1 one way takes about 39 frames (0.7 / 0.018). The initial 0.1 is lifted to
    // 0.2 after the first drawing.
    if (titleOverlayAlpha > 0.9f) {
        titleOverlayAlpha = 0.9f;
        titleOverlayStep = -0.018f;
    } else if (titleOverlayAlpha < 0.2f) {
        titleOverlayAlpha = 0.2f;
        titleOverlayStep = 0.018f;
    }
    titleFlash += 0.1f * frameFactor;
    if (titleFlash > 1.0f) titleFlash = 1.0f;
    // The loading picture is laid over the title in the same rectangle drawLoadingPicture uses and
    // fades away in about ten frames, so the loading screen dissolves into the title.
    if (titleFlash < 1.0f) {
        glColor4f(1, 1, 1, 1 - titleFlash);
        texturedBox(loadingPictureId, 160, 60, 480, 316, 0, 0, 1, 1);
    }
    glDisable(GL_TEXTURE_2D);
}

void drawMouseCursor() {
    setProjection(2);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    // The texture is a sheet of 4 by 4 images, read row by row: frame 6 is column 2 of row 1, so u
    // = 0.5 and v = 0.25. The division has to stay an integer one to give the row.
    float u = (cursorFrame % 4) * 0.25f, v = (cursorFrame / 4) * 0.25f;
    texturedBox(mouseTexture, menuCursorX, menuCursorY, menuCursorX + 47, menuCursorY + 47, u, v, u + 0.25f,
                v + 0.25f);
    cursorTimer += frameFactor;
    // The timer restarts from zero and drops any excess, so even a long frame moves the animation
    // on by one image only. Frame 14 is the last, so the sixteenth cell is not shown.
    if (cursorTimer >= 5.0f) {
        cursorTimer = 0.0f;
        cursorFrame = cursorFrame >= 14 ? 0 : cursorFrame + 1;
    }
    glDisable(GL_TEXTURE_2D);
}
