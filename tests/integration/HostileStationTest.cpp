// A hosted battle of two real game processes with hostile stations of the test's own beside
// them: bursts of half-open links while the joiner joins, then a joined station flooding
// guaranteed chat; or joined stations sending battle records whose numbers jump, alone or
// four at once near the record budget. The joiner still joins, the hostile stations are
// dropped and the battle runs to its time limit on both stations.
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

// The session the host runs on port, as discovery finds it while the host advances.
bool findSession(ProgramRun& host, uint16_t port, platform::SessionId& instance, Passes bound) {
    platform::SessionNetwork seeker(platform::SessionProvider::internet);
    return waitUntil(
        host,
        [&] {
            seeker.enumerate(kLoopback, port, kApplicationGuid);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            auto found = seeker.heldSessions();
            if (found.empty()) return false;
            instance = found[0].info.instance;
            return true;
        },
        bound, std::chrono::milliseconds(0));
}

TEST(HostileStation, HalfOpenBurstsAndAChatFloodLeaveTheBattleToItsLimit) {
    const uint16_t port = freeStationPort();
    NetworkBattle battle(port, NetworkBattle::kCoarseFrameTime);
    BattleStation& host = battle.host();
    platform::SessionId instance;
    ASSERT_TRUE(findSession(host.run, port, instance, battle.intoTheFight())) << host.run.errors();

    BattleStation* joiner = nullptr;
    {
        HalfOpenBursts bursts(port);
        joiner = &battle.join("127.0.0.1");
        ASSERT_TRUE(battle.waitForTheFight()) << joiner->run.errors();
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
    ProgressWatch flooding(host.run, battle.toTheEnd());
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
        host.run,
        [&] {
            countRelayed();
            return flooderLeft;
        },
        battle.toTheEnd(), std::chrono::milliseconds(10));
    EXPECT_TRUE(flooderLeft);
    EXPECT_LE(relayed, 40) << "the host relayed the flood to the others";
    EXPECT_NE(bystander.hostPlayerId(), 0u) << "the bystander lost its link";
    bystander.leave(200);

    EXPECT_EQ(host.run.wait(battle.toTheEnd()), 0) << host.run.errors();
    EXPECT_EQ(joiner->run.wait(battle.toTheEnd()), 0) << joiner->run.errors();
    for (BattleStation* s : {&host, joiner}) {
        const ResultLogLines log = resultLogLinesOf(s->resultLog());
        EXPECT_EQ(log.gameEnd, 1) << s->name << ":\n" << s->resultLog();
        EXPECT_EQ(log.playTime.count(host.name), 1u) << s->name << ":\n" << s->resultLog();
        EXPECT_EQ(log.playTime.count(joiner->name), 1u) << s->name << ":\n" << s->resultLog();
    }
}

// Stations whose records gap (alone at a tenth of the budget, or four at once that first send
// in order near the budget) are dropped by the host; both real stations play to the limit
// with both players in their results, and each has the other's play time as the host has it.
void runWithRecordSenders(int stations, int rate, double inOrderSeconds) {
    const uint16_t port = freeStationPort();
    NetworkBattle battle(port, NetworkBattle::kCoarseFrameTime);
    // The senders keep the wall clock and the battle its passes, which a quick machine takes
    // at a hundred a second: a minute's battle could be over in nine seconds.
    battle.setTimeLimit(2);
    BattleStation& host = battle.host();
    platform::SessionId instance;
    ASSERT_TRUE(findSession(host.run, port, instance, battle.intoTheFight())) << host.run.errors();
    BattleStation& joiner = battle.join("127.0.0.1");
    ASSERT_TRUE(battle.waitForTheFight()) << joiner.run.errors();
    {
        std::vector<std::unique_ptr<RecordSender>> senders;
        for (int i = 0; i < stations; ++i)
            senders.push_back(std::make_unique<RecordSender>(port, instance, "Gaps" + std::to_string(i), rate, inOrderSeconds));
        auto allDropped = [&] {
            return std::all_of(senders.begin(), senders.end(), [](const auto& r) { return r->dropped(); });
        };
        // While the host advances, until it has dropped them all or its battle is over.
        waitUntil(host.run, allDropped, battle.toTheEnd(), std::chrono::milliseconds(50));
        for (size_t i = 0; i < senders.size(); ++i) {
            EXPECT_TRUE(senders[i]->joined()) << i;
            EXPECT_TRUE(senders[i]->dropped()) << i << " still in after " << senders[i]->sent() << " records";
        }
        EXPECT_TRUE(host.run.running() && joiner.run.running()) << "the battle was over before the senders were dropped";
    }

    EXPECT_EQ(host.run.wait(battle.toTheEnd()), 0) << host.run.errors();
    EXPECT_EQ(joiner.run.wait(battle.toTheEnd()), 0) << joiner.run.errors();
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

TEST(HostileStation, AStationWhoseRecordsJumpIsDroppedAndTheBattleGoesOn) {
    runWithRecordSenders(1, 200, 0.0);
}

TEST(HostileStation, FourStationsNearTheRecordBudgetNeitherEndNorStarveTheBattle) {
    runWithRecordSenders(4, kRecordsPerSecond * 9 / 10, 4.0);
}

}  // namespace
