// Providers, the session list, hosting and joining through the session layer.
#include <gtest/gtest.h>

#include "platform/session/SessionAddress.h"
#include "tests/unit/net/StationFixture.h"

namespace {

// Builds an answer as an enumeration would deliver it. Only the first byte of the instance id is
// set, so two calls with the same idByte describe the same session unless the caller changes
// further bytes. The port is left for the caller to fill in.
platform::FoundSession foundWith(uint8_t idByte, uint32_t current, uint32_t max, uint32_t user4 = 0) {
    platform::FoundSession f;
    f.info.instance.bytes[0] = idByte;
    f.info.application = kApplicationGuid;
    f.info.currentPlayers = current;
    f.info.maxPlayers = max;
    f.info.user[0] = 0x0105;
    f.info.user[1] = 3;
    // Two limits share one word: 20 << 8 | 15 is 5135, which the list splits again into a frag
    // limit of 20 and a time limit of 15.
    f.info.user[2] = 20 << 8 | 15;
    f.info.user[3] = user4;
    platform::copyBoundedText(f.info.name, sizeof f.info.name, "listed");
    f.address = kLoopbackAddress;
    return f;
}

TEST(SessionText, FindSubstringComparesBytesOrIgnoresCase) {
    const char* text = "Internet TCP/IP session";
    // "Internet " is nine characters long, hence text + 9. A third argument of 0 ignores case,
    // while 1 demands the exact bytes, so "tcp" is then not found.
    EXPECT_EQ(findSubstring(text, "tcp", 0), text + 9);
    EXPECT_EQ(findSubstring(text, "tcp", 1), nullptr);
    EXPECT_EQ(findSubstring(text, "TCP", 1), text + 9);
    EXPECT_EQ(findSubstring(text, "IPX", 0), nullptr);
}

TEST(SessionProviders, TheTwoUdpProvidersAreTcpIpAndLanAndNoOthers) {
    initDirectPlay();
    EXPECT_EQ(connections[PROVIDER_TCPIP].found, 1);
    EXPECT_EQ(connections[PROVIDER_IPX].found, 1);
    EXPECT_EQ(connections[PROVIDER_MODEM].found, 0);
    EXPECT_EQ(connections[PROVIDER_SERIAL].found, 0);
    EXPECT_FALSE(connections[PROVIDER_TCPIP].guid == connections[PROVIDER_IPX].guid);
    // A kind that was not found cannot be opened, and the failed attempt must leave both state
    // flags at 0.
    for (int kind : {PROVIDER_MODEM, PROVIDER_SERIAL}) {
        EXPECT_EQ(openProvider(kind, nullptr), 0) << kind;
        EXPECT_EQ(providerOpen, 0);
        EXPECT_EQ(networkActive, 0);
    }
    // The Korean names of the other kinds are recognised as well.
    onEnumConnection(platform::SessionId{{7}}, "\xb8\xf0\xb5\xa9 provider");
    EXPECT_EQ(connections[PROVIDER_MODEM].found, 1);
    // Runs the setup again so that the modem entry marked by hand does not stay found for later
    // tests.
    initDirectPlay();
}

TEST(SessionListing, AnswersAreListedOnceUntilTheSeriesRepeats) {
    emptySessionList();
    providerKind = PROVIDER_TCPIP;
    // A session with a zero id is skipped without ending the series: the callback returns true,
    // yet the count below is 2 and entry 0 is a.
    platform::FoundSession zero = foundWith(0, 1, 8);
    platform::FoundSession a = foundWith(1, 2, 8, 192u << 24 | 168u << 16 | 0u << 8 | 7u);
    platform::FoundSession b = foundWith(2, 1, 8);
    EXPECT_TRUE(onEnumSession(&zero));
    EXPECT_TRUE(onEnumSession(&a));
    EXPECT_TRUE(onEnumSession(&b));
    EXPECT_FALSE(onEnumSession(&a)) << "a repetition ends the series";
    EXPECT_FALSE(onEnumSession(nullptr));
    ASSERT_EQ(getSessionCount(), 2);
    EXPECT_EQ(getSessionEntry(2), nullptr);
    EXPECT_EQ(getSessionEntry(-1), nullptr);
    const EnumeratedSession* e = getSessionEntry(0);
    EXPECT_STREQ(e->hostAddress, "192.168.0.7");
    EXPECT_EQ(e->mapAndCustom, 0x0105);
    EXPECT_EQ(e->gameType, 3);
    EXPECT_EQ(e->fragLimit, 20);
    EXPECT_EQ(e->timeLimit, 15);
    EXPECT_EQ(e->maxPlayers, 8);
    EXPECT_EQ(e->currentPlayers, 2);
    EXPECT_STREQ(e->name, "listed");

    // Without emptying the list, a would count as a repetition and be turned down before the
    // provider could matter.
    emptySessionList();
    providerKind = PROVIDER_IPX;
    EXPECT_TRUE(onEnumSession(&a));
    EXPECT_STREQ(getSessionEntry(0)->hostAddress, "") << "only TCP/IP carries the host's address";

    emptySessionList();
    // Offers five sessions more than fit. The index is spread over two id bytes, so ids stay
    // distinct past 255: an index of 300 would give 44 and 1. The separate addresses keep the
    // share per address from stopping the list before its own size does.
    for (int i = 0; i < kSessionListSize + 5; ++i) {
        platform::FoundSession f = foundWith(1, 1, 8);
        f.info.instance.bytes[1] = static_cast<uint8_t>(i);
        f.info.instance.bytes[2] = static_cast<uint8_t>(i >> 8);
        f.address = kLoopbackAddress + static_cast<uint32_t>(i);  // each from a host of its own
        onEnumSession(&f);
    }
    EXPECT_EQ(getSessionCount(), kSessionListSize);
    emptySessionList();
    providerKind = PROVIDER_NONE;
}

// One address lists eight sessions at most, however many it answers for over time, and the
// others' sessions are listed beside them.
TEST(SessionListing, AnAddressListsItsShareAndNoMore) {
    emptySessionList();
    providerKind = PROVIDER_TCPIP;
    // The ids and ports all differ and only the address is shared, so the address alone decides
    // the share. The callback returns true even for sessions it no longer lists, because false
    // would end the series.
    for (int i = 0; i < 50; ++i) {
        platform::FoundSession f = foundWith(1, 1, 8);
        f.info.instance.bytes[1] = static_cast<uint8_t>(i);
        f.port = static_cast<uint16_t>(30000 + i);
        EXPECT_TRUE(onEnumSession(&f)) << i;
    }
    EXPECT_EQ(getSessionCount(), kListedPerAddress);
    platform::FoundSession other = foundWith(2, 1, 8);
    other.address = kLoopbackAddress + 1;
    EXPECT_TRUE(onEnumSession(&other));
    ASSERT_EQ(getSessionCount(), kListedPerAddress + 1);
    EXPECT_EQ(getSessionEntry(kListedPerAddress)->linkAddress, kLoopbackAddress + 1);
    emptySessionList();
    providerKind = PROVIDER_NONE;
}

TEST_F(StationFixture, AFullSessionIsRefusedWithoutAskingItsHost) {
    ASSERT_EQ(openProvider(PROVIDER_TCPIP, nullptr), 1);
    EXPECT_EQ(joinSession(0, nullptr, "me", 0), NET_NO_ENTRY);
    // A listed session whose host would notice any contact.
    platform::SessionNetwork watcher(platform::SessionProvider::internet);
    platform::SessionInfo info = testSessionInfo(kApplicationGuid, 8);
    uint32_t id = 0;
    ASSERT_TRUE(hostOnFreePort(watcher, info, port, "watcher", id));
    // Eight of eight players makes the entry full, while the instance and port are the watcher's
    // real ones, so an attempted join would reach it.
    platform::FoundSession full = foundWith(1, 8, 8);
    full.info.instance = info.instance;
    full.port = port;
    ASSERT_TRUE(onEnumSession(&full));
    EXPECT_EQ(joinSession(0, &getSessionEntry(0)->sessionId, "me", 0), NET_SESSION_FULL);
    // Gives a stray packet time to arrive; checked at once, an empty queue would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::SessionEvent e;
    EXPECT_FALSE(watcher.receive(e));
    closeProvider();
    EXPECT_EQ(joinSession(0, nullptr, "me", 0), NET_NO_ENTRY) << "closing empties the list";
}

TEST_F(StationFixture, JoinResultsFollowTheHostsAnswer) {
    platform::SessionNetwork other(platform::SessionProvider::internet);
    // With a limit of 1 the host itself fills the session, as the listed player count of 1
    // confirms.
    platform::SessionInfo info = testSessionInfo(kApplicationGuid, 1);
    uint32_t id = 0;
    ASSERT_TRUE(hostOnFreePort(other, info, port, "full host", id));
    std::string address = "127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(openProvider(PROVIDER_TCPIP, address.c_str()), 1);
    ASSERT_TRUE(waitUntil([] { return enumSessions() && getSessionCount() > 0; }));
    EnumeratedSession* entry = getSessionEntry(0);
    EXPECT_EQ(entry->currentPlayers, 1);
    // Left at 1 of 1, the entry would be refused from the list alone and the host's own answer
    // would go untested.
    entry->currentPlayers = 0;  // the list is older than the session: the host still refuses
    EXPECT_EQ(joinSession(0, &entry->sessionId, "me", 0), NET_SESSION_FULL);
    platform::SessionId gone = platform::newSessionId();
    EXPECT_EQ(joinSession(0, &gone, "me", 0), NET_NO_SESSION);
    // The entry points into the list itself, so changing its port redirects the next join.
    entry->linkPort = freeUdpPort();  // nobody answers there
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(joinSession(0, &entry->sessionId, "me", 0), NET_OPEN_TIMEOUT);
    // Only the lower bound is checked: the join must keep waiting for an answer and not give up
    // early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
}

TEST_F(StationFixture, HostingAnnouncesItselfAndReopeningClosesTheOldSession) {
    ASSERT_EQ(openProvider(PROVIDER_TCPIP, nullptr), 1);
    ASSERT_EQ(hostHere("first", 0x0102, 8, 5, 12, 7), 1);
    EXPECT_EQ(isSessionHost, 1);
    EXPECT_NE(localPlayerDpid, 0u);
    platform::SessionNetwork seeker(platform::SessionProvider::internet);
    seeker.enumerate(kLoopbackAddress, port, kApplicationGuid);
    std::vector<platform::FoundSession> found;
    // The lambda stores each result in found, so the list that ended the wait is the one examined
    // afterwards.
    ASSERT_TRUE(waitUntil([&] { return !(found = seeker.heldSessions()).empty(); }));
    // This reference points into found and is valid only until found is assigned again by the LAN
    // search below.
    const platform::SessionInfo& info = found[0].info;
    EXPECT_EQ(info.flags, 0x44u);
    EXPECT_EQ(info.user[0], 0x0102u);
    EXPECT_EQ(info.user[1], 5u);
    // 12 << 8 | 7 is 3079, the frag and time limits given to hostHere packed into one word.
    EXPECT_EQ(info.user[2], 12u << 8 | 7u);
    uint32_t self = 0;
    ASSERT_TRUE(platform::parseDottedIpv4(localAddressText, self));
    EXPECT_EQ(info.user[3], self);

    platform::SessionNetwork& peer = joinPeer("peer", info.instance);
    // Slot 0 is the host's own, so an active slot 1 shows that the peer's join was handled before
    // the provider is reopened.
    ASSERT_TRUE(pumpUntil([] { return playerSlots[1].active == 1; }));
    ASSERT_EQ(openProvider(PROVIDER_IPX, nullptr), 1);
    platform::SessionEvent e;
    // Other events may come before the close message, so the loop discards them until it sees a
    // close with value 1 or no further event arrives.
    bool closed = false;
    while (!closed && nextEvent(peer, e)) closed = e.kind == platform::SessionEvent::message && e.data[0] == NETMSG_CLOSE && e.data[4] == 1;
    EXPECT_TRUE(closed) << "the old session's players heard of its end";

    ASSERT_EQ(hostHere("lan", 0, 8, 0, 10, 10), 1);
    platform::SessionNetwork lanSeeker(platform::SessionProvider::lan);
    lanSeeker.enumerate(kLoopbackAddress, port, kApplicationGuid);
    ASSERT_TRUE(waitUntil([&] { return !(found = lanSeeker.heldSessions()).empty(); }));
    EXPECT_EQ(found[0].info.user[3], 0u) << "a LAN session carries no address";
}

TEST_F(StationFixture, LocalAddressPrefersTheLobbySocketThenAnInterface) {
    // The hook returns 1 when it has filled in the address and 0 to let the interface lookup
    // decide.
    lobbySocketAddress = [](char dotted[16]) {
        std::strcpy(dotted, "10.1.2.3");
        return 1;
    };
    readLocalAddress();
    EXPECT_STREQ(localAddressText, "10.1.2.3");
    lobbySocketAddress = [](char[16]) { return 0; };
    // Must run while the hook returning 0 is still installed, since that is the fallback being
    // tested.
    readLocalAddress();
    lobbySocketAddress = nullptr;
    // An interface's own address, never the loopback entry of the host's name; 127.0.0.1
    // only on a machine without any interface.
    char expected[16] = "127.0.0.1";
    // A result of 0 means no interface was found and leaves the loopback text as the expectation.
    if (uint32_t first = platform::firstInterfaceIpv4()) platform::formatDottedIpv4(first, expected);
    EXPECT_STREQ(localAddressText, expected);

    EXPECT_EQ(resolveHost("127.0.0.1"), 1);
    EXPECT_STREQ(resolvedAddress, "127.0.0.1");
    EXPECT_EQ(resolveHost("no-such-host.invalid"), 0);
    // A failed lookup clears the address left by the previous success.
    EXPECT_STREQ(resolvedAddress, "");
    EXPECT_EQ(sessionPort(), port);
    // 99999 is beyond the largest port, 65535, so the whole address is refused.
    EXPECT_EQ(openProvider(PROVIDER_TCPIP, "127.0.0.1:99999"), 0);
    EXPECT_EQ(openProvider(PROVIDER_TCPIP, "127.0.0.1:4000"), 1);
    EXPECT_EQ(enumerationPort, 4000);
    EXPECT_EQ(enumerationAddress, kLoopbackAddress);
}

}  // namespace
