// The session transport itself, several stations in one process on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/session/SessionProbe.h"
#include "tests/unit/net/NetTestSupport.h"

namespace {

using platform::JoinOutcome;
using platform::SessionEvent;
using platform::SessionNetwork;
using platform::SessionProvider;

const platform::SessionId kApp = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};

struct Session : ::testing::Test {
    uint16_t port = freeUdpPort();
    platform::SessionInfo info = testSessionInfo(kApp, 4);
    SessionNetwork host{SessionProvider::internet};
    uint32_t hostId = 0;
    std::vector<std::unique_ptr<SessionNetwork>> joiners;
    std::vector<uint32_t> ids;

    void SetUp() override { ASSERT_TRUE(hostOnFreePort(host, info, port, "host", hostId)); }

    JoinOutcome join(const char* name, const platform::SessionId& instance) {
        auto station = std::make_unique<SessionNetwork>(SessionProvider::internet);
        uint32_t id = 0;
        JoinOutcome outcome = station->join(kLoopbackAddress, port, kApp, instance, name, id);
        if (outcome == JoinOutcome::joined) {
            joiners.push_back(std::move(station));
            ids.push_back(id);
        }
        return outcome;
    }
    SessionNetwork& joiner(int i) { return *joiners[static_cast<size_t>(i)]; }

    // The host takes the join of joiner i (and joiner j takes its announcement).
    void expectJoined(SessionNetwork& station, uint32_t id, uint32_t count) {
        SessionEvent e;
        ASSERT_TRUE(nextEvent(station, e));
        EXPECT_EQ(e.kind, SessionEvent::playerJoined);
        EXPECT_EQ(e.player, id);
        EXPECT_EQ(e.playerCount, count);
    }
};

TEST_F(Session, JoinersGetDistinctIdsAndEveryoneHearsOfThem) {
    ASSERT_EQ(join("one", info.instance), JoinOutcome::joined);
    expectJoined(host, ids[0], 2);
    ASSERT_EQ(join("two", info.instance), JoinOutcome::joined);
    expectJoined(host, ids[1], 3);
    expectJoined(joiner(0), ids[1], 3);
    EXPECT_NE(ids[0], 0u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[0], hostId);
    EXPECT_EQ(joiner(1).hostPlayerId(), hostId);
    char name[32];
    ASSERT_TRUE(joiner(1).playerName(ids[0], name, sizeof name));
    EXPECT_STREQ(name, "one");
    ASSERT_TRUE(joiner(0).playerName(hostId, name, sizeof name));
    EXPECT_STREQ(name, "host");
}

TEST_F(Session, RefusalsGiveTheirOutcome) {
    EXPECT_EQ(join("x", platform::newSessionId()), JoinOutcome::noSession);
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(join(name, info.instance), JoinOutcome::joined);
    EXPECT_EQ(join("d", info.instance), JoinOutcome::full);

    SessionNetwork lonely(SessionProvider::internet);
    uint32_t id = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lonely.join(kLoopbackAddress, freeUdpPort(), kApp, info.instance, "e", id, 300), JoinOutcome::timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(Session, OneStationJoinsAgainRightAfterARefusal) {
    SessionNetwork station(SessionProvider::internet);
    uint32_t id = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(station.join(kLoopbackAddress, port, kApp, platform::newSessionId(), "again", id), JoinOutcome::noSession)
            << i;
    }
    ASSERT_EQ(station.join(kLoopbackAddress, port, kApp, info.instance, "again", id), JoinOutcome::joined)
        << "no end of an earlier attempt reaches this one";
    expectJoined(host, id, 2);
}

TEST_F(Session, MessagesToAllNeverReturnAndKeepTheSender) {
    ASSERT_EQ(join("one", info.instance), JoinOutcome::joined);
    ASSERT_EQ(join("two", info.instance), JoinOutcome::joined);
    expectJoined(host, ids[0], 2);
    expectJoined(host, ids[1], 3);
    expectJoined(joiner(0), ids[1], 3);

    const char text[] = "hello";
    ASSERT_TRUE(joiner(0).send(0, false, text, sizeof text));
    for (SessionNetwork* s : {&host, &joiner(1)}) {
        SessionEvent e;
        ASSERT_TRUE(nextEvent(*s, e));
        EXPECT_EQ(e.kind, SessionEvent::message);
        EXPECT_EQ(e.player, ids[0]);
        EXPECT_FALSE(e.guaranteed);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(e.data), static_cast<size_t>(e.size)),
                  std::string(text, sizeof text));
    }
    // Directed and guaranteed: only the one named takes it.
    const char direct[] = "just you";
    ASSERT_TRUE(host.send(ids[1], true, direct, sizeof direct));
    SessionEvent e;
    ASSERT_TRUE(nextEvent(joiner(1), e));
    EXPECT_TRUE(e.guaranteed);
    EXPECT_EQ(e.player, hostId);
    ASSERT_TRUE(joiner(1).send(ids[0], false, direct, sizeof direct));
    ASSERT_TRUE(nextEvent(joiner(0), e));
    EXPECT_EQ(e.player, ids[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(joiner(0).receive(e)) << "the sender of the first message heard it back";
    EXPECT_FALSE(host.receive(e)) << "the host took a message for another";
}

TEST_F(Session, LeavesAreAnnouncedAndLosingTheHostLeavesEveryone) {
    ASSERT_EQ(join("one", info.instance), JoinOutcome::joined);
    ASSERT_EQ(join("two", info.instance), JoinOutcome::joined);
    expectJoined(host, ids[0], 2);
    expectJoined(host, ids[1], 3);
    expectJoined(joiner(0), ids[1], 3);

    joiner(1).leave(500);
    SessionEvent e;
    for (SessionNetwork* s : {&host, &joiner(0)}) {
        ASSERT_TRUE(nextEvent(*s, e));
        EXPECT_EQ(e.kind, SessionEvent::playerLeft);
        EXPECT_EQ(e.player, ids[1]);
    }
    EXPECT_EQ(host.playerCount(), 2);

    host.leave(500);
    ASSERT_TRUE(nextEvent(joiner(0), e));
    EXPECT_EQ(e.kind, SessionEvent::playerLeft);
    EXPECT_EQ(e.player, hostId);
    EXPECT_FALSE(joiner(0).send(0, false, "x", 1));
}

// A joiner whose messages the host's check refuses is dropped after eight of them.
platform::RelayVerdict refuseBang(uint32_t, const uint8_t* data, int) {
    return data[0] == '!' ? platform::RelayVerdict::malformed : platform::RelayVerdict::pass;
}

TEST_F(Session, TheHostDropsAJoinerAfterEightMalformedMessages) {
    host.setRelayFilter(refuseBang);
    ASSERT_EQ(join("bad", info.instance), JoinOutcome::joined);
    ASSERT_EQ(join("good", info.instance), JoinOutcome::joined);
    expectJoined(host, ids[0], 2);
    expectJoined(host, ids[1], 3);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(joiner(0).send(0, true, "!", 1));
    ASSERT_TRUE(joiner(0).send(0, true, "ok", 2));
    SessionEvent e;
    ASSERT_TRUE(nextEvent(host, e));
    EXPECT_EQ(e.kind, SessionEvent::message) << "seven refusals are borne";
    ASSERT_TRUE(joiner(0).send(0, true, "!", 1));
    ASSERT_TRUE(nextEvent(host, e));
    EXPECT_EQ(e.kind, SessionEvent::playerLeft);
    EXPECT_EQ(e.player, ids[0]);
    EXPECT_EQ(host.counters().peersDropped, 1u);
    ASSERT_TRUE(joiner(1).send(0, false, "still", 5));
    ASSERT_TRUE(nextEvent(host, e));
    EXPECT_EQ(e.player, ids[1]);
}

TEST_F(Session, DiscoveryFindsTheHostAndAProbeTimesIt) {
    SessionNetwork seeker(SessionProvider::internet);
    seeker.enumerate(kLoopbackAddress, port, kApp);
    std::vector<platform::FoundSession> found;
    ASSERT_TRUE(waitUntil([&] { return !(found = seeker.heldSessions()).empty(); }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].info.instance == info.instance);
    EXPECT_EQ(found[0].info.user[0], 0x0103u);
    EXPECT_EQ(found[0].info.currentPlayers, 1u);
    EXPECT_STREQ(found[0].info.name, "room");
    EXPECT_EQ(found[0].address, kLoopbackAddress);
    EXPECT_EQ(found[0].port, port);

    // Another application or the other provider is not answered.
    SessionNetwork lan(SessionProvider::lan);
    lan.enumerate(kLoopbackAddress, port, kApp);
    const platform::SessionId other = {{9}};
    seeker.enumerate(kLoopbackAddress, port, other);

    std::string address = "127.0.0.1:" + std::to_string(port);
    EXPECT_GE(platform::probeSessionHost(address.c_str(), 1, kApp, 1000), 1);
    EXPECT_GE(platform::probeSessionHost("127.0.0.1", port, kApp, 1000), 1);
    EXPECT_EQ(platform::probeSessionHost(address.c_str(), 1, other, 300), 0);
    EXPECT_EQ(platform::probeSessionHost(("127.0.0.1:" + std::to_string(freeUdpPort())).c_str(), 1, kApp, 300), 0);
    EXPECT_EQ(platform::probeSessionHost("127.0.0.1:0", 1, kApp, 300), 0);
    EXPECT_TRUE(lan.heldSessions().empty());

    // The link still works after the queries went through its socket.
    ASSERT_EQ(join("one", info.instance), JoinOutcome::joined);
}

// A host's address typed in: an Internet query to it finds and joins a LAN host there too.
TEST(SessionDiscovery, AnInternetQueryToAnAddressFindsAndJoinsALanHostThere) {
    SessionNetwork lanHost(SessionProvider::lan);
    uint16_t port = freeUdpPort();
    platform::SessionInfo info = testSessionInfo(kApp, 4);
    uint32_t hostId = 0;
    ASSERT_TRUE(hostOnFreePort(lanHost, info, port, "host", hostId));
    SessionNetwork seeker(SessionProvider::internet);
    seeker.enumerate(kLoopbackAddress, port, kApp);
    std::vector<platform::FoundSession> found;
    ASSERT_TRUE(waitUntil([&] { return !(found = seeker.heldSessions()).empty(); }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].info.instance == info.instance);
    EXPECT_EQ(found[0].address, kLoopbackAddress);
    uint32_t id = 0;
    EXPECT_EQ(seeker.join(found[0].address, found[0].port, kApp, info.instance, "one", id), JoinOutcome::joined);
}

// A socket on 127.0.0.1 (or another address of the loopback) that answers as a host would,
// from its own port.
struct AnsweringSocket {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    uint16_t port = 0;
    explicit AnsweringSocket(uint32_t address = kLoopbackAddress) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~AnsweringSocket() { ::close(fd); }
    void answer(const sockaddr_in& to, SessionProvider kind, const platform::SessionId& instance) const {
        platform::SessionInfo info = testSessionInfo(kApp, 4);
        info.instance = instance;
        uint8_t bytes[platform::kDiscoveryAnswerSize];
        const size_t size = platform::writeDiscoveryAnswer(kind, info, bytes);
        ::sendto(fd, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
};

// A query to one address asks for the session at that address and port: answers from other
// ports of the address (on a machine hosting several sessions, all of them) are not held, nor
// what an earlier search found elsewhere.
TEST(SessionDiscovery, AQueryToOneAddressHoldsOnlyTheSessionAtItsPort) {
    SessionNetwork elsewhere(SessionProvider::internet);
    uint16_t elsewherePort = freeUdpPort();
    platform::SessionInfo elsewhereInfo = testSessionInfo(kApp, 4);
    uint32_t id = 0;
    ASSERT_TRUE(hostOnFreePort(elsewhere, elsewhereInfo, elsewherePort, "elsewhere", id));
    SessionNetwork seeker(SessionProvider::internet);
    seeker.enumerate(kLoopbackAddress, elsewherePort, kApp);
    ASSERT_TRUE(waitUntil([&] { return !seeker.heldSessions().empty(); }));

    AnsweringSocket asked, other;
    seeker.enumerate(kLoopbackAddress, asked.port, kApp);
    uint8_t query[512];
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    ASSERT_GT(::recvfrom(asked.fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &fromSize), 0);
    const platform::SessionId decoy = platform::newSessionId(), lanDecoy = platform::newSessionId();
    const platform::SessionId wanted = platform::newSessionId();
    other.answer(from, SessionProvider::internet, decoy);
    other.answer(from, SessionProvider::lan, lanDecoy);
    asked.answer(from, SessionProvider::internet, wanted);  // after the others, on the same socket
    std::vector<platform::FoundSession> found;
    ASSERT_TRUE(waitUntil([&] {
        found = seeker.heldSessions();
        return std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.info.instance == wanted; });
    }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].port, asked.port);
}

// Where a seeker's answers go: the source of the query it sends a socket of the test.
sockaddr_in seekerAddress(SessionNetwork& seeker) {
    AnsweringSocket probe;
    seeker.enumerate(kLoopbackAddress, probe.port, kApp);
    uint8_t query[512];
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    EXPECT_GT(::recvfrom(probe.fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &fromSize), 0);
    return from;
}

bool holds(SessionNetwork& seeker, const platform::SessionId& instance, uint16_t port) {
    const std::vector<platform::FoundSession> found = seeker.heldSessions();
    return std::any_of(found.begin(), found.end(),
                       [&](const auto& f) { return f.info.instance == instance && f.port == port; });
}

// 5,000 answers of sessions that are not there, from one port, from many ports of an address or
// from a few addresses, half of them before the real host's answer and half after: the host is
// held beside a few of them, and a search that lists the sessions finds it.
TEST_F(Session, FakeAnswersFromOneOrAFewAddressesLeaveTheRealHostHeld) {
    const struct {
        const char* what;
        int addresses;
        int portsEach;
    } floods[] = {{"one port", 1, 1}, {"64 ports of an address", 1, 64}, {"three addresses", 3, 64}};
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.what);
        SessionNetwork seeker(SessionProvider::internet);
        const sockaddr_in to = seekerAddress(seeker);
        std::vector<std::unique_ptr<AnsweringSocket>> fakes;
        for (int a = 0; a < flood.addresses; ++a)
            for (int p = 0; p < flood.portsEach; ++p)
                fakes.push_back(std::make_unique<AnsweringSocket>(kLoopbackAddress + 1 + static_cast<uint32_t>(a)));
        auto sendFakes = [&](int count) {
            for (int i = 0; i < count; ++i) {
                fakes[static_cast<size_t>(i) % fakes.size()]->answer(to, SessionProvider::internet, platform::newSessionId());
                if (i % 200 == 199) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the socket's buffer
            }
        };
        seeker.enumerate(0, freeUdpPort(), kApp);  // a search of everyone, that no host hears yet
        sendFakes(2500);
        ASSERT_TRUE(waitUntil([&] { return !seeker.heldSessions().empty(); })) << "no fake was heard";
        seeker.enumerate(0, port, kApp);  // the broadcast reaches the host on 127.0.0.1
        sendFakes(2500);
        EXPECT_TRUE(waitUntil([&] {
            seeker.enumerate(0, port, kApp);
            return holds(seeker, info.instance, port);
        })) << "the real host is not held";
        EXPECT_LE(seeker.heldSessions().size(), static_cast<size_t>(8 * flood.addresses + 1));
    }
}

// A session is held from where it first answered while it answers there: another source
// naming it takes nothing over. A source's next session takes the place of its last.
TEST_F(Session, AHeldSessionKeepsItsSourceAndASourceItsNewestSession) {
    SessionNetwork seeker(SessionProvider::internet);
    const sockaddr_in to = seekerAddress(seeker);
    seeker.enumerate(0, port, kApp);
    ASSERT_TRUE(waitUntil([&] { return holds(seeker, info.instance, port); }));
    AnsweringSocket other;
    const uint64_t dropped = seeker.counters().answersDropped;  // the host may answer on two interfaces
    other.answer(to, SessionProvider::internet, info.instance);
    // The same socket's next answer: once it is held, the one before was taken.
    const platform::SessionId first = platform::newSessionId(), second = platform::newSessionId();
    other.answer(to, SessionProvider::internet, first);
    ASSERT_TRUE(waitUntil([&] { return holds(seeker, first, other.port); }));
    EXPECT_GT(seeker.counters().answersDropped, dropped);
    EXPECT_TRUE(holds(seeker, info.instance, port));
    EXPECT_FALSE(holds(seeker, info.instance, other.port));
    EXPECT_EQ(seeker.heldSessions().size(), 2u);

    other.answer(to, SessionProvider::internet, second);
    ASSERT_TRUE(waitUntil([&] { return holds(seeker, second, other.port); }));
    EXPECT_FALSE(holds(seeker, first, other.port));
    EXPECT_EQ(seeker.heldSessions().size(), 2u);
}

// One sender's waiting share of a station's queue is bounded, so a full queue is never the
// others'. What the host refuses for itself still reaches the others, and the sender's next
// message says that some of its own were lost before it.
TEST_F(Session, AStationsFullShareRefusesItsNewestHereOnlyAndMarksTheNext) {
    // Budgets far above the flood: only the shares are tried here.
    host.setRelayBudgets([](const uint8_t*, int) { return platform::MessageBudget{1, 1000000, 1000000 * 73}; });
    ASSERT_EQ(join("one", info.instance), JoinOutcome::joined);
    ASSERT_EQ(join("two", info.instance), JoinOutcome::joined);
    SessionEvent e;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(nextEvent(host, e));
    ASSERT_TRUE(nextEvent(joiner(0), e));  // the second one's join
    uint8_t record[73] = {7};
    const int sent = platform::kLinkQueueLimit + 100;  // past both the share and the link's limit
    for (int i = 0; i < sent; ++i) {
        record[9] = static_cast<uint8_t>(i);
        while (!joiner(0).send(0, false, record, sizeof record)) std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (i % 64 == 63) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // no burst past the socket
    }
    ASSERT_TRUE(waitUntil([&] { return host.counters().messagesDropped + platform::kSenderQueueShare >= static_cast<uint64_t>(sent); }))
        << "dropped " << host.counters().messagesDropped;
    int taken = 0;
    int first = -1;
    bool marked = false;
    while (host.receive(e)) {
        if (first < 0) first = e.data[9];
        marked = marked || e.afterLoss;
        ++taken;
    }
    EXPECT_EQ(taken, platform::kSenderQueueShare);
    EXPECT_EQ(first, 0) << "the oldest are kept";
    EXPECT_FALSE(marked) << "nothing was lost before the kept ones";
    EXPECT_EQ(host.playerCount(), 3) << "unguaranteed messages past the share drop no station";

    record[9] = 0xee;
    ASSERT_TRUE(joiner(0).send(0, false, record, sizeof record));
    ASSERT_TRUE(nextEvent(host, e));
    EXPECT_EQ(e.data[9], 0xee);
    EXPECT_TRUE(e.afterLoss);

    // The host relayed every one to the other joiner, which kept its own share of them.
    uint64_t relayed = 0;
    EXPECT_TRUE(waitUntil([&] {
        while (joiner(1).receive(e)) relayed += e.kind == SessionEvent::message ? 1 : 0;
        return relayed + joiner(1).counters().messagesDropped == static_cast<uint64_t>(sent) + 1;
    })) << relayed << " taken, " << joiner(1).counters().messagesDropped << " dropped";
}

}  // namespace
