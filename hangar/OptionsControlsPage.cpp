// The options screen's controls page: the key of each action (two per action) in three
// columns, and the mouse settings in a fourth. Nothing reaches the bindings before apply.
#include <cstdio>

#include "engine/Input.h"
#include "hangar/KeyBindingEdit.h"
#include "hangar/OptionsScreen.h"
#include "shell/ConfigFile.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"

namespace {
constexpr int kSoundSelect = 0, kSoundCancel = 1, kSoundMove = 2, kSoundError = 6;
constexpr int kApplyArea = 4, kCancelArea = 5, kDefaultsArea = 6;
constexpr int kRows = 11;
constexpr int kMouseColumn = 3;
// The wait for a key scans codes from 2 up to and including this one.
constexpr int kLastWaitCode = 221;
enum { SLIDER_LEFT, SLIDER_RIGHT, SLIDER_BAR };

// Kept in area order, since a hit returns kApplyArea plus the index: the second rectangle gives 5,
// cancel.
constexpr Rect kButtons[3] = {{120, 392, 240, 424}, {260, 392, 380, 424}, {400, 392, 520, 424}};
// Indexed by the SLIDER_ values. The arrows share the edges x 304 and x 504 with the bar and are
// tested first, so those two columns of pixels belong to the arrows.
constexpr Rect kSlider[3] = {{240, 166, 304, 190}, {504, 166, 568, 190}, {304, 166, 504, 190}};

OptionsScreenState& s = optionsScreen;

bool holds(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }
Rect tabArea(int tab) { return {110 + 120 * tab, 46, 210 + 120 * tab, 66}; }
// Rows are 24 apart and end one pixel before the next begins, so no point falls in two of them:
// row 2 covers y 167 to 190, row 3 starts at 191.
Rect rowArea(int row) { return {88, 119 + 24 * row, 566, 142 + 24 * row}; }

void applyPage() {
    playInterfaceSound(kSoundSelect);
    applyControlsPage();
}

void cancelPage() {
    playInterfaceSound(kSoundSelect);
    closeOptionsPage();
}

// Only the working copy is passed on, so the defaults still need apply to reach the bindings, and
// cancel drops them.
void restoreDefaults() {
    playInterfaceSound(kSoundSelect);
    restoreDefaultKeys(s.controlsWork);
}

// The key goes to the column and row selected when the wait began. Both stay put meanwhile,
// because the mouse and key handlers skip selection while awaitingKey is set.
void endWaitWith(int code) {
    assignKey(code);
    s.awaitingKey = 0;
}

void toggle(int& value) {
    value = value ? 0 : 1;
    playInterfaceSound(kSoundSelect);
}

// What a click on a row of the mouse column does.
void mouseColumnRow(int row) {
    MouseSettings& m = s.controlsWork.mouse;
    if (row == 0) {
        toggle(m.convertMouse);
    } else if (row == 1) {
        toggle(m.smoothMouse);
    } else if (row == 2) {
        sensitivitySlider();
    } else if (row == 3 || row == 4) {
        // Steps through 0 to 7 and wraps: 6 gives 7, 7 gives 0, and a value outside the range,
        // such as -1 or 12, also starts again at 0.
        m.crosshair = m.crosshair >= 7 || m.crosshair < 0 ? 0 : m.crosshair + 1;
        playInterfaceSound(kSoundSelect);
    }
}

// The next selectable row from row in a direction, or row itself when there is none.
int nextSelectableRow(int row, int direction) {
    // Rows the column does not offer are stepped over: in column 2, going down from row 3 lands on
    // row 5. Starting from -1 with direction 1 tries row 0 first.
    for (int r = row + direction; r >= 0 && r < kRows; r += direction)
        if (selectableControlsRow(s.controlsColumn, r) == r) return r;
    return row;
}
}  // namespace

// Pure geometry: a row is reported even when the current column has nothing there. Callers that
// need a usable row pass the result through selectableControlsRow.
int controlsPageAreaAt(int x, int y) {
    for (int tab = 0; tab < 4; ++tab)
        if (holds(tabArea(tab), x, y)) return tab;
    for (int b = 0; b < 3; ++b)
        if (holds(kButtons[b], x, y)) return kApplyArea + b;
    for (int row = 0; row < kRows; ++row)
        if (holds(rowArea(row), x, y)) return kControlsFirstRowArea + row;
    return -1;
}

int sensitivitySliderAreaAt(int x, int y) {
    for (int i = 0; i < 3; ++i)
        if (holds(kSlider[i], x, y)) return i;
    return -1;
}

int sensitivityBarValueAt(int x) {
    // Two pixels make one unit, counted from 1: x 404 gives 1 + 50 = 51, and the right edge at 504
    // gives 101, cut to 100. No point on the bar gives 0; that takes the left arrow.
    const int value = 1 + static_cast<int>(static_cast<float>(x - kSlider[SLIDER_BAR].left) * 0.5f);
    return value > 100 ? 100 : value < 0 ? 0 : value;
}

int selectableControlsRow(int column, int row) {
    if (row < 0 || row >= kRows) return -1;
    switch (column) {
    case 0:
        return row > 9 ? -1 : row;
    case 1:
        return row;
    case 2:
        return row > 8 || row == 4 ? -1 : row;
    default:
        // The mouse column offers only rows 0 and 1 for selection. Its rows 2 to 4 still answer
        // clicks, because controlsPageMouse passes on the row under the cursor, not the selected
        // one.
        return row > 1 ? -1 : row;
    }
}

// A cursor outside the rows leaves the selection alone, so the keyboard can move it. Over a row
// the column lacks, the selection becomes -1.
void selectControlsRowAt(int x, int y) {
    if (s.awaitingKey) return;
    const int area = controlsPageAreaAt(x, y);
    if (area >= kControlsFirstRowArea) s.controlsRow = selectableControlsRow(s.controlsColumn, area - kControlsFirstRowArea);
}

void assignKey(int code) {
    // The mouse column has no action (-1): there the key is only taken from the others.
    const int slot = s.controlsColumn == kMouseColumn ? -1 : keyActionAt(s.controlsColumn, s.controlsRow);
    bindKeyToAction(s.controlsWork.keys, slot, code);
}

void applyControlsPage() {
    // saveConfig gets only the folder, not the working copy, so both records have to be updated
    // before it runs.
    keyBindings = s.controlsWork.keys;
    mouseSettings = s.controlsWork.mouse;
    saveConfig(dataFolder);
    closeOptionsPage();
}

void sensitivitySlider() {
    int& sensitivity = s.controlsWork.mouse.sensitivity;
    // Restarts the hold timer, so that the first repeat comes a full interval after the click.
    if (leftClick) menuTime = 0.0f;
    switch (sensitivitySliderAreaAt(menuCursorX, menuCursorY)) {
    case SLIDER_LEFT:
        if (sensitivity > 0) --sensitivity;
        // The arrow flashes even when the value already stands at its limit.
        s.flash = {0, kArrowFlashTime};
        break;
    case SLIDER_RIGHT:
        if (sensitivity < 100) ++sensitivity;
        s.flash = {1, kArrowFlashTime};
        break;
    case SLIDER_BAR:
        sensitivity = sensitivityBarValueAt(menuCursorX);
        break;
    default:
        break;
    }
}

void controlsPageMouse() {
    // Runs before the click is handled, so that a click acts on the row under the cursor and not
    // on one the keyboard chose earlier.
    selectControlsRowAt(menuCursorX, menuCursorY);
    // During a wait the mouse buttons and the wheel are keys to bind, so a right click binds here
    // and does not close the page. If several arrive together, the right button wins, then the
    // wheel, then the left button.
    if (s.awaitingKey) {
        if (rightClick)
            endWaitWith(kKeyRightButton);
        else if (wheelTurned && wheelSteps != 0)
            endWaitWith(wheelSteps < 0 ? kKeyWheelUp : kKeyWheelDown);
        else if (leftClick)
            endWaitWith(kKeyLeftButton);
        return;
    }
    if (rightClick) {
        closeOptionsPage();
        return;
    }
    const int area = controlsPageAreaAt(menuCursorX, menuCursorY);
    const int row = area >= kControlsFirstRowArea ? area - kControlsFirstRowArea : -1;
    if (!leftClick) {
        // A held slider steps again each time more than a frame unit has passed.
        if (leftButtonDown && s.controlsColumn == kMouseColumn && row == 2 && menuTime > 1.0f) {
            sensitivitySlider();
            menuTime = 0.0f;
        }
        return;
    }
    if (area >= 0 && area < 4) {
        playInterfaceSound(kSoundMove);
        s.controlsColumn = area;
        // The row is kept if the new column offers it, else nothing is selected: row 9 of column 0
        // becomes -1 in column 2.
        s.controlsRow = selectableControlsRow(area, s.controlsRow);
    } else if (area == kApplyArea) {
        applyPage();
    } else if (area == kCancelArea) {
        cancelPage();
    } else if (area == kDefaultsArea) {
        restoreDefaults();
    } else if (row >= 0) {
        if (s.controlsColumn == kMouseColumn) {
            mouseColumnRow(row);
        } else if (s.controlsRow >= 0) {
            playInterfaceSound(kSoundSelect);
            // The wait branch above is already passed in this call, so the click that starts the
            // wait is not bound in the same call.
            s.awaitingKey = 1;
        }
    }
}

void controlsPageKeys() {
    if (panelBusy) return;
    // Asked before the wait is looked at, so this key gives the error sound at any time and leaves
    // a running wait as it is.
    if (isKeyPressed(keys.function[0])) {
        playInterfaceSound(kSoundError);
        return;
    }
    if (s.awaitingKey) {
        // Tested before the scan, so escape ends the wait with the old keys kept and cannot itself
        // be bound.
        if (isKeyPressed(keys.escape)) {
            s.awaitingKey = 0;
            playInterfaceSound(kSoundCancel);
            return;
        }
        // The lowest pressed code wins, and one key ends the wait.
        for (int code = 2; code <= kLastWaitCode; ++code)
            if (code != kKeyF1 && isKeyPressed(code)) {
                playInterfaceSound(kSoundMove);
                endWaitWith(code);
                return;
            }
        return;
    }
    // Every key is asked each frame, so that each one's press latch clears once it is up.
    const bool enter = isKeyPressed(keys.enter), up = isKeyPressed(keys.up), down = isKeyPressed(keys.down);
    // The position of a letter is the column it opens: S is at index 1 and opens column 1.
    const char columnKeys[4] = {'M', 'S', 'I', 'U'};
    int column = -1;
    for (int c = 0; c < 4; ++c)
        if (isKeyPressed(keys.letters[columnKeys[c] - 'A']) && column < 0) column = c;
    const bool apply = isKeyPressed(keys.letters['A' - 'A']);
    const bool cancel = isKeyPressed(keys.letters['C' - 'A']);
    const bool escape = isKeyPressed(keys.escape);
    const bool defaults = isKeyPressed(keys.letters['D' - 'A']);

    // Without a selected row, enter is passed over and the other keys get their turn.
    if (enter && s.controlsRow >= 0) {
        // Enter does what a click on the selected row does.
        if (s.controlsColumn == kMouseColumn) {
            mouseColumnRow(s.controlsRow);
        } else {
            playInterfaceSound(kSoundMove);
            s.awaitingKey = 1;
        }
    } else if (up) {
        if (s.controlsRow >= 0) s.controlsRow = nextSelectableRow(s.controlsRow, -1);
    } else if (down) {
        // Needs no selected row: from -1 it moves to row 0.
        s.controlsRow = nextSelectableRow(s.controlsRow, 1);
    } else if (column >= 0) {
        playInterfaceSound(kSoundMove);
        s.controlsColumn = column;
        s.controlsRow = selectableControlsRow(column, s.controlsRow);
    } else if (apply) {
        applyPage();
    } else if (cancel || escape) {
        cancelPage();
    } else if (defaults) {
        restoreDefaults();
    }
}
