/*
 * Creates the main window on an offscreen driver and drives its messages from the test's own loop.
 * Construction resets the hooks, installs the network ones and then creates the window; a failure
 * leaves mainWindow null, which ok reports. Both pumpUntil forms repeat pumpOnce, one limited by
 * real time and the other by a second program's progress.
 */
#include "tests/support/TestMainWindow.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/GL.h"
#include "net/NetInstall.h"
#include "platform/window/Window.h"
#include "shell/MainWindow.h"
#include "shell/ShellHooks.h"

namespace {
intptr_t testProc(platform::Window* w, unsigned message, uintptr_t wParam, intptr_t lParam) {
    // Answered here so that destruction never reaches the real window procedure.
    if (message == platform::kMsgDestroy) return 1;
    return mainWindowProc(w, message, wParam, lParam);
}
}  // namespace

TestMainWindow::TestMainWindow() {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    shellHooks = ShellHooks{};
    installNet();
    if (platform::registerWindowClass("QORVTEST", testProc))
        mainWindow = platform::createWindow("QORVTEST", "QORV", 640, 480);
}

TestMainWindow::~TestMainWindow() {
    if (mainWindow) {
        // The device goes first, while its native window still exists.
        qgl::releaseDevice(platform::nativeWindow(mainWindow));
        platform::destroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    shellHooks = ShellHooks{};
}

bool TestMainWindow::ok() const { return mainWindow != nullptr; }

namespace {
void pumpOnce() {
    callHook(shellHooks.pollLobbyLinks);
    callHook(shellHooks.answerSessionJoins);
    platform::pumpEvents();
    platform::Message m;
    // Quit messages are taken off the queue and dropped, so they cannot end the test's loop.
    while (platform::peekMessage(m))
        if (m.message != platform::kMsgQuit) platform::dispatchMessage(m);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
}  // namespace

bool TestMainWindow::pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pumpOnce();
    }
    return true;
}

bool TestMainWindow::pumpUntil(const std::function<bool()>& done, ProgramRun& program, Passes bound) {
    // The poll time is zero because pumpOnce already sleeps a millisecond; the second done()
    // notices at once what that pass brought.
    return waitUntil(
        program,
        [&] {
            if (done()) return true;
            pumpOnce();
            return done();
        },
        bound, std::chrono::milliseconds(0));
}
