/*
 * Turns key states and cursor motion into the fields of ConsoleCommands. The key tests go through
 * the player's bindings for actions and through fixed keys for the digits and the mode key.
 * Turning works on the offset from the window centre, and each read moves the cursor back there,
 * so a second read in the same frame finds no motion.
 */
#include "battle/BattleKeys.h"

#include "engine/GlWindow.h"
#include "engine/Input.h"
#include "shell/DefaultKeys.h"
#include "shell/MenuMouse.h"
#include "world/Console.h"

namespace {
constexpr float kMaxTurnFrameSeconds = 0.2f;  // a longer frame turns nothing
}  // namespace

bool keyHeld(int code) { return code != 0 && isKeyDown(code); }
bool keyPressed(int code) { return code != 0 && isKeyPressed(code); }

bool actionHeld(KeyAction action) {
    // The two keys of action n lie side by side at 2n and 2n + 1: action 3 has entries 6 and 7.
    const bool a = keyHeld(keyBindings.keys[2 * action]);
    const bool b = keyHeld(keyBindings.keys[2 * action + 1]);
    return a || b;
}

bool actionPressed(KeyAction action) {
    const bool a = keyPressed(keyBindings.keys[2 * action]);
    const bool b = keyPressed(keyBindings.keys[2 * action + 1]);
    return a || b;
}

void readMovementKeys(ConsoleCommands& c) {
    c.fixedAltitude = actionHeld(ACTION_FIXED_ALTITUDE);
    c.stepLeft = actionHeld(ACTION_LEFT_STEP);
    c.stepRight = actionHeld(ACTION_RIGHT_STEP);
    c.moveForward = actionHeld(ACTION_FORWARD);
    c.moveBackward = actionHeld(ACTION_BACKWARD);
    c.moveUp = actionHeld(ACTION_MOVE_UP);
    c.moveDown = actionHeld(ACTION_MOVE_DOWN);
    c.showScore = actionHeld(ACTION_SCORE);
}

float mouseFactor() {
    // Sensitivity 50 is neutral: s is 1 and so is the factor.
    const float s = static_cast<float>(mouseSettings.sensitivity) * 0.02f;
    return (s * s + 1.0f) * 0.5f;
}

void takeCursorMotion(ConsoleCommands& c, int& dx, int& dy) {
    const int halfWidth = glWindowGetWidth() / 2;
    const int halfHeight = glWindowGetHeight() / 2;
    // The position is kept before the recentring below overwrites it.
    c.frameCursorX = menuCursorX;
    c.frameCursorY = menuCursorY;
    dx = menuCursorX - halfWidth;
    dy = menuCursorY - halfHeight;
    menuCursorX = halfWidth;
    menuCursorY = halfHeight;
}

void readCursorTurn(ConsoleCommands& c, float frameSeconds) {
    int dx = 0;
    int dy = 0;
    takeCursorMotion(c, dx, dy);
    // The cursor is already recentred, so a long frame's motion is dropped, not carried over. Both
    // deltas then keep what the caller put in c, and the factor still scales them.
    if (frameSeconds < kMaxTurnFrameSeconds) {
        c.pitchDelta = static_cast<float>(mouseSettings.convertMouse ? -dy : dy);
        c.turnDelta = static_cast<float>(-dx);
    }
    const float factor = mouseFactor();
    c.pitchDelta *= factor;
    c.turnDelta *= factor;
}

int pressedPlayerDigit(bool shift) {
    static constexpr int kKeyOrder[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    int chosen = 0;
    // The loop does not stop at a match: the last pressed key in this order wins, with 0 above the
    // rest. SHIFT with 3 gives 13 and returns 12; SHIFT with 7 stays 7 and returns 6.
    for (int digit : kKeyOrder) {
        if (!keyPressed(keys.digits[digit])) continue;
        if (digit == 0)
            chosen = 10;
        else if (shift && digit <= 6)
            chosen = digit + 10;
        else
            chosen = digit;
    }
    return chosen - 1;
}

void readOverlayModeKey(Console& c) {
    if (!keyPressed(keys.function[10])) return;
    // The two flags step through (0,0), (1,0), (1,1) and back to (0,0), so the message box stays
    // hidden in screenshot mode.
    if (c.hiddenMessageBox == 0) {
        c.hiddenMessageBox = 1;
        c.setCenterMessageBy("HIDDEN MESSAGE BOX MODE");
    } else if (c.screenshotMode == 0) {
        c.screenshotMode = 1;
        c.setCenterMessageBy("SCREENSHOT MODE");
    } else {
        c.hiddenMessageBox = 0;
        c.screenshotMode = 0;
        c.setCenterMessageBy("NORMAL MODE");
    }
}
