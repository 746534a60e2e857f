// The Paint tab's page: the two colour boxes with their sliders, the part buttons, OK, Cancel and
// the rotate button.
#include <cstdio>

#include "engine/GL.h"
#include "hangar/HangarPreview.h"
#include "hangar/HangarScreen.h"
#include "hangar/OptionsDraw.h"
#include "hangar/PaintPage.h"
#include "shell/HangarSelection.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/MenuMouse.h"

using namespace qgl;

namespace {
// The colour stays set for the text calls that follow, so each caller sets it before drawing its
// label.
void current(bool on) {
    if (on)
        setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
    else
        setTextColor(0.0f, 0.6f, 0.6f, 1.0f);
}

// The track and its fill from the options button sheet, as the options screen's sliders, and
// the knob at the value.
void slider(const Rect& r, float t) {
    // A track 160 pixels wide at t 0.5 is filled for 80 pixels.
    const int width = static_cast<int>(t * static_cast<float>(r.right - r.left));
    const int knob = r.left + width;
    // The bar is inset by 4 pixels above and below, so the knob, which takes the full height,
    // stands out over it.
    drawSliderBar(Rect{r.left, r.top + 4, r.right, r.bottom - 4}, width, t);
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The knob is 10 pixels wide and centred on the end of the fill; at t 0 it reaches 5 pixels
    // left of the track.
    drawButton(knob - 5, r.top, knob + 5, r.bottom, 1);
    glDisable(GL_TEXTURE_2D);
}
}  // namespace

void drawPaintPage() {
    const HangarState& h = hangar;
    const Rect& p = h.panel;
    const int L = p.left, T = p.top, R = p.right, B = p.bottom;
    // A selection out of range shows the summary row's paint. The button highlights below compare
    // the raw h.paintPart instead of this value.
    const int part = h.paintPart >= 0 && h.paintPart <= kSummaryCategory ? h.paintPart : kSummaryCategory;
    beginHangar2D();
    const float* record = workingSelection.paint[part];

    shapeColor = RealColor{0.1f, 0.2f, 0.5f, 0.5f};
    // Two boxes 160 pixels high with a gap of 16, so the second repeats the first 176 pixels
    // lower.
    drawRect(R - 200, T + 48, R, T + 208, 1);
    drawRect(R - 200, T + 224, R, T + 384, 1);
    current(true);
    drawTextCentered(R - 200, T + 52, R, hangarText(491));
    drawTextCentered(R - 200, T + 228, R, hangarText(492));
    for (int colour = 0; colour < 2; ++colour) {
        for (int k = 0; k < 3; ++k) {
            // Slider numbers run through both colours: colour 1 with k 2 is slider 5. The label
            // texts depend on k alone and serve both colours.
            const int s = colour * 3 + k;
            char text[64];
            std::snprintf(text, sizeof text, "%s [%d]", hangarText(493 + k), shownPaintNumber(s, record[s]));
            // The first label sits 22 pixels below the top of its box in both cases: 70 - 48 and
            // 246 - 224.
            drawText(R - 192, T + (colour ? 246 : 70) + 48 * k, text);
        }
    }

    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    // Buttons 44 pixels high at a step of 48. The sixth, from T + 304 to T + 348, is the whole
    // mech's and gets its larger centred label separately below.
    for (int k = 0; k < 6; ++k) {
        glColor4f(1.0f, 1.0f, 1.0f, k == h.paintPart ? 0.8f : 0.4f);
        drawWideButton(L + 16, T + 64 + 48 * k, L + 176, T + 108 + 48 * k, 1);
    }
    glDisable(GL_TEXTURE_2D);
    for (int k = 0; k < 5; ++k) {
        current(k == h.paintPart);
        drawText(L + 24, T + 68 + 48 * k, hangarText(281 + k));
    }
    current(h.paintPart == kSummaryCategory);
    drawTextMediumCentered(L + 16, T + 317, L + 176, hangarText(286));
    // The part names are read from the readout once the preview is ready; until then the buttons
    // show their category labels alone.
    if (h.previewReady) {
        current(true);
        const char* names[5] = {partReadout.headName, partReadout.chestName, partReadout.armName, partReadout.legName,
                                partReadout.boosterName};
        for (int k = 0; k < 5; ++k) drawText(L + 40, T + 84 + 48 * k, names[k]);
    }

    // Entries 11 to 16 of paintButtons are the slider tracks, in slider order.
    for (int s = 0; s < kPaintSliders; ++s) slider(h.paintButtons[11 + s], sliderOfValue(s, record[s]));

    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    for (int i = 0; i < 2; ++i) {
        const Rect& r = h.paintButtons[3 + i];
        // The edges count as inside, so the button lights up with the cursor exactly on its
        // border.
        const bool over = menuCursorX >= r.left && menuCursorX <= r.right && menuCursorY >= r.top && menuCursorY <= r.bottom;
        glColor4f(1.0f, 1.0f, 1.0f, over ? 0.8f : 0.4f);
        drawButton(r.left, r.top, r.right, r.bottom, 1);
    }
    // Texturing goes off between the two loops because the buttons need the sheet bound and the
    // labels are drawn without it.
    glDisable(GL_TEXTURE_2D);
    for (int i = 0; i < 2; ++i) {
        const Rect& r = h.paintButtons[3 + i];
        current(true);
        drawTextMediumCentered(r.left, B - 24, r.right, hangarText(115 + i));
    }
    drawRotateButton();
}
