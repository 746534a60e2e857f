// The Parts tab's page: category buttons, OK and Cancel, the part field with its arrows, the
// rotate button and the sheet of the chosen category.
#include <cstring>

#include "engine/GL.h"
#include "hangar/HangarScreen.h"
#include "hangar/SpecSheet.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"

using namespace qgl;

namespace {
// The language value that selects the English layout; any other value gets the Korean one.
constexpr int kEnglish = 2;

// Sets the current text colour, which stays in force for later text, so it is called ahead of each
// group that may differ.
void lit(bool on) {
    if (on)
        setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
    else
        setTextColor(0.0f, 0.6f, 0.6f, 1.0f);
}

void drawButtons(int hover) {
    const HangarState& h = hangar;
    const Rect& p = h.panel;
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    for (int k = 0; k < 6; ++k) {
        glColor4f(1.0f, 1.0f, 1.0f, k == h.partsCategory ? 0.8f : 0.4f);
        drawWideButton(p.left + 16, p.top + 64 + 48 * k, p.left + 176, p.top + 108 + 48 * k, 1);
    }
    for (int i = 0; i < 2; ++i) {
        // The hover codes come from partsTabButtonAt: 3 and 4 are these two buttons, 14 and 15 the
        // arrows below.
        glColor4f(1.0f, 1.0f, 1.0f, hover == 3 + i ? 0.8f : 0.4f);
        drawButton(p.left + 16 + 100 * i, p.bottom - 32, p.left + 112 + 100 * i, p.bottom, 1);
    }
    // Restores full opacity; otherwise the part field and the arrows would take on the alpha of
    // the last button.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawButton(p.left + 276, p.bottom - 32, p.left + 372, p.bottom, 1);
    drawLeftArrowButton(p.left + 228, p.bottom - 28, p.left + 276, p.bottom - 4, hover == 14 ? 1 : 0);
    drawRightArrowButton(p.left + 372, p.bottom - 28, p.left + 420, p.bottom - 6, hover == 15 ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
    drawRotateButton();
}

void drawLabels(int hover) {
    const HangarState& h = hangar;
    const Rect& p = h.panel;
    for (int k = 0; k < 5; ++k) {
        lit(k == h.partsCategory);
        drawText(p.left + 24, p.top + 68 + 48 * k, hangarText(281 + k));
    }
    lit(h.partsCategory == kSummaryCategory);
    drawTextMediumCentered(p.left + 16, p.top + 317, p.left + 176, hangarText(286));
    // The part names are left out until the preview is ready, while the category labels are always
    // drawn.
    if (h.previewReady) {
        lit(true);
        const char* names[5] = {partReadout.headName, partReadout.chestName, partReadout.armName, partReadout.legName,
                                partReadout.boosterName};
        for (int k = 0; k < 5; ++k) drawText(p.left + 40, p.top + 84 + 48 * k, names[k]);
    }
    for (int i = 0; i < 2; ++i) {
        lit(hover == 3 + i);
        drawTextMediumCentered(p.left + 16 + 100 * i, p.bottom - 24, p.left + 112 + 100 * i, hangarText(115 + i));
    }
    lit(true);
    drawTextMediumCentered(p.left + 276, p.bottom - 24, p.left + 372, hangarText(277));
}
}  // namespace

void drawSpecSheet() {
    const HangarState& h = hangar;
    const Rect& p = h.panel;
    const int R = p.right, T = p.top;
    beginHangar2D();
    const bool english = language == kEnglish;
    const int hover = partsTabButtonAt(menuCursorX, menuCursorY);
    drawButtons(hover);

    shapeColor = RealColor{0.1f, 0.2f, 0.5f, 0.5f};
    // The frame is sized for the summary's ten rows: at 20 pixels a row the last English one
    // starts at T + 256, and at 32 the last Korean value is at T + 375.
    drawRect(R - 220, T + 64, R + 4, T + (english ? 284 : 404), 1);
    shapeColor = RealColor{0.0f, 1.0f, 1.0f, 1.0f};
    drawRect(R - 216, T + 68, R, T + (english ? 280 : 400), 0);

    drawLabels(hover);

    SpecSheetInputs in;
    currentSpecSheetInputs(in);
    SpecSheetEntries sheet;
    // sheet needs no initial value, because the call clears it first.
    specSheetEntries(h.partsCategory, english, in, sheet);
    const bool booster = h.partsCategory == 4;
    for (int k = 0; k < sheet.count; ++k) {
        const SpecEntry& e = sheet.entries[k];
        if (english) {
            int y = T + 76 + 20 * k;
            // Row 6 would fall at T + 196, where the speed bonuses go, so it moves down 20 pixels.
            // The value of row 5 is also lowered, to T + 186, just above them.
            if (booster && k == 6) y = T + 216;
            setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
            drawTextSmall(R - 210, y, hangarText(e.labelLine));
            setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
            drawLabelRight(R - 4, booster && k == 5 ? T + 186 : y, e.value);
        } else {
            int labelY = T + 72 + 32 * k, valueY = T + 87 + 32 * k;
            // As in English, the last booster row makes way: its usual label position, T + 264,
            // would collide with the speed bonuses at T + 262.
            if (booster && k == 6) {
                labelY = T + 280;
                valueY = T + 295;
            }
            setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
            drawText(R - 210, labelY, hangarText(e.labelLine));
            setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
            drawText(R - 194, valueY, e.value);
            if (e.bonus[0]) {
                if (e.bonusYellow)
                    setTextColor(1.0f, 1.0f, 0.0f, 1.0f);
                else
                    setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
                // The bonus starts behind the value, counting 8 pixels a character: after "125.0"
                // it begins 40 pixels further right.
                drawText(R - 194 + 8 * static_cast<int>(std::strlen(e.value)), valueY, e.bonus);
            }
        }
    }
    if (booster) {
        if (english) {
            setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
            drawLabelRight(R - 4, T + 196, sheet.speedLine);
        } else {
            setTextColor(1.0f, 1.0f, 0.0f, 1.0f);
            // Starts 8 pixels left of the value column, so the first sign stands in front and the
            // digits begin in line with the values above.
            drawText(R - 202, T + 262, sheet.speedLine);
        }
    }
}
