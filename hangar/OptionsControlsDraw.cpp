// The controls page's drawing: tabs, the rows of the active column with their two keys, the
// mouse settings with the sensitivity slider and the crosshair preview, and the buttons.
#include <cstdio>

#include "engine/GL.h"
#include "hangar/KeyBindingEdit.h"
#include "hangar/OptionsDraw.h"
#include "hangar/OptionsScreen.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KeyNameTable.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"

using namespace qgl;

namespace {
constexpr int kFirstTabLine = 202, kFirstHeadLine = 206, kApplyLine = 209, kCancelLine = 210, kDefaultsLine = 211;
constexpr int kRowHelpLine = 212, kWaitHelpLine = 213;
constexpr int kFirstRowLine[3] = {216, 231, 246};
constexpr int kFirstMouseLine = 261, kCrosshairLine = 264, kOffLine = 118, kOnLine = 119;
constexpr Rect kButtons[3] = {{120, 392, 240, 424}, {260, 392, 380, 424}, {400, 392, 520, 424}};
// The arrows touch the bar's ends. The bar is 200 pixels wide, two for each step of sensitivity up
// to 100.
constexpr Rect kSliderLeft{240, 166, 304, 190}, kSliderRight{504, 166, 568, 190}, kSliderBar{304, 166, 504, 190};
constexpr Rect kPreview{240, 190, 288, 238};

OptionsScreenState& s = optionsScreen;

// An empty place gives an empty string without asking the name table.
const char* keyName(int code) { return code == 0 ? "" : keyNameOf(code); }

// Fixed actions appear in red and in the medium font, which sets them apart from the rows that can
// be selected.
void drawKeys(int slot, int y, bool fixed) {
    const int* pair = &s.controlsWork.keys.keys[2 * slot];
    if (fixed) {
        setTextColor(1, 0, 0, 1);
        drawTextMedium(240, y, keyName(pair[0]));
        drawTextMedium(370, y, keyName(pair[1]));
        return;
    }
    setTextColor(1, 1, 1, 1);
    drawText(240, y, keyName(pair[0]));
    drawText(370, y, keyName(pair[1]));
}

// Rows are placed by their row number, not their order in the table, so row 3 is at y 194. An
// action with column -1 matches none of the three key columns.
void drawActionColumn(int column) {
    for (const KeyActionPlace& place : keyActionPlaces) {
        if (place.column != column) continue;
        const int y = 122 + 24 * place.row;
        setTextColor(0, 1, 1, 1);
        drawText(88, y, optionsLine(kFirstRowLine[column] + place.row));
        drawKeys(place.slot, y, place.fixed);
    }
}

void drawMouseColumn() {
    // Reads the working copy, so changes show here before they are applied.
    const MouseSettings& m = s.controlsWork.mouse;
    setTextColor(0, 1, 1, 1);
    for (int i = 0; i < 3; ++i) drawText(88, 122 + 24 * i, optionsLine(kFirstMouseLine + i));
    drawText(88, 206, optionsLine(kCrosshairLine));
    setTextColor(1, 1, 1, 1);
    drawText(240, 122, optionsLine(m.convertMouse ? kOnLine : kOffLine));
    drawText(240, 146, optionsLine(m.smoothMouse ? kOnLine : kOffLine));

    // The arrow number alone is not enough: it counts only while the flash timer runs.
    const bool flashing = s.flash.timer > 0.0f;
    drawSliderArrow(kSliderLeft, 0, flashing && s.flash.arrow == 0);
    drawSliderArrow(kSliderRight, 1, flashing && s.flash.arrow == 1);
    // The same value goes in as pixels and as a fraction: a sensitivity of 50 gives 100 pixels and
    // 0.5.
    drawSliderBar(kSliderBar, 2 * m.sensitivity, static_cast<float>(m.sensitivity) * 0.01f);

    // The preview's picture is looked up only when the crosshair changed.
    if (m.crosshair != s.previewedCrosshair && m.crosshair >= 0 && m.crosshair <= 7) {
        // The name takes 28 characters and its terminator, since the test above lets only one
        // digit through. A crosshair outside 0 to 7 keeps the picture found before.
        char name[40];
        std::snprintf(name, sizeof name, "texture/crosshair/crosshair%d", m.crosshair);
        s.crosshairTexture = interfaceTextureIdBy(name);
        s.previewedCrosshair = m.crosshair;
    }
    glColor4f(1, 1, 1, 1);
    drawImage(kPreview.left, kPreview.top, kPreview.right, kPreview.bottom, s.crosshairTexture);
}
}  // namespace

void drawControlsPage() {
    // Found once per frame, so the buttons and the help line answer to the same area.
    const int hovered = controlsPageAreaAt(menuCursorX, menuCursorY);
    drawOptionsPanelBackground(kControlsPanel);
    for (int tab = 0; tab < 4; ++tab) {
        if (tab == s.controlsColumn)
            setTextColor(0, 1, 1, 1);
        else
            setTextColor(0, 0.6f, 0.6f, 1);
        drawTextMedium(110 + 120 * tab, 48, optionsLine(kFirstTabLine + tab));
    }
    setColor(shapeColor, 0, 1, 1, 1);
    for (int y : {78, 110, 384}) drawLine(72, y, 558, y);
    setTextColor(0, 1, 1, 1);
    drawText(88, 90, optionsLine(kFirstHeadLine));
    drawText(240, 90, optionsLine(kFirstHeadLine + 1));
    drawText(370, 90, optionsLine(kFirstHeadLine + 2));

    // A negative row means nothing is selected. The bar is drawn before the rows so that their
    // text lies on top, and its colour changes while a key is awaited. Row 2 gives a top of 166, 4
    // pixels above its text at 170, and the height of 22 leaves a gap of 2 to the next row.
    if (s.controlsRow >= 0) {
        if (s.awaitingKey)
            setColor(shapeColor, 1, 0, 1, 0.3f);
        else
            setColor(shapeColor, 0, 0.5f, 1, 0.3f);
        const int top = 118 + 24 * s.controlsRow;
        drawRect(76, top, 554, top + 22, 1);
    }
    if (s.controlsColumn < 3)
        drawActionColumn(s.controlsColumn);
    else
        drawMouseColumn();

    const int lines[3] = {kApplyLine, kCancelLine, kDefaultsLine};
    // The buttons answer to areas 4, 5 and 6. None lights up while a key is awaited.
    for (int b = 0; b < 3; ++b) drawOptionsButton(kButtons[b], lines[b], !s.awaitingKey && hovered == 4 + b);

    // Waiting for a key takes precedence over hovering; -1 means no help line is drawn.
    const int help = s.awaitingKey ? kWaitHelpLine : hovered >= kControlsFirstRowArea ? kRowHelpLine : -1;
    if (help >= 0) {
        setTextColor(1, 1, 1, 1);
        drawTextCentered(0, 444, 640, optionsLine(help));
    }
    drawFrameCorners(kControlsPanel.left, kControlsPanel.top, kControlsPanel.right, kControlsPanel.bottom);
}
