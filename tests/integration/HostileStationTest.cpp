// A hosted battle of two real game processes with hostile stations of the test's own beside
// them: bursts of half-open links while the joiner joins, then a joined station flooding
// guaranteed chat. The joiner still joins, the flooder is dropped and the battle runs to its
// time limit on both stations.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "platform/session/SessionNetwork.h"
#include "tests/integration/NetworkBattles.h"
#include "tests/integration/StationRuns.h"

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

// The session the host runs on port, as discovery finds it.
bool findSession(uint16_t port, platform::SessionId& instance, double seconds) {
    platform::SessionNetwork seeker(platform::SessionProvider::internet);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        seeker.enumerate(kLoopback, port, kApplicationGuid);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto found = seeker.heldSessions();
        if (!found.empty()) {
            instance = found[0].info.instance;
            return true;
        }
    }
    return false;
}

TEST(HostileStation, HalfOpenBurstsAndAChatFloodLeaveTheBattleToItsLimit) {
    const uint16_t port = freeStationPort();
    NetworkBattle battle(port, NetworkBattle::kCoarseFrameTime);
    BattleStation& host = battle.host();
    platform::SessionId instance;
    ASSERT_TRUE(findSession(port, instance, kGameRunLimit)) << host.run.errors();

    BattleStation* joiner = nullptr;
    {
        HalfOpenBursts bursts(port);
        joiner = &battle.join("127.0.0.1");
        ASSERT_TRUE(battle.waitForTheFight(kGameRunLimit)) << joiner->run.errors();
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until && flooder.hostPlayerId() != 0) {
        if (flooder.send(0, true, chat, sizeof chat))
            ++sent;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (sent % 100 == 0) countRelayed();
    }
    EXPECT_EQ(flooder.hostPlayerId(), 0u) << "the flooder is still in after " << sent << " messages";
    // The host announces the drop on the channel that carried the relayed chat, so once the
    // bystander hears it, it has heard all the host passed on of the flood.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flooderLeft && std::chrono::steady_clock::now() < bound) {
        countRelayed();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(flooderLeft);
    EXPECT_LE(relayed, 40) << "the host relayed the flood to the others";
    EXPECT_NE(bystander.hostPlayerId(), 0u) << "the bystander lost its link";
    bystander.leave(200);

    EXPECT_EQ(host.run.wait(kGameRunLimit), 0) << host.run.errors();
    EXPECT_EQ(joiner->run.wait(kGameRunLimit), 0) << joiner->run.errors();
    for (BattleStation* s : {&host, joiner}) {
        const ResultLogLines log = resultLogLinesOf(s->resultLog());
        EXPECT_EQ(log.gameEnd, 1) << s->name << ":\n" << s->resultLog();
        EXPECT_EQ(log.playTime.count(host.name), 1u) << s->name << ":\n" << s->resultLog();
        EXPECT_EQ(log.playTime.count(joiner->name), 1u) << s->name << ":\n" << s->resultLog();
    }
}

}  // namespace
