// Honest joiners beside stations from 64 other addresses that each join, leave as soon as they
// are let in and join again at once, on and on (qorvstation's rejoin form, from 127.0.0.2 to
// 127.0.0.65: all of 127/8 is this machine). Once every one of those addresses has had its
// stay, stations of the session layer join from 127.0.0.1 one after another, and the real game
// joins a battle: each gets in on its one try.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/integration/NetworkBattles.h"
#include "tests/integration/StationRuns.h"

namespace {

constexpr int kRejoinAddresses = 64;
constexpr uint32_t kFirstRejoinAddress = 0x7F000002;

// Whether a socket can send from the last address the rejoiners use.
bool hasTheRejoinAddresses() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kFirstRejoinAddress + kRejoinAddresses - 1);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    if (fd >= 0) ::close(fd);
    return bound;
}

// A number after key= in the last line of the rejoiners' reports (-1 before the first).
long rejoinCount(const std::string& out, const std::string& key) {
    const size_t line = out.rfind("rejoin stays=");
    if (line == std::string::npos) return -1;
    const size_t at = out.find(key + "=", line);
    return at == std::string::npos ? -1 : std::atol(out.c_str() + at + key.size() + 1);
}

std::string lastLineOf(const std::string& out, const std::string& start) {
    const size_t at = out.rfind(start);
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// The rejoiners against the session that host holds on port; true once every address has had
// a stay (their first round goes in the order they came, as anyone's joins would), false when
// the host or the rejoiners ended or stalled first.
bool startRejoiners(StationGroup& group, ProgramRun& host, uint16_t port, Passes bound, ProgramRun*& rejoiners) {
    rejoiners = &group.run({"hostile", "127.0.0.1:" + std::to_string(port), "--form", "rejoin", "--from", "127.0.0.2",
                            "--addresses", std::to_string(kRejoinAddresses)});
    ProgramRun& run = *rejoiners;
    return waitUntil({&host, &run}, [&] { return rejoinCount(run.output(), "addresses") >= kRejoinAddresses; }, bound);
}

TEST(ManyAddressJoins, StationsJoinOneAfterAnotherBesideSixtyFourAddressesThatRejoin) {
    if (!hasTheRejoinAddresses()) GTEST_SKIP() << "no loopback addresses beside 127.0.0.1 to join from";
    StationGroup group;
    ProgramRun& host = group.host({"--rate", "20"});
    ProgramRun* rejoiners = nullptr;
    ASSERT_TRUE(startRejoiners(group, host, group.port(), kStationPasses, rejoiners))
        << rejoiners->output() << rejoiners->errors();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("joiner " + std::to_string(i + 1));
        ProgramRun& joiner = group.join({"--rate", "20", "--name", "honest" + std::to_string(i)});
        EXPECT_TRUE(waitForOutput(joiner, [](const std::string& out) {
            return slotOf(out) >= 0 || out.find("join result=") != std::string::npos;
        })) << joiner.output() << joiner.errors();
        EXPECT_NE(joiner.output().find("joined id="), std::string::npos) << joiner.output();
        EXPECT_GE(slotOf(joiner.output()), 1) << joiner.output();
    }
    EXPECT_TRUE(rejoiners->running()) << rejoiners->output();
    EXPECT_TRUE(host.running()) << host.output();
    std::printf("the rejoiners: %s\n", lastLineOf(rejoiners->output(), "rejoin stays=").c_str());
}

// Once the joiner plays, the host ends the game from its menu: the joiner hears the end and
// both logs list both players.
TEST(ManyAddressJoins, TheRealGameJoinsABattleBesideSixtyFourAddressesThatRejoin) {
    if (!hasTheRejoinAddresses()) GTEST_SKIP() << "no loopback addresses beside 127.0.0.1 to join from";
    const uint16_t port = freeStationPort();
    NetworkBattle battle(port, NetworkBattle::kCoarseFrameTime);
    // The rejoiners' first round keeps the wall clock and the battle its passes: the time limit
    // outlasts it and the joiner's way in on a quick machine; the host ends the game before.
    battle.setTimeLimit(8);
    BattleStation& host = battle.host();
    // The rejoiners look for the session for half a minute of the wall clock, which a starved
    // host may spend on its menus: they start once it holds its session.
    ASSERT_TRUE(waitUntil(host.run, [&] { return holdsUdpSocket(host.run.pid(), port); }, battle.intoTheFight()))
        << host.described();
    StationGroup group;
    ProgramRun* rejoiners = nullptr;
    ASSERT_TRUE(startRejoiners(group, host.run, port, battle.intoTheFight(), rejoiners))
        << rejoiners->output() << rejoiners->errors() << host.described();
    BattleStation& joiner = battle.join("127.0.0.1");
    EXPECT_TRUE(battle.waitForTheFight()) << battle.notInTheFight();
    EXPECT_TRUE(rejoiners->running()) << rejoiners->output();
    std::printf("the rejoiners: %s\n", lastLineOf(rejoiners->output(), "rejoin stays=").c_str());
    rejoiners->terminate();
    // The menu key opens the menu on QUIT for a player in the fight; fire opens its page, YES
    // chosen, and fire again ends the game.
    giveInput(host.script(), "1 key 1 down\n3 key 1 up\n40 button 1 down\n42 button 1 up\n80 button 1 down\n82 button 1 up\n");
    EXPECT_EQ(host.run.wait(battle.toTheEnd()), 0) << host.described();
    EXPECT_EQ(joiner.run.wait(battle.toTheEnd()), 0) << joiner.described();
    const struct {
        BattleStation* station;
        int gameEnd;  // the host ended it with two players in; the joiner heard the host's end
    } logs[] = {{&host, 0}, {&joiner, 2}};
    for (const auto& l : logs) {
        const ResultLogLines log = resultLogLinesOf(l.station->resultLog());
        EXPECT_EQ(log.gameEnd, l.gameEnd) << l.station->name << ":\n" << l.station->resultLog();
        for (BattleStation* player : {&host, &joiner})
            EXPECT_EQ(log.playTime.count(player->name), 1u) << l.station->name << ":\n" << l.station->resultLog();
    }
    EXPECT_EQ(joiner.run.errors().find("join "), std::string::npos) << joiner.run.errors();
}

}  // namespace
