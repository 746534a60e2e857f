#pragma once
#include "shell/SettingsRecords.h"

class Console;
struct ConsoleCommands;

// What the battle's input and the replay's read of the devices alike.

// An action holds when either of its keys does; 0 is no key.
bool actionHeld(KeyAction action);
// Both keys are tested, so neither keeps a press for a later frame.
bool actionPressed(KeyAction action);
bool keyHeld(int code);
bool keyPressed(int code);

// The held keys of the free flight and the ranking board.
void readMovementKeys(ConsoleCommands& c);
// The cursor's offset from the window centre this frame as pitch and turn, scaled by the
// mouse's sensitivity (a frame of frameSeconds past the limit turns nothing); the cursor goes
// back to the centre.
void readCursorTurn(ConsoleCommands& c, float frameSeconds);
// The cursor's offset as readCursorTurn takes it, for the menu's steps.
void takeCursorMotion(ConsoleCommands& c, int& dx, int& dy);
// ((sensitivity x 0.02)^2 + 1) x 0.5: 0.5 at sensitivity 0, 2.5 at 100.
float mouseFactor();
// The player a digit key picks (0-15, SHIFT with 1-6 for 11-16), -1 for none.
int pressedPlayerDigit(bool shift);
// F11 steps through the hidden message box, the screenshot mode and back to normal.
void readOverlayModeKey(Console& c);
