/*
 * Steps the mission screen frame by frame in a hidden OpenGL window, opens the first mission with
 * a key press and checks the page by counting cyan pixels in the picture read back. The fixture
 * brings up input, clock, texts, window, game data and screen handlers in that order, as later
 * steps build on earlier ones. Almost all state lies in globals shared by the game's modules, so
 * SetUp and TearDown both reset it. QORV_GAME_DIR must name the game folder; without it the test
 * fails rather than being skipped.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/Input.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/render/RenderDevice.h"
#include "platform/window/FrameCapture.h"
#include "screens/MissionBriefing.h"
#include "screens/ScreensInstall.h"
#include "shell/Clock.h"
#include "shell/DefaultKeys.h"
#include "shell/Hangul.h"
#include "shell/InterfaceHooks.h"
#include "shell/InterfaceText.h"
#include "shell/LoadingScreen.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "shell/TextEntry.h"
#include "shell/TextTable.h"
#include "shell/TitleScreen.h"
#include "tests/support/DemoGameData.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/HiddenGlWindow.h"
#include "tests/support/TempDir.h"

namespace pin = platform::input;

namespace {
constexpr int kReturn = 28;

// The mission briefing's real handlers in the menu frame, on the real OpenGL device of a
// hidden window, with the demo folder's textures, fonts, texts and mission file.
class MissionBriefingPage : public testing::Test {
protected:
    void SetUp() override {
        const char* game = std::getenv("QORV_GAME_DIR");
        ASSERT_NE(game, nullptr);
        cd = std::make_unique<ScopedChdir>(game);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        pin::resetInput();
        ASSERT_EQ(initInput(), 1);
        setDefaultKeys();
        initClock();
        initFolders();
        ASSERT_TRUE(loadTextMessages(dataFolder, 2));
        ASSERT_TRUE(openHiddenGlWindow(0));
        screenWidth = 640;
        screenHeight = 480;
        virtualScaleX = virtualScaleY = 1.0f;
        // Loading may end in the game's termination path; an empty message means it went through.
        // The window is opened first because textures need a current OpenGL context.
        ASSERT_EQ(terminationOf([&] { data = std::make_unique<DemoGameData>(); }), "");
        initInterfaceText();
        ksConversion = 1;
        ASSERT_EQ(terminationOf([&] {
                      loadFontTextures();
                      loadInterfaceTextures();
                      loadInterfaceTables();
                  }),
                  "");
        shellHooks = ShellHooks{};
        installInterfaceHooks();
        installTitleScreens();
        installScreens();
        resetTunnelAnimation();
        resetTunnel();
        noticeOpen = panelBusy = textEntryActive = 0;
        inputCooldown = 0;
        projectionKind = 0;
        // Parks the cursor near the top right corner, to the right of x = 574, where the
        // rectangles for typed text end.
        menuCursorX = 600;
        menuCursorY = 10;
    }
    void TearDown() override {
        // What was loaded for OpenGL is released while the window and its context still exist, so
        // the window is closed after the data.
        freeTunnel();
        clearScreenHandlers();
        shellHooks = ShellHooks{};
        briefing = MissionBriefingState{};
        data.reset();
        closeHiddenGlWindow();
        releaseInput();
        pin::resetInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    static void frame() {
        gameTick();
        // Overwrites the factor the tick left behind, so each following frame starts from the same
        // step however fast the machine runs.
        frameFactor = 1.0f;
    }

    std::unique_ptr<ScopedChdir> cd;
    ErrorCapture errors;
    std::unique_ptr<DemoGameData> data;
};

std::vector<uint8_t> rgbOf(const std::vector<uint16_t>& frame) {
    // Widens 5-6-5 pixels to 8 bits a channel, with full values reaching 255. Cyan, 0x07FF, has
    // red 0, green 63 and blue 31 and becomes 0, 255, 255.
    std::vector<uint8_t> rgb(frame.size() * 3);
    for (size_t i = 0; i < frame.size(); ++i) {
        rgb[i * 3 + 0] = uint8_t((frame[i] >> 11) * 255 / 31);
        rgb[i * 3 + 1] = uint8_t(((frame[i] >> 5) & 63) * 255 / 63);
        rgb[i * 3 + 2] = uint8_t((frame[i] & 31) * 255 / 31);
    }
    return rgb;
}

// Cyan text pixels in a rectangle of the 640 x 480 picture.
int cyanIn(const std::vector<uint8_t>& rgb, int x1, int y1, int x2, int y2) {
    // Both corners are included and nothing is clipped, so the rectangle must lie inside the
    // picture.
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const uint8_t* p = &rgb[static_cast<size_t>(y * 640 + x) * 3];
            n += p[0] < 90 && p[1] > 170 && p[2] > 170;
        }
    return n;
}
}  // namespace

TEST_F(MissionBriefingPage, ReturnOpensTheFirstMissionAndItsPageTypesItself) {
    // The entered screen differs from the current one, so the first frame treats the mission
    // screen as newly entered.
    screenState = nextScreenState = SCREEN_MISSIONS;
    enteredScreenState = SCREEN_MAIN_MENU;
    frame();
    ASSERT_EQ(noticeOpen, 0) << "the demo folder has its mission file";
    ASSERT_GE(missionTable.missionCount, 1);
    // Waits until the briefing has reached state 2 and the panel is at rest. The frame bound turns
    // a stuck panel into a failure of the checks below instead of an endless loop.
    for (int i = 0; i < 400 && (briefing.state != 2 || panelBusy); ++i) frame();
    ASSERT_EQ(briefing.state, 2);
    ASSERT_EQ(panelBusy, 0);

    // The frame between press and release lets the game see the key held down. No frame follows
    // the release, so the page must have opened on the press.
    pin::handleEvent(pin::makeKeyEvent(kReturn, true));
    frame();
    pin::handleEvent(pin::makeKeyEvent(kReturn, false));
    ASSERT_EQ(briefing.page, kBriefingTextPage);
    // The loop can stop on a full page, on the end of the text or on the bound; the check below
    // accepts only the full page.
    for (int i = 0; i < 2000 && !briefing.pageFull && !briefing.textEnded; ++i) frame();
    EXPECT_EQ(briefing.pageFull, 1) << "the first mission's briefing runs over its first page";
    frame();

    std::vector<uint16_t> picture;
    ASSERT_TRUE(qgl::currentDevice()->readFrame(picture));
    ASSERT_EQ(picture.size(), 640u * 480u);
    const std::vector<uint8_t> rgb = rgbOf(picture);
    const char* bin = std::getenv("QORV_BIN_DIR");
    // Without QORV_BIN_DIR the picture lands in the current directory, which SetUp changed to the
    // game folder.
    const std::string path = std::string(bin ? bin : ".") + "/mission-briefing-page.png";
    EXPECT_TRUE(platform::writePng(path, rgb.data(), 640, 480)) << path;

    const Rect& p = briefing.panel;
    // Text lines are 17 pixels apart: the first covers offsets 0 to 16 from panel top + 64, the
    // second 17 to 33. Offsets 36 to 50, where a third would be, must stay empty.
    EXPECT_GT(cyanIn(rgb, p.left + 32, p.top + 64, 574, p.top + 64 + 16), 200) << "the first typed line";
    EXPECT_GT(cyanIn(rgb, p.left + 32, p.top + 64 + 17, 574, p.top + 64 + 33), 200) << "the second";
    EXPECT_EQ(cyanIn(rgb, p.left + 32, p.top + 64 + 36, 574, p.top + 64 + 50), 0) << "nothing typed below the page";
    EXPECT_GT(cyanIn(rgb, p.left + 16, p.top + 10, p.left + 200, p.top + 26), 50) << "the page's title";
    EXPECT_TRUE(errors.reports().empty());
}
