#include "platform/input/Input.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/input/SdlInput.h"
#include "platform/render/RenderDevice.h"

namespace platform::input {
namespace {

// PC set-1 scan codes, extended keys with bit 7 added, as the key bindings store them.
struct ScanPair {
    SDL_Scancode sdl;
    int code;
};
constexpr ScanPair kScanPairs[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112},  // kana
    {SDL_SCANCODE_INTERNATIONAL1, 115},  // ro
    {SDL_SCANCODE_INTERNATIONAL4, 121},  // convert
    {SDL_SCANCODE_INTERNATIONAL5, 123},  // no convert
    {SDL_SCANCODE_INTERNATIONAL3, 125},  // yen
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_STOP, 149},
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_MUTE, 160},
    {SDL_SCANCODE_CALCULATOR, 161},
    {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_KP_COMMA, 179},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_SYSREQ, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222},
    {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229},
    {SDL_SCANCODE_AC_BOOKMARKS, 230},
    {SDL_SCANCODE_AC_REFRESH, 231},
    {SDL_SCANCODE_AC_STOP, 232},
    {SDL_SCANCODE_AC_FORWARD, 233},
    {SDL_SCANCODE_AC_BACK, 234},
    {SDL_SCANCODE_COMPUTER, 235},
    {SDL_SCANCODE_MAIL, 236},
    {SDL_SCANCODE_MEDIASELECT, 237},
};

struct Tables {
    int fromSdl[SDL_NUM_SCANCODES] = {};
    SDL_Scancode toSdl[kKeyStateSize] = {};
    Tables() {
        for (const auto& p : kScanPairs) {
            fromSdl[p.sdl] = p.code;
            if (toSdl[p.code] == SDL_SCANCODE_UNKNOWN) toSdl[p.code] = p.sdl;
        }
    }
};
const Tables& tables() {
    static const Tables t;
    return t;
}

struct Device {
    bool created = false;
    bool acquired = false;
};

// A key or button as the reads see it. Pressed and released within one pass of events before
// any read saw it (a tap shorter than a frame: a slow frame, a remote desktop, scripted input),
// it reads as held for that pass, as a key held for one frame would; otherwise it reads as it is.
struct Level {
    uint8_t shown = 0;             // 0x80 while it reads as down
    bool pressedThisPass = false;  // went down in the events of this pass
    bool seen = false;             // a read saw it down since it went down
    bool upPending = false;        // a tap: up at the next pass
    void press() { shown = 0x80, pressedThisPass = true, seen = false, upPending = false; }
    void release() {
        if (shown && pressedThisPass && !seen)
            upPending = true;
        else
            shown = 0;
    }
    void read() { seen = seen || shown != 0; }
    // At the start of a pass of events: last pass's tap is over, read or not.
    void settle() {
        pressedThisPass = false;
        if (upPending) shown = 0, upPending = false;
    }
    void dropTap() {
        if (upPending) shown = 0, upPending = false;
    }
};

struct State {
    bool focused = true;
    Device keyboard;
    Device mouse;
    Level keys[kKeyStateSize];
    Level buttons[kMouseButtons];
    int32_t dx = 0, dy = 0, wheel = 0;  // movement since the last read
    CursorPoint cursor;
    bool steering = false;  // the game steers by the mouse
    bool held = false;      // the pointer is held (relative mouse mode)
    bool pressedFree = false;  // a button went down on the free pointer since the last look
    CursorPoint pressPoint;    // where, in the window
};
State state;
SDL_Window* attachedWindow = nullptr;
// Press counts are history, not state: a reset never takes them back.
uint32_t keyPresses[kKeyStateSize] = {};
uint32_t buttonPresses[kMouseButtons] = {};

void dropMouseMotion() { state.dx = state.dy = state.wheel = 0; }

void loseFocus() {
    state.focused = false;
    state.keyboard.acquired = false;
    state.mouse.acquired = false;
    // No release event reaches an unfocused window, so nothing may stay held.
    for (Level& k : state.keys) k = Level{};
    for (Level& b : state.buttons) b = Level{};
    dropMouseMotion();
}

int buttonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        default: return -1;
    }
}

// The cursor moved by one motion, held inside the window the motion belongs to (when it is known).
void moveCursorBy(const SDL_MouseMotionEvent& motion) {
    CursorPoint& c = state.cursor;
    c.x += motion.xrel;
    c.y += motion.yrel;
    int width = 0, height = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* window = SDL_GetWindowFromID(motion.windowID)) SDL_GetWindowSize(window, &width, &height);
    if (width > 0 && height > 0) {
        c.x = c.x < 0 ? 0 : (c.x >= width ? width - 1 : c.x);
        c.y = c.y < 0 ? 0 : (c.y >= height ? height - 1 : c.y);
    }
}

void setRelativeMouse(bool on) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

bool fullScreenWindow() {
    return attachedWindow && (SDL_GetWindowFlags(attachedWindow) & SDL_WINDOW_FULLSCREEN) != 0;
}

// A point of the window (in its own coordinates) as a point of the picture it shows; points
// on the bars beside the picture fall outside 0..639 x 0..479.
CursorPoint picturePoint(int x, int y) {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(attachedWindow, &w, &h);
    SDL_GL_GetDrawableSize(attachedWindow, &pw, &ph);
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return CursorPoint{x, y};
    const render::PictureRect r = render::pictureRectIn(pw, ph);
    if (r.width <= 0 || r.height <= 0) return CursorPoint{x, y};
    const double px = (static_cast<double>(x) * pw / w - r.x) * render::targetWidth / r.width;
    const double py = (static_cast<double>(y) * ph / h - r.y) * render::targetHeight / r.height;
    return CursorPoint{static_cast<int32_t>(std::floor(px)), static_cast<int32_t>(std::floor(py))};
}

// Held while the window has the focus and the game steers by the mouse, or always on the
// whole desktop, where nothing lies beside the window to reach.
void updateHold() {
    const bool hold = state.mouse.created && state.focused && (state.steering || fullScreenWindow());
    if (hold == state.held) return;
    state.held = hold;
    setRelativeMouse(hold);
}

}  // namespace

int scanCodeFromSdl(SDL_Scancode scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return tables().fromSdl[scancode];
}

SDL_Scancode sdlFromScanCode(int scanCode) {
    if (scanCode <= 0 || scanCode >= kKeyStateSize) return SDL_SCANCODE_UNKNOWN;
    return tables().toSdl[scanCode];
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int code = scanCodeFromSdl(event.key.keysym.scancode);
            if (code <= 0) break;
            if (event.type == SDL_KEYDOWN) {
                if (!event.key.repeat) ++keyPresses[code];
                state.keys[code].press();
            } else
                state.keys[code].release();
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int i = buttonIndex(event.button.button);
            if (i < 0) break;
            // The click lands where the button went down, however far the pointer went after
            // it within the frame.
            if (event.type == SDL_MOUSEBUTTONDOWN && !state.held && attachedWindow &&
                event.button.windowID == SDL_GetWindowID(attachedWindow)) {
                state.pressedFree = true;
                state.pressPoint = CursorPoint{event.button.x, event.button.y};
            }
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                ++buttonPresses[i];
                state.buttons[i].press();
            } else
                state.buttons[i].release();
            break;
        }
        case SDL_MOUSEMOTION:
            moveCursorBy(event.motion);
            // An unacquired mouse records nothing, so no jump follows a re-acquisition.
            if (state.mouse.acquired) {
                state.dx += event.motion.xrel;
                state.dy += event.motion.yrel;
            }
            break;
        case SDL_MOUSEWHEEL:
            if (state.mouse.acquired) {
                double notches = event.wheel.preciseY != 0.0f ? event.wheel.preciseY : event.wheel.y;
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                state.wheel += static_cast<int32_t>(std::lround(notches * kWheelNotch));
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) loseFocus();
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) state.focused = true;
            updateHold();
            break;
        default: break;
    }
}

void beginEventPass() {
    for (Level& k : state.keys) k.settle();
    for (Level& b : state.buttons) b.settle();
}

bool createKeyboard() {
    if (!state.keyboard.created) {
        state.keyboard.created = true;
        state.keyboard.acquired = state.focused;
        // Taps made while there was no keyboard (a text entry had the typing) are not replayed.
        for (Level& k : state.keys) k.dropTap();
    }
    return true;
}

void releaseKeyboard() { state.keyboard = Device{}; }

bool keyboardCreated() { return state.keyboard.created; }

bool acquireKeyboard() {
    if (!state.keyboard.created) return false;
    if (state.focused) state.keyboard.acquired = true;
    return state.keyboard.acquired;
}

ReadResult readKeyboard(uint8_t out[kKeyStateSize]) {
    std::memset(out, 0, kKeyStateSize);
    if (!state.keyboard.created) return ReadResult::noDevice;
    if (!state.keyboard.acquired) return ReadResult::lost;
    for (int i = 0; i < kKeyStateSize; ++i) {
        out[i] = state.keys[i].shown;
        state.keys[i].read();
    }
    return ReadResult::ok;
}

bool createMouse() {
    if (!state.mouse.created) {
        state.mouse.created = true;
        state.mouse.acquired = state.focused;
        dropMouseMotion();
        updateHold();
    }
    return true;
}

void releaseMouse() {
    state.mouse = Device{};
    updateHold();
    dropMouseMotion();
}

bool mouseCreated() { return state.mouse.created; }

bool acquireMouse() {
    if (!state.mouse.created) return false;
    if (state.focused && !state.mouse.acquired) {
        state.mouse.acquired = true;
        dropMouseMotion();
    }
    return state.mouse.acquired;
}

ReadResult readMouse(MouseReading& reading) {
    reading = MouseReading{};
    if (!state.mouse.created) return ReadResult::noDevice;
    if (!state.mouse.acquired) return ReadResult::lost;
    reading.x = state.dx;
    reading.y = state.dy;
    reading.wheel = state.wheel;
    for (int i = 0; i < kMouseButtons; ++i) {
        reading.buttons[i] = state.buttons[i].shown;
        state.buttons[i].read();
    }
    dropMouseMotion();
    return ReadResult::ok;
}

bool isKeyHeld(int scanCode) {
    if (scanCode <= 0 || scanCode >= kKeyStateSize) return false;
    state.keys[scanCode].read();
    return state.keys[scanCode].shown != 0;
}

bool isButtonHeld(int button) {
    if (button < 0 || button >= kMouseButtons) return false;
    state.buttons[button].read();
    return state.buttons[button].shown != 0;
}

uint32_t keyPressCount(int scanCode) { return scanCode > 0 && scanCode < kKeyStateSize ? keyPresses[scanCode] : 0; }

uint32_t buttonPressCount(int button) { return button >= 0 && button < kMouseButtons ? buttonPresses[button] : 0; }

CursorPoint cursorPosition() { return state.cursor; }

void setCursorPosition(int x, int y) { state.cursor = CursorPoint{x, y}; }

bool hasFocus() { return state.focused; }

void steerByMouse(bool on) {
    state.steering = on;
    updateHold();
}

bool pointerHeld() { return state.held; }

bool freePointerPoint(CursorPoint& point) {
    const bool pressed = state.pressedFree;
    state.pressedFree = false;
    if (state.held || !attachedWindow || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (pressed) {
        point = picturePoint(state.pressPoint.x, state.pressPoint.y);
        return true;
    }
    if (SDL_GetMouseFocus() != attachedWindow) return false;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    point = picturePoint(x, y);
    return true;
}

void attachWindow(SDL_Window* window) {
    attachedWindow = window;
    updateHold();
}

void resetInput() {
    if (state.held) setRelativeMouse(false);
    state = State{};
}

SDL_Event makeKeyEvent(int scanCode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sdlFromScanCode(scanCode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    return e;
}

SDL_Event makeMotionEvent(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

SDL_Event makeButtonEvent(int button, bool down) {
    static constexpr uint8_t kSdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = button >= 1 && button <= 3 ? kSdlButtons[button - 1] : 0;
    e.button.clicks = 1;
    return e;
}

SDL_Event makeWheelEvent(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.preciseY = static_cast<float>(notches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event makeFocusEvent(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

}  // namespace platform::input
