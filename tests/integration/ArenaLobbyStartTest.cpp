// The arena lobby in the real game: a pilot enters it from the main menu, sets up a game and
// hosts it with the game server of the test, or leaves its player panel with a new name.
#include <gtest/gtest.h>

#include <string>

#include "tests/integration/ArenaRuns.h"

namespace {
bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }
bool marked(const unsigned char* p) { return p[0] > 100 && p[1] < 70 && p[2] > 40 && p[0] > p[2]; }
// White or the hovered value's yellow.
bool bright(const unsigned char* p) { return p[0] > 200 && p[1] > 160; }
}  // namespace

// M enters the arena, C opens the create panel; the title becomes "Duel" and T registers the
// game with the game server, which accepts it: the lobby flies into the hosted game.
TEST(ArenaLobbyStart, HostsAnInternetGameRegisteredWithTheGameServer) {
    LoopbackLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    ArenaRun t;
    ProgramRun run;
    const std::string script = std::string(kCreateAce) + press(320, kM) + press(420, kC) + clickAt(540, 300, 88) +
                               erase(550, 12) + "590 text Duel\n" + press(600, kReturn) + press(640, kT) + "900 quit\n";
    ASSERT_TRUE(t.run(script, run, server.gamePort())) << run.errors() << run.output();
    EXPECT_EQ(run.errors().find("Termination"), std::string::npos) << run.errors();

    const Frame menu = t.frame(400, "arena-menu-page.png");
    EXPECT_GT(menu.litShare(), 0.2) << "the arena's cylinder";
    const Frame create = t.frame(570, "arena-create-panel.png");
    EXPECT_GT(create.count(120, 46, 300, 62, cyan), 100) << "the create panel's title";
    const Frame typed = t.frame(665, "arena-create-duel.png");
    EXPECT_GT(typed.count(204, 80, 260, 96, bright), 30) << "the new title";

    const auto rooms = registeredRooms(server);
    ASSERT_EQ(rooms.size(), 1u) << "request 10 reached the game server";
    EXPECT_STREQ(rooms[0].title, "Duel");
    EXPECT_EQ(rooms[0].players, 1);
    EXPECT_EQ(rooms[0].passwordFlag, 0);
    // The lobby flew into the hosted game (the camera back, the start fade, the tunnel).
    const Frame flight = t.frame(760, "arena-flight-into-the-game.png");
    EXPECT_LT(flight.count(120, 46, 300, 62, cyan), 20) << "the create panel has gone";
    EXPECT_GT(flight.litShare(), 0.5) << "the white start fade over the tunnel";
}

// P opens the player panel; a new name and O keep it in qorv.cfg.
TEST(ArenaLobbyStart, PlayerPanelSavesTheNewName) {
    LoopbackLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    ArenaRun t;
    ProgramRun run;
    const std::string script = std::string(kCreateAce) + press(320, kM) + press(420, kP) + clickAt(540, 300, 206) +
                               erase(550, 18) + "610 text Zed\n" + press(620, kReturn) + press(640, kO) + "720 quit\n";
    ASSERT_TRUE(t.run(script, run, server.gamePort())) << run.errors() << run.output();
    const Frame panel = t.frame(570, "arena-player-panel.png");
    EXPECT_GT(panel.count(180, 116, 300, 132, cyan), 50) << "the player panel's title";
    const std::string config = readBytes(t.game + "/initdata/qorv.cfg");
    EXPECT_NE(config.find("Zed"), std::string::npos) << "the name was saved";
}

// The custom map set on, its list opened, emptied and two maps marked: the list shows both
// marked; applied, the game is registered as a custom-map game of type 14.
TEST(ArenaLobbyStart, HostsWithTwoMapsOfTheCustomMapList) {
    LoopbackLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    ArenaRun t;
    ProgramRun run;
    const std::string script = std::string(kCreateAce) + press(320, kM) + press(420, kC) + clickAt(540, 150, 224) +
                               clickAt(560, 500, 289) + clickAt(580, 240, 366) + clickAt(600, 200, 97) +
                               clickAt(620, 200, 121) + press(660, kO) + press(700, kT) + "900 quit\n";
    ASSERT_TRUE(t.run(script, run, server.gamePort())) << run.errors() << run.output();
    const Frame list = t.frame(680, "arena-custom-map-list.png");
    EXPECT_GT(list.count(150, 88, 340, 106, marked), 500) << "row 0 marked";
    EXPECT_GT(list.count(150, 112, 340, 130, marked), 500) << "row 1 marked";
    EXPECT_LT(list.count(150, 136, 340, 154, marked), 20) << "row 2 not";
    const Frame applied = t.frame(730, "arena-custom-maps-applied.png");
    EXPECT_LT(applied.count(150, 88, 340, 106, marked), 20) << "the list has closed";

    const auto rooms = registeredRooms(server);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].customMaps, 1);
    EXPECT_EQ(rooms[0].gameType, 14);
}
