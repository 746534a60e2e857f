// Networked battles end to end: real game processes on 127.0.0.1 and on a lossy bridge of
// network namespaces play a one-minute deathmatch and leave their result logs. The stations'
// clocks take the coarse step, so each plays the minute in a third of the passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/integration/BridgedNamespaces.h"
#include "tests/integration/NetworkBattles.h"
#include "tests/integration/StationRuns.h"

namespace {

// Every station exits 0; the logs agree but for MyID and the play times. A station counts a
// player's play time on by its own clock between that player's reports, and logs it when its
// own result phase starts: the counts stay within 5 s of the host's, and within as much more
// as the starved stations' clocks fell behind the others'.
void expectAgreeingLogs(NetworkBattle& battle, int gameEnd) {
    auto& stations = battle.stations();
    EXPECT_TRUE(battle.waitForTheEnd());
    for (auto& s : stations) EXPECT_EQ(s->run.wait(Passes{0}), 0) << s->described();
    const ResultLogLines host = resultLogLinesOf(stations[0]->resultLog());
    EXPECT_EQ(host.gameEnd, gameEnd) << stations[0]->resultLog();
    EXPECT_EQ(host.playTime.size(), stations.size());
    const double behind = battle.fallBehindSeconds();
    std::printf("the stations' clocks fell %.1f s behind one another\n", behind);
    for (auto& s : stations) {
        const ResultLogLines mine = resultLogLinesOf(s->resultLog());
        EXPECT_EQ(mine.lines, host.lines) << s->resultLog() << "\n" << s->described();
        for (const auto& [player, seconds] : mine.playTime)
            EXPECT_NEAR(seconds, host.playTime.count(player) ? host.playTime.at(player) : -100, 5 + behind)
                << s->name << " on " << player;
        EXPECT_NE(s->resultLog().find("MyID " + s->name + "\n"), std::string::npos)
            << s->name << ":\n" << s->resultLog() << s->run.errors();
    }
}

TEST(NetworkBattle, FourStationsOnLoopbackEndAtTheTimeLimitWithOneResult) {
    NetworkBattle battle(freeStationPort(), NetworkBattle::kCoarseFrameTime);
    battle.host();
    for (int i = 0; i < 3; ++i) battle.join("127.0.0.1");
    expectAgreeingLogs(battle, 1);
}

// Sixteen software-rendered programs share the machine: the renderer draws on each program's
// own thread, and the stations that reach the battle late still join the fight. The host,
// which relays every record, plays its passes slowest; the waits go by the slowest station's
// passes, and two minutes of battle leave a station the scheduler starved time to join before
// the end.
TEST(NetworkBattle, SixteenStationsAllReachTheirResult) {
    NetworkBattle battle(freeStationPort(), NetworkBattle::kCoarseFrameTime);
    battle.setEnv("LP_NUM_THREADS", "0");
    battle.setTimeLimit(2);
    battle.host();
    for (int i = 0; i < 15; ++i) battle.join("127.0.0.1");
    EXPECT_TRUE(battle.waitForTheEnd());
    for (auto& s : battle.stations()) {
        EXPECT_EQ(s->run.wait(Passes{0}), 0) << s->described();
        const ResultLogLines log = resultLogLinesOf(s->resultLog());
        EXPECT_EQ(log.gameEnd, 1) << s->name << ":\n" << s->resultLog();
        EXPECT_EQ(log.playTime.size(), 16u) << s->resultLog() << "\n" << s->described();
        EXPECT_TRUE(s->inTheFight) << "never showed the fight: " << s->described();
    }
}

// 30% of the UDP datagrams into every station are lost: the joins take longer, so the fight is
// joined later (each station is led in until it shows the fight), and the battle still ends at
// its time limit. A slot that comes late costs a joiner the quit page and a round of the menu,
// a few hundred passes: two minutes leave a starved joiner that time before its host ends.
TEST(NetworkBattle, FourStationsLosingThirtyPercentOfUdpEndAtTheLimit) {
    BridgedNamespaces spaces(4);
    SKIP_WITHOUT(spaces);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(spaces.dropUdp(i, 30, false));
    NetworkBattle battle(freeStationPort(), NetworkBattle::kCoarseFrameTime);
    battle.setTimeLimit(2);
    battle.host(spaces.inside(0));
    for (int i = 1; i < 4; ++i) battle.join(BridgedNamespaces::address(0), spaces.inside(i));
    EXPECT_TRUE(battle.waitForTheFight()) << battle.notInTheFight();
    EXPECT_TRUE(battle.waitForTheEnd());
    for (auto& s : battle.stations()) {
        EXPECT_EQ(s->run.wait(Passes{0}), 0) << s->described();
        EXPECT_EQ(resultLogLinesOf(s->resultLog()).gameEnd, 1) << s->name << ":\n" << s->resultLog();
    }
}

// Once every station plays in the fight a joiner is killed: the others play on to the limit.
TEST(NetworkBattle, AKilledJoinerLeavesTheOthersToTheLimit) {
    NetworkBattle battle(freeStationPort(), NetworkBattle::kCoarseFrameTime);
    battle.host();
    for (int i = 0; i < 3; ++i) battle.join("127.0.0.1");
    BattleStation& killed = *battle.stations()[2];
    ASSERT_TRUE(battle.waitForTheFight()) << battle.notInTheFight();
    killed.run.terminate();
    EXPECT_TRUE(battle.waitForTheEnd());
    for (auto& s : battle.stations()) {
        if (s.get() == &killed) continue;
        EXPECT_EQ(s->run.wait(Passes{0}), 0) << s->described();
        EXPECT_EQ(resultLogLinesOf(s->resultLog()).gameEnd, 1) << s->name << ":\n" << s->resultLog();
    }
}

// With the host killed in the fight, every joiner ends the game itself: GameEnd 0, exit 0.
TEST(NetworkBattle, AKilledHostEndsEveryJoinersGame) {
    NetworkBattle battle(freeStationPort(), NetworkBattle::kCoarseFrameTime);
    BattleStation& host = battle.host();
    for (int i = 0; i < 3; ++i) battle.join("127.0.0.1");
    ASSERT_TRUE(battle.waitForTheFight()) << battle.notInTheFight();
    host.run.terminate();
    EXPECT_TRUE(battle.waitForTheEnd());
    for (auto& s : battle.stations()) {
        if (s.get() == &host) continue;
        EXPECT_EQ(s->run.wait(Passes{0}), 0) << s->described();
        EXPECT_EQ(resultLogLinesOf(s->resultLog()).gameEnd, 0) << s->name << ":\n" << s->resultLog();
    }
}

}  // namespace
