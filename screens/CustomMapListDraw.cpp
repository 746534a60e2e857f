// The custom map list window, drawn over its create page.
#include <cstdio>
#include <cstring>

#include "engine/GL.h"
#include "screens/CustomMapList.h"
#include "screens/MenuButton.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/ShortLabels.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
constexpr int kMapHeader = 502, kTypeHeader = 503, kApplyLine = 504, kCancelLine = 505, kNoneLine = 506,
              kAllLine = 507;

// A line number outside the table gives an empty string, so the callers can draw the result
// unchecked.
const char* line(int n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

const char* typeLabel(int type) { return type >= 0 && type < kGameTypeLabelCount ? gameTypeLabels[type] : ""; }

void row(int r, int hover) {
    const int m = customMapScroll + r;
    // Same row spacing as the hit rectangles; if the two differ, clicks miss what is shown.
    const int y = 87 + 24 * r;
    if (hover == CUSTOM_MAP_NAME_CELL + r) {
        setColor(shapeColor, 0.1f, 0.2f, 0.8f, 0.35f);
        drawRect(150, y, 420, y + 20, 1);
    }
    // The hover bar is already drawn, so a hidden row still lights up but gets no text. The range
    // test must come before the draft is read.
    if (isHiddenMap(m) || m < 0 || m >= kCustomMapCapacity) return;
    const CustomMapEntry& e = customMapDraft[m];
    if (e.isOn) {
        setColor(shapeColor, 1, 0, 0.5f, 0.5f);
        drawRect(150, y, 340, y + 20, 1);
        drawRect(360, y, 420, y + 20, 1);
        setTextColor(1, 1, 0, 1);
    } else {
        setTextColor(0, 1, 1, 0.8f);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", m + 1);
    // Right-aligns the number at x 180, counting 8 units a character: "7" starts at 172 and "10"
    // at 164.
    drawText(180 - 8 * static_cast<int>(std::strlen(number)), y + 3, number);
    drawText(190, y + 3, m < mapCount ? mapInfo[m].name : "");
    drawText(380, y + 3, typeLabel(e.gameType));
}

void arrows(int hover) {
    const Rect& up = customMapRects[CUSTOM_MAP_SCROLL_UP];
    const Rect& down = customMapRects[CUSTOM_MAP_SCROLL_DOWN];
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    drawUpArrowButton(up.left, up.top, up.right, up.bottom, hover == CUSTOM_MAP_SCROLL_UP ? 1 : 0);
    drawDownArrowButton(down.left, down.top, down.right, down.bottom, hover == CUSTOM_MAP_SCROLL_DOWN ? 1 : 0);
    // Texturing left on would also apply to the plain shapes drawn later.
    glDisable(GL_TEXTURE_2D);
}

void buttons(int hover) {
    const int labels[4] = {kNoneLine, kAllLine, kApplyLine, kCancelLine};
    for (int b = CUSTOM_MAP_NONE; b <= CUSTOM_MAP_CANCEL; ++b) {
        const Rect& r = customMapRects[b];
        const bool lit = hover == b;
        drawLabelButton(r, lit, {1, 1, 1, lit ? 1.0f : 0.4f}, lit ? LabelColour{1, 1, 1, 1} : LabelColour{0.3f, 0.7f, 0.7f, 1},
                        r.top + 8, line(labels[b - CUSTOM_MAP_NONE]));
    }
}
}  // namespace

void drawCustomMapList() {
    setProjection(2);
    glLoadIdentity();
    // One hit test serves the rows, arrows and buttons, so they agree on what is hovered. It needs
    // the rectangles laid out by initCustomMapList.
    const int hover = customMapButtonAt(menuCursorX, menuCursorY);
    setColor(shapeColor, 0, 0, 0, 0.3f);
    drawRect(0, 0, 640, 480, 1);
    setColor(shapeColor, 0, 0, 0, 0.7f);
    drawRect(140, 40, 500, 440, 1);
    setColor(shapeColor, 0, 1, 1, 0.8f);
    drawRect(144, 44, 496, 436, 0);
    setTextColor(1, 1, 1, 1);
    drawText(200, 50, line(kMapHeader));
    drawText(360, 50, line(kTypeHeader));
    setColor(shapeColor, 0, 1, 1, 1);
    drawLine(150, 75, 490, 75);
    // With fewer than ten maps the loop ends early, so row 6 is not drawn when there are six maps.
    for (int r = 0; r < kCustomMapRows && r < mapCount; ++r) row(r, hover);
    setColor(shapeColor, 0, 1, 1, 1);
    drawLine(150, 335, 490, 335);
    arrows(hover);
    buttons(hover);
}
