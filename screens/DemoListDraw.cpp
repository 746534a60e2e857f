// The demo list window.
#include "engine/GL.h"
#include "screens/DemoList.h"
#include "screens/MenuButton.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/TextTable.h"
#include "world/GameSettings.h"

using namespace qgl;

namespace {
constexpr int kTitleLine = 21, kRepeatLine = 22, kShuffleLine = 23, kFirstButtonLine = 24;

// There is no range check, so n must be a valid line; the callers here pass 21 to 27.
const char* line(int n) { return textTable[n]; }

void cyanOutline(int x1, int y1, int x2, int y2) {
    setColor(shapeColor, 0, 1, 1, 1);
    drawRect(x1, y1, x2, y2, 0);
}

void toggle(int top, int on, int label) {
    // The box lies at the left end of the toggle's hit rectangle, which runs on to x 296 so that
    // the label can be clicked too.
    cyanOutline(96, top, 112, top + 16);
    if (on) {
        setColor(shapeColor, 1, 0, 0, 1);
        drawRect(98, top + 2, 109, top + 13, 1);
    }
    setTextColor(0, 1, 1, 1);
    // The label's height is chosen by its line and not worked out from top, so moving a toggle
    // means changing both.
    drawTextMedium(120, label == kRepeatLine ? 296 : 324, line(label));
}

void arrow(int rect, int hovered) {
    const Rect& r = demoListRects[rect];
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    if (rect == DEMO_SCROLL_UP)
        drawUpArrowButton(r.left, r.top, r.right, r.bottom, hovered == rect ? 1 : 0);
    else
        drawDownArrowButton(r.left, r.top, r.right, r.bottom, hovered == rect ? 1 : 0);
    // Later plain shapes would be textured if this stayed on.
    glDisable(GL_TEXTURE_2D);
}

void button(int rect, int label, int hovered) {
    // A miss is -1, which equals no rectangle, so nothing lights up.
    const bool lit = hovered == rect;
    drawLabelButton(demoListRects[rect], lit, {1, 1, 1, lit ? 1.0f : 0.4f},
                    lit ? LabelColour{0, 1, 1, 1} : LabelColour{0.3f, 0.7f, 0.7f, 1}, demoListRects[rect].top + 8,
                    line(label));
}
}  // namespace

void drawAutoplayList() {
    setProjection(2);
    // Drops any transform left by earlier drawing, which would otherwise shift the window.
    glLoadIdentity();
    const Rect& w = demoWindowRect;
    glColor4f(1, 1, 1, 1);
    // The panel and its corners follow demoWindowRect, while the contents use fixed coordinates;
    // moving the window takes changes to both.
    drawImage(w.left, w.top, w.right, w.bottom, panelTexture);
    setTextColor(0, 1, 1, 1);
    drawTextMedium(112, 56, line(kTitleLine));
    cyanOutline(96, 80, 496, 285);

    const int hovered = demoListRectAt(menuCursorX, menuCursorY);
    arrow(DEMO_SCROLL_UP, hovered);
    arrow(DEMO_SCROLL_DOWN, hovered);
    toggle(294, isLooping, kRepeatLine);
    toggle(324, isRandomOrder, kShuffleLine);
    for (int b = 0; b < 4; ++b) button(DEMO_MARK_ALL + b, kFirstButtonLine + b, hovered);

    // Drawn before the rows so that the names stay on top. Empty rows light up as well.
    if (hovered >= DEMO_FIRST_ROW) {
        const Rect& r = demoListRects[hovered];
        setColor(shapeColor, 0.1f, 0.3f, 1.0f, 0.3f);
        drawRect(112, r.top - 1, 480, r.bottom + 1, 1);
    }
    for (int row = 0; row < kDemoRows; ++row) {
        const int index = demoListScroll + row;
        // The index only grows, so the first one past the end finishes the list.
        if (index < 0 || index >= demoCount || index >= kDemoListCapacity) break;
        const Rect& r = demoListRects[DEMO_FIRST_ROW + row];
        if (demoList[index].marked) {
            setColor(shapeColor, 1.0f, 0.1f, 0.3f, 0.5f);
            drawRect(112, r.top - 1, 480, r.bottom + 1, 1);
            setTextColor(1, 1, 0, 1);
        } else {
            setTextColor(0.8f, 0.8f, 1.0f, 1);
        }
        // The height repeats the formula of layOutDemoList; keep them equal, or names drift off
        // their bars.
        drawText(120, 84 + 20 * row, demoList[index].name);
    }
    drawFrameCorners(w.left, w.top, w.right, w.bottom);
}
