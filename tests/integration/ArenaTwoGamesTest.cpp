// Two games meet through the arena lobby: A, the real game in this process, hosts a game it
// registers with the game server of the test; B, a qorvgame run beside it, finds the room in
// the Internet list or types the host's address, and joins. A's game is watched from inside:
// its battle, its map cycle and the clock its keep-alive goes out by.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/base/Counter.h"
#include "shell/ScreenState.h"
#include "tests/integration/ArenaRuns.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace {
// Frames of 0.1 s for A alone, so that a minute of frame time takes 600 passes.
constexpr double kLongerFrame = 0.08;

bool bright(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool marked(const unsigned char* p) { return p[0] > 100 && p[1] < 70 && p[2] > 40 && p[0] > p[2]; }
// The Dunes' sand and walls fill the upper half of a battle frame.
bool sand(const unsigned char* p) { return p[0] > 150 && p[0] > p[2] + 30 && p[1] > p[2]; }

double frameSeconds() {
    uint64_t now = 0;
    platform::readCounter(now);
    return static_cast<double>(now) / static_cast<double>(platform::counterFrequency());
}

bool inBattle() {
    return screenState == SCREEN_IN_GAME && console && console->mode == 2 && console->isStageLoaded == 1;
}

// The players field of the room updates the game server received.
int reportedPlayers(LoopbackLobbyServer& server) {
    int players = 0;
    for (const auto& r : server->received())
        if (r.type == LOBBY_GAME_ROOM_UPDATE && r.body.size() > 69) players = static_cast<unsigned char>(r.body[69]);
    return players;
}

bool received(LoopbackLobbyServer& server, int type) {
    for (const auto& r : server->received())
        if (r.type == type) return true;
    return false;
}

// A, hosting from the arena lobby of this process with B's session port and the test's game server.
struct TwoGames : ::testing::Test {
    GameHarness a;  // first: its fixed clock is the process's
    LoopbackLobbyServer server;
    ArenaRun b;
    ProgramRun bRun;

    void SetUp() override {
        ASSERT_TRUE(server.listening()) << server.error();
        char ports[160];
        std::snprintf(ports, sizeof ports, "\"TcpPort\"=dword:%08x\n\"SessionPort\"=dword:%08x\n", server.gamePort(),
                      b.sessionPort);
        std::ofstream(a.folder() + "/registry.ini", std::ios::app)
            << "[SOFTWARE\\QorvArena\\SelectServer]\n" << ports;
        a.captureFrames(5);
        b.captureEvery = 10;
    }
    // A's passes, paced to B's while B runs so that neither game's clock runs far ahead of the
    // other's, until done or the passes run out or B stalls. Alone, A may take longer frames:
    // each pass adds `longer` seconds to the frame time.
    bool runA(const std::function<bool()>& done, int maxPasses, double longer = 0.0) {
        return a.runPacedTo(
            bRun, 1.0,
            [&] {
                if (!bRun.running()) platform::advanceFixedCounter(longer);
                return done();
            },
            maxPasses);
    }
    // A's game, hosted from its create panel by T once the steps have set it up.
    void hostA(const std::string& createSteps) {
        ASSERT_TRUE(a.setInputScript(kCreateAce + press(320, kM) + press(420, kC) + createSteps));
        ASSERT_TRUE(a.start());
        ASSERT_TRUE(runA(inBattle, 3000)) << "screen " << screenState;
        a.captureFrames(250);
        EXPECT_EQ(console->playKind, 1);
        EXPECT_EQ(console->networkRole, 0) << "A hosts";
        EXPECT_STREQ(console->localPlayerName, "Ace") << "named after the player settings";
    }
    Frame aFrame(int n, const char* keepAs) const {
        char name[40];
        std::snprintf(name, sizeof name, "/frames/frame-%06d.png", n);
        Frame f;
        EXPECT_TRUE(readPng(a.folder() + name, f)) << name;
        keepForInspection(a.folder() + name, keepAs);
        return f;
    }
    // B's newest frame, when it has one after the lobby's join panel (J at pass 420 presents
    // frame 459) and it shows what the test holds.
    bool bShows(const std::function<bool(const Frame&)>& test, Frame& f, std::string& path) {
        path = newestFrame(b.dir.file("frames"));
        return frameNumberOf(path) > 500 && readPng(path, f) && test(f);
    }
    // B's run until it has joined A (the host reports two players), shown the battle and left
    // again. With listed, B's Return joins once its frames show the room so, in `listedFrame`.
    void joinB(const std::string& steps, const std::function<bool(const Frame&)>& listed = {}) {
        ASSERT_TRUE(b.start(createPilot("Bea") + press(320, kM) + press(420, kJ) + steps, bRun, server.gamePort()));
        std::string path;
        if (listed) {
            ASSERT_TRUE(runA([&] { return bShows(listed, listedFrame, path) || !bRun.running(); }, 20000) &&
                        bRun.running())
                << "B lists the room\n" << bRun.errors();
            keepForInspection(path, "arena-b-lists-duel.png");
            // Return joins once the panel's pings are done; before, it is refused: again then.
            for (int tries = 0; tries < 10 && reportedPlayers(server) < 2 && bRun.running(); ++tries) {
                giveInput(b.dir.file("script.txt"), press(1, kReturn));
                runA([&] { return reportedPlayers(server) == 2 || !bRun.running(); }, 150);
            }
        }
        EXPECT_TRUE(runA([&] { return reportedPlayers(server) == 2 || !bRun.running(); }, 20000))
            << bRun.errors() << bRun.output();
        EXPECT_EQ(reportedPlayers(server), 2) << "B joined A's session";
        // Both show the battle: B before it quits, A after.
        Frame bBattle;
        const auto onTheDunes = [](const Frame& f) { return f.count(0, 230, 639, 299, sand) > 30000; };
        EXPECT_TRUE(runA([&] { return bShows(onTheDunes, bBattle, path) || !bRun.running(); }, 20000))
            << "B's battle on the Dunes\n" << bRun.errors();
        if (!path.empty()) keepForInspection(path, "arena-b-in-battle.png");
        giveInput(b.dir.file("script.txt"), "10 quit\n");
        EXPECT_TRUE(runA([&] { return !bRun.running(); }, 20000));
        EXPECT_EQ(bRun.wait(passesAfter(10)), 0) << bRun.errors();
        EXPECT_EQ(bRun.errors().find("Termination"), std::string::npos) << bRun.errors();
        EXPECT_TRUE(inBattle());
        EXPECT_GT(console->modeFrameCount, 100);
    }
    Frame listedFrame;
};
}  // namespace

// A titles its game "Duel" and registers it; B's Internet list shows it with the ping its
// host answered in, and Return joins it. A's keep-alive goes out once 60 s of frame time have
// passed since the start, not before.
TEST_F(TwoGames, BJoinsTheListedRoomAndTheHostKeepsItAlive) {
    hostA(clickAt(540, 300, 88) + erase(550, 12) + "590 text Duel\n" + press(600, kReturn) + press(640, kT));
    const auto rooms = registeredRooms(server);
    ASSERT_EQ(rooms.size(), 1u) << "request 10 reached the game server";
    EXPECT_STREQ(rooms[0].title, "Duel");
    EXPECT_EQ(rooms[0].players, 1);
    EXPECT_FALSE(received(server, LOBBY_GAME_KEEPALIVE));

    // Return joins once the list shows the room with its ping.
    joinB(press(560, kT), [](const Frame& f) {
        return f.count(52, 140, 100, 156, bright) > 15 && f.count(532, 140, 560, 156, bright) > 4;
    });
    EXPECT_LT(listedFrame.count(52, 164, 100, 180, bright), 5) << "one room only";

    ASSERT_TRUE(runA([&] { return received(server, LOBBY_GAME_KEEPALIVE); }, 3000, kLongerFrame));
    // The timer runs from the window's creation, a few seconds of loading into the start.
    EXPECT_GE(frameSeconds(), 60.0);
    EXPECT_LT(frameSeconds(), 66.0) << "the first keep-alive went out 60 s after the window was made";
    EXPECT_TRUE(inBattle());
}

// A hosts with the custom map set: the Dunes and the Arena (map 15) marked, a one-minute time
// limit. B joins by the typed address 127.0.0.1. A's battle plays the Dunes, then the Arena.
TEST_F(TwoGames, BJoinsByAddressAGameCyclingTwoCustomMaps) {
    std::string steps = clickAt(540, 150, 224) + clickAt(560, 500, 289) + clickAt(580, 240, 366) + clickAt(600, 200, 97);
    for (int k = 0; k < 6; ++k) steps += clickAt(620 + 10 * k, 465, 246);  // down to maps 6-15
    steps += clickAt(690, 200, 313) + press(730, kO) + clickAt(760, 190, 326) + erase(770, 3) + "790 text 1\n" +
             press(800, kReturn) + press(830, kT);
    hostA(steps);
    const Frame list = aFrame(650, "arena-custom-dunes-marked.png");
    const Frame scrolled = aFrame(760, "arena-custom-arena-marked.png");
    EXPECT_GT(list.count(150, 88, 340, 106, marked), 500) << "the Dunes marked";
    EXPECT_LT(list.count(150, 112, 340, 130, marked), 20) << "the next map not";
    EXPECT_GT(scrolled.count(150, 304, 340, 322, marked), 500) << "the Arena marked";
    EXPECT_LT(scrolled.count(150, 280, 340, 298, marked), 20) << "the map above it not";

    Console& c = *console;
    ASSERT_EQ(c.mapCycleCount, 2);
    EXPECT_EQ(c.mapCycle[0].map, 0);
    EXPECT_EQ(c.mapCycle[1].map, 15);
    EXPECT_EQ(gameSettings.useCustomMaps, 1);
    EXPECT_EQ(gameSettings.timeLimit, 1);
    EXPECT_STREQ(c.stageName, "Dunes");

    joinB(press(560, kP) + "600 text 127.0.0.1\n" + press(610, kReturn));
    ASSERT_TRUE(runA([&] { return std::strcmp(c.stageName, "Arena") == 0 && inBattle(); }, 4000, kLongerFrame))
        << "stage " << c.stageName << " mode " << c.mode;
    EXPECT_EQ(c.mapCycleIndex, 1);
    EXPECT_EQ(gameSettings.map, 15);
}
