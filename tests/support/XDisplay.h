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

private:
    void* display_ = nullptr;  // Display*
};
