// The arena lobby in the real game: a pilot enters it from the main menu, sets up a game and
// hosts it with the game server of the test, or leaves its player panel with a new name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/GameFolder.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }
bool marked(const unsigned char* p) { return p[0] > 100 && p[1] < 70 && p[2] > 40 && p[0] > p[2]; }
// White or the hovered value's yellow.
bool bright(const unsigned char* p) { return p[0] > 200 && p[1] > 160; }

// Creating pilot Ace and starting it; the main menu is up by pass 300.
const char* const kCreateAce =
    "50 key 28 down\n52 key 28 up\n"
    "115 text Ace\n125 key 28 down\n127 key 28 up\n"
    "195 key 24 down\n197 key 24 up\n"
    "210 key 23 down\n212 key 23 up\n";

// A key pressed at pass n.
std::string press(int pass, int code) {
    return std::to_string(pass) + " key " + std::to_string(code) + " down\n" + std::to_string(pass + 2) + " key " +
           std::to_string(code) + " up\n";
}

// The pointer to (x, y) of the 640 x 480 menu view at pass n, by way of the top left corner.
std::string pointAt(int pass, int x, int y) {
    return std::to_string(pass) + " mouse -2000 -2000\n" + std::to_string(pass + 1) + " mouse " + std::to_string(x) +
           " " + std::to_string(y) + "\n";
}

std::string clickAt(int pass, int x, int y) {
    return pointAt(pass, x, y) + std::to_string(pass + 3) + " button 1 down\n" + std::to_string(pass + 5) +
           " button 1 up\n";
}

// n presses of Backspace from pass n on, three passes apart.
std::string erase(int pass, int n) {
    std::string keys;
    for (int k = 0; k < n; ++k) keys += press(pass + 3 * k, 14);
    return keys;
}

constexpr int kM = 50, kC = 46, kP = 25, kO = 24, kT = 20, kReturn = 28;

struct ArenaRun {
    TempDir dir;
    std::string game = dir.file("game");

    ArenaRun() {
        makeGameFolderCopy(game, {"initdata"}, {"save"});
        fs::remove(game + "/initdata/qorvuser.dat");
    }
    bool run(const std::string& script, ProgramRun& program, int gamePort) {
        fs::remove_all(dir.file("frames"));
        writeBytes(dir.file("script.txt"), script);
        auto env = headlessGameEnv(dir.path());
        // The game server of the test, and a session port of this run's own, so that runs side
        // by side do not host on one port.
        char ports[160];
        std::snprintf(ports, sizeof ports, "\"TcpPort\"=dword:%08x\n\"SessionPort\"=dword:%08x\n", gamePort,
                      freeStationPort());
        writeBytes(dir.file("registry.ini"), std::string("[SOFTWARE\\QorvArena\\SelectServer]\n"
                                                         "\"TcpDNS\"=sz:\"127.0.0.1\\x00\"\n") +
                                                 ports + "\"LadderDNS\"=sz:\"127.0.0.1\\x00\"\n\"LadderPort\"=dword:00002711\n");
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", "5"});
        return program.start(binDir() + "/qorvgame", {}, game, env) && program.wait(kGameRunLimit) == 0;
    }
    Frame frame(int n, const char* keepAs) const {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        Frame f;
        EXPECT_TRUE(readPng(dir.file(name), f)) << name;
        keepForInspection(dir.file(name), keepAs);
        return f;
    }
};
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

    bool registered = false;
    for (const auto& r : server->received()) {
        if (r.type != LOBBY_GAME_ROOM_OPEN || r.body.size() < kGameRoomRecordSize) continue;
        GameRoomRecord room{};
        readGameRoomRecord(reinterpret_cast<const unsigned char*>(r.body.data()), room);
        EXPECT_STREQ(room.title, "Duel");
        EXPECT_EQ(room.players, 1);
        EXPECT_EQ(room.passwordFlag, 0);
        registered = true;
    }
    EXPECT_TRUE(registered) << "request 10 reached the game server";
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

    bool registered = false;
    for (const auto& r : server->received()) {
        if (r.type != LOBBY_GAME_ROOM_OPEN || r.body.size() < kGameRoomRecordSize) continue;
        GameRoomRecord room{};
        readGameRoomRecord(reinterpret_cast<const unsigned char*>(r.body.data()), room);
        EXPECT_EQ(room.customMaps, 1);
        EXPECT_EQ(room.gameType, 14);
        registered = true;
    }
    EXPECT_TRUE(registered);
}
