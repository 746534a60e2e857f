// Seeds for the session layer's readers: session messages, link datagrams and discovery.
#include <cstring>
#include <string>
#include <vector>

#include "Registry.h"
#include "net/SessionMessages.h"
#include "platform/session/SessionWire.h"

namespace {

// Lowest byte first, whatever the machine's own order: 0x01020304 becomes the bytes 04 03 02 01.
std::string u32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// The head takes 4 + 1 + 4 = 9 bytes, and total is the length of the whole message, so a record of
// 64 bytes fits exactly at 73. The resize fills up with 0x5a, and would cut into the head if total
// were below 9.
std::string packet(uint8_t slot, int total, int32_t recordSize) {
    std::string m = u32(NETMSG_PACKET) + std::string(1, static_cast<char>(slot)) + u32(static_cast<uint32_t>(recordSize));
    m.resize(static_cast<size_t>(total), '\x5a');
    return m;
}

bool write(const std::string& dir, const char* name, const std::string& bytes) {
    return qorvdata::writeFile(dir + "/" + name, bytes);
}

// A sender's id, then the message.
bool messageSeeds(const std::string& dir) {
    const std::string sender = u32(0x01020304);
    std::string chat = u32(NETMSG_CHAT) + u32(0) + u32(0x01020304) + "hello";
    // The zeros end the text and bring the message to 12 + 5 + 3 = 20 bytes; the unterminated seed
    // below leaves them out.
    chat.resize(chat.size() + 3, '\0');
    // The packets sit around the exact fit: 73 bytes hold the 64-byte record, 74 are one too many
    // and 41 carry only half of it. The slot's bytes need their explicit length, as a plain
    // literal would end at its first zero.
    return write(dir, "packet", sender + packet(2, 73, 64)) && write(dir, "packet-long", sender + packet(2, 74, 64)) &&
           write(dir, "packet-short", sender + packet(3, 41, 64)) &&
           write(dir, "packet-slot16", sender + packet(16, 73, 64)) && write(dir, "chat", sender + chat) &&
           write(dir, "chat-unterminated", sender + u32(NETMSG_CHAT) + u32(0) + u32(1) + "abc") &&
           write(dir, "close", sender + u32(NETMSG_CLOSE) + u32(1)) &&
           write(dir, "slot", sender + u32(NETMSG_SLOT) + std::string("\x03\0\0\0", 4));
}

// The callers pass the writer's return value as size, so only the bytes it reports are copied from
// a buffer that started out uninitialised. The buffer is filled in time because arguments are
// evaluated before the call.
std::string datagram(const uint8_t* bytes, size_t size) { return std::string(reinterpret_cast<const char*>(bytes), size); }

bool relaySeeds(const std::string& dir) {
    uint8_t envelope[platform::kEnvelopeSize];
    std::string head = datagram(envelope, platform::writeEnvelope(0, envelope));
    platform::JoinRequest join;
    platform::copyBoundedText(join.name, sizeof join.name, "player");
    uint8_t joinBytes[platform::kJoinSize];
    platform::Welcome welcome;
    // The two ids match the two entries filled in below: the receiver is the second player and the
    // host the first, with count covering both.
    welcome.yourId = 7;
    welcome.hostId = 9;
    welcome.count = 2;
    welcome.players[0].id = 9;
    welcome.players[1].id = 7;
    uint8_t welcomeBytes[platform::kWelcomeMaxSize];
    platform::PlayerEntry entry;
    entry.id = 7;
    uint8_t joined[platform::kPlayerJoinedSize];
    uint8_t left[platform::kPlayerLeftSize];
    uint8_t refusal[platform::kRefusalSize];
    uint8_t inLine[platform::kInLineSize];
    return write(dir, "message-packet", head + packet(1, 73, 64)) &&
           write(dir, "message-chat", head + u32(NETMSG_CHAT) + u32(0) + u32(7) + std::string("hi\0\0\0\0", 6)) &&
           write(dir, "message-close", head + u32(NETMSG_CLOSE) + u32(1)) &&
           write(dir, "join", datagram(joinBytes, platform::writeJoin(join, joinBytes))) &&
           write(dir, "welcome", datagram(welcomeBytes, platform::writeWelcome(welcome, welcomeBytes))) &&
           write(dir, "joined", datagram(joined, platform::writePlayerJoined(entry, 2, joined))) &&
           write(dir, "left", datagram(left, platform::writePlayerLeft(7, left))) &&
           write(dir, "refusal", datagram(refusal, platform::writeRefusal(platform::JoinRefusal::full, refusal))) &&
           write(dir, "in-line", datagram(inLine, platform::writeInLine(inLine)));
}

bool discoverySeeds(const std::string& dir) {
    platform::DiscoveryQuery query;
    query.application.bytes[0] = 1;
    uint8_t q[platform::kDiscoveryQuerySize];
    platform::SessionInfo info;
    info.instance.bytes[0] = 2;
    info.maxPlayers = 8;
    info.currentPlayers = 2;
    info.user[3] = 0xC0A80007;
    platform::copyBoundedText(info.name, sizeof info.name, "room");
    uint8_t a[platform::kDiscoveryAnswerSize];
    // Kept in a string because it is used twice, once whole and once with its last byte cut off.
    std::string answer = datagram(a, platform::writeDiscoveryAnswer(platform::SessionProvider::internet, info, a));
    return write(dir, "query", datagram(q, platform::writeDiscoveryQuery(query, q))) && write(dir, "answer", answer) &&
           write(dir, "answer-cut", answer.substr(0, answer.size() - 1));
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"sessionmessages", messageSeeds});
QORVDATA_REGISTER(qorvdata::SeedMaker{"sessionrelay", relaySeeds});
QORVDATA_REGISTER(qorvdata::SeedMaker{"sessiondiscovery", discoverySeeds});

}  // namespace
