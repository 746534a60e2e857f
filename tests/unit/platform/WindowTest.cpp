/*
 * Drives the window layer without a screen and records what reaches the window procedure. A test
 * posts messages, pushes SDL events, moves the fake time or writes to a socket, then runs one
 * main-loop pass, which pumps and dispatches, and looks at the record. The record and the fake
 * time are globals because the procedure and the counter are plain callbacks, so the fixture
 * resets them before each of its tests.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Counter.h"
#include "platform/window/InputScript.h"
#include "platform/window/Window.h"

namespace {
// The time that the fake counter reports. The fixture gives the counter a frequency of 1000, so
// one count is one millisecond.
uint64_t fakeMs = 0;

// One message as the procedure received it. For a character message the string behind lParam is
// copied, so the record does not depend on how long that pointer stays valid.
struct Seen {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
    std::string text;
};
std::vector<Seen> seen;

// Answers 1 to every message, the creation message included, and createWindow takes that as
// consent.
intptr_t recordingProc(platform::Window*, unsigned message, uintptr_t wParam, intptr_t lParam) {
    Seen s{message, wParam, lParam, {}};
    if (message == platform::kMsgChar) s.text = reinterpret_cast<const char*>(lParam);
    seen.push_back(s);
    return 1;
}

struct WindowFixture : ::testing::Test {
    platform::Window* window = nullptr;
    void SetUp() override {
        // The last argument 0 keeps a video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        fakeMs = 0;
        // The fake counter is in place before the window exists, so timers set later count from
        // time 0.
        platform::setCounterSource({[] { return uint64_t{1000}; }, [](uint64_t& v) {
                                        v = fakeMs;
                                        return true;
                                    }});
        ASSERT_TRUE(platform::registerWindowClass("TEST", recordingProc));
        seen.clear();
        window = platform::createWindow("TEST", "TEST", 640, 480);
        ASSERT_NE(window, nullptr);
        platform::setInputScript({});
        drain();  // whatever SDL says about a new window
        seen.clear();
    }
    // The window goes first, then the system it belongs to, and last the counter, which points at
    // this file's fake time.
    void TearDown() override {
        if (window) platform::destroyWindow(window);
        platform::shutdownWindowSystem();
        platform::setCounterSource({});
    }
    // One main-loop pass: everything queued is dispatched; returns the quit code or -1.
    int pass() {
        platform::pumpEvents();
        platform::Message m;
        int quit = -1;
        while (platform::peekMessage(m)) {
            // A quit message is noted but not dispatched, and the loop goes on, so messages queued
            // behind it are still handled in this pass.
            if (m.message == platform::kMsgQuit) {
                quit = static_cast<int>(m.wParam);
                continue;
            }
            platform::dispatchMessage(m);
        }
        return quit;
    }
    void drain() {
        // Three passes, so that messages which only turn up while an earlier pass runs are handled
        // too.
        for (int i = 0; i < 3; ++i) pass();
    }
    int count(unsigned message) const {
        int n = 0;
        for (const Seen& s : seen) n += s.message == message;
        return n;
    }
    std::vector<uintptr_t> timerIds() const {
        std::vector<uintptr_t> ids;
        for (const Seen& s : seen)
            if (s.message == platform::kMsgTimer) ids.push_back(s.wParam);
        return ids;
    }
};
}  // namespace

TEST(WindowCreate, ProcedureSeesCreateFirstAndDestroyLast) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(platform::registerWindowClass("TEST", recordingProc));
    seen.clear();
    // An unregistered class name gives no window, and the next creation still works.
    EXPECT_EQ(platform::createWindow("NOSUCHCLASS", "x", 640, 480), nullptr);
    platform::Window* w = platform::createWindow("TEST", "QORV", 800, 600);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().message, platform::kMsgCreate);
    int width = 0, height = 0;
    platform::readClientSize(w, width, height);
    EXPECT_EQ(width, 640);  // the game always draws 640 x 480
    EXPECT_EQ(height, 480);
    EXPECT_EQ(platform::createWindow("TEST", "second", 640, 480), nullptr);  // one window
    platform::destroyWindow(w);
    EXPECT_EQ(seen.back().message, platform::kMsgDestroy);
    platform::shutdownWindowSystem();
}

TEST_F(WindowFixture, PostedMessagesArriveInOrderAtTheNextPump) {
    platform::postMessage(window, platform::kMsgClose, 0, 0);
    // The two parameters are distinct, so a swap between them would show.
    platform::postMessage(window, 0x0401 + 7, 5, 6);
    EXPECT_TRUE(seen.empty());  // nothing runs before the pump
    pass();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, platform::kMsgClose);
    EXPECT_EQ(seen[1].wParam, 5u);
    EXPECT_EQ(seen[1].lParam, 6);
}

TEST_F(WindowFixture, QuitEndsTheLoopWithItsCode) {
    platform::postQuitMessage(3);
    // The code travels in the quit message's wParam, which pass() returns; without a quit it would
    // be -1.
    EXPECT_EQ(pass(), 3);
}

// The window manager's close request and the system's quit reach the window as its close
// command, for the window to act on; neither closes anything by itself.
TEST_F(WindowFixture, CloseRequestsBecomeTheCloseCommand) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // A window event names its window by SDL's id, so the request has to carry the id of the
    // window under test.
    close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(platform::nativeWindow(window)));
    // Each event gets a pass and a cleared record of its own, so each must give exactly one
    // command by itself.
    for (SDL_Event e : {quit, close}) {
        seen.clear();
        SDL_PushEvent(&e);
        pass();
        ASSERT_EQ(count(platform::kMsgSysCommand), 1);
        EXPECT_EQ(seen.back().wParam, platform::kSysCommandClose);
        EXPECT_EQ(count(platform::kMsgClose), 0);
        EXPECT_EQ(count(platform::kMsgDestroy), 0);
    }
}

// Full screen covers the desktop at its own size, whatever size was asked; a centred window
// keeps the size asked. The game's area is the target either way.
TEST(WindowCreate, PlacementDecidesTheWindowsRealSize) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(platform::registerWindowClass("TEST", recordingProc));
    int desktopW = 0, desktopH = 0, bits = 0;
    ASSERT_TRUE(platform::readDesktopMode(desktopW, desktopH, bits));
    struct Case {
        platform::WindowPlacement placement;
        int width, height;
        int realW, realH;
    } cases[] = {
        {platform::WindowPlacement::fullScreen, 640, 480, desktopW, desktopH},
        {platform::WindowPlacement::centred, 512, 384, 512, 384},
    };
    // The two sizes are read apart: the 512 x 384 window really has 512 x 384 pixels, while its
    // client size still reads 640 x 480.
    for (const Case& c : cases) {
        platform::Window* w = platform::createWindow("TEST", "QORV", c.width, c.height, c.placement);
        ASSERT_NE(w, nullptr);
        int width = 0, height = 0;
        platform::readWindowPixelSize(w, width, height);
        EXPECT_EQ(width, c.realW);
        EXPECT_EQ(height, c.realH);
        platform::readClientSize(w, width, height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        platform::destroyWindow(w);
    }
    platform::shutdownWindowSystem();
}

TEST_F(WindowFixture, TimersTickAtTheirPeriodsWithoutCatchingUp) {
    ASSERT_TRUE(platform::setTimer(window, 888, 2000));
    ASSERT_TRUE(platform::setTimer(window, 4444, 30000));
    fakeMs = 1999;
    pass();
    EXPECT_TRUE(timerIds().empty());
    fakeMs = 2000;
    pass();
    // A second pass at the same time must add no tick.
    pass();
    EXPECT_EQ(timerIds(), std::vector<uintptr_t>{888});
    seen.clear();
    // Ticks were due at 4000, 6000, 8000, 10000 and 12000, but only one is delivered. The rhythm
    // stays on multiples of 2000, so the next comes at 14000 and not at 13999.
    fakeMs = 12000;  // a ten-second stall
    pass();
    pass();
    EXPECT_EQ(timerIds(), std::vector<uintptr_t>{888});
    seen.clear();
    fakeMs = 13999;
    pass();
    EXPECT_TRUE(timerIds().empty());
    fakeMs = 14000;
    pass();
    EXPECT_EQ(timerIds(), std::vector<uintptr_t>{888});
    seen.clear();
    EXPECT_TRUE(platform::killTimer(window, 888));
    EXPECT_FALSE(platform::killTimer(window, 888));
    // Timer 888 would be due here as well; having been killed, it leaves 4444 alone in the record.
    fakeMs = 30000;
    pass();
    EXPECT_EQ(timerIds(), std::vector<uintptr_t>{4444});
}

TEST_F(WindowFixture, KillingATimerDropsItsPendingTick) {
    platform::setTimer(window, 666, 1000);
    fakeMs = 1000;
    // Pumping only queues the tick, and dispatching comes later. The kill in between therefore has
    // to remove a message that is already waiting.
    platform::pumpEvents();  // the tick is queued
    platform::killTimer(window, 666);
    platform::Message m;
    while (platform::peekMessage(m)) platform::dispatchMessage(m);
    EXPECT_TRUE(timerIds().empty());
}

TEST_F(WindowFixture, SocketReadinessAndCloseAreNotified) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The number 1034 is the message the window gets for this socket; wParam carries the
    // descriptor and lParam says what happened.
    ASSERT_TRUE(platform::watchSocket(window, fds[0], 1034));
    pass();
    EXPECT_EQ(count(1034), 0);  // nothing to read yet

    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    pass();
    ASSERT_EQ(count(1034), 1);
    EXPECT_EQ(seen.back().lParam, platform::kSocketRead);
    EXPECT_EQ(seen.back().wParam, static_cast<uintptr_t>(fds[0]));
    pass();  // still unread: told again on the next pass
    EXPECT_EQ(count(1034), 2);
    char buf[8];
    // Reading all three bytes ends the reminders, because readiness is reported for as long as
    // data waits and not just once per arrival.
    ASSERT_EQ(read(fds[0], buf, sizeof buf), 3);
    seen.clear();
    pass();
    EXPECT_EQ(count(1034), 0);

    // Closing the far end makes the near one readable with nothing to read; this must be told as a
    // close, not as data.
    close(fds[1]);
    pass();
    ASSERT_EQ(count(1034), 1);
    EXPECT_EQ(seen.back().lParam, platform::kSocketClose);
    pass();
    EXPECT_EQ(count(1034), 1);  // a close is told once
    close(fds[0]);
}

TEST_F(WindowFixture, ScriptedEventsArriveAtTheirPass) {
    // The number of the first pass run below. The script is set before that pass, so no event is
    // late.
    int next = platform::pumpPassCount() + 1;
    std::vector<platform::ScriptEvent> script(3);
    script[0].kind = platform::ScriptEvent::typed;
    script[0].pass = next + 1;
    // The text has 43 bytes and an SDL text event holds 32 with its terminator, so it must be sent
    // in pieces. The pieces are joined again below and must give the same bytes, the three-byte
    // syllable included.
    script[0].text = std::string(40, 'x') + "\xED\x95\x9C";  // longer than one SDL text event
    script[1].kind = platform::ScriptEvent::quit;
    script[1].pass = next + 2;
    // The mouse event stands last in the list but has the earliest pass, so events go by their
    // pass and not by their place.
    script[2].kind = platform::ScriptEvent::mouse;
    script[2].pass = next;
    script[2].a = 3;
    platform::setInputScript(script);
    SDL_StartTextInput();
    pass();
    EXPECT_EQ(count(platform::kMsgChar), 0);
    pass();
    std::string typed;
    for (const Seen& s : seen)
        if (s.message == platform::kMsgChar) typed += s.text;
    EXPECT_EQ(typed, script[0].text);
    EXPECT_EQ(count(platform::kMsgQuitRequest), 0);
    pass();
    EXPECT_EQ(count(platform::kMsgQuitRequest), 1);
    SDL_StopTextInput();
}

// A followed script: lines appended while the program runs are read on the next pass, "+N"
// counts from that pass, an unended line waits for its end, and a pass gone by is skipped.
TEST_F(WindowFixture, AFollowedScriptTakesLinesAppendedWhileItRuns) {
    char path[] = "/tmp/followed-script-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The assertion returns from its function on failure and therefore needs one that returns
    // nothing; the lambda is such a function.
    auto append = [&](const std::string& bytes) { ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); };
    ASSERT_TRUE(platform::followInputScript(path));
    SDL_StartTextInput();
    pass();
    append("+2 quit\n+1 text a");
    // Call this pass P: the quit is set for P + 2. The next pass, P + 1, reads the completed text
    // line and sets it for P + 1 + 1, which is P + 2 as well, so both arrive together.
    pass();  // reads the quit for two passes on; the text is not ended yet
    append("b\n");
    pass();  // reads the text for the next pass, with the quit
    EXPECT_EQ(count(platform::kMsgChar), 0);
    EXPECT_EQ(count(platform::kMsgQuitRequest), 0);
    pass();
    std::string typed;
    for (const Seen& s : seen)
        if (s.message == platform::kMsgChar) typed += s.text;
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(count(platform::kMsgQuitRequest), 1);
    // Without a plus sign the number is an absolute pass, and pass 1 is long gone.
    append("1 quit\n");
    pass();
    pass();
    EXPECT_EQ(count(platform::kMsgQuitRequest), 1) << "a pass gone by is skipped";
    SDL_StopTextInput();
    platform::setInputScript({});
    close(fd);
    unlink(path);
}
