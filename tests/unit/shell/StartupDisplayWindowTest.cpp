#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "platform/window/Window.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "tests/support/ErrorCapture.h"

namespace {
int plays = 0;

intptr_t testProc(platform::Window* w, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message == platform::kMsgDestroy) return 1;  // destruction does not end the test program
    return mainWindowProc(w, message, wParam, lParam);
}

struct StageDisplayWindow : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        glWindowReset();
        shellHooks = ShellHooks{};
        shellHooks.startPlayBy = [](int, int) { ++plays; };
        plays = 0;
        ASSERT_TRUE(platform::registerWindowClass("QORVSTAGE", testProc));
        mainWindow = platform::createWindow("QORVSTAGE", "QORV", 640, 480);
        ASSERT_NE(mainWindow, nullptr);
    }
    void TearDown() override {
        glWindowReset();
        qgl::releaseDevice(platform::nativeWindow(mainWindow));
        platform::destroyWindow(mainWindow);
        mainWindow = nullptr;
        shellHooks = ShellHooks{};
        playDemo = 0;
    }
};
}  // namespace

// Every stage start hands the game's own window to the display window, so the pen and the
// battle's projections measure the screen, and no second window or duplicate report appears.
TEST_F(StageDisplayWindow, EveryStageStartAdoptsTheGameWindow) {
    ErrorCapture capture;
    for (int stage = 0; stage < 2; ++stage) {
        playDemo = 1;
        screenState = SCREEN_IN_GAME;
        startStage();
        EXPECT_EQ(glWindowGetWidth(), screenWidth) << stage;
        EXPECT_EQ(glWindowGetHeight(), screenHeight) << stage;
    }
    EXPECT_EQ(plays, 2);
    EXPECT_TRUE(capture.reports().empty()) << capture.reports().front().message;
}
