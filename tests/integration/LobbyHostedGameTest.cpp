// A hosted Internet game registered with the game server: this process hosts the session
// and keeps the lobby link, stations of tests/programs/qorvstation join and leave it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "platform/registry/RegistryStore.h"
#include "platform/session/SessionAddress.h"
#include "shell/MainWindow.h"
#include "shell/RegistrySettings.h"
#include "shell/ServerSelection.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/TestMainWindow.h"

namespace {
// The lobby client and the session keep their state in process-wide globals, so TearDown resets it
// by hand. It runs before the members are destroyed, while server and window still exist.
struct HostedGame : ::testing::Test {
    TempDir dir;
    StationGroup stations;
    LoopbackLobbyServer server;
    TestMainWindow window;

    void SetUp() override {
        ASSERT_TRUE(server.listening()) << server.error();
        ASSERT_TRUE(window.ok());
        // The registry must point into the temporary folder before the first key is created.
        // SessionPort then gives the session hosted here the port that the stations join on.
        setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
        platform::RegistryKey key;
        bool created = false;
        ASSERT_EQ(platform::createRegistryKey(kSelectServerKey, key, &created), platform::RegistryStatus::ok);
        ASSERT_EQ(platform::setRegistryDword(key, "SessionPort", stations.port()), platform::RegistryStatus::ok);
        clearServerSelection();
        setTextField(serverSelection.tcpHost, "127.0.0.1");
        serverSelection.tcpPort = server.gamePort();
    }
    void TearDown() override {
        gameRoomIdle = 1;
        disconnectLobby();
        closeProvider();
        isSessionHost = 0;
        unsetenv("QORV_REGISTRY");
    }
    // The players fields of the room updates the game server received.
    std::vector<int> reportedCounts() {
        // Keeps the order of arrival, so the result reads as the room's history. The byte goes
        // through unsigned char because plain char may be signed.
        std::vector<int> counts;
        for (const auto& r : server->received())
            if (r.type == LOBBY_GAME_ROOM_UPDATE) counts.push_back(static_cast<unsigned char>(r.body[69]));
        return counts;
    }
    // Frames of this host until the server has heard n counts: while the joiner that makes the
    // next one advances, or, for a leave this host notices itself, for a bound of its own.
    bool pumpUntilCounts(size_t n, ProgramRun* joiner = nullptr) {
        // Each check first handles session traffic, because a join or leave must be received here
        // before it can be reported. Surplus reports also satisfy the condition and show up in the
        // full comparison at the end of the test.
        const auto heard = [&] {
            pumpReceive();
            return reportedCounts().size() >= n;
        };
        return joiner ? window.pumpUntil(heard, *joiner, kStationPasses) : window.pumpUntil(heard, 60.0);
    }
};
}  // namespace

TEST_F(HostedGame, TheServerHearsEveryJoinAndLeave) {
    ASSERT_EQ(connectLobby(kGameChannel), 1);
    ASSERT_EQ(selectLobbyEvents(mainWindow, kGameChannel), 1);
    // The reference points into the global request bodies. sendLobbyRequest gets just a type and a
    // channel, so the record must be filled in before the call.
    GameRoomRecord& room = lobbyBodies.gameRoomOpen;
    room.kind = kRoomKindOpen;
    setTextField(room.title, "Hosted");
    ASSERT_TRUE(lobbyLinkLocalAddress(room.hostAddress));
    room.maxPlayers = 8;
    room.players = 1;
    gameRoomIdle = 0;
    ASSERT_GT(sendLobbyRequest(LOBBY_GAME_ROOM_OPEN, kGameChannel), 0);
    ASSERT_TRUE(window.pumpUntil([] { return gameRoomOpenStatus == kRoomOpenAccepted; }));
    lobbyHostingState = 2;

    ASSERT_EQ(openProvider(PROVIDER_TCPIP, nullptr), 1);
    ASSERT_EQ(hostSession("Hosted", "host", 0, 8, 0, 10, 10, 0), 1);
    std::vector<std::unique_ptr<ProgramRun>> joiners;
    // The host is player 1, so joiner 0 brings the first report, with 2 players. Waiting for
    // report i + 1 before the next start fixes the order of the counts.
    for (int i = 0; i < 3; ++i) {
        joiners.push_back(stations.startJoiner({"--rate", "0", "--name", "j" + std::to_string(i)}));
        ASSERT_TRUE(pumpUntilCounts(static_cast<size_t>(i) + 1, joiners.back().get()))
            << joiners.back()->output() << joiners.back()->errors();
    }
    // Three joins left three reports, so the leaves are awaited as numbers 4 and 5.
    for (int i = 0; i < 2; ++i) {
        joiners[static_cast<size_t>(i)]->terminate();
        ASSERT_TRUE(pumpUntilCounts(static_cast<size_t>(i) + 4));
    }
    EXPECT_EQ(reportedCounts(), (std::vector<int>{2, 3, 4, 3, 2}));
    for (const auto& r : server->received()) {
        if (r.type == LOBBY_GAME_ROOM_UPDATE) {
            EXPECT_EQ(r.body.substr(1, 6), "Hosted") << "the open room's record";
        }
    }
}

TEST(HostPingerProbe, AStationHostAnswersTheSessionQuery) {
    StationGroup stations;
    stations.host({"--rate", "0"});
    uint32_t loopback = 0;
    ASSERT_TRUE(platform::parseDottedIpv4("127.0.0.1", loopback));
    // An answered probe gives at least 1; 0 means no answer, as the check on the unused port below
    // expects.
    int roundTrip = roundTripBy(EchoMethod::sessionProbe, loopback, 1000, stations.port());
    EXPECT_GE(roundTrip, 1);
    EXPECT_LE(roundTrip, 1000);
    EXPECT_EQ(roundTripBy(EchoMethod::sessionProbe, loopback, 300, freeStationPort()), 0) << "nobody hosts there";
}
