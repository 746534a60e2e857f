// The real lobby client in this process, driven through the real window's notices, against
// the real qorvlobby program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/SessionMessages.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/ServerSelection.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestMainWindow.h"

namespace {
// The server keeps no passes of a game: a wait on it goes on while it uses the processor, and
// gives up once it has not for the stall time.
constexpr Passes kServerPasses{1000};

// The ports the server printed, once it listens.
bool listeningPorts(ProgramRun& run, unsigned& game, unsigned& ladder) {
    return waitUntil(
        run, [&] { return std::sscanf(run.output().c_str(), "qorvlobby game %u ladder %u", &game, &ladder) == 2; },
        kServerPasses, std::chrono::milliseconds(10));
}

struct LobbyServerRun : ::testing::Test {
    TempDir dir;
    ProgramRun server;
    TestMainWindow window;
    unsigned gamePort = 0, ladderPort = 0;

    void SetUp() override {
        ASSERT_TRUE(server.start(binDir() + "/qorvlobby",
                                 {"--game-port", "0", "--ladder-port", "0", "--account", "Ace:secret:30:10:1000:3",
                                  "--account", "Bob:pw:5:5:200:2", "--ladder-room", "Far@127.0.0.1@Bob"},
                                 dir.path(), {}));
        ASSERT_TRUE(listeningPorts(server, gamePort, ladderPort)) << server.errors();
        ASSERT_TRUE(window.ok());
        screenState = SCREEN_IN_GAME;
        clearServerSelection();
        setTextField(serverSelection.tcpHost, "127.0.0.1");
        setTextField(serverSelection.ladderHost, "127.0.0.1");
        serverSelection.tcpPort = gamePort;
        serverSelection.ladderPort = ladderPort;
    }
    void TearDown() override {
        gameRoomIdle = ladderRoomIdle = 1;
        disconnectLobby();
        stopPinger();
        server.terminate();
    }
    // Passes until the server's answer is in.
    bool pumpUntil(const std::function<bool()>& done) { return window.pumpUntil(done, server, kServerPasses); }
};
}  // namespace

TEST_F(LobbyServerRun, LoginRoomListRankingAndTheServerGoingAway) {
    ASSERT_EQ(connectLobby(kLadderChannel), 1);
    ASSERT_EQ(selectLobbyEvents(mainWindow, kLadderChannel), 1);

    lobbyBodies.account.tag = kAccountRecordTag;
    setTextField(lobbyBodies.account.name, "Ace");
    setTextField(lobbyBodies.account.password, "secret");
    loginStatus = 0;
    ASSERT_GT(sendLobbyRequest(LOBBY_LOGIN, kLadderChannel), 0);
    ASSERT_TRUE(pumpUntil([] { return loginStatus != 0; }));
    EXPECT_EQ(loginStatus, 33);
    EXPECT_EQ(accountReply.kills, 30);

    LadderRoomRecord& room = lobbyBodies.ladderRoomOpen;
    room.kind = kRoomKindOpen;
    setTextField(room.title, "Ace's room");
    setTextField(room.hostAccount, "Ace");
    ASSERT_TRUE(lobbyLinkLocalAddress(room.hostAddress));
    room.maxPlayers = 8;
    room.players = 1;
    ladderRoomIdle = 0;
    ladderRoomOpenStatus = 0;
    lobbyReplyResult = 0;
    ASSERT_GT(sendLobbyRequest(LOBBY_LADDER_ROOM_OPEN, kLadderChannel), 0);
    ASSERT_TRUE(pumpUntil([] { return ladderRoomOpenStatus != 0; }));
    EXPECT_EQ(ladderRoomOpenStatus, kRoomOpenAccepted);
    EXPECT_EQ(lobbyReplyResult, 1);
    lobbyHostingState = 2;

    ladderRoomListDone = 0;
    lobbyBodies.ladderRoomListQuery = kRoomListQuery;
    ASSERT_GT(sendLobbyRequest(LOBBY_LADDER_ROOM_LIST, kLadderChannel), 0);
    ASSERT_TRUE(pumpUntil([] { return ladderRoomListDone != 0; }));
    EXPECT_EQ(ladderRoomListStatus, kRoomListComplete);
    EXPECT_EQ(lobbyNoticeKind, 1);
    ASSERT_EQ(ladderRoomCount, 2);
    EXPECT_EQ(pingHostCount, 2);
    ASSERT_TRUE(pumpUntil([] { return pingFinished != 0; }));
    if (echoMethod() == EchoMethod::sessionProbe) {
        std::printf("no ICMP socket in this run and no session hosted here: the ping times are not checked\n");
    } else {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(pingDone[i], 1) << i;
            EXPECT_GE(pingTimes[i], 1) << "an answered ping counts at least 1 ms";
        }
    }

    rankingPageDone = 0;
    lobbyBodies.rankingQuery = {38, 1};  // by points
    ASSERT_GT(sendLobbyRequest(LOBBY_RANKING_PAGE, kLadderChannel), 0);
    ASSERT_TRUE(pumpUntil([] { return rankingPageDone != 0; }));
    ASSERT_EQ(rankingCount, 2);
    EXPECT_STREQ(rankingList[0].name, "Ace");
    EXPECT_EQ(rankingList[0].points, 1000);
    EXPECT_STREQ(rankingList[1].name, "Bob");

    // The server goes away: the window's close notice drops the links and ends a battle.
    sessionClosed = 0;
    server.terminate();
    ASSERT_TRUE(window.pumpUntil([] { return ladderLinkOpen() == 0; }));
    EXPECT_EQ(sessionClosed, 1);
    EXPECT_EQ(lobbyLinkKind, 0);
    EXPECT_EQ(awaitedRequest, 0);
}

TEST(LobbyServerProgram, EndsWhenItsInputCloses) {
    std::string command = binDir() + "/qorvlobby --game-port 0 --ladder-port 0 > /dev/null";
    FILE* input = popen(command.c_str(), "w");
    ASSERT_NE(input, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    int status = pclose(input);  // closes its input, then waits for it
    EXPECT_EQ(status, 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST(LobbyServerProgram, RefusesBadArguments) {
    TempDir dir;
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--game-port", "0"},
             {"--game-port", "70000", "--ladder-port", "0"},
             {"--game-port", "0", "--ladder-port", "0", "--account", "NoPassword"},
             {"--game-port", "0", "--ladder-port", "0", "--address", "not-an-address"}}) {
        ProgramRun run;
        ASSERT_TRUE(run.start(binDir() + "/qorvlobby", args, dir.path(), {}));
        EXPECT_NE(run.wait(kServerPasses), 0) << args.back();
    }
}
