// The online lobby in the real game against the test's ladder server: a new account made and
// changed, a login with the ranking page, and two pilots meeting in a ladder room whose battle
// they leave for the lobby, with a ladder record from each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }
bool bright(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// Creating pilot Ace and starting it; the main menu is up by pass 300.
const char* const kCreateAce =
    "50 key 28 down\n52 key 28 up\n"
    "115 text Ace\n125 key 28 down\n127 key 28 up\n"
    "195 key 24 down\n197 key 24 up\n"
    "210 key 23 down\n212 key 23 up\n";

std::string press(int pass, int code) {
    return std::to_string(pass) + " key " + std::to_string(code) + " down\n" + std::to_string(pass + 2) + " key " +
           std::to_string(code) + " up\n";
}

std::string type(int pass, const char* text) { return std::to_string(pass) + " text " + text + "\n"; }

// The ladder run's frames are of 0.1 s: the menus' flights take a fifth of the passes they
// take at 0.02 s.
const char* const kBattleFrameTime = "0.1";
constexpr int kEscape = 1, kEnter = 28, kL = 38, kI = 23, kN = 49, kO = 24, kP = 25, kR = 19, kC = 46, kJ = 36;

lobbyserver::LobbyServerState::Account account(const char* name, const char* password, int points) {
    lobbyserver::LobbyServerState::Account a;
    a.name = name;
    a.password = password;
    a.points = points;
    a.level = 3;
    a.rating = static_cast<float>(points) * 0.5f;
    return a;
}

struct LadderRun {
    TempDir dir;
    std::string game = dir.file("game");
    ProgramRun program;
    std::string captureEvery = "5";
    long long lastPass = 0;  // of the script it started on

    LadderRun() {
        makeGameFolderCopy(game, {"initdata"}, {"save"});
        fs::remove(game + "/initdata/qorvuser.dat");
    }
    // The game started on the script, the test's ladder server and its own session port; the
    // registry's Character key as given.
    bool start(const std::string& script, int ladderPort, const std::string& character = "",
               const std::string& sessionPort = "", const std::string& frameTime = "") {
        writeBytes(dir.file("script.txt"), script);
        lastPass = lastScriptedPass(script);
        auto env = headlessGameEnv(dir.path());
        if (!frameTime.empty())
            for (auto& [key, value] : env)
                if (key == "QORV_FRAME_TIME") value = frameTime;
        char ports[160];
        std::snprintf(ports, sizeof ports, "\"LadderPort\"=dword:%08x\n\"SessionPort\"=dword:%08x\n", ladderPort,
                      freeStationPort());
        if (!sessionPort.empty()) std::snprintf(ports, sizeof ports, "\"LadderPort\"=dword:%08x\n%s", ladderPort, sessionPort.c_str());
        std::string registry = std::string("[SOFTWARE\\QorvArena\\SelectServer]\n\"TcpDNS\"=sz:\"127.0.0.1\\x00\"\n"
                                           "\"TcpPort\"=dword:00002710\n\"LadderDNS\"=sz:\"127.0.0.1\\x00\"\n") +
                               ports;
        if (!character.empty()) registry += "[SOFTWARE\\QorvArena\\Character]\n" + character;
        writeBytes(dir.file("registry.ini"), registry);
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", captureEvery});
        return program.start(binDir() + "/qorvgame", {}, game, env);
    }
    // True when the game ended with code 0 by the passes after its script's last (a quit given
    // later comes a few passes after it is read).
    bool finish() { return program.wait(passesAfter(lastPass)) == 0; }
    // Input once the test has seen the state it needs (passes counted from the pass that reads it).
    void give(const std::string& lines) { giveInput(dir.file("script.txt"), lines); }
    // The newest captured frame from frame `after` on; false before it.
    bool newest(Frame& f, int after) const {
        const std::string path = newestFrame(dir.file("frames"));
        return frameNumberOf(path) > after && readPng(path, f);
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

std::vector<lobbyserver::LobbyServer::Received> requestsOf(LoopbackLobbyServer& server, int32_t type) {
    std::vector<lobbyserver::LobbyServer::Received> found;
    for (const auto& r : server->received())
        if (r.type == type) found.push_back(r);
    return found;
}
}  // namespace

// N makes an account of four fields, O and O send it; P opens the account page, which asks
// for the standing and changes the password; Esc logs out and leaves for the main menu.
TEST(OnlineLobbyStart, NewAccountThenItsChangeAndTheLogout) {
    LoopbackLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    LadderRun t;
    const std::string script = std::string(kCreateAce) + press(320, kL) +
                               // The login page opens its password field: Esc leaves it empty.
                               press(480, kEscape) + press(500, kN) + type(540, "newbie") + press(550, kEnter) +
                               type(570, "pw1234") + press(580, kEnter) + type(600, "pw1234") + press(610, kEnter) +
                               type(630, "n@x.org") + press(640, kEnter) + press(660, kO) + press(700, kO) +
                               press(800, kP) +
                               // The account page: current, new and confirmed password, the e-mail kept.
                               "900 mouse -2000 -2000\n901 mouse 300 124\n904 button 1 down\n906 button 1 up\n" +
                               type(920, "pw1234") + press(930, kEnter) + type(950, "pw5678") + press(960, kEnter) +
                               type(980, "pw5678") + press(990, kEnter) + press(1010, kEnter) + press(1040, kO) +
                               press(1200, kEscape) + "1400 quit\n";
    ASSERT_TRUE(t.start(script, server.ladderPort()));
    ASSERT_TRUE(t.finish()) << t.program.errors() << t.program.output();

    const auto created = requestsOf(server, LOBBY_NEW_ACCOUNT);
    ASSERT_EQ(created.size(), 1u) << "request 15";
    AccountRecord record{};
    ASSERT_GE(created[0].body.size(), kAccountRecordSize);
    readAccountRecord(reinterpret_cast<const unsigned char*>(created[0].body.data()), record);
    EXPECT_STREQ(record.name, "newbie");
    EXPECT_EQ(std::string(record.password, strnlen(record.password, sizeof record.password)), "pw1234");
    const uint8_t defaultLoadout[kLoadoutSize] = {0, 0, 0, 0, 0, 255, 17, 0, 2, 8, 255};
    EXPECT_EQ(std::memcmp(record.loadout, defaultLoadout, sizeof defaultLoadout), 0) << "the default loadout";

    EXPECT_EQ(requestsOf(server, LOBBY_ACCOUNT_QUERY).size(), 1u) << "request 29";
    const auto changed = requestsOf(server, LOBBY_ACCOUNT_CHANGE);
    ASSERT_EQ(changed.size(), 1u) << "request 28";
    AccountChange change{};
    readAccountChange(reinterpret_cast<const unsigned char*>(changed[0].body.data()), change);
    EXPECT_STREQ(change.name, "newbie");
    EXPECT_EQ(std::string(change.password, strnlen(change.password, sizeof change.password)), "pw5678");
    EXPECT_EQ(std::string(change.email), "n@x.org");
    EXPECT_EQ(requestsOf(server, LOBBY_LOGOUT).size(), 1u) << "request 25";

    const Frame mainMenu = t.frame(1395, "online-left-for-the-main-menu.png");
    EXPECT_GT(mainMenu.litShare(), 0.05) << "the main menu's cylinder";
}

// Ace logs in with the password alone (the ID comes from the registry); I shows the menu
// page and R the server's ten best by rating.
TEST(OnlineLobbyStart, LoginAndTheRankingPage) {
    LoopbackLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    server->withState([](lobbyserver::LobbyServerState& s) {
        s.addAccount(account("ace", "secret", 900));
        for (int i = 0; i < 11; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "p%02d", i);
            s.addAccount(account(name, "x", 100 * (i + 1)));
        }
    });
    LadderRun t;
    const std::string script = std::string(kCreateAce) + press(320, kL) + type(480, "secret") +
                               press(490, kEnter) + press(510, kI) + press(700, kR) + "1000 quit\n";
    ASSERT_TRUE(t.start(script, server.ladderPort(), "\"Name\"=sz:\"ace\\x00\"\n"));
    ASSERT_TRUE(t.finish()) << t.program.errors() << t.program.output();
    const auto logins = requestsOf(server, LOBBY_LOGIN);
    ASSERT_EQ(logins.size(), 1u);
    const auto ranking = requestsOf(server, LOBBY_RANKING_PAGE);
    ASSERT_EQ(ranking.size(), 1u) << "the first page asked once";
    RankingQuery query{};
    readRankingQuery(reinterpret_cast<const unsigned char*>(ranking[0].body.data()), query);
    EXPECT_EQ(query.kind, 37);
    EXPECT_EQ(query.firstRank, 1);

    const Frame menu = t.frame(650, "online-menu-page.png");
    EXPECT_GT(menu.litShare(), 0.1) << "the lobby's cylinder";
    const Frame rows = t.frame(990, "online-ranking-page.png");
    // Ten rows of white names under the headers (panel 16, 30: rows from y 150, 22 apart).
    for (int k = 0; k < 10; ++k)
        EXPECT_GT(rows.count(88, 150 + 22 * k, 160, 150 + 22 * k + 12, bright), 10) << "row " << k;
    EXPECT_GT(rows.count(32, 46, 200, 62, cyan), 50) << "the ranking title";
}

namespace {
// A pilot logged in on the ladder by the script's start: the ID from the registry, the
// password typed into the field the login page opens, I.
// The pointer to (x, y) at pass n, by way of the top left corner, and a left click.
std::string pointAt(int pass, int x, int y) {
    return std::to_string(pass) + " mouse -2000 -2000\n" + std::to_string(pass + 1) + " mouse " + std::to_string(x) +
           " " + std::to_string(y) + "\n";
}
std::string click(int pass) {
    return std::to_string(pass) + " button 1 down\n" + std::to_string(pass + 2) + " button 1 up\n";
}

std::string loginAs(const char* password) {
    return std::string(kCreateAce) + press(320, kL) + type(440, password) + press(450, kEnter) + press(470, kI);
}

// Fire opens the battle's menu on its join and fire again joins; the pairs repeat for a
// station still loading at the first.
std::string joinTheFight(int from, int pairs) {
    std::string s;
    for (int pass = from; pass < from + 200 * pairs; pass += 200)
        s += std::to_string(pass) + " button 1 down\n" + std::to_string(pass + 2) + " button 1 up\n" +
             std::to_string(pass + 30) + " button 1 down\n" + std::to_string(pass + 32) + " button 1 up\n";
    return s;
}

// The call-menu key opens the battle's menu on QUIT, Enter twice (QUIT, YES) leaves for the lobby.
std::string leaveTheBattle(int at) { return press(at, kEscape) + press(at + 40, kEnter) + press(at + 80, kEnter); }

// The ladder record the server took last from an account.
bool lastRecordOf(LoopbackLobbyServer& server, const char* name, LadderRecord& out) {
    bool found = false;
    for (const auto& r : requestsOf(server, LOBBY_LADDER_RECORD)) {
        if (r.body.size() < kLadderRecordSize) continue;
        LadderRecord record{};
        readLadderRecord(reinterpret_cast<const unsigned char*>(r.body.data()), record);
        if (std::string(record.name, strnlen(record.name, sizeof record.name)) == name) out = record, found = true;
    }
    return found;
}
}  // namespace

// Ace opens a ladder room (C, O) and flies into its battle; Bee lists the rooms (J, R), sees
// it with a ping and joins (J). Both leave the battle for the lobby, whose menu page asks the
// ranking, and the server holds a record of one game from each; the records agree on the fight.
// Each step waits for what the one before left: the room at the server, Bee's rooms page, the
// room in Bee's list, the host's room of two, each record before the lobby's R.
TEST(OnlineLobbyStart, TwoPilotsMeetInALadderRoom) {
    LoopbackLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    server->withState([](lobbyserver::LobbyServerState& s) {
        s.addAccount(account("ace", "secret", 900));
        s.addAccount(account("bee", "honey", 300));
    });
    const uint16_t sessionPort = freeStationPort();
    char session[64];
    std::snprintf(session, sizeof session, "\"SessionPort\"=dword:%08x\n", sessionPort);
    // The passes one step may take: at 0.1 s a pass, minutes of the game's clock.
    constexpr Passes kStep{2000};

    LadderRun a, b;
    a.captureEvery = "100000";  // no frame of A's is looked at
    b.captureEvery = "15";
    ASSERT_TRUE(a.start(loginAs("secret") + press(540, kC) + press(680, kO) + joinTheFight(900, 3),
                        server.ladderPort(),
                        "\"Name\"=sz:\"ace\\x00\"\n\"TimeLimit\"=dword:00000005\n\"FlagLimit\"=dword:0000001e\n",
                        session, kBattleFrameTime));
    ASSERT_TRUE(b.start(loginAs("honey") + press(540, kJ), server.ladderPort(), "\"Name\"=sz:\"bee\\x00\"\n", session,
                        kBattleFrameTime));
    auto count = [&](int32_t type) { return requestsOf(server, type).size(); };

    ASSERT_TRUE(waitUntil(a.program, [&] { return count(LOBBY_LADDER_ROOM_OPEN) == 1; }, kStep)) << a.program.errors();
    // Bee's J has opened the rooms page (its title and column headers): R refreshes it there,
    // where on the menu page, which a slow station may still show, it would open the ranking.
    auto onTheRoomsPage = [&] {
        Frame f;
        return b.newest(f, 540) && f.count(52, 56, 204, 72, cyan) > 200 && f.count(36, 96, 570, 110, cyan) > 100;
    };
    // A J that came while the login still went on is pressed again (the first wait reaches
    // past the script's J at pass 540).
    bool onRooms = false;
    for (int ask = 0; ask < 4 && !onRooms; ++ask) {
        onRooms = waitUntil(b.program, onTheRoomsPage, Passes{ask == 0 ? 900 : 300});
        if (!onRooms) b.give(press(1, kJ));
    }
    ASSERT_TRUE(onRooms) << "Bee's rooms page\n" << b.program.errors();
    // R asks the list again until the room is in it, its row selected (frames after J's list
    // at pass 540, not the title's letters).
    auto listsTheRoom = [&](Frame& f) { return b.newest(f, 600) && f.count(52, 136, 300, 150, bright) > 20; };
    Frame listed;
    bool seen = false;
    for (int ask = 0; ask < 10 && !seen; ++ask) {
        b.give(press(1, kR));
        seen = waitUntil(b.program, [&] { return listsTheRoom(listed); }, Passes{200});
    }
    ASSERT_TRUE(seen) << "the room in Bee's list\n" << b.program.errors();
    keepForInspection(newestFrame(b.dir.file("frames")), "online-room-list-with-the-room.png");

    // J joins the room's session: the host tells the server its room holds two.
    b.give(press(1, kJ));
    auto roomOfTwo = [&] {
        for (const auto& r : requestsOf(server, LOBBY_LADDER_ROOM_UPDATE)) {
            if (r.body.size() < kLadderRoomRecordSize) continue;
            LadderRoomRecord update{};
            readLadderRoomRecord(reinterpret_cast<const unsigned char*>(r.body.data()), update);
            if (update.players == 2) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil({&a.program, &b.program}, roomOfTwo, kStep))
        << "the host's room of two\n" << a.program.errors() << b.program.errors();
    // Bee fights a few hundred passes of the round and leaves first; its record is sent as it
    // leaves, and back in the lobby R asks the ranking.
    b.give(joinTheFight(50, 3) + leaveTheBattle(700));
    LadderRecord ace{}, bee{};
    ASSERT_TRUE(waitUntil(b.program, [&] { return lastRecordOf(server, "bee", bee); }, kStep)) << b.program.errors();
    auto askTheRanking = [&](LadderRun& run, size_t before) {
        for (int ask = 0; ask < 5; ++ask) {
            run.give(press(40, kR));
            if (waitUntil(run.program, [&] { return count(LOBBY_RANKING_PAGE) > before; }, Passes{300})) return true;
        }
        return false;
    };
    EXPECT_TRUE(askTheRanking(b, 0)) << "Bee's ranking request after the battle";
    a.give(leaveTheBattle(1));
    ASSERT_TRUE(waitUntil(a.program, [&] { return lastRecordOf(server, "ace", ace); }, kStep)) << a.program.errors();
    EXPECT_TRUE(askTheRanking(a, count(LOBBY_RANKING_PAGE))) << "Ace's ranking request after the battle";
    a.give("20 quit\n");
    b.give("20 quit\n");
    ASSERT_TRUE(a.finish()) << a.program.errors() << a.program.output();
    ASSERT_TRUE(b.finish()) << b.program.errors() << b.program.output();

    const auto opened = requestsOf(server, LOBBY_LADDER_ROOM_OPEN);
    ASSERT_EQ(opened.size(), 1u);
    LadderRoomRecord room{};
    readLadderRoomRecord(reinterpret_cast<const unsigned char*>(opened[0].body.data()), room);
    EXPECT_EQ(room.timeLimit, 5);
    EXPECT_STREQ(room.hostAccount, "ace");

    // The battle left, each reported the one game it played; what one counts as its kills the
    // other counts as its deaths.
    ASSERT_TRUE(lastRecordOf(server, "ace", ace));
    ASSERT_TRUE(lastRecordOf(server, "bee", bee));
    EXPECT_EQ(ace.games, 1);
    EXPECT_EQ(bee.games, 1);
    EXPECT_EQ(ace.kills, bee.deaths);
    EXPECT_EQ(bee.kills, ace.deaths);
    // Back in the lobby after the battle: each menu page took R.
    EXPECT_GE(requestsOf(server, LOBBY_RANKING_PAGE).size(), 2u) << "a ranking request from each after the battle";
}

// The ladder room's frag and time limits take clicks, not typing: each click on a field steps
// it by five, past the top it starts again at five, so the shortest game is nine clicks on
// the frag limit (10 to 50, then 5) and eleven on the time limit (10 to 60, then 5) away.
// The room opens with what the fields show.
TEST(OnlineLobbyStart, TheLadderRoomsLimitsGoRoundToTheShortestGame) {
    LoopbackLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    server->withState([](lobbyserver::LobbyServerState& s) { s.addAccount(account("ace", "secret", 900)); });
    LadderRun t;
    t.captureEvery = "2";
    ASSERT_TRUE(t.start(loginAs("secret") + press(540, kC), server.ladderPort(), "\"Name\"=sz:\"ace\\x00\"\n", "",
                        kBattleFrameTime));
    // The page's title and the frag limit's label, once its panel has opened.
    const auto onTheCreatePage = [&] {
        Frame f;
        return t.newest(f, 540) && f.count(72, 46, 206, 60, cyan) > 100 && f.count(104, 284, 184, 298, cyan) > 60;
    };
    bool open = false;
    for (int ask = 0; ask < 4 && !open; ++ask) {
        // The first wait from the start, past the script's C at pass 540.
        open = waitUntil(t.program, onTheCreatePage, Passes{ask == 0 ? 900 : 300});
        if (!open) t.give(press(1, kC));
    }
    ASSERT_TRUE(open) << "the create-room page\n" << t.program.errors();

    std::string clicks = pointAt(1, 200, 292);
    int pass = 10;
    for (int k = 0; k < 9; ++k, pass += 6) clicks += click(pass);
    // Typing is no input of these fields: a digit and BackSpace leave the value.
    clicks += press(pass, 4) + press(pass + 4, 14) + pointAt(pass + 8, 200, 326);
    pass += 12;
    for (int k = 0; k < 11; ++k, pass += 6) clicks += click(pass);
    clicks += pointAt(pass, 320, 240) + press(pass + 20, kO);
    t.give(clicks);
    ASSERT_TRUE(waitUntil(t.program, [&] { return !requestsOf(server, LOBBY_LADDER_ROOM_OPEN).empty(); }, Passes{1000}))
        << "O opened the room\n" << t.program.errors();
    keepForInspection(newestFrame(t.dir.file("frames")), "online-create-room-shortest.png");
    t.give("1 quit\n");
    ASSERT_TRUE(t.finish()) << t.program.errors() << t.program.output();

    const auto opened = requestsOf(server, LOBBY_LADDER_ROOM_OPEN);
    ASSERT_EQ(opened.size(), 1u);
    LadderRoomRecord room{};
    readLadderRoomRecord(reinterpret_cast<const unsigned char*>(opened[0].body.data()), room);
    EXPECT_EQ(room.fragLimit, 5);
    EXPECT_EQ(room.timeLimit, 5);
}
