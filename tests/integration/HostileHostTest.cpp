// What a hostile host, fake discovery answers and a lobby server that never answers can make
// a real program hold or wait for: the real game against a ladder server that says nothing,
// sends garbage or a ranking without end; a real searcher among thousands of fake sessions; the
// real game joining a host written to flood it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "net/LobbyProtocol.h"
#include "net/SessionLayer.h"
#include "platform/session/SessionWire.h"
#include "tests/integration/NetworkBattles.h"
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

// The request of the type reaches the server, and its notice shows once the reply's time is
// out, not before (the frame it shows in kept as keepAs).
void expectNoticeAfterItsTime(LadderGame& g, MisbehavingLobbyServer& server, int32_t type, const char* keepAs) {
    const int asked = frameWhen(g, server, type);
    ASSERT_GE(asked, 0) << g.program.errors();
    ASSERT_TRUE(g.waitForNotice(asked, Passes{3000}, keepAs)) << g.program.errors();
    EXPECT_EQ(g.noticeFramesBetween(asked, asked + kReplyPasses - 10), 0) << "the notice came before the reply's time";
}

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
    ASSERT_NO_FATAL_FAILURE(expectNoticeAfterItsTime(g, server, LOBBY_LOGIN, "hostile-lobby-silent-login.png"));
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
    ASSERT_NO_FATAL_FAILURE(
        expectNoticeAfterItsTime(g, server, LOBBY_LADDER_ROOM_LIST, "hostile-lobby-garbage-room-list.png"));
    EXPECT_GT(server.misbehaved(), 0u);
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
    ASSERT_NO_FATAL_FAILURE(expectNoticeAfterItsTime(g, server, LOBBY_ACCOUNT_QUERY, "hostile-lobby-account-query.png"));

    // Enter closes the notice, Esc the account page, R opens the ranking page and asks.
    g.give(press(10, kEnter) + press(60, kEscape) + press(250, kR));
    ASSERT_NO_FATAL_FAILURE(expectNoticeAfterItsTime(g, server, LOBBY_RANKING_PAGE, "hostile-lobby-endless-ranking.png"));
    EXPECT_GT(server.misbehaved(), 0u);
    EXPECT_TRUE(g.quit()) << g.program.errors();
}

namespace {

// Sockets on addresses of the loopback that send discovery answers of sessions that are not
// there, each with an instance of its own, round the sockets.
struct FakeAnswers {
    std::vector<int> sockets;
    uint32_t sent = 0;
    FakeAnswers(int addresses, int portsEach) {
        for (int a = 0; a < addresses; ++a)
            for (int p = 0; p < portsEach; ++p) {
                const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
                sockaddr_in at{};
                at.sin_family = AF_INET;
                at.sin_addr.s_addr = htonl(0x7F000002u + static_cast<uint32_t>(a));
                if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) sockets.push_back(fd);
                else ::close(fd);
            }
    }
    ~FakeAnswers() {
        for (int fd : sockets) ::close(fd);
    }
    void send(uint16_t toPort, int count) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(toPort);
        for (int i = 0; i < count; ++i, ++sent) {
            platform::SessionInfo info;
            info.instance = platform::newSessionId();
            info.application = kApplicationGuid;
            info.maxPlayers = 8;
            std::snprintf(info.name, sizeof info.name, "fake %u", sent);
            uint8_t bytes[platform::kDiscoveryAnswerSize];
            const size_t size = platform::writeDiscoveryAnswer(platform::SessionProvider::internet, info, bytes);
            ::sendto(sockets[sent % sockets.size()], bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (i % 100 == 99) usleep(1000);  // the searcher's socket buffer
        }
    }
};

}  // namespace

// A searcher (the game's session list, in the station program) asks for every session while
// 5,000 answers of sessions that are not there come from one port, from many ports of one
// address, or from a few addresses, half before the real host is up and half after: the real
// host is listed, beside a few of the fakes.
TEST(HostileDiscovery, TheRealHostStaysListedAmongThousandsOfFakeSessions) {
    const struct {
        const char* what;
        int addresses;
        int portsEach;
    } floods[] = {{"one port", 1, 1}, {"64 ports of one address", 1, 64}, {"three addresses", 3, 32}};
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.what);
        StationGroup group;
        const std::string port = std::to_string(group.port());
        ProgramRun& searcher = group.run({"enumerate", "--port", port, "--seconds", "5"});
        std::vector<uint16_t> own;
        ASSERT_TRUE(waitUntil(searcher, [&] { return !(own = udpPortsOf(searcher.pid())).empty(); }, kStationPasses,
                              std::chrono::milliseconds(1)))
            << searcher.errors();
        ASSERT_EQ(own.size(), 1u) << "the searcher's discovery socket alone";
        FakeAnswers fakes(flood.addresses, flood.portsEach);
        ASSERT_FALSE(fakes.sockets.empty());
        fakes.send(own[0], 2500);
        group.host({"--rate", "0"});
        fakes.send(own[0], 2500);
        ASSERT_TRUE(waitForOutput(searcher, [](const std::string& out) { return out.find("found ") != std::string::npos; }))
            << searcher.errors();
        const std::string out = searcher.output();
        EXPECT_NE(out.find("session name=qorvstation "), std::string::npos) << out.substr(0, 2000);
        int listed = 0;
        for (size_t at = out.find("session name="); at != std::string::npos; at = out.find("session name=", at + 1)) ++listed;
        EXPECT_LE(listed, 8 * flood.addresses + 1) << "fakes listed";
    }
}

// The real game joins a host written for the test: guaranteed chat faster than it takes it,
// players past a session's sixteen, the host's records jumping or losing runs of 100, no slot,
// the session closed at once. Each time the game leaves the session with its message and ends as a launcher's game
// does when its host goes.
TEST(HostileHost, TheGameLeavesAHostPastItsBoundsWithItsMessage) {
    const struct {
        const char* form;
        const char* message;
    } cases[] = {
        {"chat-flood", "session: the host sent more than 4096 messages that wait to be taken; this station leaves it\n"},
        {"fresh-players", "session: the host announced more players than a session holds; this station leaves it\n"},
        {"jumping-records", " gaps in the host's records while waiting for its stage; leaving the game\n"},
        // Each run of 100 lost records is one gap, though the next number falls among the 32
        // before the expected one.
        {"long-losses", " gaps in the host's records while waiting for its stage; leaving the game\n"},
        {"no-slot", "join: the host gave this station no slot within 5 s; leaving the game\n"},
        {"close", "join: the host closed the session while this station waited for its stage; leaving the game\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        StationGroup group;
        const uint16_t port = group.port();
        ProgramRun& fake = group.run({"fakehost", "--port", std::to_string(port), "--form", c.form});
        ASSERT_TRUE(waitForOutput(fake, [](const std::string& out) { return out.find("fakehost port=") != std::string::npos; }))
            << fake.output() << fake.errors();

        TempDir dir;
        const std::string game = dir.file("game");
        makeGameFolderCopy(game, {"initdata"}, {"save"});
        std::filesystem::remove(game + "/initdata/qorvuser.dat");
        // The title, a new pilot, its accept and start, and the hangar's set-up, which starts
        // the launcher's join (at 16 passes a second).
        const std::string script = "30 key 28 down\n32 key 28 up\n80 text Flooded\n90 key 28 down\n92 key 28 up\n"
                                   "130 key 24 down\n132 key 24 up\n145 key 23 down\n147 key 23 up\n"
                                   "330 key 24 down\n332 key 24 up\n";
        writeBytes(dir.file("script.txt"), script);
        auto env = headlessGameEnv(dir.path());
        for (auto& [key, value] : env)
            if (key == "QORV_FRAME_TIME") value = "0.0625";
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        ProgramRun run;
        ASSERT_TRUE(run.start(binDir() + "/qorvgame", {"X", "-ip", "127.0.0.1:" + std::to_string(port)}, game, env));
        EXPECT_TRUE(waitUntil(run, [&] { return run.errors().find(c.message) != std::string::npos; }, passesAfter(332)))
            << run.errors() << fake.output();
        EXPECT_TRUE(waitForOutput(fake, [](const std::string& out) { return out.find("fakehost left") != std::string::npos; }))
            << "the host was not told";
        EXPECT_EQ(run.wait(passesAfter(332)), 0) << run.errors();
    }
}
