// The real lobby client in this process, driven through the real window's notices, against
// the real qorvlobby program.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/ByteOrder.h"
#include "net/HostPinger.h"
#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"
#include "net/LobbyClient.h"
#include "net/SessionMessages.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/ServerSelection.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestMainWindow.h"

namespace {
// The ports the server printed, once it listens.
bool listeningPorts(ProgramRun& run, unsigned& game, unsigned& ladder) {
    // Polls up to 1000 times with 10 ms pauses, so a silent server costs about ten seconds. The
    // output is checked before the process state, so a server that has ended fails at once instead
    // of using up the tries. After false the two ports must not be used.
    for (int i = 0; i < 1000; ++i) {
        std::string out = run.output();
        if (std::sscanf(out.c_str(), "qorvlobby game %u ladder %u", &game, &ladder) == 2) return true;
        if (!run.running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct LobbyServerRun : ::testing::Test {
    TempDir dir;
    ProgramRun server;
    TestMainWindow window;
    unsigned gamePort = 0, ladderPort = 0;

    void SetUp() override {
        // Port 0 lets the system choose free ports, which is why they have to be read from the
        // server's output. The test relies on these arguments: Ace's 30 comes back as kills and
        // his 1000 as points, and the room Far is the second entry in the room list.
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
        // This also runs after a failed assertion, when the link may still be open and pings under
        // way, so both are stopped before the server. After a full run the test has already
        // terminated the server, and this is a second call.
        gameRoomIdle = ladderRoomIdle = 1;
        disconnectLobby();
        stopPinger();
        server.terminate();
    }
    bool pumpUntil(const std::function<bool()>& done) { return window.pumpUntil(done); }
};
}  // namespace

TEST_F(LobbyServerRun, LoginRoomListRankingAndTheServerGoingAway) {
    ASSERT_EQ(connectLobby(kLadderChannel), 1);
    ASSERT_EQ(selectLobbyEvents(mainWindow, kLadderChannel), 1);

    lobbyBodies.account.tag = kAccountRecordTag;
    setTextField(lobbyBodies.account.name, "Ace");
    setTextField(lobbyBodies.account.password, "secret");
    // Every request below follows this pattern: clear the flag, send, then pump the window until
    // the reply sets it. A value left from an earlier reply would otherwise end the wait before
    // the new one is in.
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
    // One room comes from the server's arguments and one was opened above. Each gives the pinger a
    // host, hence also two ping hosts.
    ASSERT_EQ(ladderRoomCount, 2);
    EXPECT_EQ(pingHostCount, 2);
    ASSERT_TRUE(pumpUntil([] { return pingFinished != 0; }));
    // Both rooms are on this machine, but no session runs here, so a session probe has nobody to
    // answer it. The end of the ping run is awaited either way; just the times depend on the
    // method.
    if (echoMethod() == EchoMethod::sessionProbe) {
        std::printf("no ICMP socket in this run and no session hosted here: the ping times are not checked\n");
    } else {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(pingDone[i], 1) << i;
            EXPECT_GE(pingTimes[i], 1) << "an answered ping counts at least 1 ms";
        }
    }

    rankingPageDone = 0;
    // With 1000 points against 200, Ace must come before Bob.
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
    // The closed link is noticed while the window is pumped, so the state below may be read only
    // after this wait. The awaited request must be cleared too, or the client would go on waiting
    // for a reply that cannot come.
    ASSERT_TRUE(pumpUntil([] { return ladderLinkOpen() == 0; }));
    EXPECT_EQ(sessionClosed, 1);
    EXPECT_EQ(lobbyLinkKind, 0);
    EXPECT_EQ(awaitedRequest, 0);
}

TEST(LobbyServerProgram, EndsWhenItsInputCloses) {
    std::string command = binDir() + "/qorvlobby --game-port 0 --ladder-port 0 > /dev/null";
    // Opened for writing, the pipe is the program's standard input, and this process holds the
    // other end. The program therefore sees the end of its input no earlier than pclose.
    FILE* input = popen(command.c_str(), "w");
    ASSERT_NE(input, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    // The status is a wait status, so 0 means a normal exit with code 0. pclose has no time limit:
    // the five-second check is reached only once the program has ended.
    int status = pclose(input);  // closes its input, then waits for it
    EXPECT_EQ(status, 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST(LobbyServerProgram, RefusesBadArguments) {
    TempDir dir;
    // The cases are a missing ladder port, a port above 65535, an account with nothing but a name,
    // and an address that is not numeric.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--game-port", "0"},
             {"--game-port", "70000", "--ladder-port", "0"},
             {"--game-port", "0", "--ladder-port", "0", "--account", "NoPassword"},
             {"--game-port", "0", "--ladder-port", "0", "--address", "not-an-address"}}) {
        ProgramRun run;
        ASSERT_TRUE(run.start(binDir() + "/qorvlobby", args, dir.path(), {}));
        EXPECT_NE(run.wait(10), 0) << args.back();
    }
}

namespace {
// The descriptor numbers a process has open.
std::set<int> openDescriptors(pid_t pid) {
    // With the error code, a folder that cannot be opened, such as that of an ended process, gives
    // an empty set instead of an exception.
    std::set<int> open;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        open.insert(std::atoi(entry.path().filename().c_str()));
    return open;
}

// The descriptor limit that leaves a process with just this many new descriptors (the lowest
// free numbers; numbers above the limit that it holds already stay open).
int limitLeaving(const std::set<int>& open, int free) {
    // Counts free numbers upward and returns one more than the last, as the limit is the first
    // number not allowed. With 0, 1, 2, 3 and 5 open and free = 3, it passes 4, 6 and 7 and
    // returns 8. free must be at least 1.
    int number = 0;
    for (;; ++number)
        if (!open.count(number) && --free == 0) return number + 1;
}

// Returns a connected socket that the caller must close, or -1. The receive timeout turns a
// missing answer into a failed read instead of a hang.
int connectClient(unsigned port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    timeval wait{60, 0};  // a bound for a busy machine
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// Asks for the game room list and reads the answer (the end record alone).
bool sendRoomListRequest(int fd) {
    // The request is its type followed by a four-byte body. MSG_NOSIGNAL makes a link closed by
    // the server an error here; the signal would end the whole test program.
    unsigned char bytes[8];
    storeI32(bytes, LOBBY_GAME_ROOM_LIST);
    storeI32(bytes + 4, kRoomListQuery);
    return ::send(fd, bytes, sizeof bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof bytes);
}
bool readRoomList(int fd) {
    // TCP may deliver the record in pieces, so it reads on until the record is complete; a closed
    // link or a timeout gives false. Reading exactly one record fits only a server without game
    // rooms, since more would stay unread.
    char reply[kGameRoomRecordSize];
    size_t have = 0;
    while (have < sizeof reply) {
        ssize_t n = ::recv(fd, reply + have, sizeof reply - have, 0);
        if (n <= 0) return false;
        have += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// The program at its descriptor limit: a client left waiting in the backlog is taken and
// answered once a link closes and frees a descriptor.
TEST(LobbyServerProgram, TakesAWaitingClientOnceADescriptorIsFree) {
    TempDir dir;
    ProgramRun server;
    ASSERT_TRUE(server.start(binDir() + "/qorvlobby", {"--game-port", "0", "--ladder-port", "0"}, dir.path(), {}));
    unsigned gamePort = 0, ladderPort = 0;
    ASSERT_TRUE(listeningPorts(server, gamePort, ladderPort)) << server.errors();
    constexpr int kFree = 3;
    // Taken once the server listens, so that its own descriptors are already counted and the three
    // free numbers are left for clients.
    const int limit = limitLeaving(openDescriptors(server.pid()), kFree);
    rlimit low{};
    ASSERT_EQ(prlimit(server.pid(), RLIMIT_NOFILE, nullptr, &low), 0);
    low.rlim_cur = static_cast<rlim_t>(limit);
    ASSERT_EQ(prlimit(server.pid(), RLIMIT_NOFILE, &low, nullptr), 0) << std::strerror(errno);

    std::vector<int> clients;
    for (int i = 0; i < kFree; ++i) {
        clients.push_back(connectClient(gamePort));
        ASSERT_GE(clients.back(), 0);
        ASSERT_TRUE(sendRoomListRequest(clients.back()));
        // A successful connect proves little, since the system completes it from the backlog. Only
        // the answer shows that the server accepted the client and spent a descriptor on it.
        ASSERT_TRUE(readRoomList(clients.back())) << "client " << i << " was not taken";
    }
    // If every number below the limit is in use, the first free one is the limit itself, and
    // limitLeaving returns one more. With a limit of 8 and 0 to 7 open, that is 9.
    ASSERT_EQ(limitLeaving(openDescriptors(server.pid()), 1), limit + 1) << "the server should be at its limit";
    const int late = connectClient(gamePort);
    ASSERT_GE(late, 0) << "the backlog takes it";
    ASSERT_TRUE(sendRoomListRequest(late));
    ::close(clients.front());
    EXPECT_TRUE(readRoomList(late)) << "the waiting client was never answered";
    // Starts at 1 because client 0 was closed to make room for the late one.
    for (size_t i = 1; i < clients.size(); ++i) {
        EXPECT_TRUE(sendRoomListRequest(clients[i]));
        EXPECT_TRUE(readRoomList(clients[i])) << "a client at the limit was let go";
        ::close(clients[i]);
    }
    ::close(late);
    EXPECT_TRUE(server.running());
}
