#pragma once
#include <functional>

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
    // Main-loop passes until done() holds or the bound of real time ran out.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10);
};
