#pragma once
#include <cstdint>

// Keyboard and mouse as polled devices. The state is fed from the window's events
// (SdlInput.h) and read here by the game, which never sees the events themselves.
// Keys are numbered by the PC scan codes the game's key bindings store (1 Escape, 28 Enter, ...).
// A key or button pressed and released within one pass of events reads as held for that pass.
namespace platform::input {

inline constexpr int kKeyStateSize = 256;
inline constexpr int kMouseButtons = 4;
inline constexpr int kWheelNotch = 120;  // wheel movement per notch

enum class ReadResult {
    ok,
    lost,      // the device lost its input (focus went away); acquire it again
    noDevice,  // the device is not created
};

// Relative movement since the previous read; buttons have bit 7 set while held.
struct MouseReading {
    int32_t x = 0;
    int32_t y = 0;
    int32_t wheel = 0;  // positive away from the user, kWheelNotch per notch
    uint8_t buttons[kMouseButtons] = {};
};

// Devices. A created device starts acquired when the window has the focus; losing the
// focus unacquires both, and acquiring succeeds only while the window has it.
bool createKeyboard();
void releaseKeyboard();
bool keyboardCreated();
bool acquireKeyboard();
ReadResult readKeyboard(uint8_t state[kKeyStateSize]);

bool createMouse();  // relative mouse mode while it exists
void releaseMouse();
bool mouseCreated();
bool acquireMouse();
ReadResult readMouse(MouseReading& reading);

// The key as it is now (a tap of this pass reads as held), whatever the devices do.
bool isKeyHeld(int scanCode);
// A mouse button likewise (0 left, 1 right, 2 middle, 3 first side button).
bool isButtonHeld(int button);
// Presses since the start (they wrap), so that a caller asking at its own pace can tell that a
// key went down and up again between two of its questions. 0 outside the codes.
uint32_t keyPressCount(int scanCode);
uint32_t buttonPressCount(int button);

// The pointer as a point of the game window: moved by the mouse's motion, kept inside the
// window the motion came from, and set by the game. Recorded whether or not a mouse device exists.
struct CursorPoint {
    int32_t x = 0;
    int32_t y = 0;
};
CursorPoint cursorPosition();
void setCursorPosition(int x, int y);

bool hasFocus();

// The pointer of the game's window. While the window has the focus and the game steers by
// the mouse, or always on the whole desktop, it is held: hidden, kept in the window, only its
// motion read. Otherwise it is free to leave the window, and the game's cursor follows it.
// Losing the focus lets it go.
void steerByMouse(bool on);
bool pointerHeld();
// Where the free pointer is while it is over the window, as a point of the 640 x 480 picture
// the window shows (the bars beside the picture fall outside it), or where a button last went
// down on it since the last call; false while it is held or elsewhere. Scripted motion never
// puts it anywhere: it has no place on the screen.
bool freePointerPoint(CursorPoint& point);

// Back to the start state: no devices, nothing held, focus assumed (tests).
void resetInput();

}  // namespace platform::input
