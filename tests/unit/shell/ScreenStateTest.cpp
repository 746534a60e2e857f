/*
 * Runs the shell's screen machine against a clock moved by hand and checks screen entry, frame
 * timing, notices, and the start and end of a stage. The machine reaches the rest of the game
 * through the function pointers in shellHooks and the handlers set for each screen. The tests
 * replace these with small lambdas that record their calls. runMenuFrame or dispatchTick then
 * makes a step, and the globals screenState, nextScreenState, enteredScreenState and GameOrigin
 * show where it led.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "net/LobbyProtocol.h"
#include "platform/base/Counter.h"
#include "platform/registry/RegistryStore.h"
#include "shell/Clock.h"
#include "shell/CommandLine.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/TextTable.h"
#include "tools/qorvdata/CharacterProfileWriter.h"
#include "shell/MenuView.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "tests/support/TempDir.h"

namespace {
// A counter the test moves by hand, 60 ticks a second unless a test says otherwise.
uint64_t fakeTicks = 0;
uint64_t fakeFrequency = 60;

std::map<std::string, int> calls;
std::vector<std::string> order;

// Keeps a count for each name and the sequence of all calls, since some tests ask how often and
// others what came first.
void note(const char* what) {
    ++calls[what];
    order.push_back(what);
}

// Starts each test in the main menu with no hooks or handlers installed. The screen counts as
// already entered, so its entry handler does not run unless a test changes enteredScreenState or
// screenState.
struct ScreenMachine : ::testing::Test {
    void SetUp() override {
        calls.clear();
        order.clear();
        shellHooks = ShellHooks{};
        clearScreenHandlers();
        fakeFrequency = 60;
        startClock();
        screenState = enteredScreenState = nextScreenState = SCREEN_MAIN_MENU;
        frameFactor = 1.0f;
        menuTime = 0.0f;
        noticeOpen = 0;
        launchWarpActive = 0;
        launchWarpTime = 0.0f;
        playDemo = 0;
        GameOrigin = 0;
        GameConnectStep = 0;
        textEntryActive = 0;
        quickLaunchMode = 0;
        ExitMode = EXIT_QUIT;
        menuAspect = 4.0f / 3.0f;
        menuCameraPosition[2] = 500.0f;
    }
    // The fake counter must be in place before initClock, which would otherwise start on the real
    // one. The timing reset makes the next frame a first frame again. A test that changes
    // fakeFrequency has to call this afterwards.
    void startClock() {
        fakeTicks = 0;
        platform::setCounterSource({[] { return fakeFrequency; }, [](uint64_t& v) {
                                        v = fakeTicks;
                                        return true;
                                    }});
        initClock();
        resetMenuFrameTiming();
        readClock();  // the clock's first read is its zero
    }
    void TearDown() override {
        // The lambdas of this test go out of use here: the empty source, fresh hooks and cleared
        // handlers keep them from being called by later tests.
        platform::setCounterSource({});
        shellHooks = ShellHooks{};
        clearScreenHandlers();
    }
    // One menu frame that takes the given number of 1/60 s ticks.
    void frame(uint64_t ticks = 1) {
        // The clock moves first, so the frame sees the given ticks as its own length.
        fakeTicks += ticks;
        runMenuFrame();
    }
};

// Makes the named map the only one in the list and the current one, which is what a stage start
// looks up.
void useMap(const char* name) {
    std::snprintf(mapInfo[0].name, sizeof mapInfo[0].name, "%s", name);
    mapCount = 1;
    shellHooks.currentMapIndex = [] { return 0; };
}

void installCountingScreens() {
    setScreenHandlers(SCREEN_MAIN_MENU, {[] { note("main.enter"); }, [] { note("main.frame"); },
                                         [] { note("main.keys"); }, [] { note("main.mouse"); }});
    // This screen has no input handlers, so the dispatchers below must check for null before they
    // call.
    setScreenHandlers(SCREEN_ARENA, {[] { note("arena.enter"); }, [] { note("arena.frame"); }, nullptr, nullptr});
    // The dispatchers of the kit call the active screen's input handlers.
    shellHooks.dispatchMouseInput = [] {
        if (const ScreenHandlers* h = screenHandlersOf(screenState); h && h->mouse) h->mouse();
    };
    shellHooks.handleMenuKeys = [] {
        if (const ScreenHandlers* h = screenHandlersOf(screenState); h && h->keys) h->keys();
    };
}
}  // namespace

TEST_F(ScreenMachine, EntryRunsOncePerChangeBeforeTheFrame) {
    installCountingScreens();
    // Differs from screenState, so the first frame treats the main menu as newly entered.
    enteredScreenState = 0;
    frame();
    frame();
    frame();
    EXPECT_EQ(calls["main.enter"], 1);
    EXPECT_EQ(calls["main.frame"], 3);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "main.enter");

    screenState = SCREEN_ARENA;
    frame();
    frame();
    EXPECT_EQ(calls["arena.enter"], 1);
    EXPECT_EQ(calls["arena.frame"], 2);
    EXPECT_EQ(calls["main.enter"], 1);
    EXPECT_EQ(enteredScreenState, SCREEN_ARENA);

    screenState = SCREEN_MAIN_MENU;  // coming back runs the entry again
    frame();
    EXPECT_EQ(calls["main.enter"], 2);
}

TEST_F(ScreenMachine, MainMenuEntrySetsTheShortTunnelSegmentFirst) {
    installCountingScreens();
    // The hook runs ahead of the screen's own entry handler, which can therefore rely on the short
    // segment being set.
    shellHooks.setShortTunnelSegment = [](int on) { note(on ? "short.on" : "short.off"); };
    enteredScreenState = 0;
    frame();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "short.on");
    EXPECT_EQ(order[1], "main.enter");
}

TEST_F(ScreenMachine, InputIsHeldBackWhileAGameConnectStartHostsOrJoins) {
    installCountingScreens();
    struct Case {
        int step;
        bool input;
    } cases[] = {{0, true}, {101, true}, {102, true}, {103, true}, {104, false}, {105, false}, {106, true}};
    for (const Case& c : cases) {
        calls.clear();
        GameConnectStep = c.step;
        frame();
        EXPECT_EQ(calls["main.keys"], c.input ? 1 : 0) << c.step;
        EXPECT_EQ(calls["main.mouse"], c.input ? 1 : 0) << c.step;
        EXPECT_EQ(calls["main.frame"], 1) << c.step;  // the screen still draws
    }
}

TEST_F(ScreenMachine, FrameFactorFollowsTheLastFrame) {
    // The first frame counts as 1.0 whatever the clock did; then 60 x seconds, and a frame
    // longer than 1/3 s counts as 1.0 again.
    struct Step {
        uint64_t ticks;
        float factor;
    } steps[] = {{3, 1.0f}, {1, 1.0f}, {3, 3.0f}, {20, 20.0f}, {21, 1.0f}, {600, 1.0f}, {2, 2.0f}};
    // At 60 ticks a second the factor equals the ticks of the frame. 20 ticks are exactly 1/3 s
    // and still count as 20, while 21 are too long and count as 1. The 3 ticks of the first frame
    // are ignored, yet the same 3 count later on.
    for (const Step& s : steps) {
        frame(s.ticks);
        EXPECT_FLOAT_EQ(frameFactor, s.factor) << s.ticks;
    }
}

TEST_F(ScreenMachine, FrameRateIsCountedOverAtLeastOneSecond) {
    // 128 of 1024 ticks are exactly 1/8 s, so eight frames make one second without a rounding
    // error that could delay the result by a frame.
    fakeFrequency = 1024;  // eighths of a second add up exactly
    startClock();
    videoSettings.viewFps = 1;
    for (int i = 0; i < 7; ++i) frame(128);
    EXPECT_EQ(framesPerSecond, 0.0f);
    // After 7/8 s the frames are still being collected and no rate has been set.
    EXPECT_EQ(framesCounted, 7);
    frame(128);
    EXPECT_FLOAT_EQ(framesPerSecond, 8.0f);
    // The count starts again with each result, so the slow frame that follows is measured by
    // itself.
    EXPECT_EQ(framesCounted, 0);
    frame(1024);  // a slow frame: one frame in a second
    EXPECT_FLOAT_EQ(framesPerSecond, 1.0f);
    videoSettings.viewFps = 0;
}

TEST_F(ScreenMachine, LaunchWarpEntersTheGameAfterHundredFrameUnits) {
    launchWarpActive = 1;
    nextScreenState = SCREEN_MAIN_MENU;
    // Each frame is one unit long, so 99 of them stop one short of the change and have moved the
    // camera by 10 a unit.
    for (int i = 0; i < 99; ++i) frame();
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_FLOAT_EQ(launchWarpTime, 99.0f);
    EXPECT_FLOAT_EQ(menuCameraPosition[2], 500.0f + 990.0f);
    EXPECT_FLOAT_EQ(menuAspect, 0.01f);  // kept at its floor
    // The hundredth unit enters the game as a demo and starts the menu time again.
    frame();
    EXPECT_EQ(screenState, SCREEN_IN_GAME);
    EXPECT_EQ(nextScreenState, SCREEN_IN_GAME);
    EXPECT_EQ(playDemo, 1);
    EXPECT_EQ(menuTime, 0.0f);
}

TEST_F(ScreenMachine, LaunchWarpWaitsWhileANoticeIsOpen) {
    launchWarpActive = 1;
    noticeOpen = 1;
    // Half as many frames again as a warp needs, and still its time has not begun to run.
    for (int i = 0; i < 150; ++i) frame();
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(launchWarpTime, 0.0f);
}

TEST_F(ScreenMachine, MenuTimeWrapsPastAMillion) {
    // One frame brings the time to 1000000.5. It goes on from 100, not from 0 or from the 0.5 left
    // over.
    menuTime = 999999.5f;
    frame();
    EXPECT_EQ(menuTime, 100.0f);
}

TEST_F(ScreenMachine, NoticeIsCutToItsBoxAndStopsAGameConnectWalk) {
    struct Case {
        std::string text;
        // The box holds 79 bytes and a terminator. After 78 letters the pair would need bytes 79
        // and 80, so it is dropped and 78 remain. After 77 letters it just fits, and the letter
        // behind it is cut.
        size_t kept;
    } cases[] = {
        {"Stage file is missing.", 22},
        {std::string(127, 'a'), 79},
        // A Korean pair that would straddle the end is left out whole.
        {std::string(78, 'a') + "\xC7\xD1" + "b", 78},
        {std::string(77, 'a') + "\xC7\xD1" + "b", 79},
    };
    for (const Case& c : cases) {
        std::snprintf(textTable[6], sizeof textTable[6], "%s", c.text.c_str());
        // A start is under way, and showNotice must end it by setting the step to 0. The notice of
        // a failed save leaves the step alone.
        GameConnectStep = 104;
        showNotice(6);
        EXPECT_EQ(noticeOpen, 1);
        EXPECT_EQ(GameConnectStep, 0);
        EXPECT_EQ(std::strlen(noticeText), c.kept);
        EXPECT_EQ(std::string(noticeText), c.text.substr(0, c.kept));
    }
}

// The lobbies are flown back to as after a played battle: the start is let go of, so the
// notice closes and the lobby takes input again; a host ends its session and its ladder room,
// and no ladder record is sent for a game that was never played.
TEST_F(ScreenMachine, MissingMapReturnsToTheScreenOfItsOrigin) {
    // The directory is empty, so the map chosen below has no file to load.
    TempDir dir;
    ScopedChdir cd(dir.path());
    useMap("arena01");
    shellHooks.startPlayBy = [](int, int) { note("startPlay"); };
    // The hooks claim a hosted session and an open ladder link in every case, so the counts at the
    // end show which origins act on them.
    shellHooks.hostsSession = [] { return 1; };
    shellHooks.ladderLinkOpen = [] { return 1; };
    shellHooks.announceSessionEnd = [] { note("sessionEnd"); };
    shellHooks.sendLobbyRequest = [](int type, int) {
        // Other requests to the lobby are let pass without a note.
        if (type == LOBBY_LADDER_ROOM_CLOSE) note("roomClose");
    };
    shellHooks.submitLadderRecord = [] { note("ladderRecord"); };
    setScreenHandlers(SCREEN_SKIRMISH, {[] { note("stageSelectEnter"); }, nullptr, nullptr, nullptr});
    struct Case {
        int origin;
        int screen;  // where the flight back ends
    } cases[] = {{1, SCREEN_ARENA}, {2, SCREEN_ONLINE_LOBBY}, {3, SCREEN_SKIRMISH}, {0, SCREEN_MAIN_MENU}};
    for (const Case& c : cases) {
        GameOrigin = c.origin;
        gameStarting = 1;
        noticeOpen = 0;
        screenState = SCREEN_IN_GAME;
        // Any screen other than the game will do here: the difference makes the tick run the
        // game's entry, where the missing map is found.
        enteredScreenState = SCREEN_MAIN_MENU;
        dispatchTick();
        // Origin 1 returns through the tunnel, so its lobby is still the next screen after this
        // tick. The others change at once.
        EXPECT_EQ(c.origin == 1 ? nextScreenState : screenState, c.screen) << c.origin;
        EXPECT_EQ(noticeOpen, 1) << c.origin;
        EXPECT_EQ(stageRunning, 0) << c.origin;
        if (c.origin != 0) {
            EXPECT_EQ(gameStarting, 0) << c.origin;
        }
    }
    EXPECT_EQ(calls["startPlay"], 0);
    // Both lobby origins end the session, and one of them also closes a ladder room. The skirmish
    // and the plain start do neither, although the hooks would allow it.
    EXPECT_EQ(calls["sessionEnd"], 2);
    EXPECT_EQ(calls["roomClose"], 1);
    EXPECT_EQ(calls["ladderRecord"], 0);
    // The stage select opens again as after a played stage, with no start left pending.
    EXPECT_EQ(calls["stageSelectEnter"], 1);
    // Repeats the skirmish case by itself: after the return to the stage select the start flag
    // must be down.
    GameOrigin = 3;
    gameStarting = 1;
    screenState = SCREEN_IN_GAME;
    dispatchTick();
    EXPECT_EQ(gameStarting, 0);
}

TEST_F(ScreenMachine, StageStartsByOrigin) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    std::filesystem::create_directories(dir.file("Map"));
    // An empty file is enough, because the start is replaced by a hook and the map only has to be
    // found.
    FILE* f = std::fopen(dir.file("Map/arena01.bfd").c_str(), "wb");  // found case-blind
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The lobby starts read the character profiles again.
    std::filesystem::create_directories(dir.file("initdata"));
    std::string profiles, error;
    ASSERT_TRUE(qorvdata::buildCharacterProfiles({{"Pilot", "One", 0, 1, {}}}, profiles, error)) << error;
    std::ofstream(dir.file("initdata/profeng.dat"), std::ios::binary) << profiles;
    language = 2;
    initFolders();
    // Static for the lambda's sake, and so cleared before use in case the test runs again in the
    // same process.
    static std::vector<std::pair<int, int>> plays;
    plays.clear();
    useMap("arena01");
    shellHooks.startPlayBy = [](int role, int kind) { plays.push_back({role, kind}); };
    shellHooks.hostsSession = [] { return 1; };  // the role comes from the start, not the session
    shellHooks.processMode = [] { return 2; };
    struct Case {
        int origin;
        bool demo;
        int startRole;
        std::pair<int, int> play;
    } cases[] = {{1, false, 1, {0, 1}}, {1, false, 2, {1, 1}}, {2, false, 1, {0, 1}}, {2, false, 0, {1, 1}},
                 {3, false, 1, {0, 0}}, {2, true, 2, {0, 3}}};
    // A start role of 1 plays as role 0, and the roles 2 and 0 play as 1. The kind is 1 from a
    // lobby and 0 from the skirmish. A demo is played as 0 and 3 whatever its start role says, and
    // it also resets the origin.
    for (const Case& c : cases) {
        plays.clear();
        GameOrigin = c.origin;
        playDemo = c.demo;
        gameStartRole = c.startRole;
        screenState = SCREEN_IN_GAME;
        enteredScreenState = SCREEN_MAIN_MENU;
        dispatchTick();
        // Stops the test if nothing was started, since the next line reads the first entry.
        ASSERT_EQ(plays.size(), 1u) << c.origin;
        EXPECT_EQ(plays[0], c.play) << c.origin;
        EXPECT_EQ(stageRunning, 1);
        EXPECT_EQ(screenState, SCREEN_IN_GAME);
        if (c.demo) {
            EXPECT_EQ(GameOrigin, 0);
        }
    }
}

// Ends a skirmish stage at three points of progress. Winning on from 15 to 16 happens once and
// leaves with the ending; at 16 the player returns to the stage select, and EndMode stays 1. Below
// that EndMode is 0.
TEST_F(ScreenMachine, SkirmishEndSavesAndEndsWithTheEndingAfterTheLastStage) {
    static int progress;
    TempDir dir;
    setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
    platform::RegistryKey launcher;
    // The launcher's key has to exist, because EndMode is not written without it.
    ASSERT_EQ(platform::createRegistryKey(kLauncherKey, launcher, nullptr), platform::RegistryStatus::ok);
    // Returns -1 when the value cannot be read, which matches none of the expected modes.
    auto endMode = [&launcher]() -> int {
        uint32_t value = 0, size = sizeof value;
        if (platform::queryRegistryValue(launcher, "EndMode", nullptr, &value, &size) != platform::RegistryStatus::ok)
            return -1;
        return static_cast<int>(value);
    };
    shellHooks.skirmishProgress = [] { return progress; };
    shellHooks.setSkirmishProgress = [](int p) { progress = p; };
    shellHooks.saveProfile = [] { note("save"); };
    struct Case {
        int progress;
        int progressAfter;
        int endMode;
        int exitMode;
        int screen;
    } cases[] = {
        {15, 16, 1, EXIT_ENDING, SCREEN_IN_GAME},
        {16, 16, 1, EXIT_QUIT, SCREEN_SKIRMISH},
        {3, 3, 0, EXIT_QUIT, SCREEN_SKIRMISH},
    };
    for (const Case& c : cases) {
        calls.clear();
        // 7 is neither of the values endStage writes, so an old result cannot pass for a new one.
        platform::setRegistryDword(launcher, "EndMode", 7);
        progress = c.progress;
        ExitMode = EXIT_QUIT;
        GameOrigin = 3;
        playDemo = 0;
        screenState = enteredScreenState = SCREEN_IN_GAME;
        endStage();
        EXPECT_EQ(progress, c.progressAfter) << c.progress;
        EXPECT_EQ(calls["save"], 1) << c.progress;
        EXPECT_EQ(endMode(), c.endMode) << c.progress;
        EXPECT_EQ(ExitMode, c.exitMode) << c.progress;
        // With the ending the screen stays in the game, as ExitMode takes over from there.
        EXPECT_EQ(screenState, c.screen) << c.progress;
    }
    // Later tests must not look for their registry in this temporary directory, which is removed
    // with dir.
    unsetenv("QORV_REGISTRY");
}

TEST_F(ScreenMachine, StageEndReturnsByOrigin) {
    // The ladder link decides for origin 2: while it is open the online lobby comes back and the
    // origin is kept, otherwise the lobby is disconnected and the main menu follows.
    static int ladderOpen;
    shellHooks.ladderLinkOpen = [] { return ladderOpen; };
    shellHooks.disconnectLobby = [] { note("disconnect"); };
    struct Case {
        int origin;
        bool demo;
        int ladder;
        int screen;
        int next;
        int originAfter;
        int disconnects;
    } cases[] = {
        {0, false, 0, SCREEN_MAIN_MENU, SCREEN_MAIN_MENU, 0, 1},
        {1, false, 0, SCREEN_MAIN_MENU, SCREEN_ARENA, 0, 1},  // the tunnel brings the lobby in
        {1, true, 0, SCREEN_MAIN_MENU, SCREEN_MAIN_MENU, 0, 1},  // a demo returns to the menu
        {2, false, 1, SCREEN_ONLINE_LOBBY, SCREEN_ONLINE_LOBBY, 2, 0},  // the ladder link stays
        {2, false, 0, SCREEN_MAIN_MENU, SCREEN_MAIN_MENU, 0, 1},
    };
    for (const Case& c : cases) {
        calls.clear();
        ladderOpen = c.ladder;
        GameOrigin = c.origin;
        playDemo = c.demo;
        // Set along with the start flag before each case, to show that every way back clears a
        // text entry and a pending start.
        textEntryActive = 1;
        gameStarting = 1;
        screenState = enteredScreenState = SCREEN_IN_GAME;
        endStage();
        EXPECT_EQ(gameStarting, 0) << c.origin;
        EXPECT_EQ(screenState, c.screen) << c.origin;
        EXPECT_EQ(nextScreenState, c.next) << c.origin;
        EXPECT_EQ(GameOrigin, c.originAfter) << c.origin;
        EXPECT_EQ(calls["disconnect"], c.disconnects) << c.origin;
        EXPECT_EQ(textEntryActive, 0) << c.origin;
        EXPECT_EQ(playDemo, 0) << c.origin;
    }
}

TEST_F(ScreenMachine, QuickLaunchGameEndStopsTheScreens) {
    quickLaunchMode = 1;
    GameOrigin = 1;
    ExitMode = EXIT_RESTART;  // so that the quit's own mode shows
    screenState = enteredScreenState = SCREEN_IN_GAME;
    endStage();
    // A quick launch has no menu to return to, so origin 1 does not lead to its lobby: -1 stands
    // for no screen at all.
    EXPECT_EQ(screenState, -1);
    EXPECT_EQ(ExitMode, EXIT_QUIT);
    EXPECT_EQ(stageRunning, 0);
}

TEST(PointInPolygon, InsideOnAnEdgeAndWrongWinding) {
    // A 20 x 20 square about the screen centre, clockwise as seen on the screen.
    HitPolygon square{4, {-10, 10, 10, -10, -10}, {10, 10, -10, -10, 10}};
    // The same square with its corners in the opposite order. Inside is judged by the winding, so
    // not even its centre is a hit.
    HitPolygon counter{4, {-10, -10, 10, 10, -10}, {10, -10, -10, 10, 10}};
    // Polygon points are offsets from the screen centre 320,240 with y upwards, and the first
    // point is repeated after the last. For three corners that makes four points, and the fifth
    // slot is filler.
    HitPolygon triangle{3, {0, 50, -50, 0, 0}, {50, -50, -50, 50, 0}};
    struct Case {
        const HitPolygon* polygon;
        int x;
        int y;
        int inside;
    } cases[] = {
        {&square, 320, 240, 1},  {&square, 330, 240, 1},  // right edge
        {&square, 310, 230, 1},                           // top-left corner
        {&square, 331, 240, 0},  {&square, 320, 251, 0},  {&square, 320, 229, 0},
        {&counter, 320, 240, 0}, {&counter, 330, 240, 0},
        {&triangle, 320, 240, 1}, {&triangle, 320, 290, 1}, {&triangle, 360, 200, 0},
    };
    // 320,251 lies 11 below the centre, just outside the square's 10. 320,290 is on the triangle's
    // lower edge and counts as inside, while 360,200 is 40 right and 40 up, where the triangle is
    // only 5 wide on that side.
    for (const Case& c : cases)
        EXPECT_EQ(pointInPolygon(c.x, c.y, *c.polygon), c.inside) << c.x << "," << c.y;
}
