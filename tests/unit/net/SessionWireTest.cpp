// The datagrams of discovery and of the links: what is written reads back, and anything but a
// whole datagram of its kind is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/session/SessionWire.h"

namespace {

using namespace platform;

// Builds a welcome through the real writer, with player ids counting up from 10, so a welcome of
// three holds 10, 11 and 12. The buffer starts at the largest size and is cut to what the writer
// returns, because readers are given the exact length.
std::vector<uint8_t> welcomeBytes(int count) {
    Welcome w;
    w.yourId = 5;
    w.hostId = 6;
    w.count = count;
    for (int i = 0; i < count; ++i) {
        w.players[i].id = static_cast<uint32_t>(10 + i);
        copyBoundedText(w.players[i].name, kPlayerNameSize, "p");
    }
    std::vector<uint8_t> out(kWelcomeMaxSize);
    out.resize(writeWelcome(w, out.data()));
    return out;
}

TEST(SessionWire, DiscoveryAnswersCarryTheDescriptionFieldByField) {
    SessionInfo info;
    info.instance = newSessionId();
    info.application.bytes[3] = 9;
    info.flags = 0x44;
    info.maxPlayers = 16;
    info.currentPlayers = 3;
    info.user[0] = 0x0102;
    info.user[3] = 0xC0A80007;
    // No terminator is left in the source name, so the answer must supply one: the last character
    // gives way to it and the length read back is one less than the field.
    std::memset(info.name, 'n', sizeof info.name);  // a title that fills its field
    uint8_t bytes[kDiscoveryAnswerSize];
    ASSERT_EQ(writeDiscoveryAnswer(SessionProvider::lan, info, bytes), kDiscoveryAnswerSize);
    // The sum is 64, where user[3] starts after three earlier user words. Its value 0xC0A80007
    // puts 0x07 there in little-endian order; big-endian would put 0xC0.
    EXPECT_EQ(bytes[4 + 2 + 2 + 32 + 12 + 12], 0x07) << "user words little-endian";
    SessionProvider provider;
    SessionInfo back;
    ASSERT_TRUE(readDiscoveryAnswer(bytes, sizeof bytes, provider, back));
    EXPECT_EQ(provider, SessionProvider::lan);
    EXPECT_TRUE(back.instance == info.instance);
    EXPECT_EQ(back.user[3], 0xC0A80007u);
    EXPECT_EQ(back.currentPlayers, 3u);
    EXPECT_EQ(std::strlen(back.name), sizeof back.name - 1) << "a full title comes back terminated";
    EXPECT_FALSE(readDiscoveryAnswer(bytes, sizeof bytes - 1, provider, back));
    // The length is whole again here, so this refusal rests on the provider value alone.
    bytes[6] = 7;  // an unknown provider
    EXPECT_FALSE(readDiscoveryAnswer(bytes, sizeof bytes, provider, back));

    DiscoveryQuery query;
    query.application.bytes[0] = 1;
    uint8_t q[kDiscoveryQuerySize];
    writeDiscoveryQuery(query, q);
    DiscoveryQuery read;
    ASSERT_TRUE(readDiscoveryQuery(q, sizeof q, read));
    EXPECT_TRUE(read.application == query.application);
    EXPECT_FALSE(readDiscoveryQuery(bytes, sizeof bytes, read)) << "an answer is no query";
    EXPECT_FALSE(readDiscoveryQuery(q, sizeof q - 1, read));
}

TEST(SessionWire, LinkDatagramsMustBeWholeAndOfAKnownKind) {
    uint8_t envelope[kEnvelopeSize + 3];
    writeEnvelope(0x01020304, envelope);
    std::memcpy(envelope + kEnvelopeSize, "abc", 3);
    // One payload byte past the limit. The kind byte is set by hand, since the other bytes stay
    // zero.
    std::vector<uint8_t> longMessage(kEnvelopeSize + kSessionMessageMax + 1, 0);
    longMessage[0] = 1;
    uint8_t joined[kPlayerJoinedSize];
    PlayerEntry entry;
    entry.id = 4;
    writePlayerJoined(entry, 2, joined);
    // The writer takes id 0 and gives a datagram of the right size; it is the reader that must
    // refuse the id.
    uint8_t left[kPlayerLeftSize];
    writePlayerLeft(0, left);
    std::vector<uint8_t> welcome3 = welcomeBytes(3);
    std::vector<uint8_t> welcomeCut(welcome3.begin(), welcome3.end() - 1);
    std::vector<uint8_t> welcome17 = welcomeBytes(16);
    // The count sits at offset 9, after the kind byte and two four-byte ids. Patching it makes the
    // datagram claim 17 players while its bytes still hold 16.
    welcome17[9] = 17;
    uint8_t refusal[kRefusalSize];
    writeRefusal(JoinRefusal::full, refusal);
    // A refusal's kind and length, but with a reason the reader doesn't know.
    uint8_t badRefusal[kRefusalSize] = {4, 9};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"message", {envelope, envelope + sizeof envelope}, true},
        {"message without payload", {envelope, envelope + kEnvelopeSize}, false},
        {"message past 1040 bytes", longMessage, false},
        {"player joined", {joined, joined + sizeof joined}, true},
        {"player joined, cut", {joined, joined + sizeof joined - 1}, false},
        {"player 0 left", {left, left + sizeof left}, false},
        {"welcome of three", welcome3, true},
        {"welcome cut", welcomeCut, false},
        {"welcome of 17", welcome17, false},
        {"refusal", {refusal, refusal + 2}, true},
        {"unknown refusal", {badRefusal, badRefusal + 2}, false},
        {"in line", {7}, true},
        {"in line, with more", {7, 0}, false},
        {"unknown kind", {9, 0, 0, 0, 0, 1}, false},
        {"empty", {}, false},
    };
    // The empty case passes size 0 with a pointer that may be null, so the reader must check the
    // size before it touches a byte.
    for (const auto& c : cases) {
        LinkDatagram d;
        EXPECT_EQ(readLinkDatagram(c.bytes.data(), c.bytes.size(), d), c.ok) << c.what;
    }
    // The table checks only acceptance; these reads check the decoded fields. The payload size is
    // what remains after the envelope, here the 3 bytes of "abc".
    LinkDatagram d;
    ASSERT_TRUE(readLinkDatagram(envelope, sizeof envelope, d));
    EXPECT_EQ(d.id, 0x01020304u);
    EXPECT_EQ(d.payloadSize, 3);
    ASSERT_TRUE(readLinkDatagram(welcome3.data(), welcome3.size(), d));
    EXPECT_EQ(d.welcome.count, 3);
    EXPECT_EQ(d.welcome.players[2].id, 12u);
}

}  // namespace
