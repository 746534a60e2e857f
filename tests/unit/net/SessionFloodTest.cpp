// Hostile stations against a host in this process: a flood of valid messages, records whose
// numbers jump, a flooder that rejoins, a burst of half-open links, and discovery queries sent
// to reflect answers or to take another prober's.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <poll.h>

#include "tests/unit/net/StationFixture.h"

namespace {

// The slot this station (the host) handed the joiner with that id.
int slotOf(uint32_t id) {
    for (int i = 0; i < kPlayerSlotCount; ++i)
        if (playerSlots[i].active && playerSlots[i].dpid == id) return i;
    return -1;
}

// The records this station (the host) takes as the battle's receive loop does.
void takeRecords() {
    int slot = 0, size = 0;
    uint8_t record[64];
    pnPump();
    while (pnReceivePacketData(&slot, &size, record) != 0) pnPump();
}

std::vector<uint8_t> numberedRecord(int slot, int sequence) {
    std::vector<uint8_t> record = packetBytes(static_cast<uint8_t>(slot), kPacketMessageSize, 0xff);
    record[kPacketHeaderSize] = static_cast<uint8_t>(sequence & 127);
    return record;
}

// Flooding chat until the host drops it; false when the host kept it past the bound.
bool floodChatUntilDropped(platform::SessionNetwork& flooder) {
    const std::vector<uint8_t> chat = chatBytes(std::string(40, 'x'));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (flooder.hostPlayerId() != 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        if (!flooder.send(0, true, chat.data(), static_cast<int>(chat.size())))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

TEST_F(HostingStation, AStationFloodingChatIsDroppedAndTheOthersPlayOn) {
    platform::SessionNetwork& flooder = joinPeer("flood", instance);
    platform::SessionNetwork& player = joinPeer("player", instance);
    ASSERT_TRUE(pumpUntil([&] { return slotOf(peerIds[0]) >= 0 && slotOf(peerIds[1]) >= 0; }));
    const int playerSlot = slotOf(peerIds[1]);

    // Guaranteed chat, as fast as the flooder's queue takes it, for a bounded time.
    const std::vector<uint8_t> chat = chatBytes(std::string(48, 'x'));
    int sent = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until && sessionNetwork()->playerCount() == 3) {
        if (flooder.send(0, true, chat.data(), static_cast<int>(chat.size())))
            ++sent;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (sent % 200 == 0) pnPump();
    }
    ASSERT_TRUE(pumpUntil([&] { return sessionNetwork()->playerCount() == 2; })) << "the flooder is still in after " << sent;
    EXPECT_GE(sessionNetwork()->counters().peersDropped, 1u);
    EXPECT_EQ(slotOf(peerIds[0]), -1) << "the flooder's slot is free";

    // The other joiner heard little of the flood and its records still arrive.
    platform::SessionEvent e;
    int relayed = 0;
    while (player.receive(e))
        if (e.kind == platform::SessionEvent::message && e.player == peerIds[0]) ++relayed;
    EXPECT_LE(relayed, 40) << "the relay passed on the flood";
    const std::vector<uint8_t> record = packetBytes(static_cast<uint8_t>(playerSlot), kPacketMessageSize, 0x5a);
    ASSERT_TRUE(player.send(0, false, record.data(), static_cast<int>(record.size())));
    EXPECT_TRUE(pumpUntil([&] { return playerSlots[playerSlot].waiting != 0; }));
    EXPECT_EQ(playerSlots[playerSlot].data[1], 0x5a);
}

TEST_F(HostingStation, ChatAtATypistsPaceAndBattleRecordsKeepTheirStation) {
    platform::SessionNetwork& player = joinPeer("player", instance);
    ASSERT_TRUE(pumpUntil([&] { return slotOf(peerIds[0]) >= 0; }));
    const int slot = slotOf(peerIds[0]);
    // Two seconds of records at 200 a second, ten times a station's rate, with a chat line
    // every tenth of a second and a burst of ten lines at once.
    const std::vector<uint8_t> record = packetBytes(static_cast<uint8_t>(slot), kPacketMessageSize, 1);
    for (int i = 0; i < 10; ++i) sendFrom(player, chatBytes("burst" + std::to_string(i)));
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(player.send(0, false, record.data(), static_cast<int>(record.size())));
        if (i % 20 == 0) sendFrom(player, chatBytes("line" + std::to_string(i)));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform::advanceFrame();
        pnPump();
    }
    sendFrom(player, chatBytes("last"));
    EXPECT_TRUE(pumpUntilChat("last"));
    EXPECT_EQ(sessionNetwork()->playerCount(), 2);
    EXPECT_EQ(sessionNetwork()->counters().peersDropped, 0u);
}

// A joiner whose numbers jump is dropped once most of its last records followed a gap; a
// joiner beside it sending in order keeps its slot, and this station's game goes on.
TEST_F(HostingStation, AJoinerWhoseRecordsGapIsDroppedAndTheOthersStay) {
    platform::SessionNetwork& gapper = joinPeer("gaps", instance);
    platform::SessionNetwork& player = joinPeer("player", instance);
    ASSERT_TRUE(pumpUntil([&] { return slotOf(peerIds[0]) >= 0 && slotOf(peerIds[1]) >= 0; }));
    const int gapperSlot = slotOf(peerIds[0]);
    const int playerSlot = slotOf(peerIds[1]);
    pnInit(1);
    int sent = 0;
    for (; sent < 2000 && sessionNetwork()->playerCount() == 3; ++sent) {
        std::vector<uint8_t> jumping = numberedRecord(gapperSlot, 3 * sent);
        std::vector<uint8_t> steady = numberedRecord(playerSlot, sent);
        gapper.send(0, false, jumping.data(), static_cast<int>(jumping.size()));
        player.send(0, false, steady.data(), static_cast<int>(steady.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        platform::advanceFrame();
        takeRecords();
    }
    ASSERT_TRUE(pumpUntil([&] {
        takeRecords();
        return slotOf(peerIds[0]) < 0;
    })) << "the gapping joiner is still in after " << sent << " records";
    EXPECT_GE(sent, kUnstableGaps) << "dropped before its window could fail";
    EXPECT_TRUE(waitUntil([&] { return gapper.hostPlayerId() == 0; })) << "the gapping joiner's link ended";
    EXPECT_EQ(slotOf(peerIds[1]), playerSlot);
    EXPECT_EQ(senderGaps[playerSlot].gaps, 0);
    EXPECT_EQ(pnIsLinkUnstable(), 0);
    EXPECT_EQ(sessionClosed, 0);
}

// Joins from one address: a whole session's at once, but a station dropped for a flood leaves
// its address waiting before it may join again.
TEST_F(HostingStation, ADroppedStationsAddressWaitsBeforeItJoinsAgain) {
    for (int i = 0; i < 6; ++i) joinPeer(("at once " + std::to_string(i)).c_str(), instance);
    ASSERT_TRUE(pumpUntil([&] { return sessionNetwork()->playerCount() == 7; }));
    platform::SessionNetwork& flooder = *peers[0];
    ASSERT_TRUE(floodChatUntilDropped(flooder));

    platform::SessionNetwork again(platform::SessionProvider::internet);
    uint32_t id = 0;
    EXPECT_EQ(again.join(kLoopbackAddress, port, kApplicationGuid, instance, "again", id), platform::JoinOutcome::refused);
    EXPECT_GE(sessionNetwork()->counters().joinsRefused, 1u);
    // Once the wait is over, a station from there is let in again.
    platform::JoinOutcome later = platform::JoinOutcome::refused;
    EXPECT_TRUE(waitUntil(
        [&] {
            later = again.join(kLoopbackAddress, port, kApplicationGuid, instance, "again", id);
            if (later == platform::JoinOutcome::joined) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return false;
        },
        10000));
    EXPECT_EQ(sessionNetwork()->playerCount(), 7) << "the others stayed throughout";
}

// A flooder that rejoins as soon as it is let in: a bystander hears a few chat lines of each
// of its short stays, far below one station's chat budget over the run.
TEST_F(HostingStation, ARejoiningFlooderStaysWithinOneStationsBudget) {
    platform::SessionNetwork& bystander = joinPeer("watch", instance);
    const uint32_t bystanderId = peerIds[0];
    int relayed = 0;
    auto count = [&] {
        platform::SessionEvent e;
        while (bystander.receive(e))
            if (e.kind == platform::SessionEvent::message && e.player != bystanderId) ++relayed;
    };
    constexpr int kSeconds = 10;
    int stays = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
    while (std::chrono::steady_clock::now() < until) {
        platform::SessionNetwork flooder(platform::SessionProvider::internet);
        uint32_t id = 0;
        if (flooder.join(kLoopbackAddress, port, kApplicationGuid, instance, "flood", id, 500) ==
            platform::JoinOutcome::joined) {
            ++stays;
            EXPECT_TRUE(floodChatUntilDropped(flooder));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pnPump();
        count();
    }
    ASSERT_TRUE(pumpUntil([&] {
        count();
        return sessionNetwork()->playerCount() == 2;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    count();
    EXPECT_GE(stays, 1);
    EXPECT_LE(relayed, kChatPerSecond * kSeconds) << stays << " stays";
    EXPECT_NE(bystander.hostPlayerId(), 0u);
}

TEST_F(HostingStation, ABurstOfHalfOpenLinksKeepsNoJoinerOut) {
    ENetHost* burst = enet_host_create(nullptr, 40, 2, 0, 0);
    ASSERT_NE(burst, nullptr);
    ENetAddress to{};
    to.host = htonl(kLoopbackAddress);
    to.port = port;
    // Connect requests that are never followed up: each holds a slot of the host until it ends.
    for (int i = 0; i < 40; ++i) enet_host_connect(burst, &to, 2, platform::kLinkConnectWord);
    enet_host_flush(burst);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform::SessionNetwork joiner(platform::SessionProvider::internet);
    uint32_t id = 0;
    EXPECT_EQ(joiner.join(kLoopbackAddress, port, kApplicationGuid, instance, "late", id), platform::JoinOutcome::joined);
    enet_host_destroy(burst);
}

// Discovery answers are no bigger than their queries, and a source gets only a few a second.
TEST_F(HostingStation, DiscoveryAnswersAreFewAndNoLargerThanTheQuery) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kLoopbackAddress);
    to.sin_port = htons(port);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    platform::DiscoveryQuery query;
    query.provider = platform::SessionProvider::internet;
    query.application = kApplicationGuid;
    uint8_t bytes[platform::kDiscoveryQuerySize];
    const size_t size = platform::writeDiscoveryQuery(query, bytes);
    EXPECT_GE(size, platform::kDiscoveryAnswerSize);
    ::send(fd, bytes, 24, 0);  // the fields alone, unpadded: no answer
    for (int i = 0; i < 50; ++i) ::send(fd, bytes, size, 0);
    int answers = 0;
    size_t largest = 0;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 500) > 0) {
        uint8_t answer[512];
        ssize_t n = ::recv(fd, answer, sizeof answer, 0);
        if (n <= 0) continue;
        ++answers;
        largest = std::max(largest, static_cast<size_t>(n));
    }
    ::close(fd);
    EXPECT_GE(answers, 1);
    EXPECT_LE(answers, 10);
    EXPECT_LE(largest, size);
}

// Queries from many ports of another address (127.0.0.2 is this machine too) take that
// address's part of the answers only: a prober on one port still gets its answers.
TEST_F(HostingStation, FreshPortsOfOneAddressLeaveAnotherProberItsAnswers) {
    platform::DiscoveryQuery query;
    query.provider = platform::SessionProvider::internet;
    query.application = kApplicationGuid;
    uint8_t bytes[platform::kDiscoveryQuerySize];
    const size_t size = platform::writeDiscoveryQuery(query, bytes);
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = htonl(kLoopbackAddress);
    host.sin_port = htons(port);
    auto boundSocket = [](uint32_t address) {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(address);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd);
            fd = -1;
        }
        return fd;
    };
    std::vector<int> crowd;
    for (int i = 0; i < 100; ++i) {
        int fd = boundSocket(0x7F000002);
        if (fd < 0) break;
        crowd.push_back(fd);
    }
    if (crowd.size() < 100) {
        for (int fd : crowd) ::close(fd);
        GTEST_SKIP() << "no second loopback address to send from";
    }
    const int prober = boundSocket(kLoopbackAddress);
    ASSERT_GE(prober, 0);
    int asked = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
        for (int fd : crowd) ::sendto(fd, bytes, size, 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
        if (round % 12 == 0) {  // four a second, inside a source's five
            ::sendto(prober, bytes, size, 0, reinterpret_cast<sockaddr*>(&host), sizeof host);
            ++asked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int answers = 0;
    pollfd p{prober, POLLIN, 0};
    while (::poll(&p, 1, 300) > 0) {
        uint8_t answer[512];
        if (::recv(prober, answer, sizeof answer, 0) > 0) ++answers;
    }
    ::close(prober);
    for (int fd : crowd) ::close(fd);
    EXPECT_GE(sessionNetwork()->counters().answersRefused, 100u) << "the crowd was not held back";
    EXPECT_GE(answers, asked - 1) << "of " << asked << " queries";
}

}  // namespace
