/*
 * Runs the game's single window on SDL behind a message queue and a window procedure. pumpEvents
 * gathers SDL events, scripted input, termination signals, due timers and socket activity and
 * turns them into queued messages; the caller then takes them with peekMessage and hands them to
 * dispatchMessage, which calls the procedure. One shared WindowSystem holds the queue, timers,
 * watched sockets and current window. A class must be registered before createWindow, which starts
 * the video system itself if needed. Calls that take a window compare it with the current one
 * where a stale pointer would matter, and destroying the window clears what was still waiting for
 * it.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/base/Counter.h"
#include "platform/base/MessageBox.h"
#include "platform/input/SdlInput.h"
#include "platform/render/RenderDevice.h"
#include "platform/window/FrameCapture.h"
#include "platform/window/InputScript.h"
#include "platform/window/TimerTable.h"

namespace platform {

struct Window {
    SDL_Window* sdl = nullptr;
    // Copied from the class at creation, so registering the class again does not change an
    // existing window.
    WindowProc proc = nullptr;
    std::string className;
};

namespace {
struct WatchedSocket {
    Window* window;
    int fd;
    unsigned message;
};

struct WindowSystem {
    bool videoReady = false;
    std::map<std::string, WindowProc> classes;
    Window* window = nullptr;  // the one window
    std::deque<Message> queue;
    TimerTable timers;
    std::vector<WatchedSocket> sockets;
    // Number of pumpEvents calls so far; scripted input is timed by it.
    int pass = 0;
};

WindowSystem& sys() {
    static WindowSystem s;
    return s;
}

// Set by SIGINT or SIGTERM; the next pump turns it into the window's close command.
volatile std::sig_atomic_t closeSignalled = 0;
// Makes the signal yield a single close command. closeSignalled itself stays set, since the
// handler uses it to recognise a second signal.
bool closeSignalTold = false;

void onTerminationSignal(int signalNumber) {
    if (closeSignalled) {
        // Asked twice: the game is not getting to its close, so the signal ends it.
        std::signal(signalNumber, SIG_DFL);
        // The signal is blocked while its own handler runs, so this one takes its default action
        // as the handler returns.
        std::raise(signalNumber);
        return;
    }
    closeSignalled = 1;
}

bool headlessDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// True when SDL_VIDEODRIVER names the driver (it may list several, comma-separated).
bool driverAsked(const char* name) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked || !name) return false;
    std::string list = asked;
    size_t start = 0;
    // For "x11,offscreen" the loop compares "x11", then "offscreen"; the last end is the list's
    // length, so start moves beyond it and the loop stops.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), name) == 0) return true;
        start = end + 1;
    }
    return false;
}

uint64_t nowMilliseconds() {
    uint64_t counter = 0;
    uint64_t frequency = counterFrequency();
    if (frequency == 0 || !readCounter(counter)) return 0;
    // Multiplied as double, because a large counter times 1000 could overflow 64 bits.
    return static_cast<uint64_t>(static_cast<double>(counter) * 1000.0 / static_cast<double>(frequency));
}

intptr_t packSize(int width, int height) {
    // Width in the low 16 bits, height in the next 16: 640 by 480 gives 0x01E00280.
    return static_cast<intptr_t>((width & 0xFFFF) | ((height & 0xFFFF) << 16));
}

void enqueue(Window* window, unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    sys().queue.push_back(m);
}

intptr_t keyModifiers(uint16_t mod) {
    intptr_t bits = 0;
    if (mod & KMOD_SHIFT) bits |= kKeyShift;
    if (mod & KMOD_CTRL) bits |= kKeyControl;
    if (mod & KMOD_ALT) bits |= kKeyAlt;
    return bits;
}

// Presented frames go to the capture of test runs, as 8-bit RGB.
void captureFrame(render::Device& device) {
    // The read-back and conversion run only if this frame is to be written, so other frames cost
    // no more than the count. The device is held by reference, which is enough as the callback is
    // used within this call.
    notePresentedFrame([&device](std::vector<uint8_t>& rgb, int& width, int& height) {
        std::vector<uint16_t> words;
        if (!device.readFrame(words)) return false;
        width = render::targetWidth;
        height = render::targetHeight;
        if (words.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
        rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        for (size_t i = 0; i < rgb.size() / 3; ++i) {
            uint16_t w = words[i];
            // Each word holds 5 bits of red, 6 of green and 5 of blue. Scaling by 255/31 and
            // 255/63 reaches both ends: red 31 becomes 255, red 16 becomes 131.
            rgb[i * 3] = static_cast<uint8_t>(((w >> 11) & 31) * 255 / 31);
            rgb[i * 3 + 1] = static_cast<uint8_t>(((w >> 5) & 63) * 255 / 63);
            rgb[i * 3 + 2] = static_cast<uint8_t>((w & 31) * 255 / 31);
        }
        return true;
    });
}

void translateEvent(const SDL_Event& e) {
    Window* w = sys().window;
    switch (e.type) {
    case SDL_QUIT:
        // The system's own close request, as the window's close command.
        if (w) enqueue(w, kMsgSysCommand, kSysCommandClose);
        break;
    case SDL_WINDOWEVENT:
        if (!w) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The game's area stays the target; the device shows it in the window's new size.
            enqueue(w, kMsgSize, 0, packSize(kClientWidth, kClientHeight));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            enqueue(w, kMsgPaint);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            enqueue(w, kMsgActivateApp, 1);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            enqueue(w, kMsgActivateApp, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            enqueue(w, kMsgSysCommand, kSysCommandClose);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (w)
            enqueue(w, e.type == SDL_KEYDOWN ? kMsgKeyDown : kMsgKeyUp,
                    static_cast<uintptr_t>(input::scanCodeFromSdl(e.key.keysym.scancode)), keyModifiers(e.key.keysym.mod));
        break;
    case SDL_TEXTINPUT:
        if (w) {
            // The text is copied into the message itself, because the SDL event is gone by the
            // time the message is dispatched.
            Message m;
            m.window = w;
            m.message = kMsgChar;
            size_t n = strnlen(e.text.text, sizeof m.text - 1);
            std::memcpy(m.text, e.text.text, n);
            m.text[n] = '\0';
            sys().queue.push_back(m);
        }
        break;
    default:
        // The type is handed out by SDL at run time, so it cannot be a case label.
        if (e.type == scriptQuitEventType() && w) enqueue(w, kMsgQuitRequest);
        break;
    }
}

void pollSockets() {
    auto& list = sys().sockets;
    if (list.empty()) return;
    std::vector<pollfd> fds;
    for (const WatchedSocket& s : list) fds.push_back({s.fd, POLLIN, 0});
    // A timeout of 0 keeps the pump from waiting; with nothing to report or an error, the watch
    // list stays as it is.
    if (::poll(fds.data(), fds.size(), 0) <= 0) return;
    std::vector<WatchedSocket> keep;
    for (size_t i = 0; i < list.size(); ++i) {
        const WatchedSocket& s = list[i];
        short re = fds[i].revents;
        // These two end the watch without a read attempt.
        bool closed = (re & (POLLERR | POLLNVAL)) != 0;
        bool readable = false;
        if (!closed && (re & (POLLIN | POLLHUP))) {
            char byte;
            // Peeking leaves the byte for the game. It also tells data from an end: a peer that
            // hung up with bytes left still counts as readable, and the close is told once a peek
            // returns 0.
            ssize_t n = ::recv(s.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0)
                readable = true;
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                closed = true;
        }
        if (closed) {
            // The entry is not kept, so a close is told once per watch. The descriptor is not
            // closed here.
            enqueue(s.window, s.message, static_cast<uintptr_t>(s.fd), kSocketClose);
            continue;
        }
        if (readable) enqueue(s.window, s.message, static_cast<uintptr_t>(s.fd), kSocketRead);
        keep.push_back(s);
    }
    list = keep;
}
}  // namespace

bool initWindowSystem() {
    // Repeated calls are cheap, which lets readDesktopMode and createWindow call this without
    // knowing who came first.
    if (sys().videoReady) return true;
    // Signals keep their usual meaning: a terminal's Ctrl+C or a kill ends the game.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "video: no display: %s\n", SDL_GetError());
        return false;
    }
    // SDL falls back on a driver without a screen; a player would see nothing at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (headlessDriver(driver) && !driverAsked(driver)) {
        // Undoes the successful init above, so a refused driver leaves video off and a later call
        // starts afresh.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        std::fprintf(stderr,
                     "video: no display (DISPLAY and WAYLAND_DISPLAY name none that can be opened); "
                     "SDL_VIDEODRIVER=offscreen runs without one\n");
        return false;
    }
    // The OpenGL driver stays loaded for the process: unloading it with each window would
    // leave the driver's own allocations unreachable.
    if (SDL_GL_LoadLibrary(nullptr) != 0) std::fprintf(stderr, "video: %s\n", SDL_GetError());
    sys().videoReady = true;
    render::setFrameListener(captureFrame);
    return true;
}

void shutdownWindowSystem() {
    auto& s = sys();
    // Comes first because the window procedure runs in it and may still post messages; the clears
    // below then drop those too, a quit message included.
    if (s.window) destroyWindow(s.window);
    s.queue.clear();
    s.sockets.clear();
    s.timers.clear();
    SDL_Event e;
    // Empties SDL's own queue, so a window made later does not receive events meant for this one.
    // videoReady stays set, as SDL is not shut down here.
    while (s.videoReady && SDL_PollEvent(&e)) {
    }
}

void closeOnTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted carry on after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool readDesktopMode(int& width, int& height, int& bits) {
    if (!initWindowSystem()) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return true;
}

bool registerWindowClass(const char* className, WindowProc proc) {
    if (!className || !proc) return false;
    sys().classes[className] = proc;
    return true;
}

Window* createWindow(const char* className, const char* title, int width, int height, WindowPlacement placement) {
    auto it = sys().classes.find(className ? className : "");
    // Only one window may exist at a time; a second request fails until the first is destroyed.
    if (it == sys().classes.end() || sys().window || !initWindowSystem()) return nullptr;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (placement == WindowPlacement::fullScreen) {
        // Made at the desktop's size from the start: asked for later, without a window manager
        // the request goes unheard while SDL believes it was done.
        SDL_DisplayMode desktop;
        // If the desktop size cannot be read, the caller's width and height stand.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            width = desktop.w;
            height = desktop.h;
        }
        x = y = 0;
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    }
    SDL_Window* sdl = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!sdl) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return nullptr;
    }
    // Typing reaches the game only while a text entry asks for it.
    SDL_StopTextInput();
    auto* window = new Window{sdl, it->second, it->first};
    // The window is made current before its procedure sees the create message, because setTimer,
    // watchSocket and postMessage refuse any other window.
    sys().window = window;
    setMessageBoxOwner(sdl);
    input::attachWindow(sdl);
    // A result of -1 refuses the window: it is detached from input and message boxes before the
    // SDL window goes, and the caller gets null.
    if (window->proc(window, kMsgCreate, 0, 0) == -1) {
        input::attachWindow(nullptr);
        setMessageBoxOwner(nullptr);
        sys().window = nullptr;
        SDL_DestroyWindow(sdl);
        delete window;
        return nullptr;
    }
    return window;
}

void showWindow(Window* window) {
    if (window && window->sdl) {
        SDL_ShowWindow(window->sdl);
        SDL_RaiseWindow(window->sdl);
    }
}

void destroyWindow(Window* window) {
    if (!window) return;
    // Sent while the window is still current, so the procedure can still stop timers or post
    // messages. The queue is filtered afterwards to catch what it posted here.
    window->proc(window, kMsgDestroy, 0, 0);
    auto& s = sys();
    // Quit messages stay, so a quit posted during the destroy call still reaches the message loop.
    std::erase_if(s.queue, [window](const Message& m) { return m.window == window && m.message != kMsgQuit; });
    std::erase_if(s.sockets, [window](const WatchedSocket& w) { return w.window == window; });
    // Timers carry no window of their own; with one window they all belong to it.
    s.timers.clear();
    if (s.window == window) s.window = nullptr;
    // Input and message boxes must let go of the SDL window before it is destroyed.
    input::attachWindow(nullptr);
    setMessageBoxOwner(nullptr);
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    delete window;
}

void* nativeWindow(Window* window) { return window ? window->sdl : nullptr; }

void readClientSize(Window* window, int& width, int& height) {
    // Reports the game's fixed area whatever the real window size; readWindowPixelSize gives the
    // actual drawable size.
    width = window ? kClientWidth : 0;
    height = window ? kClientHeight : 0;
}

void readWindowPixelSize(Window* window, int& width, int& height) {
    width = height = 0;
    if (window && window->sdl) SDL_GL_GetDrawableSize(window->sdl, &width, &height);
}

bool postMessage(Window* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    // The pointer is compared and not followed, so a window already destroyed is simply refused.
    if (!window || window != sys().window) return false;
    enqueue(window, message, wParam, lParam);
    return true;
}

// Takes its place behind messages already queued, with the exit code in wParam. It has no window,
// so dispatchMessage ignores it and the caller's loop must look for it.
void postQuitMessage(int exitCode) { enqueue(nullptr, kMsgQuit, static_cast<uintptr_t>(exitCode)); }

intptr_t sendMessage(Window* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (!window || window != sys().window) return 0;
    // Runs the procedure at once, ahead of anything queued, and returns its result.
    return window->proc(window, message, wParam, lParam);
}

void pumpEvents() {
    auto& s = sys();
    // Raised first, so the first pump is pass 1, the number scripts count from.
    ++s.pass;
    if (s.videoReady) {
        input::beginEventPass();
        // Pushed before the polling loop, so scripted input arrives in the same pass and takes the
        // same path as real input.
        pushScriptedEvents(s.pass);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            input::handleEvent(e);  // the polled keyboard and mouse
            translateEvent(e);
        }
    }
    // A signal that comes before there is a window is held until a later pump finds one.
    if (s.window && closeSignalled && !closeSignalTold) {
        closeSignalTold = true;
        enqueue(s.window, kMsgSysCommand, kSysCommandClose);
    }
    if (s.window) {
        for (unsigned id : s.timers.takeDue(nowMilliseconds())) enqueue(s.window, kMsgTimer, id);
    }
    pollSockets();
}

bool peekMessage(Message& out) {
    auto& q = sys().queue;
    // Does not pump; false means that everything gathered so far has been taken.
    if (q.empty()) return false;
    out = q.front();
    q.pop_front();
    return true;
}

intptr_t dispatchMessage(const Message& m) {
    Window* w = m.window;
    // A message may outlive its window, for example when it was taken from the queue before an
    // earlier one destroyed the window.
    if (!w || w != sys().window) return 0;
    // For typed text lParam points into m, so the procedure must copy the text if it needs it
    // after returning.
    intptr_t lParam = m.message == kMsgChar ? reinterpret_cast<intptr_t>(m.text) : m.lParam;
    return w->proc(w, m.message, m.wParam, lParam);
}

int pumpPassCount() { return sys().pass; }

bool setTimer(Window* window, unsigned id, uint32_t periodMs) {
    if (!window || window != sys().window) return false;
    sys().timers.set(id, periodMs, nowMilliseconds());
    return true;
}

bool killTimer(Window* window, unsigned id) {
    if (!window || window != sys().window) return false;
    // A tick may already be queued when its timer is stopped; without this the procedure would
    // still get it.
    std::erase_if(sys().queue, [id](const Message& m) { return m.message == kMsgTimer && m.wParam == id; });
    return sys().timers.kill(id);
}

bool watchSocket(Window* window, int socketFd, unsigned message) {
    if (!window || window != sys().window || socketFd < 0) return false;
    // Drops an earlier watch of the same socket and its queued messages, so a socket has one entry
    // and reports under the new message number.
    unwatchSocket(socketFd);
    sys().sockets.push_back({window, socketFd, message});
    return true;
}

void unwatchSocket(int socketFd) {
    auto& list = sys().sockets;
    for (const WatchedSocket& w : list) {
        if (w.fd != socketFd) continue;
        // Queued notices go too, since the system may give the same descriptor number to another
        // socket. This runs before the list is shortened, as w refers into the list.
        std::erase_if(sys().queue, [&w](const Message& m) {
            return m.message == w.message && m.wParam == static_cast<uintptr_t>(w.fd);
        });
    }
    std::erase_if(list, [socketFd](const WatchedSocket& s) { return s.fd == socketFd; });
}

void showSystemCursor(bool show) {
    if (sys().videoReady) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void holdScreenSaver(bool on) {
    if (!sys().videoReady) return;
    // Holding the screen saver means disabling it, so on and off look reversed here.
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace platform
