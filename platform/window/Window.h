#pragma once
#include <cstdint>

namespace platform {

// The game window and its message queue. Messages reach the window procedure of the
// window's class: from the post queue, from SDL events, from timers and from watched
// sockets, all on the main thread and only while the main loop pumps.
enum : unsigned {
    kMsgCreate = 0x0001,
    kMsgDestroy = 0x0002,
    kMsgSize = 0x0005,       // lParam: client width | height << 16
    kMsgPaint = 0x000F,
    kMsgClose = 0x0010,
    kMsgQuit = 0x0012,       // wParam: the exit code; ends the main loop
    kMsgActivateApp = 0x001C,  // wParam: 1 gained, 0 lost the focus
    kMsgKeyDown = 0x0100,    // wParam: the game's key scan code, lParam: modifiers (kKey...)
    kMsgKeyUp = 0x0101,
    kMsgChar = 0x0102,       // lParam: const char* typed text (UTF-8), valid during dispatch
    kMsgSysCommand = 0x0112,  // wParam: the command (kSysCommandClose: the window is asked to close)
    kMsgTimer = 0x0113,      // wParam: timer id
    kMsgQuitRequest = 0x0401,  // a scripted quit: the game leaves as through its own quit choice
};
constexpr uintptr_t kSysCommandClose = 0xF060;
constexpr intptr_t kKeyShift = 1, kKeyControl = 2, kKeyAlt = 4;
// Socket notifications (the message given to watchSocket): wParam the socket, lParam the event.
constexpr intptr_t kSocketRead = 1, kSocketClose = 32;

// The game always draws 640 x 480; the window shows that target scaled.
constexpr int kClientWidth = 640, kClientHeight = 480;

struct Window;
using WindowProc = intptr_t (*)(Window* window, unsigned message, uintptr_t wParam, intptr_t lParam);

struct Message {
    Window* window = nullptr;
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    char text[32] = {};  // kMsgChar
};

// SDL video and events, once; false (reason on standard error) when there is no video.
// Without a display it fails too: SDL's headless drivers are taken only when SDL_VIDEODRIVER
// names them.
bool initWindowSystem();
// From now on SIGINT and SIGTERM reach the window as its close command, as the window
// manager's close request does; a second such signal ends the process at once.
void closeOnTerminationSignals();
// Closes the window and forgets every queued event, timer and socket (tests).
void shutdownWindowSystem();
// The desktop before the game changes anything.
bool readDesktopMode(int& width, int& height, int& bits);

bool registerWindowClass(const char* className, WindowProc proc);
// Where the window goes. fullScreen: the whole desktop at the desktop's own size (borderless at
// (0, 0), so it covers the screen with or without a window manager); centred: a window of the
// given size in the middle of the desktop.
enum class WindowPlacement { fullScreen, centred };

// The window, not yet shown. Its procedure gets kMsgCreate before this returns; a result of
// -1 from it fails the creation. Null on failure.
Window* createWindow(const char* className, const char* title, int width, int height,
                     WindowPlacement placement = WindowPlacement::centred);
void showWindow(Window* window);
// Sends kMsgDestroy, then closes the window.
void destroyWindow(Window* window);
void* nativeWindow(Window* window);  // the SDL_Window
// The game's client area: always the 640 x 480 target, whatever the window's real size.
void readClientSize(Window* window, int& width, int& height);
// The window's real size in pixels, as the window system has it now.
void readWindowPixelSize(Window* window, int& width, int& height);

bool postMessage(Window* window, unsigned message, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
intptr_t sendMessage(Window* window, unsigned message, uintptr_t wParam, intptr_t lParam);

// One pass of the main loop: scripted events of this pass, SDL events, due timers and
// socket readiness go into the queue; then peekMessage takes them in order.
void pumpEvents();
bool peekMessage(Message& out);
intptr_t dispatchMessage(const Message& message);
int pumpPassCount();

// At most one pending tick per timer; no catch-up after a stall.
bool setTimer(Window* window, unsigned id, uint32_t periodMs);
bool killTimer(Window* window, unsigned id);

// Readable data gives kSocketRead on every pass while it waits; a closed or failed link
// gives kSocketClose once, and the socket is no longer watched.
bool watchSocket(Window* window, int socketFd, unsigned message);
void unwatchSocket(int socketFd);

void showSystemCursor(bool show);
// The screen saver stays off while on is set.
void holdScreenSaver(bool on);

}  // namespace platform
