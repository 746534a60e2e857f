// Hostile stations against a host in this process: a flood of valid messages, records whose
// numbers jump, flooders that rejoin from one address or many, a burst of half-open links, and
// discovery queries sent to reflect answers or to take another prober's.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <thread>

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
    // every quarter of a second; then, its budget filled meanwhile, a burst of ten lines at once.
    const std::vector<uint8_t> record = packetBytes(static_cast<uint8_t>(slot), kPacketMessageSize, 1);
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(player.send(0, false, record.data(), static_cast<int>(record.size())));
        if (i % 50 == 0) sendFrom(player, chatBytes("line" + std::to_string(i)));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform::advanceFrame();
        pnPump();
    }
    for (int i = 0; i < 10; ++i) sendFrom(player, chatBytes("burst" + std::to_string(i)));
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

// A station from the port of a station dropped for a flood is refused for a while; one from
// another port of the same address (another player on that machine, or behind that network's
// address) joins at once.
TEST_F(HostingStation, ADroppedStationsPortIsRefusedAndAnotherPortOfItsAddressJoins) {
    const uint16_t floodPort = freeUdpPort();
    platform::SessionNetwork flooder(platform::SessionProvider::internet);
    flooder.setLocalAddress(kLoopbackAddress, floodPort);
    uint32_t id = 0;
    ASSERT_EQ(flooder.join(kLoopbackAddress, port, kApplicationGuid, instance, "flood", id), platform::JoinOutcome::joined);
    ASSERT_TRUE(floodChatUntilDropped(flooder));

    EXPECT_EQ(flooder.join(kLoopbackAddress, port, kApplicationGuid, instance, "again", id), platform::JoinOutcome::refused);
    EXPECT_EQ(sessionNetwork()->counters().joinsRefused, 1u);
    platform::SessionNetwork neighbour(platform::SessionProvider::internet);
    EXPECT_EQ(neighbour.join(kLoopbackAddress, port, kApplicationGuid, instance, "neighbour", id),
              platform::JoinOutcome::joined);
    EXPECT_EQ(sessionNetwork()->counters().joinsWaited, 0u) << "one drop holds no other port back";
}

// Stations dropped from several ports of one address make the address's joins wait a moment,
// and a station from there still gets in.
TEST_F(HostingStation, DropsFromSeveralPortsOfAnAddressDelayItsJoinsButRefuseNone) {
    for (int i = 0; i < 3; ++i) {
        platform::SessionNetwork flooder(platform::SessionProvider::internet);
        uint32_t id = 0;
        ASSERT_EQ(flooder.join(kLoopbackAddress, port, kApplicationGuid, instance, "flood", id),
                  platform::JoinOutcome::joined);
        ASSERT_TRUE(floodChatUntilDropped(flooder)) << i;
    }
    platform::SessionNetwork late(platform::SessionProvider::internet);
    uint32_t id = 0;
    EXPECT_EQ(late.join(kLoopbackAddress, port, kApplicationGuid, instance, "late", id), platform::JoinOutcome::joined);
    EXPECT_EQ(sessionNetwork()->counters().joinsWaited, 1u);
    EXPECT_EQ(sessionNetwork()->counters().joinsRefused, 0u);
}

// Whether this machine answers on other loopback addresses than 127.0.0.1.
bool hasMoreLoopbackAddresses() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopbackAddress + 200);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    if (fd >= 0) ::close(fd);
    return bound;
}

// A flooder that rejoins as soon as it is let in, from one address or from a new address each
// time, flooding chat or battle records: a bystander hears a little of each of its short stays,
// no more over the run than a few honest stations send (a station sends 10 to 30 records a
// second, and no chat through the session).
TEST_F(HostingStation, ARejoiningFlooderBuysNoMoreThanAFewStationsWorth) {
    platform::SessionNetwork& bystander = joinPeer("watch", instance);
    const uint32_t bystanderId = peerIds[0];
    constexpr int kSeconds = 8;
    // What the bystander may hear in each second the flooder cycles: a few stations' records,
    // or the chat budget.
    const struct {
        const char* what;
        bool records;
        uint32_t addresses;
        int perSecond;
    } cases[] = {
        {"chat from one address", false, 1, kChatPerSecond},
        {"chat from a new address each time", false, 200, kChatPerSecond},
        {"records from a new address each time", true, 200, 4 * 30},
    };
    const std::vector<uint8_t> chat = chatBytes(std::string(40, 'x'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.addresses > 1 && !hasMoreLoopbackAddresses()) {
            std::printf("no loopback addresses beside 127.0.0.1: %s left out\n", c.what);
            continue;
        }
        int relayed = 0;
        auto count = [&] {
            platform::SessionEvent e;
            while (bystander.receive(e))
                if (e.kind == platform::SessionEvent::message && e.player != bystanderId) ++relayed;
        };
        int stays = 0;
        // At least two stays, however long a busy machine makes them.
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::seconds(kSeconds);
        for (uint32_t next = 0; (std::chrono::steady_clock::now() < until || stays < 2) && next < 10000; ++next) {
            platform::SessionNetwork flooder(platform::SessionProvider::internet);
            flooder.setLocalAddress(c.addresses > 1 ? kLoopbackAddress + 1 + next % c.addresses : 0, 0);
            uint32_t id = 0;
            if (flooder.join(kLoopbackAddress, port, kApplicationGuid, instance, "flood", id) != platform::JoinOutcome::joined) {
                pnPump();
                continue;
            }
            ++stays;
            int slot = -1;
            platform::SessionEvent e;
            // Records go out for the slot the host hands it; chat goes at once.
            waitUntil([&] {
                platform::advanceFrame();
                pnPump();
                while (flooder.receive(e))
                    if (e.kind == platform::SessionEvent::message && e.size >= kControlMessageSize && e.data[0] == NETMSG_SLOT)
                        slot = e.data[4];
                return !c.records || slot >= 0 || flooder.hostPlayerId() == 0;
            });
            std::vector<uint8_t> record = numberedRecord(slot, 0);
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            for (int n = 1; flooder.hostPlayerId() != 0 && std::chrono::steady_clock::now() < bound; ++n) {
                record[kPacketHeaderSize] = static_cast<uint8_t>(n & 127);
                const bool sent = c.records ? flooder.send(0, false, record.data(), static_cast<int>(record.size()))
                                            : flooder.send(0, true, chat.data(), static_cast<int>(chat.size()));
                if (!sent) std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            // The flooder may not hear of its drop (the notice is a single datagram); the host's
            // own count below tells that every stay ended there.
            pnPump();
            count();
        }
        // The host announces each drop after what it relayed of the flood.
        ASSERT_TRUE(pumpUntil([&] {
            count();
            return sessionNetwork()->playerCount() == 2;
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        count();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %d stays in %.1f s, %d messages heard\n", c.what, stays, seconds, relayed);
        EXPECT_GE(stays, 2);
        EXPECT_LE(relayed, c.perSecond * std::max(double(kSeconds), std::ceil(seconds))) << stays << " stays";
    }
    EXPECT_NE(bystander.hostPlayerId(), 0u);
}

// Stations from many addresses at once that each join, leave as soon as they are let in and join
// again. An honest joiner that comes once every address has had its stay goes ahead of them all,
// with its own wait or with one shorter than its turn takes: the host tells it that it waits in
// line, and it waits on.
TEST_F(HostingStation, AddressesThatJoinAndLeaveOnAndOnLetAnHonestJoinerInAtItsTurn) {
    if (!hasMoreLoopbackAddresses()) GTEST_SKIP() << "no loopback addresses beside 127.0.0.1 to join from";
    constexpr uint32_t kAddresses = 16;
    std::atomic<bool> stop{false};
    std::atomic<int> stays{0};
    std::atomic<uint32_t> stayed{0};  // addresses that have had a stay
    std::vector<std::thread> rejoiners;
    for (uint32_t n = 0; n < kAddresses; ++n)
        rejoiners.emplace_back([&, n] {
            for (bool first = true; !stop;) {
                platform::SessionNetwork station(platform::SessionProvider::internet);
                station.setLocalAddress(kLoopbackAddress + 1 + n, 0);
                uint32_t id = 0;
                if (station.join(kLoopbackAddress, port, kApplicationGuid, instance, "again", id) != platform::JoinOutcome::joined)
                    continue;
                ++stays;
                if (first) ++stayed;
                first = false;
                station.leave(200);
            }
        });
    // Their first round goes in their order, like anyone's.
    EXPECT_TRUE(pumpUntil([&] { return stayed == kAddresses; }, 60000)) << stayed << " addresses had a stay";
    const struct {
        const char* what;
        int waitMs;
    } rows[] = {
        {"its own wait", platform::kJoinWaitMs},
        {"a wait shorter than its turn", 100},
    };
    std::vector<std::unique_ptr<platform::SessionNetwork>> honest;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        honest.push_back(std::make_unique<platform::SessionNetwork>(platform::SessionProvider::internet));
        const int before = stays;
        auto joined = std::async(std::launch::async, [&] {
            uint32_t id = 0;
            return honest.back()->join(kLoopbackAddress, port, kApplicationGuid, instance, "honest", id, r.waitMs);
        });
        pumpUntil([&] { return joined.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                  platform::kJoinLineWaitMs + 5000);
        EXPECT_EQ(joined.get(), platform::JoinOutcome::joined);
        std::printf("%s: %d stays of the others while it joined\n", r.what, stays - before);
        // In their order it would wait for a whole round of them; half a round leaves its
        // handshake a busy machine's time.
        EXPECT_LE(stays - before, static_cast<int>(kAddresses / 2)) << "the stations that rejoin went first";
    }
    stop = true;
    for (std::thread& t : rejoiners) t.join();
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

// A link of this machine's address that has not asked to join yet, older than a handshake (a
// joiner slow to send its join), while another address bursts more connect requests than the
// host has slots: the slots the host frees are the bursting address's, and the slow joiner's
// join, when it comes, is welcomed.
TEST_F(HostingStation, ASlowJoinersLinkKeepsItsSlotBesideABurstFromAnotherAddress) {
    if (!hasMoreLoopbackAddresses()) GTEST_SKIP() << "no loopback addresses beside 127.0.0.1 to burst from";
    ENetAddress to{};
    to.host = htonl(kLoopbackAddress);
    to.port = port;
    ENetHost* slow = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(slow, nullptr);
    ENetPeer* link = enet_host_connect(slow, &to, 2, platform::kLinkConnectWord);
    ENetEvent event;
    bool welcomed = false, cut = false;
    // Services the slow joiner's link while the host pumps, until the condition holds.
    auto serviceUntil = [&](auto condition) {
        return pumpUntil([&] {
            while (enet_host_service(slow, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    platform::LinkDatagram d;
                    if (platform::readLinkDatagram(event.packet->data, event.packet->dataLength, d) &&
                        d.kind == platform::LinkKind::welcome)
                        welcomed = true;
                    enet_packet_destroy(event.packet);
                }
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) cut = true;
            }
            return condition();
        });
    };
    ASSERT_TRUE(serviceUntil([&] { return link->state == ENET_PEER_STATE_CONNECTED; }));
    const auto connected = std::chrono::steady_clock::now();
    ASSERT_TRUE(serviceUntil([&] { return std::chrono::steady_clock::now() - connected > std::chrono::milliseconds(400); }));

    ENetAddress from{};
    from.host = htonl(kLoopbackAddress + 1);
    ENetHost* burst = enet_host_create(&from, 200, 2, 0, 0);
    ASSERT_NE(burst, nullptr);
    for (int i = 0; i < 200; ++i) enet_host_connect(burst, &to, 2, platform::kLinkConnectWord);
    enet_host_flush(burst);
    // The host has had the burst and made its room.
    const auto burstAt = std::chrono::steady_clock::now();
    serviceUntil([&] { return cut || std::chrono::steady_clock::now() - burstAt > std::chrono::milliseconds(500); });
    EXPECT_FALSE(cut) << "the slow joiner's link was cut";

    platform::JoinRequest join;
    join.application = kApplicationGuid;
    join.instance = instance;
    platform::copyBoundedText(join.name, sizeof join.name, "slow");
    uint8_t bytes[platform::kJoinSize];
    ENetPacket* packet = enet_packet_create(bytes, platform::writeJoin(join, bytes), ENET_PACKET_FLAG_RELIABLE);
    if (cut || enet_peer_send(link, 0, packet) != 0) enet_packet_destroy(packet);
    EXPECT_TRUE(serviceUntil([&] { return welcomed || cut; }));
    EXPECT_TRUE(welcomed);
    enet_host_destroy(burst);
    enet_host_destroy(slow);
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
