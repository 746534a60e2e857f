#pragma once
#include <functional>

#include "tests/support/ProgramRun.h"

// The game's main window in a test program: the real window procedure (except that its
// destruction does not end the program), with the network floor's hooks filled, and the
// main loop's passes that deliver its messages.
class TestMainWindow {
public:
    TestMainWindow();
    ~TestMainWindow();
    TestMainWindow(const TestMainWindow&) = delete;
    TestMainWindow& operator=(const TestMainWindow&) = delete;

    bool ok() const;
    // Main-loop passes until done() holds or the bound of real time ran out, for what this
    // process alone does.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10);
    // The same for what a program beside it answers: passes while that program advances,
    // false once it ended (done() asked once more), stalled or went past the bound.
    bool pumpUntil(const std::function<bool()>& done, ProgramRun& program, Passes bound);
};
