/*
 * Tests the title screen's exit and the tables it installs. A key or click starts the break,
 * runTitleScreen then advances it one step a frame, and at the last step the profile screen takes
 * over. The tests play the main loop themselves, calling the input handlers before the frame, on
 * globals that the fixture puts back to a waiting title screen.
 */
#include <gtest/gtest.h>

#include "engine/GL.h"
#include "engine/Input.h"
#include "shell/DefaultKeys.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/TitleScreen.h"
#include "tests/support/RecordingGl.h"

namespace pin = platform::input;

namespace {
constexpr int kSpace = 57;

class TitleScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        pin::resetInput();
        ASSERT_EQ(initInput(), 1);
        setDefaultKeys();
        resetTunnelAnimation();
        resetTunnel();
        titleBreaking = titleBreakStep = 0;
        screenState = enteredScreenState = SCREEN_TITLE;
        inputCooldown = 0;
    }
    void TearDown() override {
        releaseInput();
        pin::resetInput();
        freeTunnel();
    }
    // The release comes first so that the press counts as new even if the key was still held from
    // an earlier call.
    static void press(int key) {
        pin::handleEvent(pin::makeKeyEvent(key, false));
        pin::handleEvent(pin::makeKeyEvent(key, true));
    }
    RecordingGl gl;
};
}  // namespace

TEST_F(TitleScreenTest, LeavesOnTheNineteenthFrameWhateverTheFrameRate) {
    for (float factor : {0.25f, 1.0f, 2.5f, 15.0f}) {
        // Each factor gets a fresh start. The framework runs SetUp and TearDown around the whole
        // test as well, so both have to bear being called twice in a row.
        SetUp();
        press(kSpace);
        int frames = 0;
        // The limit of 100 ends the loop if the screen never changes; the frame count check then
        // fails.
        while (screenState == SCREEN_TITLE && frames < 100) {
            frameFactor = factor;
            titleKeys();  // the key handler runs before the frame
            runTitleScreen();
            ++frames;
            if (frames == 5) {
                // The first frame already makes a step, so five frames give step 5. Steps are not
                // scaled by frameFactor, which is why every rate needs the same number of frames.
                press(kSpace);  // once breaking, a press changes nothing
                EXPECT_EQ(titleBreakStep, 5);
            }
        }
        EXPECT_EQ(frames, titleBreakFrames) << "frameFactor " << factor;
        EXPECT_EQ(screenState, SCREEN_PROFILE);
        EXPECT_FLOAT_EQ(inputCooldown, 5.0f);
        TearDown();
    }
}

TEST_F(TitleScreenTest, WaitsForAKeyOrAClick) {
    for (int f = 0; f < 50; ++f) {
        titleKeys();
        titleMouse();
        runTitleScreen();
    }
    EXPECT_EQ(screenState, SCREEN_TITLE);
    EXPECT_EQ(titleBreaking, 0);

    rightClick = 1;
    titleMouse();
    rightClick = 0;
    EXPECT_EQ(titleBreaking, 1);
}

TEST_F(TitleScreenTest, InstallsItsRowsAndTheTunnelEntries) {
    installTitleScreens();
    const ScreenHandlers* title = screenHandlersOf(SCREEN_TITLE);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->keys, titleKeys);
    EXPECT_EQ(title->mouse, titleMouse);
    EXPECT_EQ(title->enter, nullptr);
    ASSERT_NE(screenHandlersOf(SCREEN_LOADING)->frame, nullptr);

    ASSERT_NE(shellHooks.resetTunnel, nullptr);
    shellHooks.resetTunnel(1);
    EXPECT_EQ(tunnelSegmentsInList(), 2);
    shellHooks.freeTunnelNodes();
    EXPECT_EQ(tunnelSegmentsInList(), 0);
    // Set to 1 first so that the 0 expected after startTunnel proves that starting clears it.
    shellHooks.setShortTunnelSegment(1);
    EXPECT_EQ(tunnelShortStep, 1);
    const float eye[3] = {0, 0, -450}, target[3] = {0, 0, -550};
    shellHooks.startTunnel(2, eye, target, 0);
    EXPECT_EQ(shellHooks.tunnelMode(), 2);
    EXPECT_EQ(tunnelShortStep, 0);
    EXPECT_FLOAT_EQ(tunnelSavedTarget[2], -550);
    // Screen handlers and hooks are global tables; both are emptied so that no later test runs
    // with these entries.
    clearScreenHandlers();
    shellHooks = ShellHooks{};
}
