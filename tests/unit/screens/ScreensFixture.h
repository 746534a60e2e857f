#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Input.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "screens/CylinderInstances.h"
#include "screens/MenuAnimation.h"
#include "screens/ScreensInstall.h"
#include "shell/DefaultKeys.h"
#include "shell/HitPolygons.h"
#include "shell/InterfaceHooks.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "shell/TextEntry.h"
#include "shell/TextTable.h"
#include "shell/TitleScreen.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"

// The selection screens as the menu frame runs them, on the recording device, in a folder of
// their own; input goes through the input layer as the game's does. Every text line n reads
// "Tn", so a test can tell which line a screen drew.
class ScreensFixture : public ::testing::Test {
protected:
    static constexpr int kEnter = 28, kEscape = 1, kUp = 200, kDown = 208, kLeft = 203, kRight = 205;
    static constexpr int kLeftControl = 29, kLeftShift = 42, kF1 = 59;
    static int letterKey(char c) { return keys.letters[c - 'A']; }

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        platform::input::resetInput();
        ASSERT_EQ(initInput(), 1);
        setDefaultKeys();
        std::filesystem::create_directories("initdata");
        std::snprintf(dataFolder, sizeof dataFolder, "initdata/");
        for (int n = 0; n < kTextTableLines; ++n) std::snprintf(textTable[n], sizeof textTable[n], "T%d", n);
        shellHooks = ShellHooks{};
        installInterfaceHooks();
        installTitleScreens();
        installScreens();
        resetTunnelAnimation();
        resetTunnel();
        buildMainMenuPolygons();
        buildArenaMenuPolygons();
        buildOnlineMenuPolygons();
        buildOptionsMenuPolygons();
        textEntryActive = noticeOpen = panelBusy = cursorHidden = 0;
        gameStarting = launchWarpActive = playDemo = 0;
        GameConnectStep = 0;
        inputCooldown = 0;
        frameFactor = 1.0f;
        menuTime = 0;
        menuCursorX = 310;
        menuCursorY = 230;
        menuAnimation = MenuAnimation{};
        lastHoveredPanel = kNoHoveredPanel;
        // Every cylinder at rest, as the game starts: a test that leaves a screen in its
        // fly-in must not leave the next one a cylinder that takes no hover.
        mainMenuCylinderDepth = -550.0f;
        mainMenuCylinderMoving = 0;
        arenaCylinderDepth = optionsCylinderDepth = onlineCylinderDepth = -1650.0f;
        arenaCylinderMoving = optionsCylinderMoving = onlineCylinderMoving = 0;
        arenaPanelState = optionsPageState = lobbyPanelState = 2;
        backdropFade = 0.7f;
        screenWidth = 640;
        screenHeight = 480;
    }
    void TearDown() override {
        freeTunnel();
        resetTunnelAnimation();
        clearScreenHandlers();
        shellHooks = ShellHooks{};
        panelBusy = 0;
        releaseInput();
        platform::input::resetInput();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // One main-loop pass at exactly one frame unit.
    static void pass() {
        gameTick();
        frameFactor = 1.0f;
    }
    static void passes(int n) {
        for (int i = 0; i < n; ++i) pass();
    }
    // Until no panel animation or tunnel flight holds the input back.
    static void settle() {
        for (int i = 0; i < 400 && (panelBusy || TunnelMode != TUNNEL_IDLE); ++i) pass();
    }
    static void press(int code) { platform::input::handleEvent(platform::input::makeKeyEvent(code, true)); }
    static void release(int code) { platform::input::handleEvent(platform::input::makeKeyEvent(code, false)); }
    static void key(int code) {
        press(code);
        pass();
        release(code);
        pass();
    }
    static void click(int x, int y, int button = 1) {
        menuCursorX = x;
        menuCursorY = y;
        platform::input::handleEvent(platform::input::makeButtonEvent(button, true));
        pass();
        platform::input::handleEvent(platform::input::makeButtonEvent(button, false));
        pass();
    }
    // The main menu with its cylinder at rest, as the pilot screen's start leaves it.
    static void enterMainMenu() {
        screenState = nextScreenState = SCREEN_MAIN_MENU;
        enteredScreenState = 0;
        extendTunnel();
        pass();
        mainMenuCylinderMoving = 1;
        passes(80);
    }

    TempDir dir;
    ScopedChdir cd{dir.path()};
    RecordingGl gl;
};
