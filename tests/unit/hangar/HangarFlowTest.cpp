/*
 * Drives the hangar from entry to exit without a window. A test enters through
 * shellHooks.enterHangar or tunnelEntersHangar, calls flyHangarCamera once for each simulated
 * frame, and reads the results from the globals the hangar shares with the shell. Those globals
 * outlive a test, so the fixture sets them before each one and takes the hooks down afterwards.
 * Leaving has two stages: leaveHangar settles the selection and starts the flight out, and the
 * screen changes only when that flight ends.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Input.h"
#include "hangar/EquipmentPage.h"
#include "hangar/HangarInstall.h"
#include "hangar/HangarScreen.h"
#include "hangar/UnlockTables.h"
#include "hangar/UserProfileStore.h"
#include "net/LadderCharacter.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "screens/ArenaLobby.h"
#include "screens/GameConnect.h"
#include "shell/CommandLine.h"
#include "shell/DefaultKeys.h"
#include "shell/HangarSelection.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"

namespace pin = platform::input;

namespace {
int saves = 0;
int arenaEntries = 0;

// The hangar's flow without drawing: entry, the flights and leaving, each frame one frame unit.
class HangarFlow : public ::testing::Test {
protected:
    void SetUp() override {
        shellHooks = ShellHooks{};
        installHangar();
        // Set after installHangar, so that the counter stands whatever the install put there and
        // no profile is written.
        shellHooks.saveProfile = [] { ++saves; };
        saves = arenaEntries = 0;
        userProfileStore = UserProfileStore();
        resetHangarSelection();
        hangar = HangarState{};
        hangarLobbyLinks = HangarLobbyLinks{};
        ladderCharacter = LadderCharacter{};
        ladderCharacter.level = 5;
        panelBusy = 0;
        frameFactor = 1.0f;
        quickLaunchMode = 0;
        GameConnectStep = 0;
        screenState = enteredScreenState = nextScreenState = SCREEN_MAIN_MENU;
    }
    void TearDown() override {
        shellHooks = ShellHooks{};
        gameConnectArena = GameConnectArena{};
        // This pointer lies outside shellHooks, so resetting the hooks alone would leave it set
        // for the next test.
        tunnelEntersHangar = nullptr;
        quickLaunchMode = 0;
        GameConnectStep = 0;
        panelBusy = 0;
        resetTunnelAnimation();
    }
    // Flies until the phase changes (bounded).
    static void flyUntilActive() {
        // The bound keeps a flight that never ends from hanging the run; the phase check in the
        // caller then fails instead. The busy flag is cleared by hand so that an opening panel
        // cannot hold back the next steps.
        for (int i = 0; i < 1000 && hangar.phase == HANGAR_FLYING_IN; ++i) flyHangarCamera();
        panelBusy = 0;
    }
    static void flyOut() {
        for (int i = 0; i < 1000 && screenState == SCREEN_HANGAR; ++i) flyHangarCamera();
    }
};
}  // namespace

TEST_F(HangarFlow, EachOriginStartsItsCameraAndReturnsWhereItCameFrom) {
    struct Case {
        int origin;
        float startEyeZ, activeEyeZ;
        int returnState;
        bool saves;
    };
    // The lobby of online games uses another stretch of the z axis, but the flight is as long:
    // -450 to 1500 and -1550 to 400 are both 1950 units.
    for (const Case c : {Case{kHangarOriginMainMenu, -450.0f, 1500.0f, SCREEN_MAIN_MENU, true},
                         Case{kHangarOriginArenaLobby, -450.0f, 1500.0f, SCREEN_ARENA, true},
                         Case{kHangarOriginOnlineLobby, -1550.0f, 400.0f, SCREEN_ONLINE_LOBBY, false}}) {
        // The framework calls SetUp once per test, not per row. Without this call the second row
        // would count two saves.
        SetUp();
        shellHooks.enterHangar(c.origin);
        EXPECT_EQ(screenState, SCREEN_HANGAR);
        EXPECT_EQ(enteredScreenState, SCREEN_HANGAR);
        EXPECT_EQ(hangar.phase, HANGAR_FLYING_IN);
        EXPECT_FLOAT_EQ(menuCameraPosition[2], c.startEyeZ) << c.origin;
        flyUntilActive();
        ASSERT_EQ(hangar.phase, HANGAR_ACTIVE) << c.origin;
        EXPECT_FLOAT_EQ(menuCameraPosition[2], c.activeEyeZ) << c.origin;
        EXPECT_FLOAT_EQ(menuCameraPosition[1], -200.0f);

        // Weapon, panel and camera get values that entry did not give them, so what is seen after
        // leaving can only come from leaveHangar and the flight out.
        workingSelection.weapons[1] = 11;
        arenaLobby.panel = ARENA_MENU_PAGE;
        arenaSavedCameraPosition[2] = -1234.0f;
        leaveHangar(1);
        EXPECT_EQ(arenaLobby.panel == ARENA_PLAYER_PANEL, c.origin == kHangarOriginArenaLobby) << c.origin;
        // A visit from the online lobby saves no profile, yet its selection is committed like the
        // others.
        EXPECT_EQ(saves, c.saves ? 1 : 0) << c.origin;
        EXPECT_EQ(savedSelection.weapons[1], 11) << "committed at the moment of leaving";
        EXPECT_EQ(hangar.phase, HANGAR_FLYING_OUT);
        flyOut();
        EXPECT_EQ(screenState, c.returnState) << c.origin;
        EXPECT_EQ(nextScreenState, c.returnState);
        EXPECT_EQ(hangar.origin, 0);
        EXPECT_EQ(hangar.tab, HANGAR_TAB_NONE);
        if (c.origin == kHangarOriginArenaLobby) {
            EXPECT_FLOAT_EQ(menuCameraPosition[2], -1234.0f) << "the lobby's camera";
        }
    }
}

// Part 4 exists only in the working copy. Leaving with 0 drops it, and the second entry fills the
// working copy again from the saved 0.
TEST_F(HangarFlow, CancelKeepsTheSavedSelection) {
    shellHooks.enterHangar(kHangarOriginMainMenu);
    flyUntilActive();
    workingSelection.parts[0] = 4;
    leaveHangar(0);
    flyOut();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(savedSelection.parts[0], 0);
    shellHooks.enterHangar(kHangarOriginMainMenu);
    EXPECT_EQ(workingSelection.parts[0], 0) << "the next visit starts from the saved choice";
}

TEST_F(HangarFlow, AStalledFrameCountsAsOneFrameUnit) {
    shellHooks.enterHangar(kHangarOriginMainMenu);
    frameFactor = 50.0f;
    flyHangarCamera();
    // One unit moves the target 55, from -550 to -495. A factor of 50 taken as it is would have
    // carried it far beyond; a factor of 10 still passes unchanged.
    EXPECT_NEAR(menuCameraTarget[2], -550.0f + 55.0f, 0.01f);
    EXPECT_EQ(hangar.phase, HANGAR_FLYING_IN);
    EXPECT_FLOAT_EQ(hangarFlightFactor(10.0f), 10.0f);
}

// The connect step moves twice: from 102 to 103 when the hangar is left, then to kConnectJoining
// when the flight out ends. The arena is entered only at the second move.
TEST_F(HangarFlow, TheGameConnectStartRunsThroughTheHangar) {
    gameConnectArena.enter = [] { ++arenaEntries; };
    quickLaunchMode = 1;
    launchHostsGame = 0;
    ASSERT_NE(tunnelEntersHangar, nullptr);
    tunnelEntersHangar();
    GameConnectStep = 102;  // as the tunnel leaves it
    EXPECT_EQ(hangar.origin, kHangarOriginMainMenu);
    flyUntilActive();
    leaveHangar(1);
    EXPECT_EQ(GameConnectStep, 103);
    EXPECT_EQ(arenaEntries, 0);
    flyOut();
    EXPECT_EQ(arenaEntries, 1) << "the start goes on at the end of the flight";
    EXPECT_EQ(GameConnectStep, kConnectJoining);
}

TEST_F(HangarFlow, HitTestsTakeTheFirstRectangleEdgesIncluded) {
    shellHooks.enterHangar(kHangarOriginMainMenu);
    struct Case {
        int (*at)(int, int);
        int x, y, expected;
    };
    // The points (26, 2) and (122, 34) lie 96 by 32 apart and both give button 0, while (126, 2)
    // is already button 1. A point in no rectangle gives -1.
    for (const Case c : {Case{partsTabButtonAt, 26, 2, 0}, Case{partsTabButtonAt, 122, 34, 0},
                         Case{partsTabButtonAt, 126, 2, 1}, Case{partsTabButtonAt, 470, 438, 16},
                         Case{partsTabButtonAt, 0, 0, 5}, Case{partsTabButtonAt, 300, 200, -1},
                         Case{equipmentTabButtonAt, 636, 370, 13}, Case{paintTabButtonAt, 446, 108, 11},
                         Case{paintTabButtonAt, 606, 284, 14}, Case{paintTabButtonAt, 630, 470, 17}})
        EXPECT_EQ(c.at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(HangarFlow, TheChordNeedsCtrlAndAltHeldBeforeM) {
    pin::resetInput();
    ASSERT_EQ(initInput(), 1);
    setDefaultKeys();
    const auto press = [](int code, bool down) { pin::handleEvent(pin::makeKeyEvent(code, down)); };
    shellHooks.enterHangar(kHangarOriginMainMenu);
    flyUntilActive();

    press(keys.letters['M' - 'A'], true);
    hangarScreenKeys();
    press(keys.leftControl, true);
    press(keys.leftAlt, true);
    hangarScreenKeys();
    EXPECT_EQ(hangar.panelsHidden, 0) << "M held first";
    press(keys.letters['M' - 'A'], false);
    // A frame with M up, so that the next press counts as a new one with both modifiers already
    // down.
    hangarScreenKeys();
    press(keys.letters['M' - 'A'], true);
    // Read just before the chord's frame, because the earlier M press without modifiers may have
    // had its own effect.
    const int category = hangar.partsCategory;
    hangarScreenKeys();
    EXPECT_EQ(hangar.panelsHidden, 1);
    EXPECT_EQ(hangar.partsCategory, category) << "nothing else that frame";
    for (int code : {keys.letters['M' - 'A'], keys.leftControl, keys.leftAlt}) press(code, false);
    releaseInput();
    pin::resetInput();
}
