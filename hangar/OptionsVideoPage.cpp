// The options screen's video page: display mode, colour depth, polygon detail, filtering,
// mipmapping, the frame-rate display and the simple menu. A change the display must be set up
// again for restarts the program.
#include "engine/GL.h"
#include "engine/Input.h"
#include "hangar/OptionsDraw.h"
#include "hangar/OptionsScreen.h"
#include "shell/ConfigFile.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/InterfaceText.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/Startup.h"

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2;
constexpr int kTitleLine = 181, kFirstRowLine = 182, kApplyLine = 189, kCancelLine = 190;
constexpr int kRows = 7;
// These follow directly on the rows, whose areas 0 to 6 are the row numbers themselves.
constexpr int kApplyArea = 7, kCancelArea = 8;
constexpr Rect kApply{200, 386, 320, 418};
constexpr Rect kCancel{340, 386, 460, 418};

OptionsScreenState& s = optionsScreen;

// Rows are 40 apart but only reach 32 down, so there are gaps that hit nothing: row 0 ends at y
// 122 and row 1 starts at 130.
Rect rowArea(int row) { return {110, 90 + 40 * row, 490, 122 + 40 * row}; }

// The switches of rows 1 to 6, in row order.
int* rowSwitch(int row) {
    // The pointers lead into the working copy, so a caller flips the setting in place. Row 0 is
    // the display mode, not a switch, and gives null. The order must match the rows' text lines.
    VideoSettings& v = s.videoWork;
    int* const switches[kRows - 1] = {&v.colorDepth, &v.polygonDetail, &v.linearFiltering,
                                      &v.mipmapping, &v.viewFps,       &v.simpleMenu};
    return row >= 1 && row < kRows ? switches[row - 1] : nullptr;
}

const char* rowValue(int row) {
    const VideoSettings& v = s.videoWork;
    // A stored mode outside the table shows as empty text.
    if (row == 0) return v.videoMode >= 0 && v.videoMode < kVideoModes ? videoModeLabels[v.videoMode] : "";
    // Row 0 has returned by now and the drawing loop stops at row 6, so the pointer is not null
    // here. Any value but 0 counts as on.
    const int on = *rowSwitch(row) != 0 ? 1 : 0;
    if (row == 1) return s.depthLabels[on];
    if (row == 2) return s.detailLabels[on];
    return s.switchLabels[on];
}

void cancelPage() {
    playInterfaceSound(kSoundSelect);
    closeOptionsPage();
}
}  // namespace

int videoPageAreaAt(int x, int y) {
    for (int row = 0; row < kRows; ++row)
        if (optionsRectHolds(rowArea(row), x, y)) return row;
    if (optionsRectHolds(kApply, x, y)) return kApplyArea;
    if (optionsRectHolds(kCancel, x, y)) return kCancelArea;
    return -1;
}

void applyVideoPage() {
    playInterfaceSound(kSoundSelect);
    const VideoSettings& before = s.videoBefore;
    videoSettings = s.videoWork;
    // Saved before the choice between closing and quitting, so both ways out keep the new
    // settings.
    saveConfig(dataFolder);
    const VideoSettings& now = videoSettings;
    // Values are compared, not clicks: a mode changed and then changed back needs no restart.
    // Polygon detail, the frame-rate display and the simple menu are left out, so changing only
    // those just closes the page.
    if (now.videoMode == before.videoMode && now.colorDepth == before.colorDepth &&
        now.linearFiltering == before.linearFiltering && now.mipmapping == before.mipmapping)
        closeOptionsPage();
    else
        postQuit(EXIT_RESTART);
}

void videoPageMouse() {
    if (rightClick) {
        closeOptionsPage();
        return;
    }
    if (!leftClick) return;
    const int area = videoPageAreaAt(menuCursorX, menuCursorY);
    if (area == 0) {
        // Goes round the eight modes: 6 gives 7, 7 gives 0, and a negative or too large value also
        // restarts at 0.
        s.videoWork.videoMode = s.videoWork.videoMode >= kVideoModes - 1 || s.videoWork.videoMode < 0
                                    ? 0
                                    : s.videoWork.videoMode + 1;
        playInterfaceSound(kSoundMove);
    } else if (area >= 1 && area < kRows) {
        // Areas 1 to 6 are exactly the rows that have a switch, so no null comes back.
        int* value = rowSwitch(area);
        *value = *value ? 0 : 1;
        // The tunnel draws simply at once; cancel leaves it so for the rest of the run.
        if (area == kRows - 1) simpleMenu = simpleMenu ? 0 : 1;
        playInterfaceSound(kSoundMove);
    } else if (area == kApplyArea) {
        applyVideoPage();
    } else if (area == kCancelArea) {
        cancelPage();
    }
}

void videoPageKeys() {
    if (panelBusy) return;
    // The keys are read before any is acted on, and apply wins if cancel or escape is pressed with
    // it.
    const bool apply = isKeyPressed(keys.letters['A' - 'A']);
    const bool cancel = isKeyPressed(keys.letters['C' - 'A']);
    const bool escape = isKeyPressed(keys.escape);
    if (apply)
        applyVideoPage();
    else if (cancel || escape)
        cancelPage();
}

void drawVideoPage() {
    const int hovered = videoPageAreaAt(menuCursorX, menuCursorY);
    drawOptionsPanelBackground(kVideoPanel);
    setTextColor(0, 1, 1, 1);
    drawTextMedium(180, 46, optionsLine(kTitleLine));
    for (int row = 0; row < kRows; ++row) {
        const int y = 98 + 40 * row;
        // Set again for each row, because a hovered value leaves the text colour orange and the
        // next label would take it over.
        setTextColor(0, 1, 1, 1);
        drawText(180, y, optionsLine(kFirstRowLine + row));
        drawOptionValue(330, y, rowValue(row), hovered == row);
    }
    drawOptionsButton(kApply, kApplyLine, hovered == kApplyArea);
    drawOptionsButton(kCancel, kCancelLine, hovered == kCancelArea);
    drawFrameCorners(kVideoPanel.left, kVideoPanel.top, kVideoPanel.right, kVideoPanel.bottom);
}
