/*
 * Turns raw mouse reads into a cursor position, button levels and click flags. A latch per button
 * makes a press count as one click until the release, however many reads it is held for.
 */
#include "shell/MenuMouse.h"

int menuCursorX = 320, menuCursorY = 240;
int wheelTurned = 0;
int wheelSteps = 0;
int leftButtonDown = 0, rightButtonDown = 0, middleButtonDown = 0;
int leftClick = 0, rightClick = 0, middleClick = 0;
int leftClickLatch = 0, rightClickLatch = 0, middleClickLatch = 0;
float inputCooldown = 0.0f;

namespace {
void updateButton(unsigned char state, int& down, int& click, int& latch) {
    down = (state & 0x80) ? 128 : 0;
    if (!down) {
        click = 0;
        latch = 0;
    } else if (!latch) {
        // Bytes 0x80, 0x80, 0 on three reads give click 1, 0, 0.
        click = 1;
        latch = 1;
    } else {
        click = 0;
    }
}
}  // namespace

void applyMenuMouseRead(int dx, int dy, int wheel, const unsigned char buttons[3], bool inBattle) {
    menuCursorX += dx;
    menuCursorY += dy;
    wheelTurned = wheel != 0;
    // Whole notches only: -120 gives 1, while 60 gives 0 although wheelTurned is 1.
    wheelSteps = wheel / -120;
    if (!inBattle) {
        if (menuCursorX < 0) menuCursorX = 0;
        if (menuCursorX > 630) menuCursorX = 630;
        if (menuCursorY < 0) menuCursorY = 0;
        if (menuCursorY > 474) menuCursorY = 474;
    }
    updateButton(buttons[0], leftButtonDown, leftClick, leftClickLatch);
    updateButton(buttons[1], rightButtonDown, rightClick, rightClickLatch);
    updateButton(buttons[2], middleButtonDown, middleClick, middleClickLatch);
}
