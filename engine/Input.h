#pragma once
#include <cstdint>

// Keyboard and mouse, polled. Keys and mouse buttons share one code space so that a key
// binding can name either.
using KeyCode = int;

// 0..249 are keyboard scan codes (1 Escape, 28 Enter, 57 Space, 200 up arrow, ...).
inline constexpr KeyCode kLastKeyboardCode = 249;
inline constexpr KeyCode kMouseLeftCode = 250;
inline constexpr KeyCode kMouseRightCode = 251;
inline constexpr KeyCode kMouseMiddleCode = 252;
inline constexpr KeyCode kWheelUpCode = 253;    // rolled forward, away from the user
inline constexpr KeyCode kWheelDownCode = 254;  // rolled backward, toward the user

// The mouse state of the last read: relative movement and button bytes (bit 7 = down).
struct MouseState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;  // wheel, 120 per notch, positive forward
    uint8_t buttons[4] = {};
};
extern MouseState mouseState;

// What each mouse read derives for the button and wheel codes: the level of buttons 0..2,
// a went-down flag set only by the read in which the button became pressed, and the
// wheel value z / -120 (negative after a forward roll of at least one notch).
extern int mouseButtonDown[3];
extern int mouseButtonWentDown[3];
extern int mouseWheelValue;

// The window and instance are accepted for the callers' sake; input comes from the event pump.
int initInput(void* window = nullptr, void* instance = nullptr);
int createKeyboard(void* window = nullptr);  // clears the press latches
int createMouse(void* window = nullptr);
void releaseKeyboard();
void releaseMouse();
void releaseInput();
void acquireKeyboard();
int acquireMouse();
int readMouseState();

int isKeyDown(KeyCode code);     // level
int isKeyPressed(KeyCode code);  // true once per press
