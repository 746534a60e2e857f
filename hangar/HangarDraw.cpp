// What the hangar's pages draw alike: the tab bar, labels and the rotate button.
#include <cstdio>
#include <cstring>

#include "engine/GL.h"
#include "hangar/HangarScreen.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/MainWindow.h"
#include "shell/MenuView.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
constexpr int kEnglish = 2;
constexpr int kRotateLabel = 287, kRotateOff = 118;
}  // namespace

// Size is that of the whole buffer, terminator included. What doesn't fit is cut and the result
// still ends in a zero: with 45 of 50 bytes used, at most 4 more characters are copied. A full
// buffer is left as it is.
void appendText(char* out, size_t size, const char* text) {
    const size_t used = strnlen(out, size);
    if (used + 1 >= size) return;
    const size_t length = strnlen(text, size - used - 1);
    std::memcpy(out + used, text, length);
    out[used + length] = '\0';
}

// A number outside the table yields an empty string, so callers can add an id or a kind to a base
// line without checking the sum.
const char* hangarText(int n) { return n >= 0 && n < kTextTableLines ? textTable[n] : ""; }

void drawLabel(int x, int y, const char* text) {
    if (language == kEnglish)
        drawTextSmall(x, y, text);
    else
        drawText(x, y, text);
}

void drawLabelRight(int x, int y, const char* text) {
    // Assumes a fixed width per character, 6 in the small font and 8 in the other, so the test
    // must follow the font choice in drawLabel. Four characters in the small font start 24 left of
    // x.
    const int width = static_cast<int>(std::strlen(text)) * (language == kEnglish ? 6 : 8);
    drawLabel(x - width, y, text);
}

// Leaves texturing off, so whoever draws buttons or images next has to switch it on.
void beginHangar2D() {
    setProjection(2);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
}

void drawHangarTabBar() {
    HangarState& h = hangar;
    beginHangar2D();
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    for (int i = 0; i < 3; ++i) {
        const Rect& r = h.partsButtons[i];
        // Tab numbers start at 1 and the buttons at 0, hence the offset.
        glColor4f(1.0f, 1.0f, 1.0f, h.tab == i + 1 ? 0.8f : 0.4f);
        drawButton(r.left, r.top, r.right, r.bottom, 1);
    }
    glDisable(GL_TEXTURE_2D);
    for (int i = 0; i < 3; ++i) {
        const Rect& r = h.partsButtons[i];
        if (h.tab == i + 1)
            setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
        else
            setTextColor(0.0f, 0.6f, 0.6f, 1.0f);
        drawTextMediumCentered(r.left, h.panel.top, r.right, hangarText(271 + i));
    }
}

void drawRotateButton() {
    const Rect& p = hangar.panel;
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 0.7f);
    drawButton(p.right - 160, p.bottom - 32, p.right, p.bottom, 1);
    glDisable(GL_TEXTURE_2D);
    char label[50] = {};
    appendText(label, sizeof label, hangarText(kRotateLabel));
    appendText(label, sizeof label, " ");
    appendText(label, sizeof label, hangarText(kRotateOff + (hangar.autoRotate ? 1 : 0)));
    setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
    drawTextMediumCentered(p.right - 160, p.bottom - 24, p.right, label);
}
