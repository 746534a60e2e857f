/*
 * Feeds applyMenuMouseRead hand-made movements, wheel values and button bytes, then checks the
 * cursor, click and wheel globals it leaves behind. That state outlives a test, so the cases that
 * depend on earlier buttons or on the cursor's place begin with resetMouse. The last test goes
 * through pollMenuMouse and the platform input layer instead, and puts back the screen and the
 * hook it replaced.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/input/Input.h"
#include "shell/MenuInput.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"

namespace {
// Reads all buttons as up without movement, so that the next press counts as a new edge and the
// cursor keeps the position set here.
void resetMouse() {
    menuCursorX = 310;
    menuCursorY = 230;
    const unsigned char up[3] = {};
    applyMenuMouseRead(0, 0, 0, up, false);
}
}  // namespace

TEST(MenuMouse, ClickEdgesOfAHeldButton) {
    struct Case {
        const char* held;    // per poll: 1 down, 0 up
        const char* clicks;  // expected click per poll
    } cases[] = {
        {"1111", "1000"},
        {"1101", "1001"},  // released and pressed again: another click
        {"0110", "0100"},
        {"1010", "1010"},
    };
    for (const auto& c : cases) {
        resetMouse();
        std::string clicks;
        for (const char* h = c.held; *h; ++h) {
            const unsigned char buttons[3] = {static_cast<unsigned char>(*h == '1' ? 0x80 : 0), 0, 0};
            applyMenuMouseRead(0, 0, 0, buttons, false);
            // Turns the click flag into a digit, so the polls "1101" build the string "1001".
            clicks += static_cast<char>('0' + leftClick);
            EXPECT_EQ(leftButtonDown, *h == '1' ? 128 : 0);
        }
        EXPECT_EQ(clicks, c.clicks) << c.held;
    }
}

TEST(MenuMouse, ButtonsAreApart) {
    resetMouse();
    // 0x7F sets every bit except bit 7, so the middle button must still read as up.
    const unsigned char right[3] = {0x00, 0x80, 0x7F};  // only bit 7 means down
    applyMenuMouseRead(0, 0, 0, right, false);
    EXPECT_EQ(leftClick, 0);
    EXPECT_EQ(rightClick, 1);
    EXPECT_EQ(rightButtonDown, 128);
    EXPECT_EQ(middleClick, 0);
    EXPECT_EQ(middleButtonDown, 0);
}

TEST(MenuMouse, WheelSteps) {
    struct Case {
        int wheel, steps, turned;
    } cases[] = {{-120, 1, 1}, {240, -2, 1}, {60, 0, 1}, {-250, 2, 1}, {0, 0, 0}};
    const unsigned char up[3] = {};
    for (const auto& c : cases) {
        applyMenuMouseRead(0, 0, c.wheel, up, false);
        EXPECT_EQ(wheelSteps, c.steps) << c.wheel;
        EXPECT_EQ(wheelTurned, c.turned) << c.wheel;
    }
}

TEST(MenuMouse, CursorStaysOnTheMenuScreen) {
    struct Case {
        int dx, dy;
        bool battle;
        int x, y;
    } cases[] = {
        {-1000, -1000, false, 0, 0}, {1000, 1000, false, 630, 474}, {5, -7, false, 315, 223},
        {1000, -1000, true, 1310, -770},  // not clamped during a stage
    };
    const unsigned char up[3] = {};
    for (const auto& c : cases) {
        resetMouse();
        // From 310,230 a move of 1000,1000 would reach 1310,1230 and is held at 630,474.
        applyMenuMouseRead(c.dx, c.dy, 0, up, c.battle);
        EXPECT_EQ(menuCursorX, c.x);
        EXPECT_EQ(menuCursorY, c.y);
    }
}

// The pointer is held only while a battle runs: not in the menus and not while a stage loads.
TEST(MenuMouse, TheGameHoldsThePointerOnlyInABattle) {
    namespace pin = platform::input;
    struct Case {
        const char* what;
        int screen;
        int loading;
        bool held;
    } cases[] = {
        {"the main menu", SCREEN_MAIN_MENU, 0, false},
        {"a stage loading", SCREEN_IN_GAME, 1, false},
        {"the battle", SCREEN_IN_GAME, 0, true},
        {"loading the next map", SCREEN_IN_GAME, 1, false},
    };
    const int oldScreen = screenState;
    auto* const oldHook = shellHooks.isStageLoading;
    // Static, so that the lambda can read it without a capture and still convert to a plain
    // function pointer.
    static int loading = 0;
    shellHooks.isStageLoading = [] { return loading; };
    pin::resetInput();
    pin::createMouse();
    for (const Case& c : cases) {
        screenState = c.screen;
        loading = c.loading;
        pollMenuMouse();
        EXPECT_EQ(pin::pointerHeld(), c.held) << c.what;
    }
    pin::resetInput();
    shellHooks.isStageLoading = oldHook;
    screenState = oldScreen;
}
