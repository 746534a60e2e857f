// What a host can make a joiner hold: the joins, leaves and guaranteed messages waiting for the
// joiner's main thread, and the players of the session. Past either bound the joiner leaves.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/unit/net/NetTestSupport.h"

namespace {

using platform::JoinOutcome;
using platform::SessionEvent;
using platform::SessionNetwork;
using platform::SessionProvider;

const platform::SessionId kApp = {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6}};
constexpr uint32_t kFakeHostId = 1000, kJoinerId = 1001;

void sendReliably(ENetPeer* peer, const uint8_t* bytes, size_t size) {
    ENetPacket* packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

// A host of the link protocol written for the test: it welcomes a join into a session of itself
// and the joiner, then sends what the test gives it, reliably on channel 0 as a host does.
class FakeLinkHost {
public:
    FakeLinkHost() {
        enet_initialize();
        for (int attempt = 0; attempt < 10 && !link_; ++attempt) {
            port = freeUdpPort();
            ENetAddress at{};
            at.host = htonl(kLoopbackAddress);
            at.port = port;
            link_ = enet_host_create(&at, 2, 2, 0, 0);
        }
        if (link_) thread_ = std::thread([this] { run(); });
    }
    ~FakeLinkHost() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (link_) enet_host_destroy(link_);
    }
    bool ok() const { return link_ != nullptr; }
    void say(std::vector<uint8_t> datagram) {
        std::lock_guard<std::mutex> hold(lock_);
        toSay_.push_back(std::move(datagram));
    }
    // Everything said has been acknowledged by the joiner.
    bool allTaken() {
        std::lock_guard<std::mutex> hold(lock_);
        return toSay_.empty() && acknowledged_;
    }
    bool joinerGone() const { return gone_; }
    // A welcome naming another host and as many players, once the joiner is in.
    void welcomeAgain(uint32_t hostId, int count) {
        platform::Welcome w;
        w.yourId = kJoinerId + 1;
        w.hostId = hostId;
        w.count = count;
        for (int i = 0; i < count; ++i) w.players[i].id = hostId + static_cast<uint32_t>(i);
        std::vector<uint8_t> d(platform::kWelcomeMaxSize);
        d.resize(platform::writeWelcome(w, d.data()));
        say(std::move(d));
    }

    uint16_t port = 0;

private:
    void run() {
        ENetEvent e;
        while (!stop_) {
            while (enet_host_service(link_, &e, 2) > 0) {
                if (e.type == ENET_EVENT_TYPE_CONNECT) peer_ = e.peer;
                if (e.type == ENET_EVENT_TYPE_DISCONNECT) gone_ = true;
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (e.packet->dataLength > 0 && e.packet->data[0] == static_cast<uint8_t>(platform::LinkKind::join) &&
                        !welcomed_)
                        welcome();
                    enet_packet_destroy(e.packet);
                }
            }
            std::lock_guard<std::mutex> hold(lock_);
            if (welcomed_ && !gone_) {
                for (const auto& d : toSay_) sendReliably(peer_, d.data(), d.size());
                toSay_.clear();
            }
            acknowledged_ = peer_ && enet_list_empty(&peer_->sentReliableCommands) &&
                            enet_list_empty(&peer_->outgoingCommands);
            enet_host_flush(link_);
        }
    }
    void welcome() {
        platform::Welcome w;
        w.yourId = kJoinerId;
        w.hostId = kFakeHostId;
        w.count = 2;
        w.players[0].id = kFakeHostId;
        platform::copyBoundedText(w.players[0].name, platform::kPlayerNameSize, "fake");
        w.players[1].id = kJoinerId;
        platform::copyBoundedText(w.players[1].name, platform::kPlayerNameSize, "joiner");
        uint8_t bytes[platform::kWelcomeMaxSize];
        sendReliably(peer_, bytes, platform::writeWelcome(w, bytes));
        welcomed_ = true;
    }

    ENetHost* link_ = nullptr;
    ENetPeer* peer_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> gone_{false};
    bool welcomed_ = false;
    bool acknowledged_ = false;
    std::mutex lock_;
    std::deque<std::vector<uint8_t>> toSay_;
};

std::vector<uint8_t> playerJoined(uint32_t id, uint32_t count) {
    platform::PlayerEntry p;
    p.id = id;
    platform::copyBoundedText(p.name, sizeof p.name, "ghost");
    std::vector<uint8_t> d(platform::kPlayerJoinedSize);
    platform::writePlayerJoined(p, count, d.data());
    return d;
}

std::vector<uint8_t> playerLeft(uint32_t id) {
    std::vector<uint8_t> d(platform::kPlayerLeftSize);
    platform::writePlayerLeft(id, d.data());
    return d;
}

// The events the joiner kept, once it has left: the messages and joins before its leave, and
// the leaves of every player (the host's last).
struct Kept {
    int messages = 0;
    int joins = 0;
    int leaves = 0;
    bool inOrder = true;  // the messages' numbers ran 0, 1, 2, ...
    uint32_t lastLeft = 0;
};
Kept drain(SessionNetwork& joiner) {
    Kept k;
    SessionEvent e;
    while (joiner.receive(e)) {
        if (e.kind == SessionEvent::message) {
            uint32_t n = 0;
            std::memcpy(&n, e.data, sizeof n);
            k.inOrder = k.inOrder && n == static_cast<uint32_t>(k.messages);
            ++k.messages;
        } else if (e.kind == SessionEvent::playerJoined) {
            ++k.joins;
        } else {
            ++k.leaves;
            k.lastLeft = e.player;
        }
    }
    return k;
}

struct JoinerOfARealHost : ::testing::Test {
    uint16_t port = freeUdpPort();
    platform::SessionInfo info = testSessionInfo(kApp, 4);
    SessionNetwork host{SessionProvider::internet};
    SessionNetwork joiner{SessionProvider::internet};
    uint32_t hostId = 0, joinerId = 0;
    void SetUp() override {
        ASSERT_TRUE(hostOnFreePort(host, info, port, "host", hostId));
        ASSERT_EQ(joiner.join(kLoopbackAddress, port, kApp, info.instance, "joiner", joinerId), JoinOutcome::joined);
        SessionEvent e;
        ASSERT_TRUE(nextEvent(host, e));
        ASSERT_EQ(e.kind, SessionEvent::playerJoined);
    }
    // Message n of the flood: its number first.
    bool sendNumbered(uint32_t n) {
        uint8_t m[48] = {};
        std::memcpy(m, &n, sizeof n);
        return host.send(joinerId, true, m, sizeof m);
    }
};

// A joiner that takes nothing keeps the first kJoinerQueueLimit guaranteed messages, then
// leaves the host: the session ends there as when the host goes, and the host hears it leave.
TEST_F(JoinerOfARealHost, AJoinerLeavesAHostWhoseGuaranteedMessagesPassItsBound) {
    const uint32_t total = platform::kJoinerQueueLimit + 200;
    for (uint32_t n = 0; n < total;)
        if (sendNumbered(n))
            ++n;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return joiner.hostPlayerId() == 0; }, 20000)) << "the joiner is still in";
    EXPECT_EQ(joiner.counters().hostsLeft, 1u);
    const Kept k = drain(joiner);
    EXPECT_EQ(k.messages, platform::kJoinerQueueLimit);
    EXPECT_TRUE(k.inOrder);
    EXPECT_EQ(k.leaves, 1);
    EXPECT_EQ(k.lastLeft, hostId);
    SessionEvent e;
    ASSERT_TRUE(nextEvent(host, e));
    EXPECT_EQ(e.kind, SessionEvent::playerLeft);
    EXPECT_EQ(e.player, joinerId);
}

// A joiner that takes its messages as they come stays through many bounds' worth of them.
TEST_F(JoinerOfARealHost, AJoinerTakingItsMessagesStaysThroughAnyNumberOfThem) {
    const uint32_t total = 3 * platform::kJoinerQueueLimit;
    uint32_t sent = 0, taken = 0;
    SessionEvent e;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (taken < total && std::chrono::steady_clock::now() < until) {
        // At most a quarter of the bound on its way at once: a main thread that keeps up.
        while (sent < total && sent - taken < platform::kJoinerQueueLimit / 4 && sendNumbered(sent)) ++sent;
        while (joiner.receive(e)) {
            ASSERT_EQ(e.kind, SessionEvent::message);
            uint32_t n = 0;
            std::memcpy(&n, e.data, sizeof n);
            ASSERT_EQ(n, taken);
            ++taken;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(taken, total);
    EXPECT_EQ(joiner.hostPlayerId(), hostId);
    EXPECT_EQ(joiner.counters().hostsLeft, 0u);
}

// Players announced past a session's sixteen, and joins and leaves past the queue's bound, each
// leave the joiner out of the session; up to the bounds it stays and hears every one.
TEST(JoinerBounds, AHostAnnouncingPlayersPastTheBoundsIsLeft) {
    const struct Case {
        const char* what;
        int freshPlayers;  // announced joins, each a new id
        int joinLeavePairs;  // then, a new id's join and leave each
        bool stays;
        int players;  // the joiner's list when it stays
    } cases[] = {
        {"a full session", platform::kMaxSessionPlayers - 2, 0, true, platform::kMaxSessionPlayers},
        {"a seventeenth player", platform::kMaxSessionPlayers - 1, 0, false, 0},
        {"joins and leaves past the queue", 0, platform::kJoinerQueueLimit / 2 + 50, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLinkHost fake;
        ASSERT_TRUE(fake.ok());
        SessionNetwork joiner{SessionProvider::internet};
        uint32_t id = 0;
        ASSERT_EQ(joiner.join(kLoopbackAddress, fake.port, kApp, platform::SessionId{}, "joiner", id), JoinOutcome::joined);
        ASSERT_EQ(joiner.playerCount(), 2);
        uint32_t next = 5000;
        for (int i = 0; i < c.freshPlayers; ++i) fake.say(playerJoined(next++, static_cast<uint32_t>(3 + i)));
        for (int i = 0; i < c.joinLeavePairs; ++i) {
            fake.say(playerJoined(next, 3));
            fake.say(playerLeft(next++));
        }
        if (c.stays) {
            ASSERT_TRUE(waitUntil([&] { return fake.allTaken() && joiner.playerCount() == c.players; }, 10000));
            EXPECT_EQ(joiner.hostPlayerId(), kFakeHostId);
            EXPECT_EQ(drain(joiner).joins, c.freshPlayers);
            // A welcome once joined changes nothing: neither the ids nor the players.
            fake.welcomeAgain(kFakeHostId + 50, 1);
            ASSERT_TRUE(waitUntil([&] { return fake.allTaken(); }));
            EXPECT_EQ(joiner.hostPlayerId(), kFakeHostId);
            EXPECT_EQ(joiner.playerCount(), c.players);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return joiner.hostPlayerId() == 0; }, 20000)) << "the joiner is still in";
        EXPECT_EQ(joiner.counters().hostsLeft, 1u);
        EXPECT_TRUE(waitUntil([&] { return fake.joinerGone(); })) << "the fake host was not told";
        const Kept k = drain(joiner);
        EXPECT_EQ(k.lastLeft, kFakeHostId) << "the session ends with its host";
        if (c.joinLeavePairs) {
            // The bound's worth of announcements, then the session's end: a ghost still in, and the host.
            EXPECT_GE(k.joins + k.leaves, platform::kJoinerQueueLimit + 1);
            EXPECT_LE(k.joins + k.leaves, platform::kJoinerQueueLimit + 2);
        }
    }
}

}  // namespace
