// A hosted battle of two real game processes with hostile stations beside them, one row of
// net/HostileInputs.md each (its id in brackets): bursts of half-open links while the joiner
// joins, then a joined station flooding guaranteed chat [L2, M2]; joined stations whose record
// numbers jump, alone or four at once near the record budget [R1, R4]; resend requests and
// repeated numbers from the test station qorvstation [R2, R3]; a station that floods, is
// dropped and joins again, from many addresses with a bystander counting what reaches it
// [L7], or from the real joiner's own address while it joins [L6, L8]. The joiner still joins,
// the hostile stations cost only their own links, and the battle runs to its time limit on
// both stations with both players in their results.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "platform/session/SessionNetwork.h"
#include "tests/integration/NetworkBattles.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/ProgressWatch.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// Four times a second, connect requests for every slot of the host, never followed up: each
// would hold its slot for the handshake's whole time-out.
class HalfOpenBursts {
public:
    explicit HalfOpenBursts(uint16_t port) : thread_([this, port] { run(port); }) {}
    ~HalfOpenBursts() {
        stop_ = true;
        thread_.join();
    }
    int bursts() const { return bursts_; }

private:
    void run(uint16_t port) {
        ENetAddress to{};
        to.host = htonl(kLoopback);
        to.port = port;
        while (!stop_) {
            ENetHost* burst = enet_host_create(nullptr, 32, 2, 0, 0);
            if (burst) {
                for (int i = 0; i < 32; ++i) enet_host_connect(burst, &to, 2, platform::kLinkConnectWord);
                enet_host_flush(burst);
                ++bursts_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (burst) enet_host_destroy(burst);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> bursts_{0};
    std::thread thread_;
};

// A joined station of the test's own that sends battle records for its slot at a rate a
// second from a thread of its own: in order for a while, then with every number skipping two,
// until the host drops it.
class RecordSender {
public:
    RecordSender(uint16_t port, const platform::SessionId& instance, const std::string& name, int rate,
                 double inOrderSeconds)
        : thread_([=, this] { run(port, instance, name, rate, inOrderSeconds); }) {}
    ~RecordSender() {
        stop_ = true;
        thread_.join();
    }
    // Once it had joined and its slot, the host dropped it.
    bool dropped() const { return dropped_; }
    bool joined() const { return slot_ >= 0; }
    int sent() const { return sent_; }

private:
    void run(uint16_t port, const platform::SessionId& instance, const std::string& name, int rate,
             double inOrderSeconds) {
        platform::SessionNetwork station(platform::SessionProvider::internet);
        uint32_t id = 0;
        if (station.join(kLoopback, port, kApplicationGuid, instance, name.c_str(), id) != platform::JoinOutcome::joined)
            return;
        platform::SessionEvent event;
        // Until the slot comes or the test, whose waits go by the host's progress, is done.
        while (slot_ < 0 && !stop_) {
            while (station.receive(event))
                if (event.kind == platform::SessionEvent::message && event.size >= kControlMessageSize &&
                    event.data[0] == NETMSG_SLOT && event.data[4] < kPlayerSlotCount)
                    slot_ = event.data[4];
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (slot_ < 0) return;
        uint8_t record[kPacketMessageSize] = {NETMSG_PACKET};
        record[4] = static_cast<uint8_t>(slot_);
        record[5] = kPacketRecordSize;
        record[kPacketHeaderSize + 1] = 0xff;  // no message type: only the numbering counts
        const auto start = std::chrono::steady_clock::now();
        const auto period = std::chrono::duration<double>(1.0 / rate);
        auto next = start;
        int sequence = 0;
        while (!stop_ && station.hostPlayerId() != 0) {
            const bool inOrder = std::chrono::steady_clock::now() - start < std::chrono::duration<double>(inOrderSeconds);
            sequence = (sequence + (inOrder ? 1 : 3)) & 127;
            record[kPacketHeaderSize] = static_cast<uint8_t>(sequence);
            if (station.send(0, false, record, sizeof record)) ++sent_;
            while (station.receive(event)) {
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
        if (station.hostPlayerId() == 0) dropped_ = true;
    }
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropped_{false};
    std::atomic<int> slot_{-1};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

// A battle of a real host and a real joiner on a port of its own. Where hostile stations run
// beside the fight its time limit is two minutes: they keep the wall clock and the battle its
// passes, which a quick machine takes at a hundred a second, so a minute's battle could be
// over in nine seconds.
struct TwoStationBattle {
    explicit TwoStationBattle(int minutes = 2) { battle.setTimeLimit(minutes); }
    uint16_t port = freeStationPort();
    NetworkBattle battle{port, NetworkBattle::kCoarseFrameTime};
    BattleStation* host = nullptr;
    BattleStation* joiner = nullptr;
    platform::SessionId instance;

    // The host, once discovery finds its session.
    bool startHost() {
        host = &battle.host();
        if (findSession(host->run, port, instance, battle.intoTheFight())) return true;
        ADD_FAILURE() << "no session found: " << host->run.errors();
        return false;
    }
    // The joiner, once both are in the fight.
    bool join() {
        joiner = &battle.join("127.0.0.1");
        if (battle.waitForTheFight()) return true;
        ADD_FAILURE() << battle.notInTheFight();
        return false;
    }
    bool start() { return startHost() && join(); }
};

// Both real stations ended with GameEnd 1 and both players in their result logs.
void expectBothPlayedToTheEnd(NetworkBattle& battle, BattleStation& host, BattleStation& joiner) {
    EXPECT_EQ(host.run.wait(battle.toTheEnd()), 0) << host.run.errors();
    EXPECT_EQ(joiner.run.wait(battle.toTheEnd()), 0) << joiner.run.errors();
    for (BattleStation* s : {&host, &joiner}) {
        const ResultLogLines log = resultLogLinesOf(s->resultLog());
        EXPECT_EQ(log.gameEnd, 1) << s->name << ":\n" << s->resultLog();
        for (BattleStation* player : {&host, &joiner})
            EXPECT_EQ(log.playTime.count(player->name), 1u) << s->name << ":\n" << s->resultLog();
    }
}

TEST(HostileStation, HalfOpenBurstsAndAChatFloodLeaveTheBattleToItsLimit) {
    TwoStationBattle b(1);
    ASSERT_TRUE(b.startHost());
    const uint16_t port = b.port;
    const platform::SessionId instance = b.instance;
    {
        HalfOpenBursts bursts(port);
        ASSERT_TRUE(b.join());
        EXPECT_GE(bursts.bursts(), 8);
    }

    // A station of the test's own beside them counts what the host relays of the flood.
    platform::SessionNetwork bystander(platform::SessionProvider::internet);
    uint32_t bystanderId = 0;
    ASSERT_EQ(bystander.join(kLoopback, port, kApplicationGuid, instance, "Watch", bystanderId),
              platform::JoinOutcome::joined);

    // Guaranteed chat at thousands a second from a station that joined the battle.
    platform::SessionNetwork flooder(platform::SessionProvider::internet);
    uint32_t id = 0;
    ASSERT_EQ(flooder.join(kLoopback, port, kApplicationGuid, instance, "Flood", id), platform::JoinOutcome::joined);
    int relayed = 0;
    bool flooderLeft = false;
    platform::SessionEvent event;
    auto countRelayed = [&] {
        while (bystander.receive(event)) {
            if (event.kind == platform::SessionEvent::message && event.player == id) ++relayed;
            if (event.kind == platform::SessionEvent::playerLeft && event.player == id) flooderLeft = true;
        }
    };
    uint8_t chat[64] = {};
    chat[0] = NETMSG_CHAT;
    std::memset(chat + kChatHeaderSize, 'x', 40);
    int sent = 0;
    // The flood goes on while the host advances, until it drops the flooder or the battle ends.
    ProgressWatch flooding(b.host->run, b.battle.toTheEnd());
    const auto hostGoesOn = [&] { return flooding.look() == ProgressWatch::State::advancing && !flooding.anyEnded(); };
    while (flooder.hostPlayerId() != 0 && (sent % 100 != 0 || hostGoesOn())) {
        if (flooder.send(0, true, chat, sizeof chat))
            ++sent;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (sent % 100 == 0) countRelayed();
    }
    EXPECT_EQ(flooder.hostPlayerId(), 0u) << "the flooder is still in after " << sent << " messages";
    // The host announces the drop on the channel that carried the relayed chat, so once the
    // bystander hears it, it has heard all the host passed on of the flood.
    waitUntil(
        b.host->run,
        [&] {
            countRelayed();
            return flooderLeft;
        },
        b.battle.toTheEnd(), std::chrono::milliseconds(10));
    EXPECT_TRUE(flooderLeft);
    EXPECT_LE(relayed, 40) << "the host relayed the flood to the others";
    EXPECT_NE(bystander.hostPlayerId(), 0u) << "the bystander lost its link";
    bystander.leave(200);
    expectBothPlayedToTheEnd(b.battle, *b.host, *b.joiner);
}


// Stations whose records gap (alone at a tenth of the budget, or four at once that first send
// in order near the budget) are dropped by the host; both real stations play to the limit
// with both players in their results, and each has the other's play time as the host has it.
void runWithRecordSenders(int stations, int rate, double inOrderSeconds) {
    TwoStationBattle b;
    ASSERT_TRUE(b.start());
    BattleStation& host = *b.host;
    BattleStation& joiner = *b.joiner;
    const uint16_t port = b.port;
    const platform::SessionId instance = b.instance;
    {
        std::vector<std::unique_ptr<RecordSender>> senders;
        for (int i = 0; i < stations; ++i)
            senders.push_back(std::make_unique<RecordSender>(port, instance, "Gaps" + std::to_string(i), rate, inOrderSeconds));
        auto allDropped = [&] {
            return std::all_of(senders.begin(), senders.end(), [](const auto& r) { return r->dropped(); });
        };
        // While the host advances, until it has dropped them all or its battle is over.
        waitUntil(host.run, allDropped, b.battle.toTheEnd(), std::chrono::milliseconds(50));
        for (size_t i = 0; i < senders.size(); ++i) {
            EXPECT_TRUE(senders[i]->joined()) << i;
            EXPECT_TRUE(senders[i]->dropped()) << i << " still in after " << senders[i]->sent() << " records";
        }
        EXPECT_TRUE(host.run.running() && joiner.run.running()) << "the battle was over before the senders were dropped";
    }

    EXPECT_EQ(host.run.wait(b.battle.toTheEnd()), 0) << host.run.errors();
    EXPECT_EQ(joiner.run.wait(b.battle.toTheEnd()), 0) << joiner.run.errors();
    const ResultLogLines hostLog = resultLogLinesOf(host.resultLog());
    for (BattleStation* s : {&host, &joiner}) {
        const ResultLogLines log = resultLogLinesOf(s->resultLog());
        EXPECT_EQ(log.gameEnd, 1) << s->name << ":\n" << s->resultLog();
        for (BattleStation* player : {&host, &joiner}) {
            ASSERT_EQ(log.playTime.count(player->name), 1u) << s->name << ":\n" << s->resultLog();
            ASSERT_EQ(hostLog.playTime.count(player->name), 1u) << host.resultLog();
            EXPECT_NEAR(log.playTime.at(player->name), hostLog.playTime.at(player->name), 5) << s->name << ", " << player->name;
        }
    }
}

// A hostile station of qorvstation against the session on port: its form's arguments.
ProgramRun& startHostile(StationGroup& group, uint16_t port, const std::vector<std::string>& form) {
    std::vector<std::string> args = {"hostile", "127.0.0.1:" + std::to_string(port)};
    args.insert(args.end(), form.begin(), form.end());
    return group.run(args);
}

// Whether this machine has loopback addresses beside 127.0.0.1 to send from.
bool hasMoreLoopbackAddresses() {
    ENetAddress at{};
    at.host = htonl(kLoopback + 200);
    ENetHost* probe = enet_host_create(&at, 1, 1, 0, 0);
    if (probe) enet_host_destroy(probe);
    return probe != nullptr;
}

TEST(HostileStation, AStationWhoseRecordsJumpIsDroppedAndTheBattleGoesOn) {
    runWithRecordSenders(1, 200, 0.0);
}

TEST(HostileStation, FourStationsNearTheRecordBudgetNeitherEndNorStarveTheBattle) {
    runWithRecordSenders(4, kRecordsPerSecond * 9 / 10, 4.0);
}

// Rows of records a joined station sends for its own slot, one station after the other in
// one battle (the real joiner holds slot 1, each hostile station the next): what only a hostile
// station sends drops it; what an honest one may send is taken, and costs nobody else.
TEST(HostileStation, ResendRequestsAndRepeatedNumbersCostOnlyTheirSender) {
    const struct {
        const char* row;
        const char* what;
        std::vector<std::string> form;
        bool dropped;
    } rows[] = {
        {"R3", "resend requests naming the joiner", {"--form", "resend-all", "--target", "1"}, true},
        {"R3", "resend requests naming the host", {"--form", "resend-all", "--target", "0"}, true},
        {"R3", "resend requests sent to the joiner alone", {"--form", "resend-one", "--target", "1"}, true},
        {"R2", "records repeating recent numbers", {"--form", "repeat-numbers", "--seconds", "4"}, false},
    };
    TwoStationBattle b;
    ASSERT_TRUE(b.start());
    BattleStation& host = *b.host;
    BattleStation& joiner = *b.joiner;
    StationGroup group;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.row) + ": " + r.what);
        ProgramRun& hostile = startHostile(group, b.port, r.form);
        EXPECT_TRUE(waitForOutput(hostile, [](const std::string& out) { return out.find("hostile ended") != std::string::npos; }))
            << hostile.output() << hostile.errors();
        EXPECT_NE(hostile.output().find("hostile joined"), std::string::npos) << hostile.output();
        EXPECT_EQ(hostile.output().find("hostile dropped") != std::string::npos, r.dropped) << hostile.output();
        EXPECT_TRUE(host.run.running() && joiner.run.running()) << "the battle was over before the row ended";
    }
    expectBothPlayedToTheEnd(b.battle, host, joiner);
}

// A station that floods, is dropped and joins again at once, from 200 addresses in turn: a
// bystander of the test's own hears a little of each stay, no more over the run than a few
// honest stations send (10 to 30 records a second each).
TEST(HostileStation, ACyclerFromManyAddressesBuysABystanderNoMoreThanAFewStations) {
    if (!hasMoreLoopbackAddresses()) GTEST_SKIP() << "no loopback addresses beside 127.0.0.1 to cycle through";
    constexpr int kSeconds = 10;
    constexpr int kFewStations = 4 * 30 * kSeconds;
    // The cycler keeps the wall clock and the battle its passes: on a quick machine the host
    // could reach its limit within the cycler's seconds, so the cycler is stopped early once
    // the host has played this many of the battle's passes (a minute and a quarter of its three).
    constexpr long long kCyclingHostPasses = 1200;
    TwoStationBattle b(3);
    ASSERT_TRUE(b.start());
    BattleStation& host = *b.host;
    BattleStation& joiner = *b.joiner;
    const uint16_t port = b.port;

    platform::SessionNetwork bystander(platform::SessionProvider::internet);
    uint32_t bystanderId = 0;
    ASSERT_EQ(bystander.join(kLoopback, port, kApplicationGuid, b.instance, "Watch", bystanderId),
              platform::JoinOutcome::joined);
    // The real stations are the ones it hears before the cycler starts.
    std::vector<uint32_t> real;
    platform::SessionEvent event;
    ASSERT_TRUE(waitUntil(host.run, [&] {
        while (bystander.receive(event))
            if (event.kind == platform::SessionEvent::message && std::find(real.begin(), real.end(), event.player) == real.end())
                real.push_back(event.player);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return real.size() == 2;
    }, b.battle.toTheEnd()));
    int fromCycler = 0;
    int fromReal = 0;
    auto count = [&] {
        while (bystander.receive(event)) {
            if (event.kind != platform::SessionEvent::message) continue;
            if (std::find(real.begin(), real.end(), event.player) == real.end())
                ++fromCycler;
            else
                ++fromReal;
        }
    };
    StationGroup group;
    ProgramRun& cycler = startHostile(group, port,
                                      {"--form", "cycle", "--from", "127.0.0.2", "--addresses", "200", "--seconds", std::to_string(kSeconds)});
    // Counting while the cycler advances, until it ends or the host has played its share.
    const uint64_t hostPassesBefore = host.run.progress().passes;
    waitUntil(
        cycler,
        [&] {
            count();
            return !cycler.running() || host.run.progress().passes - hostPassesBefore > uint64_t(kCyclingHostPasses);
        },
        kStationPasses, std::chrono::milliseconds(10));
    if (cycler.running()) cycler.terminate();
    EXPECT_EQ(cycler.wait(kStationPasses), 0) << "the cycler did not end";
    const std::string out = cycler.output();
    const size_t at = out.rfind("cycle stays=");
    ASSERT_NE(at, std::string::npos) << out << cycler.errors();
    const int stays = std::atoi(out.c_str() + at + 12);
    // What the host relayed of the last stay comes before the bystander hears it leave.
    EXPECT_TRUE(waitUntil(host.run, [&] {
        count();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return bystander.playerCount() == 3;
    }, b.battle.toTheEnd()));
    count();
    std::printf("%d stays; the bystander heard %d messages of them, and %d of each real station\n", stays, fromCycler,
                fromReal / 2);
    EXPECT_GE(stays, 10) << out;
    EXPECT_LE(fromCycler, kFewStations) << stays << " stays";
    EXPECT_NE(bystander.hostPlayerId(), 0u) << "the bystander lost its link";
    EXPECT_TRUE(host.run.running() && joiner.run.running()) << "the battle was over before the cycler ended";
    bystander.leave(200);
    expectBothPlayedToTheEnd(b.battle, host, joiner);
}

// A station on 127.0.0.1 floods, is dropped and joins again from a fresh port, on and on, while
// a real player joins from that address: the player gets in on its one try and plays the battle.
// The joiner starts only once the cycler runs, so the host's battle lasts long enough for the
// joiner's whole way in.
TEST(HostileStation, ARealJoinerJoinsBesideACyclerOnItsAddress) {
    TwoStationBattle b(3);
    ASSERT_TRUE(b.startHost());
    StationGroup group;
    ProgramRun& cycler = startHostile(group, b.port, {"--form", "cycle"});
    ASSERT_TRUE(waitForOutput(cycler, [](const std::string& out) {
        const size_t at = out.rfind("cycle stays=");
        return at != std::string::npos && std::atoi(out.c_str() + at + 12) >= 3;
    })) << cycler.output() << cycler.errors();
    ASSERT_TRUE(b.join());
    EXPECT_TRUE(cycler.running()) << cycler.output();
    cycler.terminate();
    EXPECT_EQ(cycler.wait(kStationPasses), 0) << cycler.output();
    const std::string out = cycler.output();
    const size_t at = out.rfind("cycle stays=");
    ASSERT_NE(at, std::string::npos);
    std::printf("the cycler: %s", out.substr(at, out.find('\n', at) - at + 1).c_str());
    expectBothPlayedToTheEnd(b.battle, *b.host, *b.joiner);
}

}  // namespace
