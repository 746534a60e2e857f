/*
 * Runs the lobby client against a loopback server, with a hidden window delivering its notices and
 * a hand-moved counter as its clock. SetUp points the server selection at the loopback ports and
 * clears the client's global status values; TearDown closes the link before the window goes and
 * hands the counter back.
 */
#include "tests/unit/net/LobbyFixture.h"

#include <cstdlib>
#include <cstring>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/LobbyReplyReader.h"
#include "platform/base/Counter.h"
#include "platform/window/Window.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/ServerSelection.h"
#include "shell/ShellHooks.h"

namespace {
// Not set back between tests, so the clock only moves forward; tests rely on differences, not on
// its value.
uint64_t fakeMs = 1000;

void resetClient() {
    gameRoomIdle = ladderRoomIdle = 1;
    lobbyHostingState = 0;
    gameRoomOpenStatus = ladderRoomOpenStatus = loginStatus = newAccountStatus = 0;
    gameRoomListStatus = ladderRoomListStatus = rankingComplete = accountQueryComplete = 0;
    lobbyReplyResult = roomListDone = ladderRoomListDone = lobbyNoticeKind = 0;
    rankingPageDone = accountReplyDone = 0;
}
}  // namespace

int instantEcho(uint32_t, int) { return 7; }

void LobbyFixture::advance(uint64_t ms) { fakeMs += ms; }
uint64_t LobbyFixture::nowMs() { return fakeMs; }

void LobbyFixture::SetUp() {
    ASSERT_TRUE(server.listening()) << server.error();
    // The last argument 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::setCounterSource({[] { return uint64_t{1000}; }, [](uint64_t& v) {
                                    v = fakeMs;
                                    return true;
                                }});
    window = std::make_unique<TestMainWindow>();
    ASSERT_TRUE(window->ok());
    screenState = SCREEN_IN_GAME;  // a lost link then leaves the menus alone
    clearServerSelection();
    std::strcpy(serverSelection.tcpHost, "127.0.0.1");
    std::strcpy(serverSelection.ladderHost, "127.0.0.1");
    serverSelection.tcpPort = server.gamePort();
    serverSelection.ladderPort = server.ladderPort();
    setEchoFunction(instantEcho);
    resetClient();
}

void LobbyFixture::TearDown() {
    // With a room still registered, disconnecting would send a close record and wait about a
    // second.
    gameRoomIdle = ladderRoomIdle = 1;
    disconnectLobby();
    stopPinger();
    setEchoFunction(nullptr);
    window.reset();
    platform::setCounterSource({});
}

bool LobbyFixture::pumpUntil(const std::function<bool()>& done, int realMs) {
    return window->pumpUntil(done, realMs / 1000.0);
}

void LobbyFixture::pumpFor(int realMs) {
    // The condition never holds, so the passes run for the whole time.
    pumpUntil([] { return false; }, realMs);
}

// Notices are selected only after the connection succeeded.
bool LobbyFixture::connect(int channel) {
    return connectLobby(channel) == 1 && selectLobbyEvents(mainWindow, channel) == 1;
}
