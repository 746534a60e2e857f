/*
 * Checks the draw setup around a stage start. The fixture creates a window whose messages go on to
 * the game's own window procedure, puts a counter in place of the play hook, and the test then
 * starts two stages and compares the display window's size with the screen's. A separate test
 * needs no window: it records the GL calls behind the menu draw state at three sizes and reads the
 * projection back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "platform/window/Window.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"

namespace {
int plays = 0;

intptr_t testProc(platform::Window* w, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message == platform::kMsgDestroy) return 1;  // destruction does not end the test program
    return mainWindowProc(w, message, wParam, lParam);
}

struct StageDisplayWindow : ::testing::Test {
    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment. This has to come
        // before the window is created, as SDL reads the variable when its video starts.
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
        // The device is looked up through the native window, so it is released while mainWindow
        // still exists; destroying the window first would leave a dead handle to ask.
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
    // The text after << is built only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(capture.reports().empty()) << capture.reports().front().message;
}

// The menus' draw state is whole whatever state came before, and the menu projection follows
// the window's shape.
TEST(DefaultDrawState, SetsTheMenuStateForTheWindowsSize) {
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{640, 480}, Size{800, 600}, Size{1280, 720}}) {
        RecordingGl gl;
        // These four are set opposite to the menu state, so "cull None", "fog 0", "blend 1" and
        // "depthTest 1" must be changes made by setDefaultDrawState and not leftovers.
        qgl::glEnable(qgl::GL_CULL_FACE);
        qgl::glEnable(qgl::GL_FOG);
        qgl::glDisable(qgl::GL_BLEND);
        qgl::glDisable(qgl::GL_DEPTH_TEST);
        gl.device.forget();
        setDefaultDrawState(s.width, s.height);
        const std::vector<std::string>& calls = gl.device.calls();
        const std::string viewport = "viewport 0 0 " + std::to_string(s.width) + " " + std::to_string(s.height) + " 0 1";
        for (const std::string& c : {std::string("blendFunc SrcAlpha InvSrcAlpha"), std::string("depthFunc LessEqual"),
                                     std::string("texture 0"), std::string("blend 1"), std::string("depthTest 1"),
                                     std::string("fog 0"), std::string("fill Solid"), std::string("cull None"), viewport})
            EXPECT_NE(std::find(calls.begin(), calls.end(), c), calls.end()) << c << " at " << s.width;
        float m[16];
        qgl::glGetFloatv(qgl::GL_PROJECTION_MATRIX, m);
        const float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
        // A perspective matrix holds f / aspect in m[0] and f in m[5], so the ratio is the aspect
        // whatever the field of view: 1280x720 gives about 1.778.
        EXPECT_NEAR(m[5] / m[0], aspect, 1e-4) << s.width;
        EXPECT_FLOAT_EQ(menuAspect, aspect);
        EXPECT_EQ(projectionKind, 1);
    }
}
