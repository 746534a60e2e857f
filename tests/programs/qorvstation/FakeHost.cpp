/*
 * Plays a small ENet host for the tests: it answers discovery, lets one joiner in and then sends
 * that joiner the messages its form calls for. A connect with the right word picks the joiner, its
 * join message triggers the welcome, and from then on the main loop turns elapsed time into flood
 * messages numbered by one running count. Discovery takes a separate path, through an intercept
 * callback that sees raw datagrams before ENet does and reaches the host through a file-wide
 * pointer. All of it runs on one thread, inside the loop that services the link.
 */
#include "tests/programs/qorvstation/FakeHost.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "platform/session/SessionWire.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr uint32_t kHostId = 0x51000001;
constexpr uint32_t kJoinerId = 0x51000002;
constexpr size_t kBacklog = 20000;
// Runs of 40 numbers, then a gap of 100: message 39 gets number 39, message 40 gets 40 + 100 =
// 140, message 80 gets 280.
constexpr uint32_t kRun = 40, kLost = 100;

struct FakeHost {
    ENetHost* link = nullptr;
    ENetPeer* joiner = nullptr;
    bool welcomed = false;
    platform::SessionInfo info;
};

// The intercept callback gets no pointer of ours, so it finds the host here. Set once the link
// exists and cleared before the link is destroyed.
FakeHost* serving = nullptr;

// Discovery queries on the link's socket, answered as a host answers them.
int ENET_CALLBACK answerDiscovery(ENetHost* host, ENetEvent*) {
    // Returning 0 hands the datagram on to ENet as link traffic; 1 means it was dealt with here.
    // So a datagram with the right prefix that cannot be read as a query is dropped and never
    // reaches ENet.
    if (host->receivedDataLength < 3 || std::memcmp(host->receivedData, "QRV", 3) != 0) return 0;
    platform::DiscoveryQuery query;
    if (!serving || !platform::readDiscoveryQuery(host->receivedData, host->receivedDataLength, query)) return 1;
    uint8_t answer[platform::kDiscoveryAnswerSize];
    ENetBuffer buffer;
    buffer.data = answer;
    buffer.dataLength = platform::writeDiscoveryAnswer(query.provider, serving->info, answer);
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    return 1;
}

// A successful enet_peer_send takes the packet over; after a failed one it is still ours and has
// to be destroyed here.
void sendReliably(ENetPeer* peer, const uint8_t* bytes, size_t size) {
    ENetPacket* packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

// An application message from the host, in its relay envelope.
void sendMessage(ENetPeer* peer, const uint8_t* payload, size_t size) {
    // The buffer holds an envelope and the largest session message, so size must not exceed
    // kSessionMessageMax.
    uint8_t bytes[platform::kEnvelopeSize + platform::kSessionMessageMax];
    platform::writeEnvelope(kHostId, bytes);
    std::memcpy(bytes + platform::kEnvelopeSize, payload, size);
    sendReliably(peer, bytes, platform::kEnvelopeSize + size);
}

// Needs h.joiner set. The welcome, the slot and the close all go reliably on channel 0, so the
// joiner gets them in this order: it knows the players before it has a slot, and has its slot
// before the session closes.
void welcome(FakeHost& h, const std::string& form) {
    platform::Welcome w;
    w.yourId = kJoinerId;
    w.hostId = kHostId;
    w.count = 2;
    w.players[0].id = kHostId;
    platform::copyBoundedText(w.players[0].name, platform::kPlayerNameSize, "fakehost");
    w.players[1].id = kJoinerId;
    platform::copyBoundedText(w.players[1].name, platform::kPlayerNameSize, "joiner");
    uint8_t bytes[platform::kWelcomeMaxSize];
    sendReliably(h.joiner, bytes, platform::writeWelcome(w, bytes));
    if (form != "no-slot") {
        uint8_t slot[kControlMessageSize] = {NETMSG_SLOT, 0, 0, 0, 1, 0, 0, 0};
        sendMessage(h.joiner, slot, sizeof slot);
    }
    if (form == "close") {
        uint8_t close[kControlMessageSize] = {NETMSG_CLOSE, 0, 0, 0, 1, 0, 0, 0};
        sendMessage(h.joiner, close, sizeof close);
    }
    // From here the main loop starts to send the flood, and a second join message is ignored.
    h.welcomed = true;
    std::printf("fakehost joined id=%u\n", kJoinerId);
}

// One message of the flood, the n-th.
void sendFlood(FakeHost& h, const std::string& form, uint32_t n) {
    if (form == "jumping-records" || form == "long-losses") {
        // The host's records: each number two past the one before, or runs of 40 in order
        // with 100 lost after each.
        const uint32_t number = form == "jumping-records" ? 2 * n : n + n / kRun * kLost;
        uint8_t record[kPacketMessageSize] = {NETMSG_PACKET, 0, 0, 0, 0, kPacketRecordSize};
        // Only the low seven bits travel. After number 39, a lost run makes the next one 140, sent
        // as 12; jumping numbers go 124, 126, 0.
        record[kPacketHeaderSize] = static_cast<uint8_t>(number & 127);
        record[kPacketHeaderSize + 1] = 15;  // a battle message type no receiver acts on
        std::memcpy(record + kPacketHeaderSize + 2, &n, sizeof n);  // each record its own
        uint8_t bytes[platform::kEnvelopeSize + kPacketMessageSize];
        platform::writeEnvelope(kHostId, bytes);
        std::memcpy(bytes + platform::kEnvelopeSize, record, sizeof record);
        // Unsequenced, on the second channel: ENet neither resends nor orders these, so the number
        // in the record is what shows a gap.
        ENetPacket* packet = enet_packet_create(bytes, sizeof bytes, ENET_PACKET_FLAG_UNSEQUENCED);
        if (packet && enet_peer_send(h.joiner, 1, packet) != 0) enet_packet_destroy(packet);
    } else if (form == "chat-flood") {
        uint8_t chat[48] = {NETMSG_CHAT};
        std::memcpy(chat + 8, &kHostId, sizeof kHostId);
        std::snprintf(reinterpret_cast<char*>(chat + kChatHeaderSize), sizeof chat - kChatHeaderSize, "flood %u", n);
        sendMessage(h.joiner, chat, sizeof chat);
    } else if (form == "fresh-players") {
        platform::PlayerEntry p;
        // Ids count up from a base apart from the host's and the joiner's. The count passed below
        // starts at 3, one above the two players in the welcome.
        p.id = 0x52000000 + n;
        std::snprintf(p.name, sizeof p.name, "ghost%u", n);
        uint8_t bytes[platform::kPlayerJoinedSize];
        sendReliably(h.joiner, bytes, platform::writePlayerJoined(p, 3 + n, bytes));
    }
}

}  // namespace

// These names have to match the ones compared in welcome, sendFlood and the default rates;
// sendFlood sends nothing for a name it does not know.
bool isFakeHostForm(const std::string& form) {
    return form == "chat-flood" || form == "fresh-players" || form == "jumping-records" || form == "long-losses" ||
           form == "no-slot" || form == "close";
}

int runFakeHost(const FakeHostOptions& o, const volatile std::sig_atomic_t& stop) {
    if (enet_initialize() != 0) return 3;
    FakeHost h;
    h.info.instance = platform::newSessionId();
    h.info.application = kApplicationGuid;
    h.info.flags = kSessionFlags;
    h.info.maxPlayers = 16;
    h.info.currentPlayers = 1;
    platform::copyBoundedText(h.info.name, sizeof h.info.name, "fakehost");
    ENetAddress at{};
    at.host = ENET_HOST_ANY;
    at.port = o.port;
    // Four peers may connect, though one at a time is the joiner. Two channels are needed: 0 for
    // reliable messages, 1 for records.
    h.link = enet_host_create(&at, 4, 2, 0, 0);
    if (!h.link) {
        std::printf("fakehost failed\n");
        return 3;
    }
    serving = &h;
    h.link->intercept = answerDiscovery;
    std::printf("fakehost port=%u\n", o.port);
    std::fflush(stdout);

    // A positive rate in the options wins over the form's own.
    const double rate = o.rate > 0                                   ? o.rate
                        : o.form == "chat-flood"                     ? 50000
                        : o.form == "long-losses"                    ? 1000
                        : o.form == "no-slot" || o.form == "close" ? 0
                                                                     : 100;
    const auto start = Clock::now();
    auto last = start, nextReport = start + std::chrono::seconds(1);
    // Messages owed, with their fraction: at 100 a second a pass of 1 ms adds 0.1, so one goes out
    // every tenth pass; at 50000 the same pass owes 50.
    double due = 0;
    uint32_t sent = 0;
    while (!stop && (o.seconds <= 0 || Clock::now() - start < Seconds(o.seconds))) {
        ENetEvent e;
        // Waits up to 1 ms when nothing arrives, which also paces the whole loop.
        while (enet_host_service(h.link, &e, 1) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT && !h.joiner && e.data == platform::kLinkConnectWord) {
                h.joiner = e.peer;
                // A limit of 0 keeps ENet's default; with both bounds at 10000 ms, a joiner that
                // acknowledges nothing is dropped after ten seconds.
                enet_peer_timeout(e.peer, 0, 10000, 10000);
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                if (e.peer == h.joiner && !h.welcomed && e.packet->dataLength > 0 &&
                    e.packet->data[0] == static_cast<uint8_t>(platform::LinkKind::join))
                    welcome(h, o.form);
                enet_packet_destroy(e.packet);
            } else if (e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == h.joiner) {
                std::printf("fakehost left id=%u\n", kJoinerId);
                // Frees the place for the next joiner. The count of sent messages is not reset, so
                // a later joiner's flood goes on from there.
                h.joiner = nullptr;
                h.welcomed = false;
            }
        }
        const auto now = Clock::now();
        if (h.welcomed) {
            due += rate * Seconds(now - last).count();
            // What ENet has yet to send stays bounded: a joiner that takes nothing costs the
            // fake host no more than this.
            if (enet_list_size(&h.joiner->outgoingCommands) > kBacklog) due = 0;
            // Sends whole messages and keeps the remainder below 1 for the next pass.
            for (; due >= 1; due -= 1) sendFlood(h, o.form, sent++);
        }
        // Moves on even without a joiner, so time spent waiting for one is never owed as messages.
        last = now;
        enet_host_flush(h.link);
        if (now >= nextReport) {
            std::printf("fakehost sent=%u\n", sent);
            std::fflush(stdout);
            nextReport += std::chrono::seconds(1);
        }
    }
    std::printf("fakehost sent=%u\n", sent);
    serving = nullptr;
    enet_host_destroy(h.link);
    return 0;
}
