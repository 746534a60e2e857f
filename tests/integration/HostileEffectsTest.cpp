// What a hostile station's battle records make a real host and a real joiner believe and do,
// one group of the effect rows of net/HostileInputs.md a battle (the row ids in brackets):
// asks that would restart this station's sends and hold every player out of the battle
// [B-E5, B-E7, B-E12, B-E16]; claims of scores and falls [B-E4, B-E6, B-E8]; claimed
// pick-ups, connected floods, chat, set-up and new-mech floods [B-E1, B-E3, B-E9, B-E13,
// B-E14, B-E15, B-E18]; clocks that are no numbers a clock can hold, from a joiner and from a
// host, and the host's end [B-E10, B-E17]. Every battle has the joiner load the host's map and
// the stations' mechs play [B-E2, B-E11]. The hostile stations are qorvstation's battle forms
// (HostileBattle.h). Every battle runs to its time limit on both real stations with both
// players in their results, and the host's and the joiner's results agree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/BattleMessage.h"
#include "net/SessionLayer.h"
#include "platform/session/SessionNetwork.h"
#include "tests/integration/NetworkBattles.h"
#include "tests/integration/StationRuns.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kBattleMinutes = 2;
// The battle's mission clock never passes its time limit and the result after it: the most
// seconds of the battle any budget can fill over.
constexpr double kBattleSeconds = kBattleMinutes * 60.0 + 15.0;

// What a hostile station heard from a slot of each type, by its last "heard" line.
using HeardCounts = std::map<std::pair<int, int>, long>;
HeardCounts heardOf(const std::string& out) {
    HeardCounts counts;
    const size_t at = out.rfind("hostile sent=");
    if (at == std::string::npos) return counts;
    const size_t list = out.find("heard=", at);
    if (list == std::string::npos) return counts;
    std::istringstream items(out.substr(list + 6, out.find('\n', list) - list - 6));
    std::string item;
    while (std::getline(items, item, ',')) {
        int slot = 0, type = 0;
        long n = 0;
        if (std::sscanf(item.c_str(), "%d:%d:%ld", &slot, &type, &n) == 3) counts[{slot, type}] = n;
    }
    return counts;
}
long heard(const HeardCounts& counts, int slot, int type) {
    const auto it = counts.find({slot, type});
    return it == counts.end() ? 0 : it->second;
}

// A battle of a real host and a real joiner on a port of its own, with hostile stations of
// qorvstation beside them. They keep the wall clock and the battle its passes, so the battle
// gets two minutes.
struct HostileBattle {
    HostileBattle() { battle.setTimeLimit(kBattleMinutes); }
    uint16_t port = freeStationPort();
    NetworkBattle battle{port, NetworkBattle::kCoarseFrameTime};
    StationGroup group;
    BattleStation* host = nullptr;
    BattleStation* joiner = nullptr;
    std::vector<ProgramRun*> hostiles;

    bool startHost() {
        host = &battle.host();
        platform::SessionId instance;
        if (findSession(host->run, port, instance, battle.intoTheFight())) return true;
        ADD_FAILURE() << "no session found: " << host->run.errors();
        return false;
    }
    bool join() {
        joiner = &battle.join("127.0.0.1");
        if (battle.waitForTheFight()) return true;
        ADD_FAILURE() << battle.notInTheFight();
        for (ProgramRun* h : hostiles) ADD_FAILURE() << h->output();
        return false;
    }
    // A hostile station of the form, once it holds its slot.
    ProgramRun& hostile(const std::string& form, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {
            "hostile", "127.0.0.1:" + std::to_string(port), "--form", form, "--name", "H-" + form.substr(0, 10)};
        args.insert(args.end(), more.begin(), more.end());
        ProgramRun& run = group.run(args);
        hostiles.push_back(&run);
        EXPECT_TRUE(waitForOutput(run,
                                  [](const std::string& out) {
                                      return out.find("hostile joined") != std::string::npos ||
                                             out.find("hostile ended") != std::string::npos;
                                  }))
            << run.output() << run.errors();
        EXPECT_NE(run.output().find("hostile joined"), std::string::npos) << form << ": " << run.output();
        return run;
    }
    // Every hostile station still running is stopped and has said what it heard.
    void stopHostiles() {
        for (ProgramRun* h : hostiles) {
            if (h->running()) h->terminate();
            EXPECT_EQ(h->wait(kStationPasses), 0) << h->output() << h->errors();
        }
    }
    // Both real stations ended at the time limit with both players in both results, and with
    // the same kills and deaths for every player in both. A hostile station's own falls come
    // as often as each receiver's clock lets its new mechs come, so its own score may differ by
    // a few.
    void expectBothPlayedToTheEnd() {
        EXPECT_EQ(host->run.wait(battle.toTheEnd()), 0) << host->run.errors();
        EXPECT_EQ(joiner->run.wait(battle.toTheEnd()), 0) << joiner->run.errors();
        for (BattleStation* s : {host, joiner}) {
            const ResultLogLines log = resultLogLinesOf(s->resultLog());
            EXPECT_EQ(log.gameEnd, 1) << s->name << ":\n" << s->resultLog();
            for (BattleStation* player : {host, joiner})
                EXPECT_EQ(log.playTime.count(player->name), 1u) << s->name << ":\n" << s->resultLog();
            for (const auto& [name, seconds] : log.playTime)
                EXPECT_LE(seconds, kBattleSeconds) << s->name << ", " << name << ":\n" << s->resultLog();
            EXPECT_EQ(std::string(s->run.errors()).find("runtime error"), std::string::npos) << s->run.errors();
        }
        const std::map<std::string, std::pair<int, int>> atHost = scoresOf(host->resultLog());
        const std::map<std::string, std::pair<int, int>> atJoiner = scoresOf(joiner->resultLog());
        for (BattleStation* player : {host, joiner}) {
            EXPECT_EQ(atHost.count(player->name), 1u);
            EXPECT_EQ(atJoiner.count(player->name), 1u);
            if (atHost.count(player->name) && atJoiner.count(player->name)) {
                EXPECT_EQ(atHost.at(player->name), atJoiner.at(player->name))
                    << player->name << ":\n"
                    << host->resultLog() << joiner->resultLog();
            }
        }
        for (const auto& [name, score] : atHost)
            if (atJoiner.count(name)) {
                EXPECT_NEAR(score.first, atJoiner.at(name).first, 5) << name;
                EXPECT_NEAR(score.second, atJoiner.at(name).second, 5) << name;
            }
    }
    // Kill and death of every player of a result log.
    static std::map<std::string, std::pair<int, int>> scoresOf(const std::string& log) {
        std::map<std::string, std::pair<int, int>> out;
        std::istringstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("ID:", 0) != 0) continue;
            const std::string name = line.substr(3, line.find(' ') - 3);
            const size_t kill = line.find(" Kill:");
            const size_t death = line.find(" Death:");
            if (kill == std::string::npos || death == std::string::npos) continue;
            out[name] = {std::atoi(line.c_str() + kill + 6), std::atoi(line.c_str() + death + 7)};
        }
        return out;
    }
    int killsOf(BattleStation& at, const std::string& name) {
        const auto scores = scoresOf(at.resultLog());
        const auto it = scores.find(name);
        return it == scores.end() ? 0 : it->second.first;
    }
};

// Stations that ask, 20 times a second from before the join to the end, for the emblem, the
// entry or a status again (or send empty emblem chunks): both real stations still join at
// once, and what each sends back stays within the asker's budgets over the whole battle.
TEST(HostileEffects, AsksHoldNobodyOutOfTheBattle) {
    HostileBattle b;
    ASSERT_TRUE(b.startHost());
    ProgramRun& emblem = b.hostile("ask-emblem", {"--rate", "20"});
    ProgramRun& empty = b.hostile("emblem-none", {"--rate", "20"});
    ProgramRun& entry = b.hostile("ask-entry", {"--rate", "20"});
    ProgramRun& stranger = b.hostile("unknown-state", {"--rate", "20"});
    ASSERT_TRUE(b.join());
    b.expectBothPlayedToTheEnd();
    b.stopHostiles();

    // A round of the emblem (24 chunks) each of the two emblem askers' burst and one every
    // 10 s, beside the rounds every station sends of itself; an entry an asker's burst and one
    // every 2 s, beside the one every 15 s and those for each newcomer; a status at once a burst
    // and one a second, beside the one every 3 s.
    const long emblemChunks = 24 * (2 * (2 + static_cast<long>(kBattleSeconds / 10)) + 8);
    const long entries = 2 + static_cast<long>(kBattleSeconds / 2) + static_cast<long>(kBattleSeconds / 15) + 10;
    const long statuses = 2 + static_cast<long>(kBattleSeconds) + static_cast<long>(kBattleSeconds / 3) + 10;
    const int joinerSlot = 5;  // after the four hostile stations
    for (int slot : {0, joinerSlot}) {
        SCOPED_TRACE(slot);
        EXPECT_LE(heard(heardOf(emblem.output()), slot, BMSG_EMBLEM), emblemChunks) << emblem.output();
        EXPECT_LE(heard(heardOf(empty.output()), slot, BMSG_EMBLEM), emblemChunks) << empty.output();
        EXPECT_LE(heard(heardOf(entry.output()), slot, BMSG_PLAYER_ENTRY), entries) << entry.output();
        EXPECT_LE(heard(heardOf(stranger.output()), slot, BMSG_STATUS), statuses) << stranger.output();
        EXPECT_GT(heard(heardOf(emblem.output()), slot, BMSG_ACTOR_STATE), 0) << "its mech played";
    }
}

// A station that claims 32767 frags in its status, and one whose mech falls twenty times a
// second naming the real joiner (which never fires) as its attacker: the battle runs to its
// time limit, nobody is credited with a kill, and the host and the joiner write the same.
TEST(HostileEffects, ClaimedScoresAndFallsScoreNobody) {
    HostileBattle b;
    ASSERT_TRUE(b.startHost());
    ASSERT_TRUE(b.join());
    const std::string joinerSlot = "1";
    b.hostile("claim-frags", {"--rate", "20"});
    b.hostile("false-kills", {"--rate", "20", "--target", joinerSlot});
    b.expectBothPlayedToTheEnd();
    b.stopHostiles();
    for (BattleStation* at : {b.host, b.joiner}) {
        SCOPED_TRACE(at->name);
        EXPECT_EQ(b.killsOf(*at, b.host->name), 0) << at->resultLog();
        EXPECT_EQ(b.killsOf(*at, b.joiner->name), 0) << at->resultLog();
        EXPECT_LE(b.killsOf(*at, "H-claim-frag"), 0) << at->resultLog();
        EXPECT_LE(b.killsOf(*at, "H-false-kill"), 0) << at->resultLog();
    }
}

// A station that names every item point taken, one after another, and one that says it has
// connected 480 times a second, beside a chat flood and set-up and respawn floods: a station
// that joins after them finds every item still there at the host, the host answered the
// connected station's join once, and the battle runs on.
TEST(HostileEffects, ClaimedPickUpsAndFloodsTakeNothingFromTheOthers) {
    HostileBattle b;
    ASSERT_TRUE(b.startHost());
    ASSERT_TRUE(b.join());
    ProgramRun& items = b.hostile("take-items", {"--rate", "20"});
    ProgramRun& connected = b.hostile("connected", {"--rate", "480"});
    ProgramRun& chat = b.hostile("chat", {"--rate", "50"});
    ProgramRun& setups = b.hostile("entry-flood", {"--rate", "200"});
    ProgramRun& respawns = b.hostile("respawn", {"--rate", "100"});
    // The floods go on while the host plays a share of its battle.
    const uint64_t before = b.host->run.progress().passes;
    waitUntil(
        b.host->run, [&] { return b.host->run.progress().passes - before > 600; }, b.battle.toTheEnd(),
        std::chrono::milliseconds(50));
    ProgramRun& listener = b.hostile("listen");
    EXPECT_TRUE(waitForOutput(listener, [](const std::string& out) {
        return out.find("hostile item-timers") != std::string::npos;
    })) << listener.output();
    const size_t at = listener.output().find("hostile item-timers taken=");
    ASSERT_NE(at, std::string::npos) << listener.output();
    EXPECT_EQ(std::atoi(listener.output().c_str() + at + 26), 0) << "items the claims took at the host";
    for (ProgramRun* flood : {&items, &connected, &chat, &setups, &respawns})
        EXPECT_TRUE(flood->running()) << "a flood within its budgets stays: " << flood->output();
    b.expectBothPlayedToTheEnd();
    b.stopHostiles();
    // The host's item timers once for each station's join.
    EXPECT_LE(heard(heardOf(connected.output()), 0, BMSG_ITEM_TIMERS), static_cast<long>(b.hostiles.size()))
        << connected.output();
    EXPECT_LE(heard(heardOf(connected.output()), 0, BMSG_PLAYER_ENTRY), 2 + static_cast<long>(kBattleSeconds / 15) + 10)
        << connected.output();
}

// Statuses whose clock fractions are 3e38, or whose clocks stand a frame from their largest: from
// a joined station beside a real host and joiner, and from a host to a real joiner. Neither real program takes them
// (the sanitizer build, run through QORV_BIN_DIR, reports nothing), and both battles end as they should.
TEST(HostileEffects, ClocksPastTheirRangeAreRefused) {
    {
        HostileBattle b;
        ASSERT_TRUE(b.startHost());
        ASSERT_TRUE(b.join());
        b.hostile("huge-clocks", {"--rate", "20"});
        b.expectBothPlayedToTheEnd();
        b.stopHostiles();
    }

    // The hostile host plays the host's part through a shell that leaves out the game's own
    // arguments, so the battle's watch gives the joiner its way in as to any host.
    const uint16_t port = freeStationPort();
    NetworkBattle battle{port, NetworkBattle::kCoarseFrameTime};
    const std::string station = binDir() + "/qorvstation";
    BattleStation& host = battle.host(
        {"/bin/sh", "-c", "exec \"$0\" hostile 127.0.0.1:" + std::to_string(port) + " --form host-clocks --seconds 10",
         station});
    BattleStation& joiner = battle.join("127.0.0.1");
    ASSERT_TRUE(waitUntil(
        joiner.run, [&] { return host.run.output().find("hostile game ended") != std::string::npos; },
        battle.toTheEnd(), std::chrono::milliseconds(50)))
        << host.run.output() << battle.notInTheFight();
    EXPECT_NE(host.run.output().find("hostile joiner alive"), std::string::npos) << host.run.output();
    EXPECT_EQ(joiner.run.wait(battle.toTheEnd()), 0) << joiner.run.errors();
    EXPECT_EQ(joiner.run.errors().find("runtime error"), std::string::npos) << joiner.run.errors();
    const ResultLogLines log = resultLogLinesOf(joiner.resultLog());
    EXPECT_EQ(log.gameEnd, 2) << "the host ended the game:\n" << joiner.resultLog();
    ASSERT_EQ(log.playTime.count(joiner.name), 1u) << joiner.resultLog();
    EXPECT_GE(log.playTime.at(joiner.name), 0);
    EXPECT_LE(log.playTime.at(joiner.name), kBattleSeconds);
    host.run.terminate();
    host.run.wait(kStationPasses);
}

}  // namespace
