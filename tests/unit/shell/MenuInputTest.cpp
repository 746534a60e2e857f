/*
 * Feeds made-up key, button and motion events through the menu's input step and checks which of
 * them reach the current screen. The fixture gives the main menu two handlers that write their
 * names into a list, and the tunnel mode comes from a hook. Each test sets the globals that can
 * hold input back, runs one or more frames and compares the list, the cursor or the notice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "shell/DefaultKeys.h"
#include "shell/MenuInput.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/TextEntry.h"

namespace pin = platform::input;

namespace {
// Names are added in the order the handlers run, so comparisons also check that the mouse comes
// before the keys.
std::vector<std::string> handled;
int tunnel = 0;

class MenuInput : public ::testing::Test {
protected:
    void SetUp() override {
        pin::resetInput();
        ASSERT_EQ(initInput(), 1);
        setDefaultKeys();
        handled.clear();
        tunnel = 0;
        shellHooks = ShellHooks{};
        shellHooks.tunnelMode = [] { return tunnel; };
        clearScreenHandlers();
        setScreenHandlers(SCREEN_MAIN_MENU, {nullptr, nullptr, [] { handled.push_back("keys"); },
                                             [] { handled.push_back("mouse"); }});
        screenState = SCREEN_MAIN_MENU;
        textEntryActive = 0;
        noticeOpen = 0;
        inputCooldown = 0;
        // Not zero, so the reset to 0 that comes with closing a notice can be seen.
        menuTime = 50;
        menuCursorX = 310;
        menuCursorY = 230;
    }
    void TearDown() override {
        shellHooks = ShellHooks{};
        clearScreenHandlers();
        releaseInput();
        pin::resetInput();
    }
    static void key(int code, bool down) { pin::handleEvent(pin::makeKeyEvent(code, down)); }
    static void button(int b, bool down) { pin::handleEvent(pin::makeButtonEvent(b, down)); }
    static void move(int dx, int dy) { pin::handleEvent(pin::makeMotionEvent(dx, dy)); }
    // The menu frame's input step.
    static void frame() {
        // The mouse goes first, and the notice test depends on it: a click that closes the notice
        // leaves none open when the key step runs.
        dispatchMouseInput();
        handleMenuKeys();
    }
};
}  // namespace

TEST_F(MenuInput, WhatHoldsTheScreensInputBack) {
    struct Case {
        const char* what;
        int textEntry, tunnelMode, notice;
        float cooldown;
        std::vector<std::string> reached;
    } cases[] = {
        {"nothing", 0, 0, 0, 0, {"mouse", "keys"}},
        {"an open text entry keeps the keys only", 1, 0, 0, 0, {"mouse"}},
        {"the cooldown keeps the keys only", 0, 0, 0, 0.5f, {"mouse"}},
        {"the moving tunnel keeps both", 0, 3, 0, 0, {}},
        {"an open notice takes both", 0, 0, 1, 0, {}},
    };
    // No event is sent here: the handlers run on each frame that lets them through, whether or not
    // anything was pressed.
    for (const Case& c : cases) {
        handled.clear();
        textEntryActive = c.textEntry;
        tunnel = c.tunnelMode;
        noticeOpen = c.notice;
        inputCooldown = c.cooldown;
        frame();
        EXPECT_EQ(handled, c.reached) << c.what;
    }
}

TEST_F(MenuInput, TheCursorMovesEvenWhileTheScreensGetNothing) {
    tunnel = 1;
    textEntryActive = 1;
    // From the start at 310, 230 this leads to 310 + 25 = 335 and 230 - 40 = 190.
    move(25, -40);
    button(1, true);
    frame();
    EXPECT_EQ(menuCursorX, 335);
    EXPECT_EQ(menuCursorY, 190);
    EXPECT_EQ(leftClick, 1) << "the click is seen by the poll";
    EXPECT_TRUE(handled.empty()) << "but reaches no screen during the tunnel";
    button(1, false);
    frame();
}

TEST_F(MenuInput, TheNoticeClosesOnEnterSpaceEscapeOrAClick) {
    struct Case {
        const char* what;
        int keyCode;  // 0: none
        int mouseButton;  // 0: none
        int stillOpen;
    } cases[] = {
        {"Enter", 28, 0, 0}, {"Space", 57, 0, 0}, {"Escape", 1, 0, 0},       {"left click", 0, 1, 0},
        {"right click", 0, 2, 0}, {"another key", 30, 0, 1}, {"middle click", 0, 3, 1},
    };
    for (const Case& c : cases) {
        noticeOpen = 1;
        menuTime = 50;
        handled.clear();
        if (c.keyCode) key(c.keyCode, true);
        if (c.mouseButton) button(c.mouseButton, true);
        frame();
        EXPECT_EQ(noticeOpen, c.stillOpen) << c.what;
        // Closing sets the menu time back to 0, while a key or button that does not close leaves
        // the 50 alone.
        EXPECT_FLOAT_EQ(menuTime, c.stillOpen ? 50.0f : 0.0f) << c.what;
        // The key step follows the mouse step, so after a closing click the screen's keys run.
        EXPECT_EQ(std::count(handled.begin(), handled.end(), "mouse"), 0) << c.what << ": the click stays with the notice";
        if (c.keyCode) {
            EXPECT_TRUE(handled.empty()) << c.what << ": the closing key stays with the notice";
        }
        // The release and the extra frame let the next case begin with nothing held, as only a new
        // press closes a notice.
        if (c.keyCode) key(c.keyCode, false);
        if (c.mouseButton) button(c.mouseButton, false);
        frame();
        noticeOpen = 0;
    }
}

TEST_F(MenuInput, AHeldKeyClosesOneNoticeOnly) {
    noticeOpen = 1;
    key(28, true);
    frame();
    ASSERT_EQ(noticeOpen, 0);
    // Enter has not been released, so this frame holds no new press and the second notice has to
    // stay.
    noticeOpen = 1;  // a second notice while Enter is still held
    frame();
    EXPECT_EQ(noticeOpen, 1);
    key(28, false);
}

TEST_F(MenuInput, StatesWithoutHandlersTakeNothing) {
    // The fixture cleared the handler table and filled in the main menu alone, so this screen has
    // none. The number 12345 below is no screen at all and has to be turned away before any
    // handler is looked up.
    screenState = SCREEN_LOADING;
    frame();
    screenState = 12345;
    frame();
    EXPECT_TRUE(handled.empty());
}
