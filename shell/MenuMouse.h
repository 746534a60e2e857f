#pragma once

// The menu mouse: a virtual cursor on the 640 x 480 screen, button levels and click edges,
// updated once per menu frame.
extern int menuCursorX, menuCursorY;
extern int wheelTurned;  // the last read had a wheel movement
extern int wheelSteps;   // that movement / -120: one notch toward the user gives 1
extern int leftButtonDown, rightButtonDown, middleButtonDown;  // 128 while held
extern int leftClick, rightClick, middleClick;                 // 1 in the poll the button went down
extern int leftClickLatch, rightClickLatch, middleClickLatch;

// Key handling of the menus stays off while this is above 0 (frame units).
extern float inputCooldown;

// Folds one mouse read (relative movement, wheel in 120 units per notch, button bytes with bit 7
// for down) into the menu mouse state; the cursor is kept on the screen outside a battle.
void applyMenuMouseRead(int dx, int dy, int wheel, const unsigned char buttons[3], bool inBattle);
