/*
 * Runs an Xvfb process and acts on the windows of its display through Xlib. The server hands its
 * display number back over a pipe, and the name built from it is what a client then opens. From
 * there the client's calls share one connection, and without one they give false or 0. Most
 * results tell only that a request went out; whether a window obeyed has to be checked by a later
 * query. Clients should be closed before their server stops, since Xlib by default ends the
 * process when a connection breaks.
 */
#include "tests/support/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/process/Process.h"
#include "tests/support/ProgressWatch.h"

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }

// The title of a window (WM_NAME), or empty.
std::string windowTitle(Display* d, Window w) {
    // Xlib allocates the value, so it is copied by its length and then freed.
    XTextProperty prop{};
    std::string title;
    if (XGetWMName(d, w, &prop) && prop.value) {
        title.assign(reinterpret_cast<const char*>(prop.value), prop.nitems);
        XFree(prop.value);
    }
    return title;
}

// Searches depth first and stops at the first match. Depth counts the levels below the parent's
// children: from the root with 2 it looks at children, grandchildren and great-grandchildren,
// which reaches a window that a window manager has put inside a frame.
Window findIn(Display* d, Window parent, const std::string& title, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        // IsViewable means that the window and all its ancestors are mapped. A window that fails
        // the test is still descended into, and one that has vanished ends there because its tree
        // query fails.
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            windowTitle(d, children[i]) == title)
            found = children[i];
        else if (depth > 0)
            found = findIn(d, children[i], title, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

// Windows come and go while the tree is walked (the game's own short-lived ones); a request on
// one already gone is no failure of the test, where Xlib's default handler would end it.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// How far a masked channel must move right to start at bit 0: 0xff0000 gives 16 and 0xff gives 0.
// An empty mask also gives 0, where the loop would otherwise not end.
int channelShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return shift;
}
}  // namespace

bool XvfbServer::start(int width, int height, std::string& why) {
    stop();
    int fds[2];
    if (::pipe(fds) != 0) {
        why = "pipe failed";
        return false;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Only the read end closes on exec, because Xvfb must inherit the write end to report on it.
    // The parent's copy of the write end is closed after the spawn, so that the read below meets
    // the end of the pipe if the server dies.
    pid_ = platform::spawnProgram("/usr/bin/Xvfb",
                                  {"-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                                   "-noreset", "-br"},
                                  {}, &why);
    ::close(fds[1]);
    std::string number;
    // Waited for while the server starts up (its processor time grows), however slowly.
    uint64_t ticks = 0;
    auto grew = std::chrono::steady_clock::now();
    while (pid_ > 0 && number.find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() - grew < std::chrono::duration<double>(kStallSeconds)) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            // Any change in the tick count restarts the stall clock. The 100 ms poll above sets
            // how often it is looked at.
            if (const uint64_t now = processorTicksOf(pid_); now != ticks) ticks = now, grew = std::chrono::steady_clock::now();
            continue;
        }
        char c;
        // One byte at a time, so that nothing past the newline is taken. An end of the pipe or a
        // read error leaves the number without its newline, which counts as failure below.
        if (::read(fds[0], &c, 1) != 1) break;
        number += c;
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        if (why.empty()) why = "Xvfb did not report its display";
        stop();
        return false;
    }
    // The newline is the last byte read: "99\n" becomes ":99".
    number.pop_back();
    display_ = ":" + number;
    return true;
}

void XvfbServer::stop() {
    // The test matters beyond a repeated stop: kill with -1 would signal every process this user
    // may signal. Waiting afterwards collects the ended child.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        platform::waitProgram(pid_);
    }
    pid_ = -1;
    display_.clear();
}

XClient::~XClient() {
    if (display_) XCloseDisplay(dpy(display_));
}

bool XClient::open(const std::string& display) {
    if (display_) XCloseDisplay(dpy(display_));
    // The handler holds for the whole process, not just this connection. Failed requests therefore
    // show only in return values.
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(display.c_str());
    return display_ != nullptr;
}

unsigned long XClient::findWindow(const std::string& title) {
    if (!display_) return 0;
    Display* d = dpy(display_);
    return findIn(d, DefaultRootWindow(d), title, 2);
}

bool XClient::geometry(unsigned long window, int& x, int& y, int& width, int& height) {
    if (!display_ || !window) return false;
    Display* d = dpy(display_);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, window, &a)) return false;
    Window child = 0;
    // The window's own x and y are relative to its parent, which may be a frame, so its origin is
    // translated to root coordinates instead.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return false;
    width = a.width;
    height = a.height;
    return true;
}

bool XClient::captureScreen(Frame& out) {
    if (!display_) return false;
    Display* d = dpy(display_);
    const int screen = DefaultScreen(d);
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    const int rs = channelShift(image->red_mask), gs = channelShift(image->green_mask),
              bs = channelShift(image->blue_mask);
    out.width = w;
    out.height = h;
    // Rows from the top, three bytes a pixel without padding: on a screen 640 wide, pixel (2, 1)
    // starts at (640 + 2) * 3 = 1926.
    out.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            unsigned char* o = &out.rgb[(static_cast<size_t>(y) * w + x) * 3];
            // With the mask 0xff0000 the pixel 0x336699 gives a red of 0x33. The cast keeps 8
            // bits, which fits the channels of a 24-bit screen.
            o[0] = static_cast<unsigned char>((p & image->red_mask) >> rs);
            o[1] = static_cast<unsigned char>((p & image->green_mask) >> gs);
            o[2] = static_cast<unsigned char>((p & image->blue_mask) >> bs);
        }
    XDestroyImage(image);
    return true;
}

bool XClient::requestClose(unsigned long window) {
    if (!display_ || !window) return false;
    Display* d = dpy(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. The result
    // says only that the event could be sent, not that the window will close.
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XFlush(d);
    return sent;
}

bool XClient::tapKey(const char* keysymName) {
    if (!display_) return false;
    Display* d = dpy(display_);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) return false;
    KeySym sym = XStringToKeysym(keysymName);
    // A keycode names a key, not a character: "A" presses the A key without Shift. An unknown
    // name, or a keysym on no key, gives 0 and fails.
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (!code) return false;
    // No window manager hands out the focus: keys go to whatever the pointer is over unless
    // the game's window is given it, as a desktop gives a window the user clicked.
    if (const Window w = findIn(d, DefaultRootWindow(d), "QORV", 2)) XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    return true;
}

bool XClient::movePointer(int x, int y) {
    if (!display_) return false;
    Display* d = dpy(display_);
    // A warp, not XTEST's motion: the server keeps a warp inside a grab's confining window, as
    // it keeps the user's mouse, where XTEST's motion goes anywhere.
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    XFlush(d);
    return true;
}

bool XClient::pressButton(int button, bool down) {
    if (!display_) return false;
    Display* d = dpy(display_);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) return false;
    // A pressed button stays down until a second call releases it.
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), down ? True : False, 0);
    XFlush(d);
    return true;
}

bool XClient::pointerPosition(int& x, int& y) {
    if (!display_) return false;
    Display* d = dpy(display_);
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
}

bool XClient::pointerGrabbedElsewhere() {
    if (!display_) return false;
    Display* d = dpy(display_);
    // The grab is a probe. Refusals for other reasons, such as an invalid time, do not count as
    // another client's grab.
    const int result = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(d, CurrentTime);
    // Waits until the server has handled the release, so that the probe cannot get in the way of a
    // grab another client tries next.
    XSync(d, False);
    return result == AlreadyGrabbed || result == GrabFrozen;
}

bool XClient::windowManagerRunning() {
    if (!display_) return false;
    Display* d = dpy(display_);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    // The call also succeeds when the property is missing or of another type, but then returns no
    // items, hence the count test.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       count == 1;
    if (data) XFree(data);
    return found;
}

// The window has no destroy call here; the server removes it when this client's connection closes.
unsigned long XClient::openWindow(const std::string& title, int x, int y, int width, int height) {
    if (!display_) return 0;
    Display* d = dpy(display_);
    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0, BlackPixel(d, screen), WhitePixel(d, screen));
    if (!w) return 0;
    XStoreName(d, w, title.c_str());
    // A window that takes the keyboard focus itself, as an application's window does.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d, w, &hints);
    XMapRaised(d, w);
    XSync(d, False);
    return w;
}

bool XClient::activate(unsigned long window) {
    if (!display_ || !window) return false;
    Display* d = dpy(display_);
    if (!windowManagerRunning()) {
        // The server refuses the focus to a window that is not viewable, and that error is
        // ignored, so true does not prove that the focus moved.
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
        XSync(d, False);
        return true;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager or task bar: the user's own choice
    e.xclient.data.l[1] = CurrentTime;
    // Sent to the root with these masks because a window manager selects substructure redirection
    // there.
    const bool sent = XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                                 &e) != 0;
    XSync(d, False);
    return sent;
}

bool XClient::hasFocus(unsigned long window) {
    if (!display_ || !window) return false;
    Display* d = dpy(display_);
    Window focus = 0;
    int revert = 0;
    // With no focus, or with the focus following the pointer (PointerRoot), the loop below does
    // not run and the answer is false.
    XGetInputFocus(d, &focus, &revert);
    // The focus may rest on the window or on a child of it.
    for (Window w = focus; w && w != DefaultRootWindow(d) && w != PointerRoot;) {
        if (w == window) return true;
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &up, &children, &count)) return false;
        if (children) XFree(children);
        // Climbs one parent at a time until the given window or the root is met.
        w = up;
    }
    return false;
}
