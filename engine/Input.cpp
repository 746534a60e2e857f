/*
 * Turns polled keyboard and mouse state into level and once-per-press answers over one code space.
 * A keyboard query reads the device at the moment of the call, while button and wheel queries
 * answer from what the last readMouseState derived, so that read has to come before them in each
 * round of polling. The latches are shared by all callers: the first to ask for a press takes it.
 */
#include "engine/Input.h"

#include <cstring>

#include "platform/input/Input.h"

namespace pin = platform::input;

MouseState mouseState;
int mouseButtonDown[3];
int mouseButtonWentDown[3];
int mouseWheelValue;

namespace {
// Indexed by KeyCode; 1 once isKeyPressed has handed the press out.
int pressLatches[256];
int clickLatches[3];  // a button held after its went-down read

void clearMouseState() {
    mouseState = MouseState{};
    for (int i = 0; i < 3; ++i) mouseButtonDown[i] = mouseButtonWentDown[i] = clickLatches[i] = 0;
    mouseWheelValue = 0;
}

// Relies on clickLatches from the previous read to tell a new press from a held one. A button down
// for three reads and then up gives mouseButtonWentDown 1, 0, 0, 0 and mouseButtonDown 1, 1, 1, 0.
void deriveMouseValues() {
    for (int i = 0; i < 3; ++i) {
        mouseButtonDown[i] = (mouseState.buttons[i] & 0x80) ? 1 : 0;
        // Freed on every read, or a second click would find the latch of the first still set and
        // go unreported.
        pressLatches[kMouseLeftCode + i] = 0;
        if (!mouseButtonDown[i]) {
            mouseButtonWentDown[i] = clickLatches[i] = 0;
        } else {
            mouseButtonWentDown[i] = clickLatches[i] ? 0 : 1;
            clickLatches[i] = 1;
        }
    }
    // Integer division drops part notches: 240 gives -2, -120 gives 1 and 60 gives 0.
    mouseWheelValue = mouseState.z / -120;
}

bool keyboardKeyDown(KeyCode code) {
    uint8_t keys[pin::kKeyStateSize];
    switch (pin::readKeyboard(keys)) {
        case pin::ReadResult::ok: return (keys[code] & 0x80) != 0;
        case pin::ReadResult::lost: pin::acquireKeyboard(); return false;
        case pin::ReadResult::noDevice: return false;
    }
    return false;
}
}  // namespace

int initInput(void* window, void* instance) {
    if (!createKeyboard(window)) return 0;
    if (!createMouse(window)) return 0;
    return 1;
}

int createKeyboard(void*) {
    if (pin::keyboardCreated()) return 1;
    if (!pin::createKeyboard()) return 0;
    // Only on a real creation, so a repeated call keeps the latches of keys still held.
    std::memset(pressLatches, 0, sizeof pressLatches);
    return 1;
}

int createMouse(void*) {
    if (pin::mouseCreated()) return 1;
    if (!pin::createMouse()) return 0;
    clearMouseState();
    return 1;
}

void releaseKeyboard() { pin::releaseKeyboard(); }

void releaseMouse() {
    pin::releaseMouse();
    clearMouseState();
}

void releaseInput() {
    releaseKeyboard();
    releaseMouse();
}

void acquireKeyboard() { pin::acquireKeyboard(); }

int acquireMouse() {
    if (!pin::mouseCreated()) return 0;
    pin::acquireMouse();
    return 1;
}

int readMouseState() {
    pin::MouseReading reading;
    switch (pin::readMouse(reading)) {
        case pin::ReadResult::noDevice:
            clearMouseState();
            return 1;
        case pin::ReadResult::lost: {
            // Lost input counts as nothing moved and nothing held, never as the last read again.
            bool acquired = pin::acquireMouse();
            // Deriving from an empty state also clears clickLatches, so a button still held when
            // input returns counts as a new press.
            mouseState = MouseState{};
            deriveMouseValues();
            return acquired ? 1 : 0;
        }
        case pin::ReadResult::ok: break;
    }
    mouseState.x = reading.x;
    mouseState.y = reading.y;
    mouseState.z = reading.wheel;
    std::memcpy(mouseState.buttons, reading.buttons, sizeof mouseState.buttons);
    deriveMouseValues();
    return 1;
}

int isKeyDown(KeyCode code) {
    if (code >= 0 && code <= kLastKeyboardCode) return keyboardKeyDown(code) ? 1 : 0;
    switch (code) {
        case kMouseLeftCode:
        case kMouseRightCode:
        case kMouseMiddleCode: return mouseButtonDown[code - kMouseLeftCode];
        case kWheelUpCode: return mouseWheelValue < 0 ? 1 : 0;
        case kWheelDownCode: return mouseWheelValue > 0 ? 1 : 0;
        default: return 0;
    }
}

int isKeyPressed(KeyCode code) {
    if (code >= 0 && code <= kLastKeyboardCode) {
        // Only a call that finds the key up rearms the latch; a key let go and pressed again
        // between two calls counts as one press.
        if (!keyboardKeyDown(code)) {
            pressLatches[code] = 0;
            return 0;
        }
        if (pressLatches[code]) return 0;
        pressLatches[code] = 1;
        return 1;
    }
    switch (code) {
        case kMouseLeftCode:
        case kMouseRightCode:
        case kMouseMiddleCode:
            // Once per went-down poll, to the first caller after it: a click is never lost to
            // the parity of the frames that ask.
            if (!mouseButtonWentDown[code - kMouseLeftCode] || pressLatches[code]) return 0;
            pressLatches[code] = 1;
            return 1;
        case kWheelUpCode:
            if (mouseWheelValue >= 0) {
                pressLatches[code] = 0;
                return 0;
            }
            if (pressLatches[code]) return 0;
            pressLatches[code] = 1;
            return 1;
        case kWheelDownCode: return mouseWheelValue > 0 ? 1 : 0;
        default: return 0;
    }
}
