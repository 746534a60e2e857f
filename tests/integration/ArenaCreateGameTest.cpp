// The arena lobby in this process against the loopback game server and station hosts: the
// create panel's registration accepted, refused or left unanswered, a server nobody listens
// for and a host that cannot be opened; the join panel's list measured by ping and its joins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/LobbyRecords.h"
#include "net/SessionLayer.h"
#include "platform/registry/RegistryStore.h"
#include "screens/ArenaLobby.h"
#include "screens/CylinderInstances.h"
#include "screens/SessionList.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "shell/ServerSelection.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "shell/TextTable.h"
#include "tests/integration/BridgedNamespaces.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestMainWindow.h"
#include "world/GameSettings.h"

namespace {
using lobbyserver::LobbyServer;

// Drives the lobby's create and join panels through the global state they share with the shell.
// SetUp points the settings at a loopback server and opens the create panel; a test then starts a
// request, pumps frames until the waiting flag falls, and reads gameStarting, the role and the
// notice for the outcome. ArenaJoin puts a station host in another process and the join panel on
// top of this. The last test runs one of the join tests again in a child process, inside a second
// network namespace.
struct ArenaCreate : ::testing::Test {
    TempDir dir;
    // Declared after dir because it needs its path; members are destroyed in reverse, so the
    // folder is left before dir goes.
    ScopedChdir cd{dir.path()};
    LoopbackLobbyServer server;
    TestMainWindow window;

    void SetUp() override {
        ASSERT_TRUE(server.listening()) << server.error();
        ASSERT_TRUE(window.ok());
        // Set before the first registry call, so that the keys made below belong to this test's
        // folder.
        setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
        platform::RegistryKey key;
        bool created = false;
        ASSERT_EQ(platform::createRegistryKey(kSelectServerKey, key, &created), platform::RegistryStatus::ok);
        // A free port for the game this process hosts. Tests that need a station host overwrite it
        // with the station's port.
        ASSERT_EQ(platform::setRegistryDword(key, "SessionPort", freeStationPort()), platform::RegistryStatus::ok);
        clearServerSelection();
        setTextField(serverSelection.tcpHost, "127.0.0.1");
        serverSelection.tcpPort = server.gamePort();
        for (int n = 0; n < kTextTableLines; ++n) std::snprintf(textTable[n], sizeof textTable[n], "T%d", n);
        std::snprintf(dataFolder, sizeof dataFolder, "./");
        mapCount = 3;
        for (int m = 0; m < mapCount; ++m) std::snprintf(mapInfo[m].name, sizeof mapInfo[m].name, "Map%d", m);
        std::snprintf(playerSettings.playerName, sizeof playerSettings.playerName, "Ace");
        roomSettings = RoomSettings{};
        roomSettings.maxPlayers = 8;
        screenState = SCREEN_ARENA;
        gameStarting = 0;
        noticeOpen = 0;
        noticeText[0] = '\0';
        arenaLobbyEnter();
        openCreatePanel();
        // Put in place by hand, with no frames run to reach it; a successful create is expected to
        // bring it back to 0.
        arenaPanelState = 2;
        std::snprintf(arenaLobby.roomDraft.title, sizeof arenaLobby.roomDraft.title, "Duel");
    }
    // The lobby's state is global and would carry over into the next test. This runs before the
    // members are destroyed, so the link is closed while the loopback server still exists.
    void TearDown() override {
        gameRoomIdle = 1;
        disconnectLobby();
        closeProvider();
        isSessionHost = 0;
        gameStarting = 0;
        unsetenv("QORV_REGISTRY");
    }
    // Frames of the create panel until the answer is in.
    bool pollUntilAnswered() {
        // True means only that the wait is over: acceptance, refusal and a missing answer all end
        // it, so the caller checks the outcome itself. The flag is read again after the hook,
        // which may already have ended the wait.
        return window.pumpUntil(
            [] {
                callHook(shellHooks.pollLobbyLinks);  // answers that are out of time
                if (arenaLobby.waitingForServer) pollInternetCreate();
                return !arenaLobby.waitingForServer;
            },
            15);
    }
    // Counted from what the server received, not from the lobby's own flags, so it proves that the
    // request arrived.
    int registrations() {
        int n = 0;
        for (const auto& r : server->received())
            if (r.type == LOBBY_GAME_ROOM_OPEN) ++n;
        return n;
    }
    int closes() {
        int n = 0;
        for (const auto& r : server->received())
            if (r.type == LOBBY_GAME_ROOM_CLOSE) ++n;
        return n;
    }
};

TEST_F(ArenaCreate, AnAcceptedRegistrationHostsTheGame) {
    RoomDraft& d = arenaLobby.roomDraft;
    d.map = 2;
    d.maxPlayers = 6;
    d.gameType = 3;
    d.fragLimit = 15;
    d.timeLimit = 20;
    std::memcpy(d.password, "12345678", 8);  // full: no terminator
    // A return of 1 says that the request is under way; the game starts only once the answer has
    // been polled.
    ASSERT_EQ(createInternetGame(), 1);
    EXPECT_EQ(arenaLobby.createPending, 1);
    ASSERT_TRUE(pollUntilAnswered());
    EXPECT_EQ(gameStarting, 1);
    // Role 1 is the host's; the join tests expect 2.
    EXPECT_EQ(gameStartRole, 1);
    EXPECT_EQ(isSessionHost, 1);
    EXPECT_EQ(lobbyHostingState, 2);
    EXPECT_EQ(arenaPanelState, 0) << "the camera turns back for the start";
    EXPECT_STREQ(gameSettings.title, "Duel");
    // Without this the loop below would check nothing, and pass, if no registration had arrived.
    ASSERT_EQ(registrations(), 1);
    // The registered room is the draft's, with the host as its one player and this machine's address.
    for (const auto& r : server->received()) {
        if (r.type != LOBBY_GAME_ROOM_OPEN) continue;
        ASSERT_GE(r.body.size(), kGameRoomRecordSize);
        GameRoomRecord room{};
        readGameRoomRecord(reinterpret_cast<const unsigned char*>(r.body.data()), room);
        EXPECT_EQ(room.kind, kRoomKindOpen);
        EXPECT_STREQ(room.title, "Duel");
        EXPECT_EQ(room.map, 2);
        EXPECT_EQ(room.maxPlayers, 6);
        EXPECT_EQ(room.players, 1);
        EXPECT_EQ(room.gameType, 3);
        EXPECT_EQ(room.fragLimit, 15);
        EXPECT_EQ(room.timeLimit, 20);
        EXPECT_EQ(room.passwordFlag, 1);
        // Built with an explicit length: the eight characters fill the field, and a C string
        // comparison would read on past it.
        EXPECT_EQ(std::string(room.password, sizeof room.password), "12345678");
        EXPECT_NE(room.hostAddress[0], '\0');
    }
}

TEST_F(ArenaCreate, ARefusalOpensTheUpdateDialog) {
    LobbyServer::Script refuse;
    refuse.type = LOBBY_GAME_ROOM_OPEN;
    refuse.code = 1;  // the server's refusal
    // Scripted before the create call, so that the rule is in place when the registration arrives.
    server->script(refuse);
    ASSERT_EQ(createInternetGame(), 1);
    ASSERT_TRUE(pollUntilAnswered());
    EXPECT_EQ(arenaLobby.updateDialogOpen, 1);
    EXPECT_EQ(arenaLobby.createPending, 0);
    EXPECT_EQ(gameStarting, 0);
    EXPECT_EQ(isSessionHost, 0);
}

TEST_F(ArenaCreate, NoAnswerShowsItsNotice) {
    LobbyServer::Script silent;
    silent.type = LOBBY_GAME_ROOM_OPEN;
    silent.stallAfter = 2;  // the answer starts and never ends
    server->script(silent);
    ASSERT_EQ(createInternetGame(), 1);
    // The answer never completes, so the wait ends through the time limit on answers that the hook
    // applies, not through a reply.
    ASSERT_TRUE(pollUntilAnswered());
    EXPECT_STREQ(noticeText, "T70");
    EXPECT_EQ(arenaLobby.createPending, 0);
    EXPECT_EQ(gameStarting, 0);
}

TEST_F(ArenaCreate, AnUnreachableServerStillHostsOverTcp) {
    setTextField(serverSelection.tcpHost, "");  // no server to reach
    // The failure is known at once: nothing is left waiting, so no frames are pumped.
    EXPECT_EQ(createInternetGame(), 0);
    EXPECT_STREQ(noticeText, "T61");
    // Hosting over TCP registers nothing, so the start is already set when the call returns.
    createTcpGame();
    EXPECT_EQ(gameStarting, 1);
    EXPECT_EQ(isSessionHost, 1);
    EXPECT_EQ(lobbyHostingState, 2);
}

TEST_F(ArenaCreate, AHostThatCannotOpenStartsNothing) {
    // A second host on the same session port cannot open.
    StationGroup stations;
    platform::RegistryKey key;
    bool created = false;
    ASSERT_EQ(platform::createRegistryKey(kSelectServerKey, key, &created), platform::RegistryStatus::ok);
    // Replaces the free port of SetUp with the station's, so that both hosts want the same one.
    ASSERT_EQ(platform::setRegistryDword(key, "SessionPort", stations.port()), platform::RegistryStatus::ok);
    stations.host({"--rate", "0"});
    // The registration itself is accepted; the failure comes afterwards, when this process tries
    // to open its host. That is why a room is left on the server that has to be closed again.
    ASSERT_EQ(createInternetGame(), 1);
    ASSERT_TRUE(pollUntilAnswered());
    EXPECT_STREQ(noticeText, "T63");
    EXPECT_EQ(gameStarting, 0) << "no launch";
    EXPECT_EQ(arenaLobby.createPending, 0);
    EXPECT_EQ(lobbyHostingState, 0);
    // The close travels to the server after the notice is set, so its arrival is waited for.
    EXPECT_TRUE(window.pumpUntil([&] { return closes() >= 1; })) << "the registered room is closed";
}

struct ArenaJoin : ArenaCreate {
    StationGroup stations;
    // Not owned: the run belongs to stations. The waits take it along, as it is the process that
    // has to answer.
    ProgramRun* host = nullptr;

    void SetUp() override {
        // The base goes first: it creates the registry and opens the create panel, and the port
        // and the panel are then replaced below.
        ArenaCreate::SetUp();
        platform::RegistryKey key;
        bool created = false;
        ASSERT_EQ(platform::createRegistryKey(kSelectServerKey, key, &created), platform::RegistryStatus::ok);
        ASSERT_EQ(platform::setRegistryDword(key, "SessionPort", stations.port()), platform::RegistryStatus::ok);
        shellHooks.arenaLobbyOnJoinTimer = arenaLobbyOnJoinTimer;
        host = &stations.host({"--rate", "0"});
        openJoinPanel();
        arenaPanelState = 2;
    }
    void TearDown() override {
        // Pings are stopped and the hook is cleared before the base closes the links; the hook is
        // global and would otherwise stay set for later tests.
        stopPinger();
        shellHooks.arenaLobbyOnJoinTimer = nullptr;
        ArenaCreate::TearDown();
    }
    // The join's frames until the station host has answered it.
    bool joined(ProgramRun& by) {
        // The joining flag falls on failure as well as on success, so the start flag and role 2
        // decide. The host is a parameter because a test may join one other than the fixture's.
        return window.pumpUntil([] { return !arenaLobby.joining; }, by, kStationPasses) && gameStarting == 1 &&
               gameStartRole == 2;
    }
    bool joined() { return joined(*host); }
};

TEST_F(ArenaJoin, TheInternetListShowsAPingedRoomAndJoinsIt) {
    GameRoomRecord room{};
    room.kind = kRoomKindOpen;
    setTextField(room.title, "Far");
    setTextField(room.hostAddress, "127.0.0.1");
    room.maxPlayers = 8;
    room.players = 1;
    room.map = 2;
    room.fragLimit = 15;
    // Placed straight into the server's state, so no host has to register it. The record is given
    // an address but no port; SessionPort already names the station host's.
    server->withState([&](lobbyserver::LobbyServerState& state) { state.addGameRoom(room); });

    showInternetList();
    ASSERT_EQ(arenaLobby.listRequested, 1);
    // The list's pings, which the station host answers.
    ASSERT_TRUE(window.pumpUntil(
        [] {
            stepInternetList();
            return !joinPanelBusy();
        },
        *host, kStationPasses));
    ASSERT_EQ(sessionCount, 1);
    EXPECT_STREQ(sessionList[0].title, "Far");
    EXPECT_GT(sessionList[0].ping, 0);
    EXPECT_EQ(arenaLobby.processedCount, 1);

    // Joining takes both calls in this order, and the flag is expected to be up only after the
    // second.
    requestJoin();
    runJoinRequests();
    ASSERT_EQ(arenaLobby.joining, 1) << noticeText;
    ASSERT_TRUE(joined()) << noticeText;
    // Title and map come from the listed room: the same host joined by a typed address shows its
    // own name instead.
    EXPECT_STREQ(gameSettings.title, "Far");
    EXPECT_EQ(gameSettings.map, 2);
    EXPECT_EQ(roomSettings.roomFragLimit, 15) << "the joined game's limits";
}

TEST_F(ArenaJoin, ATypedAddressJoinsTheGameThere) {
    // No port is typed, so the one that SetUp stored as SessionPort has to lead to the host.
    joinTypedAddress("127.0.0.1");
    ASSERT_EQ(arenaLobby.joining, 1) << noticeText;
    ASSERT_TRUE(joined()) << noticeText;
    EXPECT_STREQ(gameSettings.title, "qorvstation") << "the session's own name";
}

// A game hosted for the LAN joins by its address and port as well.
TEST_F(ArenaJoin, ATypedAddressAndPortJoinsALanGameThere) {
    StationGroup lan;
    ProgramRun& lanHost = lan.host({"--rate", "0", "--kind", "1"});
    // The port is typed because SessionPort still names the fixture's own host, which keeps
    // running beside this one.
    joinTypedAddress(("127.0.0.1:" + std::to_string(lan.port())).c_str());
    ASSERT_EQ(arenaLobby.joining, 1) << noticeText;
    ASSERT_TRUE(joined(lanHost)) << noticeText;
    EXPECT_EQ(gameStartRole, 2);
}

// The LAN search, with the session port set to a LAN host's, lists the host and joins it.
void searchLanAndJoin(TestMainWindow& window, uint16_t port) {
    platform::RegistryKey key;
    bool created = false;
    ASSERT_EQ(platform::createRegistryKey(kSelectServerKey, key, &created), platform::RegistryStatus::ok);
    // SetUp stored the port of the fixture's host here; the search has to use the LAN host's.
    ASSERT_EQ(platform::setRegistryDword(key, "SessionPort", port), platform::RegistryStatus::ok);
    startLanSearch();
    ASSERT_TRUE(window.pumpUntil(
        [] {
            // About the frame rate of the game, so the answers have the search's time.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // No game loop runs here to set this. Each pass counts as one whole frame, and at 20
            // ms a pass about 50 of them fill a second.
            frameFactor = 1.0f;
            if (arenaLobby.searching) stepLanSearch();
            return !arenaLobby.searching;
        },
        20));
    // Guards the reads of the first entry below; a failed assertion leaves only this helper, but
    // still fails the test.
    ASSERT_GE(sessionCount, 1);
    EXPECT_EQ(arenaLobby.shownList, LIST_LAN);
    EXPECT_STREQ(sessionList[0].title, "qorvstation");
    arenaLobby.selectedSession = 0;
    requestJoin();
    runJoinRequests();
    // No frames are pumped first: a LAN join is expected to be finished when runJoinRequests
    // returns, unlike the joins that wait in joined().
    EXPECT_EQ(gameStarting, 1) << noticeText;
    EXPECT_EQ(gameStartRole, 2);
}

// The LAN host is one this test starts on this machine, or, in the station namespace of the
// next test, the host on another machine whose port QORV_LAN_HOST_PORT gives.
TEST_F(ArenaJoin, TheLanSearchJoinsTheHostOfTheGivenPort) {
    StationGroup lan;
    uint16_t port = 0;
    if (const char* given = std::getenv("QORV_LAN_HOST_PORT")) {
        port = static_cast<uint16_t>(std::atoi(given));
    } else {
        lan.host({"--rate", "0", "--kind", "1"});
        port = lan.port();
    }
    searchLanAndJoin(window, port);
}

TEST(ArenaLanNamespaces, TheLanSearchFindsAndJoinsAHostOnAnotherMachine) {
    BridgedNamespaces spaces;
    SKIP_WITHOUT(spaces);
    StationGroup lan;
    // The host runs in the first namespace and the searcher below in the second, so the search has
    // to cross the bridge between them.
    lan.host({"--rate", "0", "--kind", "1"}, spaces.inside(0));
    char self[4096] = {};
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::vector<std::string> command = spaces.inside(1);
    // The first entry of the command is the program to start and the rest are its arguments; this
    // test binary and its filter follow them.
    std::vector<std::string> args(command.begin() + 1, command.end());
    args.insert(args.end(), {self, "--gtest_filter=ArenaJoin.TheLanSearchJoinsTheHostOfTheGivenPort"});
    TempDir dir;
    ProgramRun searcher;
    // The variable gives the child the port of the host started above, so it starts no LAN host of
    // its own.
    ASSERT_TRUE(searcher.start(command[0], args, dir.path(), {{"QORV_LAN_HOST_PORT", std::to_string(lan.port())}}));
    // The child exits with 0 only if its test passed; its output is shown here otherwise.
    EXPECT_EQ(searcher.wait(kStationPasses), 0) << searcher.output() << searcher.errors();
}
}  // namespace
