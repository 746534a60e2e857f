// Hostile stations against a host in this process: a flood of valid messages, a burst of
// half-open links, and discovery queries sent to reflect answers.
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

}  // namespace
