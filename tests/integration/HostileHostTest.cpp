// What a hostile host, fake discovery answers and a lobby server that never answers can make
// a real program hold or wait for: the real game against a ladder server that says nothing,
// sends garbage or a ranking without end; a real searcher among thousands of fake sessions; the
// real game joining a host written to flood it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "net/LobbyProtocol.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

using How = MisbehavingLobbyServer::Misbehaviour;

constexpr int kEscape = 1, kEnter = 28, kL = 38, kI = 23, kP = 25, kR = 19, kJ = 36;

std::string press(int pass, int code) {
    return std::to_string(pass) + " key " + std::to_string(code) + " down\n" + std::to_string(pass + 2) + " key " +
           std::to_string(code) + " up\n";
}

// A new pilot Ace, the main menu's L to the online lobby, the password into the field the login
// page opens, I to log in.
std::string logInAs(const char* password) {
    return "50 key 28 down\n52 key 28 up\n115 text Ace\n125 key 28 down\n127 key 28 up\n"
           "195 key 24 down\n197 key 24 up\n210 key 23 down\n212 key 23 up\n" +
           press(320, kL) + "440 text " + password + "\n" + press(450, kEnter) + press(470, kI);
}

// The notice box: its blue panel with yellow text, the second line the long "Press Enter or
// click to continue." (a wait's box has the short "Please wait." there).
bool showsNotice(const Frame& f) {
    if (f.width != 640 || f.height != 480) return false;
    auto yellow = [](const unsigned char* p) { return p[0] > 180 && p[1] > 180 && p[2] < 90; };
    auto blue = [](const unsigned char* p) { return p[2] > 90 && p[2] > p[0] + 40 && p[2] > p[1] + 20; };
    return f.count(84, 204, 556, 276, blue) > 8000 && f.count(105, 214, 535, 236, yellow) > 60 &&
           f.count(105, 240, 220, 258, yellow) > 40;
}

// The real game on the ladder server at ladderPort, frames captured every few passes.
struct LadderGame {
    TempDir dir;
    std::string game = dir.file("game");
    ProgramRun program;

    bool start(const std::string& script, uint16_t ladderPort) {
        makeGameFolderCopy(game, {"initdata"}, {"save"});
        std::filesystem::remove(game + "/initdata/qorvuser.dat");
        writeBytes(dir.file("script.txt"), script);
        auto env = headlessGameEnv(dir.path());
        char registry[400];
        std::snprintf(registry, sizeof registry,
                      "[SOFTWARE\\QorvArena\\SelectServer]\n\"TcpDNS\"=sz:\"127.0.0.1\\x00\"\n\"TcpPort\"=dword:00002710\n"
                      "\"LadderDNS\"=sz:\"127.0.0.1\\x00\"\n\"LadderPort\"=dword:%08x\n\"SessionPort\"=dword:%08x\n"
                      "[SOFTWARE\\QorvArena\\Character]\n\"Name\"=sz:\"ace\\x00\"\n",
                      ladderPort, freeStationPort());
        writeBytes(dir.file("registry.ini"), registry);
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", "5"});
        return program.start(binDir() + "/qorvgame", {}, game, env);
    }
    void give(const std::string& lines) { giveInput(dir.file("script.txt"), lines); }
    // Waits until a frame after frame `after` shows the notice (kept as keepAs), or is past the bound.
    bool waitForNotice(int after, Passes bound, const char* keepAs) {
        std::string seen;
        const bool shown = waitUntil(program, [&] {
            const std::string path = newestFrame(dir.file("frames"));
            Frame f;
            if (frameNumberOf(path) <= after || !readPng(path, f) || !showsNotice(f)) return false;
            seen = path;
            return true;
        }, bound);
        if (shown) keepForInspection(seen, keepAs);
        return shown;
    }
    int newestFrameNumber() const { return frameNumberOf(newestFrame(dir.file("frames"))); }
    // Frames from `from` to `to` (captured every five passes) that show the notice.
    int noticeFramesBetween(int from, int to) const {
        int shown = 0;
        for (int n = from - from % 5; n <= to; n += 5) {
            char name[40];
            std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
            Frame f;
            if (readPng(dir.file(name), f) && showsNotice(f)) ++shown;
        }
        return shown;
    }
    bool quit() {
        give("10 quit\n");
        return program.wait(Passes{kRunEndSlack}) == 0;
    }
};

lobbyserver::LobbyServerState::Account ace() {
    lobbyserver::LobbyServerState::Account a;
    a.name = "ace";
    a.password = "secret";
    a.points = 900;
    a.level = 3;
    return a;
}

size_t requestsOf(MisbehavingLobbyServer& server, int32_t type) {
    size_t n = 0;
    for (const auto& r : server->received()) n += r.type == type ? 1 : 0;
    return n;
}

// The pass of the frame the game was at when the request reached the server, near enough.
int frameWhen(LadderGame& g, MisbehavingLobbyServer& server, int32_t type) {
    if (waitUntil(g.program, [&] { return requestsOf(server, type) > 0; }, Passes{2000})) return g.newestFrameNumber();
    keepForInspection(newestFrame(g.dir.file("frames")), "hostile-lobby-no-request-" + std::to_string(type) + ".png");
    return -1;
}

// The game's 3 s are 150 of its passes at 0.02 s: the notice comes after them, not before.
constexpr int kReplyPasses = 150;

}  // namespace

// A ladder server that never answers the login: the login page shows "The server did not
// answer." once the reply's time is out, and Esc still leaves.
TEST(HostileLobby, ASilentServerEndsTheLoginWithANotice) {
    MisbehavingLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    server->withState([](lobbyserver::LobbyServerState& s) { s.addAccount(ace()); });
    server.misbehave(LOBBY_LOGIN, How::silent);
    LadderGame g;
    ASSERT_TRUE(g.start(logInAs("secret"), server.ladderPort()));
    const int asked = frameWhen(g, server, LOBBY_LOGIN);
    ASSERT_GE(asked, 0) << g.program.errors();
    ASSERT_TRUE(g.waitForNotice(asked, Passes{3000}, "hostile-lobby-silent-login.png")) << g.program.errors();
    EXPECT_EQ(g.noticeFramesBetween(asked, asked + kReplyPasses - 10), 0) << "the notice came before the reply's time";
    EXPECT_TRUE(g.quit()) << g.program.errors();
}

// Garbage for the ladder room list: the rooms page shows the notice once the list's time is out.
TEST(HostileLobby, GarbageForTheRoomListEndsWithANotice) {
    MisbehavingLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    server->withState([](lobbyserver::LobbyServerState& s) { s.addAccount(ace()); });
    server.misbehave(LOBBY_LADDER_ROOM_LIST, How::garbage);
    LadderGame g;
    // The rooms page (J), then R for its list.
    ASSERT_TRUE(g.start(logInAs("secret") + press(600, kJ) + press(760, kR), server.ladderPort()));
    const int asked = frameWhen(g, server, LOBBY_LADDER_ROOM_LIST);
    ASSERT_GE(asked, 0) << g.program.errors();
    ASSERT_TRUE(g.waitForNotice(asked, Passes{3000}, "hostile-lobby-garbage-room-list.png")) << g.program.errors();
    EXPECT_GT(server.misbehaved(), 0u);
    EXPECT_EQ(g.noticeFramesBetween(asked, asked + kReplyPasses - 10), 0) << "the notice came before the reply's time";
    EXPECT_TRUE(g.quit()) << g.program.errors();
}

// The account page's query goes unanswered, then the ranking comes as rows without end: each
// page gives its wait up with the notice.
TEST(HostileLobby, AnUnansweredAccountQueryAndARankingWithoutEndEndWithNotices) {
    MisbehavingLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    server->withState([](lobbyserver::LobbyServerState& s) { s.addAccount(ace()); });
    server.misbehave(LOBBY_ACCOUNT_QUERY, How::silent);
    server.misbehave(LOBBY_RANKING_PAGE, How::endless);
    LadderGame g;
    ASSERT_TRUE(g.start(logInAs("secret") + press(600, kP), server.ladderPort()));
    const int queried = frameWhen(g, server, LOBBY_ACCOUNT_QUERY);
    ASSERT_GE(queried, 0) << g.program.errors();
    ASSERT_TRUE(g.waitForNotice(queried, Passes{3000}, "hostile-lobby-account-query.png")) << g.program.errors();
    EXPECT_EQ(g.noticeFramesBetween(queried, queried + kReplyPasses - 10), 0) << "the notice came before the reply's time";

    // Enter closes the notice, Esc the account page, R opens the ranking page and asks.
    g.give(press(10, kEnter) + press(60, kEscape) + press(250, kR));
    const int ranked = frameWhen(g, server, LOBBY_RANKING_PAGE);
    ASSERT_GE(ranked, 0) << g.program.errors();
    ASSERT_TRUE(g.waitForNotice(ranked, Passes{3000}, "hostile-lobby-endless-ranking.png")) << g.program.errors();
    EXPECT_GT(server.misbehaved(), 0u);
    EXPECT_EQ(g.noticeFramesBetween(ranked, ranked + kReplyPasses - 10), 0) << "the notice came before the reply's time";
    EXPECT_TRUE(g.quit()) << g.program.errors();
}
