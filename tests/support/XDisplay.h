#pragma once
#include <string>

#include "tests/support/PngFrame.h"

// A private X server (Xvfb) with no window manager, for tests that need a real display. It
// picks its own display number; stopped with the object.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // One screen of width x height at 24 bits, black root. False (why says) when it cannot start.
    bool start(int width, int height, std::string& why);
    void stop();
    const std::string& display() const { return display_; }  // ":N"

private:
    int pid_ = -1;
    std::string display_;
};

// A client of an X display for checks, as a user or the window manager would act on a window.
class XClient {
public:
    XClient() = default;
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool open(const std::string& display);
    // A top-level window with this title, mapped; 0 when there is none.
    unsigned long findWindow(const std::string& title);
    // Position on the screen and size.
    bool geometry(unsigned long window, int& x, int& y, int& width, int& height);
    bool captureScreen(Frame& out);  // the root window, as a frame of the screen's size
    // The window manager's close request (WM_DELETE_WINDOW), as a close button sends it.
    bool requestClose(unsigned long window);
    // A key pressed and released at once (XTEST), by its keysym name ("Return").
    bool tapKey(const char* keysymName);

    // The pointer moved to a point of the screen, held in by a grab that confines it as the
    // user's mouse is; a button (1 left) pressed or released where it is (XTEST).
    bool movePointer(int x, int y);
    bool pressButton(int button, bool down);
    // Where the pointer is on the screen.
    bool pointerPosition(int& x, int& y);
    // Another client holds the pointer: a grab of this client's is refused (and one that is
    // taken is let go at once).
    bool pointerGrabbedElsewhere();
    // A window manager has announced itself on the root window (EWMH).
    bool windowManagerRunning();
    // A plain window of this client's, mapped at (x, y); 0 on failure.
    unsigned long openWindow(const std::string& title, int x, int y, int width, int height);
    // Asks the window manager to activate the window, as a task bar does; without one, the
    // focus is set directly.
    bool activate(unsigned long window);
    // The window that has the keyboard focus, or one of its ancestors is the given one.
    bool hasFocus(unsigned long window);

private:
    void* display_ = nullptr;  // Display*
};
