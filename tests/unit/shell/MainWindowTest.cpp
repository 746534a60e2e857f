/*
 * Sends messages and timer ticks through the main window's procedure and checks what they do to
 * the screen state, the join flags and the lobby requests. Time is a fake counter that only the
 * tests advance, and the shell hooks are replaced by small functions that count calls or record
 * requests. The join and keep-alive tests step the clock and dispatch what falls due, while the
 * close and lost-link tests call the procedure directly. Two plain tests cover lobby status codes
 * and the language taken from a locale name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/GL.h"
#include "platform/base/Counter.h"
#include "platform/window/Window.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"

namespace {
uint64_t fakeMs = 0;
int enumerations = 0;
int arenaCalls = 0;
int onlineCalls = 0;
int sessionAfter = 0;  // the enumeration finds a session from this tick on (0: never)
std::vector<std::pair<int, int>> requests;

// The main window's procedure, except that destruction does not end the test program.
intptr_t testProc(platform::Window* w, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message == platform::kMsgDestroy) return 1;
    return mainWindowProc(w, message, wParam, lParam);
}

struct MainWindowFixture : ::testing::Test {
    void SetUp() override {
        // The last argument of 0 keeps a video driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        fakeMs = 0;
        enumerations = arenaCalls = onlineCalls = sessionAfter = 0;
        requests.clear();
        joinTimerTicks = joinSessionFound = joinTimedOut = 0;
        // The counter runs at 1000 counts a second, so fakeMs is in milliseconds.
        platform::setCounterSource({[] { return uint64_t{1000}; }, [](uint64_t& v) {
                                        v = fakeMs;
                                        return true;
                                    }});
        shellHooks = ShellHooks{};
        // The hooks capture nothing, so whatever they count or record lives in the globals above,
        // which SetUp clears for each test.
        shellHooks.enumSessions = [] { ++enumerations; };
        // Reports a session once enough enumerations have run: with sessionAfter at 3, the third
        // one is the first to succeed.
        shellHooks.keepFirstSession = [] { return sessionAfter && enumerations >= sessionAfter ? 1 : 0; };
        shellHooks.arenaLobbyOnJoinTimer = [] { ++arenaCalls; };
        shellHooks.onlineLobbyOnJoinTimer = [] { ++onlineCalls; };
        shellHooks.sendLobbyRequest = [](int type, int channel) { requests.push_back({type, channel}); };
        ASSERT_TRUE(platform::registerWindowClass("QORVTEST", testProc));
        mainWindow = platform::createWindow("QORVTEST", "QORV", 640, 480);
        ASSERT_NE(mainWindow, nullptr);
    }
    void TearDown() override {
        // The device is released while the window it belongs to still exists.
        qgl::releaseDevice(platform::nativeWindow(mainWindow));
        platform::destroyWindow(mainWindow);
        mainWindow = nullptr;
        shellHooks = ShellHooks{};
        platform::setCounterSource({});
    }
    // Moves the clock in steps and empties the queue after each one, so a timer can fire many
    // times in one call: 60000 ms is 60 steps of a second. Quit messages are taken off the queue
    // but not dispatched.
    void runFor(uint64_t ms, uint64_t step = 1000) {
        for (uint64_t t = 0; t < ms; t += step) {
            fakeMs += step;
            platform::pumpEvents();
            platform::Message m;
            while (platform::peekMessage(m))
                if (m.message != platform::kMsgQuit) platform::dispatchMessage(m);
        }
    }
};
}  // namespace

TEST_F(MainWindowFixture, JoinTimerGivesUpAfterThirtyTicks) {
    screenState = SCREEN_ARENA;
    platform::setTimer(mainWindow, JoinTimer, kJoinTimerPeriod);
    // Thirty ticks in 60 seconds means one every two seconds. The tick at 62 seconds still
    // enumerates, then gives up and tells the lobby of the current screen.
    runFor(60000);
    EXPECT_EQ(enumerations, 30);
    EXPECT_EQ(arenaCalls, 0);
    runFor(2000);
    EXPECT_EQ(enumerations, 31);
    EXPECT_EQ(joinTimedOut, 1);
    EXPECT_EQ(joinSessionFound, 0);
    EXPECT_EQ(arenaCalls, 1);
    runFor(20000);  // the timer is gone
    EXPECT_EQ(enumerations, 31);
    EXPECT_EQ(arenaCalls, 1);
}

TEST_F(MainWindowFixture, JoinTimerStopsAtTheFirstSessionFound) {
    screenState = SCREEN_ONLINE_LOBBY;
    sessionAfter = 3;
    platform::setTimer(mainWindow, JoinTimer, kJoinTimerPeriod);
    // The third tick finds the session and ends the timer, so the rest of the 30 seconds adds no
    // enumeration. The online lobby is told because that is the current screen.
    runFor(30000);
    EXPECT_EQ(enumerations, 3);
    EXPECT_EQ(joinSessionFound, 1);
    EXPECT_EQ(joinTimedOut, 0);
    EXPECT_EQ(onlineCalls, 1);
    EXPECT_EQ(arenaCalls, 0);
}

TEST_F(MainWindowFixture, KeepAlivesGoOutOnlyWhileHostingOrLoggedIn) {
    // Static, because a lambda without captures cannot reach an ordinary local variable.
    static int hosting, loggedIn;
    hosting = loggedIn = 0;
    shellHooks.lobbyHostingState = [] { return hosting; };
    shellHooks.ladderLoggedIn = [] { return loggedIn; };
    platform::setTimer(mainWindow, LobbyGameTimer, kLobbyGameTimerPeriod);
    platform::setTimer(mainWindow, LobbyLadderTimer, kLobbyLadderTimerPeriod);
    platform::setTimer(mainWindow, IdleTimer, kIdleTimerPeriod);
    // The timers run during this minute too, but with both states at 0 their ticks send nothing.
    runFor(60000);
    EXPECT_TRUE(requests.empty());
    // State 2 lets the game keep-alive out; state 1, tried further down, does not.
    hosting = 2;
    loggedIn = 1;
    runFor(60000);
    // game keep-alive (23) on the game server once a minute, ladder (24) twice.
    EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{{24, 101}, {23, 100}, {24, 101}}));
    requests.clear();
    hosting = 1;  // hosting a game that the server does not list
    runFor(60000);
    EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{{24, 101}, {24, 101}}));
}

// The close command (the window's close button, SIGINT, SIGTERM) and a scripted quit both quit
// as the menus do; the other system commands do nothing.
TEST_F(MainWindowFixture, CloseCommandAndQuitRequestQuitOtherCommandsDoNothing) {
    struct Case {
        unsigned message;
        uintptr_t wParam;
        bool closes;
    } cases[] = {
        {platform::kMsgSysCommand, platform::kSysCommandClose, true},
        {platform::kMsgQuitRequest, 0, true},
        {platform::kMsgSysCommand, 0xF020, false},  // minimise
        {platform::kMsgSysCommand, 0xF100, false},  // the menu key
    };
    for (const Case& c : cases) {
        // Starts from the other exit mode, so a command that quits shows as a change and one that
        // does nothing leaves it alone.
        ExitMode = EXIT_RESTART;
        mainWindowProc(mainWindow, c.message, c.wParam, 0);
        platform::Message m;
        // The messages are taken off the queue without being dispatched, so the window survives
        // for the next case.
        bool closing = false;
        while (platform::peekMessage(m)) closing = closing || m.message == platform::kMsgClose;
        // The close comes with the next pump, not at once.
        EXPECT_EQ(closing, c.closes) << std::hex << c.message << " " << c.wParam;
        EXPECT_EQ(ExitMode, c.closes ? EXIT_QUIT : EXIT_RESTART);
    }
    // The last case leaves EXIT_RESTART in this global.
    ExitMode = EXIT_QUIT;
}

TEST_F(MainWindowFixture, LostLobbyLinkReturnsToTheMenusOutsideAStage) {
    static int drops;
    drops = 0;
    shellHooks.dropLobbyLinks = [] { ++drops; };
    struct Case {
        unsigned message;
        int screen;
        int screenAfter;
        int nextAfter;
    } cases[] = {
        {kGameServerSocketMessage, SCREEN_ARENA, SCREEN_MAIN_MENU, SCREEN_ARENA},
        {kLadderServerSocketMessage, SCREEN_ONLINE_LOBBY, SCREEN_MAIN_MENU, SCREEN_MAIN_MENU},
        {kGameServerSocketMessage, SCREEN_IN_GAME, SCREEN_IN_GAME, 0},
    };
    for (const Case& c : cases) {
        screenState = enteredScreenState = c.screen;
        nextScreenState = 0;
        EXPECT_EQ(mainWindowProc(mainWindow, c.message, 5, platform::kSocketClose), 0);
        EXPECT_EQ(screenState, c.screenAfter);
        EXPECT_EQ(nextScreenState, c.nextAfter);
    }
    // The links are dropped in all three cases, the stage included.
    EXPECT_EQ(drops, 3);
}

TEST(LobbyStatuses, RepliesBecomeTheFlagsTheLobbiesPoll) {
    struct Case {
        unsigned message;
        // In order: reply code, list code, ranking page flag and account reply flag. A code of -1
        // means there is none.
        LobbyStatuses statuses;
        int replyResult;
        int roomList;
        int ladderList;
        int noticeKind;
    } cases[] = {
        {kGameServerSocketMessage, {41, -1, 0, 0}, 4, 0, 0, 0},
        {kGameServerSocketMessage, {102, -1, 0, 0}, 1, 0, 0, 0},
        {kGameServerSocketMessage, {103, -1, 0, 0}, 3, 0, 0, 0},
        {kGameServerSocketMessage, {40, -1, 0, 0}, 0, 0, 0, 0},  // the ladder's failure code
        {kLadderServerSocketMessage, {40, -1, 0, 0}, 4, 0, 0, 0},
        {kGameServerSocketMessage, {-1, 41, 0, 0}, 0, 1, 0, 4},
        {kGameServerSocketMessage, {-1, 202, 0, 0}, 0, 1, 0, 1},
        {kLadderServerSocketMessage, {-1, 203, 0, 0}, 0, 0, 1, 3},
        {kLadderServerSocketMessage, {-1, 41, 0, 0}, 0, 0, 0, 0},  // other codes change nothing
    };
    for (const Case& c : cases) {
        roomListDone = ladderRoomListDone = lobbyNoticeKind = 0;
        // No row expects 9, so each row proves that the result is written. A call without a known
        // reply code sets it to 0.
        lobbyReplyResult = 9;
        applyLobbyStatuses(c.message, c.statuses);
        EXPECT_EQ(lobbyReplyResult, c.replyResult);
        EXPECT_EQ(roomListDone, c.roomList);
        EXPECT_EQ(ladderRoomListDone, c.ladderList);
        EXPECT_EQ(lobbyNoticeKind, c.noticeKind);
    }
    // The same two flags are sent through both sockets: the game server's message leaves them at
    // 0, the ladder's sets both.
    rankingPageDone = accountReplyDone = 0;
    applyLobbyStatuses(kGameServerSocketMessage, {-1, -1, 1, 1});
    EXPECT_EQ(rankingPageDone + accountReplyDone, 0);  // ladder replies only
    applyLobbyStatuses(kLadderServerSocketMessage, {-1, -1, 1, 1});
    EXPECT_EQ(rankingPageDone, 1);
    EXPECT_EQ(accountReplyDone, 1);
}

// The language part has to be exactly "ko": "kok_IN" begins with the same letters but gives 2, as
// does an empty name.
TEST(Language, KoreanOnlyForKoreanLocales) {
    struct Case {
        const char* locale;
        int language;
    } cases[] = {{"ko_KR.UTF-8", 1}, {"ko_KR.EUC-KR", 1}, {"ko", 1},        {"ko.UTF-8", 1},
                 {"en_US.UTF-8", 2}, {"C", 2},            {"kok_IN", 2}, {"", 2}};
    for (const Case& c : cases) EXPECT_EQ(languageFromLocale(c.locale), c.language) << c.locale;
}
