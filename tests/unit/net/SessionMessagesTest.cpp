// The receive loop and the player slots, with this process as a joiner or as the host.
#include <gtest/gtest.h>

#include "tests/unit/net/StationFixture.h"

namespace {

TEST_F(JoinedStation, PumpReceiveStoresOnlyWholeRecordsOfTheirOwnSlot) {
    platform::SessionNetwork& other = joinPeer("other", info.instance);
    uint32_t otherId = peerIds[0];
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fromHost;
        int slot;          // the slot to look at afterwards
        int32_t active;    // its state then
        uint32_t dpid;     // 0: the other joiner's id
        int32_t waiting;
        uint8_t first;     // its record's second byte when waiting
    } cases[] = {
        {"73 bytes are stored", packetBytes(2, 73, 0x11), false, 2, 1, 0, 1, 0x11},
        {"the second of two before a read is kept", packetBytes(2, 73, 0x22), false, 2, 1, 0, 1, 0x22},
        {"74 bytes touch no slot", packetBytes(4, 74, 0x33), false, 4, 0, 0, 0, 0},
        {"41 bytes only activate the slot", packetBytes(5, 41, 0x44), false, 5, 1, 0, 0, 0},
        {"slot 16 is dropped", packetBytes(16, 73, 0x55), false, 6, 0, 0, 0, 0},
        {"a slot held by another is not overwritten", packetBytes(2, 73, 0x66), true, 2, 1, 0, 1, 0x22},
    };
    int n = 0;
    for (const auto& c : cases) {
        sendFrom(c.fromHost ? host : other, c.bytes);
        std::string marker = "mark" + std::to_string(n++);
        sendFrom(other, chatBytes(marker));
        ASSERT_TRUE(pumpUntilChat(marker)) << c.what;
        const PlayerSlot& s = playerSlots[c.slot];
        EXPECT_EQ(s.active, c.active) << c.what;
        EXPECT_EQ(s.dpid, c.active ? (c.dpid ? c.dpid : otherId) : 0u) << c.what;
        EXPECT_EQ(s.waiting, c.waiting) << c.what;
        if (c.waiting) {
            EXPECT_EQ(s.size, 64) << c.what;
            EXPECT_EQ(s.data[1], c.first) << c.what;
        }
    }
    EXPECT_EQ(playerSlots[16 - 1].active, 0);
}

TEST_F(JoinedStation, OnlyTheHostHandsOutSlotsAndClosesTheSession) {
    platform::SessionNetwork& other = joinPeer("other", info.instance);
    EXPECT_EQ(pnIsSendEnabled(), 0);
    sendFrom(other, messageBytes(NETMSG_SLOT, {5, 0, 0, 0}));
    sendFrom(other, messageBytes(NETMSG_CLOSE, {1, 0, 0, 0}));
    sendFrom(other, chatBytes("after"));
    ASSERT_TRUE(pumpUntilChat("after"));
    EXPECT_EQ(sendEnabled, 0);
    EXPECT_EQ(sessionClosed, 0);
    EXPECT_EQ(getSessionCount(), 1);

    sendFrom(host, messageBytes(NETMSG_SLOT, {16, 0, 0, 0}));
    sendFrom(host, messageBytes(NETMSG_SLOT, {3, 0, 0, 0}));
    ASSERT_TRUE(pumpUntil([] { return sendEnabled == 1; }));
    EXPECT_EQ(pnGetMySlot(), 3);
    EXPECT_EQ(playerSlots[3].dpid, localPlayerDpid);

    sendFrom(host, messageBytes(NETMSG_CLOSE, {1, 0, 0, 0}));
    ASSERT_TRUE(pumpUntil([] { return sessionClosed == 1; }));
    EXPECT_EQ(getSessionCount(), 0);
    EXPECT_EQ(playerSlots[3].active, 0);
}

// The host's slot and close messages are taken as they come, each time: a second slot moves
// this station, a close with value 0 clears the slot table and leaves the session open (the
// next records fill it again), a close with 1 ends it.
TEST_F(JoinedStation, TheHostsSlotAndCloseMessagesAreTakenEachTime) {
    platform::SessionNetwork& other = joinPeer("other", info.instance);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fromHost;
        int mySlot;      // -1: this station may not send
        int otherSlot2;  // the other's slot 2 active here
        int closed;
    } steps[] = {
        {"slot 3", messageBytes(NETMSG_SLOT, {3, 0, 0, 0}), true, 3, 0, 0},
        {"slot 4 moves it", messageBytes(NETMSG_SLOT, {4, 0, 0, 0}), true, 4, 0, 0},
        {"the other's record", packetBytes(2, 73, 1), false, 4, 1, 0},
        {"close 0", messageBytes(NETMSG_CLOSE, {0, 0, 0, 0}), true, 4, 0, 0},
        {"the other's next record", packetBytes(2, 73, 2), false, 4, 1, 0},
        {"close 1", messageBytes(NETMSG_CLOSE, {1, 0, 0, 0}), true, 4, 0, 1},
    };
    int n = 0;
    for (const auto& step : steps) {
        sendFrom(step.fromHost ? host : other, step.bytes);
        const std::string marker = "step" + std::to_string(n++);
        sendFrom(step.fromHost ? host : other, chatBytes(marker));
        ASSERT_TRUE(pumpUntilChat(marker)) << step.what;
        EXPECT_EQ(sendEnabled ? pnGetMySlot() : -1, step.mySlot) << step.what;
        EXPECT_EQ(playerSlots[2].active, step.otherSlot2) << step.what;
        EXPECT_EQ(sessionClosed, step.closed) << step.what;
    }
    EXPECT_EQ(getSessionCount(), 0) << "a close empties the session list";
}

// A player the host says has left gives its slot back here; the session goes on.
TEST_F(JoinedStation, APlayerTheHostSaysLeftGivesItsSlotBack) {
    platform::SessionNetwork& other = joinPeer("other", info.instance);
    sendFrom(other, packetBytes(2, 73, 1));
    ASSERT_TRUE(pumpUntil([] { return playerSlots[2].active == 1; }));
    other.leave(500);
    ASSERT_TRUE(pumpUntil([] { return playerSlots[2].active == 0; }));
    EXPECT_EQ(sessionClosed, 0);
    sendFrom(host, chatBytes("still here"));
    EXPECT_TRUE(pumpUntilChat("still here"));
}

TEST_F(JoinedStation, ChatLinesNameTheSenderAndStayInsideTheMessage) {
    platform::SessionNetwork& other = joinPeer("other", info.instance);
    sendFrom(other, chatBytes("hi there"));
    ASSERT_TRUE(pumpUntilChat("hi there"));
    EXPECT_STREQ(lastChatLine, "other > hi there");
    // A text without its terminator ends with its message.
    std::vector<uint8_t> cut = messageBytes(NETMSG_CHAT, {0, 0, 0, 0, 0, 0, 0, 0});
    for (char c : std::string("unterminated")) cut.push_back(static_cast<uint8_t>(c));
    sendFrom(host, cut);
    ASSERT_TRUE(pumpUntilChat("unterminated"));
    EXPECT_STREQ(lastChatLine, "host > unterminated");
}

TEST_F(JoinedStation, LosingTheHostFreesSlotZeroAndClosesTheSession) {
    sendFrom(host, packetBytes(0, 73, 1));
    ASSERT_TRUE(pumpUntil([] { return playerSlots[0].active == 1; }));
    host.leave(500);
    ASSERT_TRUE(pumpUntil([] { return sessionClosed == 1; }));
    EXPECT_EQ(playerSlots[0].active, 0);
    EXPECT_EQ(pnIsSessionClosed(), 1);
}

TEST_F(HostingStation, JoinersTakeFreeSlotsFromTheJoinAndGiveThemBackOnLeaving) {
    static std::vector<int> counts;
    counts.clear();
    onHostedPlayerCountChanged = [](int players) { counts.push_back(players); };
    EXPECT_EQ(pnGetMySlot(), 0);
    EXPECT_EQ(playerSlots[0].dpid, localPlayerDpid);
    for (const char* name : {"a", "b", "c"}) joinPeer(name, instance);
    ASSERT_TRUE(pumpUntil([] { return playerSlots[3].active == 1; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(playerSlots[i + 1].dpid, peerIds[static_cast<size_t>(i)]);
        platform::SessionEvent e;
        do {
            ASSERT_TRUE(nextEvent(*peers[static_cast<size_t>(i)], e));
        } while (e.kind != platform::SessionEvent::message);
        ASSERT_EQ(e.size, 8);
        EXPECT_EQ(e.data[0], NETMSG_SLOT);
        EXPECT_EQ(e.data[4], i + 1);
        EXPECT_TRUE(e.guaranteed);
    }
    // Two leave before they ever sent a record: their slots are free for the next.
    peers[1]->leave(500);
    peers[0]->leave(500);
    ASSERT_TRUE(pumpUntil([] { return !slotUsed[1] && !slotUsed[2]; }));
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 4, 3, 2}));
    joinPeer("d", instance);
    ASSERT_TRUE(pumpUntil([&] { return playerSlots[1].active && playerSlots[1].dpid == peerIds[3]; }));
}

// A host on its way into the battle reads no messages, yet every newcomer gets its slot at
// once and a leaver gives its slot back; what the joiners sent meanwhile waits for the
// battle's receive loop.
TEST_F(HostingStation, NewcomersGetTheirSlotsBeforeTheHostPlays) {
    const auto slotGiven = [](platform::SessionNetwork& station) {
        platform::SessionEvent e;
        while (waitUntil([&] {
            answerJoins();
            return station.receive(e);
        }))
            if (e.kind == platform::SessionEvent::message && e.data[0] == NETMSG_SLOT) return static_cast<int>(e.data[4]);
        return -1;
    };
    platform::SessionNetwork& a = joinPeer("a", instance);
    EXPECT_EQ(slotGiven(a), 1);
    const std::vector<uint8_t> chat = chatBytes("early");
    ASSERT_TRUE(a.send(0, false, chat.data(), static_cast<int>(chat.size())));
    platform::SessionNetwork& b = joinPeer("b", instance);
    EXPECT_EQ(slotGiven(b), 2);
    EXPECT_EQ(playerSlots[2].dpid, peerIds[1]);
    EXPECT_EQ(chatLineReady, 0) << "no message is taken";
    b.leave(500);
    ASSERT_TRUE(waitUntil([] {
        answerJoins();
        return !slotUsed[2];
    }));
    EXPECT_TRUE(pumpUntilChat("early"));
}

TEST_F(HostingStation, AJoinerSpeaksOnlyForItsOwnSlot) {
    platform::SessionNetwork& a = joinPeer("a", instance);
    platform::SessionNetwork& b = joinPeer("b", instance);
    ASSERT_TRUE(pumpUntil([] { return playerSlots[2].active == 1; }));
    // Foreign slots, the host's own messages and resend requests are neither taken nor relayed.
    sendFrom(a, packetBytes(2, 73, 9));
    sendFrom(a, packetBytes(0, 73, 9));
    sendFrom(a, messageBytes(NETMSG_CLOSE, {1, 0, 0, 0}));
    sendFrom(a, packetBytes(1, 73, 0x80 + 1));  // its own slot asking slot 0x81 for record 1
    sendFrom(a, packetBytes(1, 73, 7));
    ASSERT_TRUE(pumpUntil([] { return playerSlots[1].waiting == 1; }));
    EXPECT_EQ(playerSlots[1].data[1], 7);
    EXPECT_EQ(playerSlots[2].waiting, 0);
    EXPECT_EQ(playerSlots[0].waiting, 0);
    EXPECT_EQ(sessionClosed, 0);
    // b hears only the good record, stamped with a's id.
    platform::SessionEvent e;
    do {
        ASSERT_TRUE(nextEvent(b, e));
    } while (!(e.kind == platform::SessionEvent::message && e.data[0] == NETMSG_PACKET));
    EXPECT_EQ(e.player, peerIds[0]);
    EXPECT_EQ(e.data[4], 1);
    EXPECT_EQ(e.data[kPacketHeaderSize], 7) << "the relay passed on a resend request";
    // Four more foreign records make eight: a is dropped and its slot freed.
    for (int i = 0; i < 4; ++i) sendFrom(a, packetBytes(3, 73, 9));
    ASSERT_TRUE(pumpUntil([] { return !slotUsed[1]; }));
    EXPECT_EQ(playerSlots[2].active, 1) << "the others play on";
}

TEST(PlayerSlots, AllocationTakesTheFirstFreeAndRunsOutAt16) {
    clearPlayerSlots();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(allocPlayerSlot(), i);
    EXPECT_EQ(allocPlayerSlot(), kNoFreeSlot);
    initPlayerSlot(5, 77);
    initPlayerSlot(9, 77);
    freePlayerSlot(77);
    EXPECT_EQ(allocPlayerSlot(), 5);
    EXPECT_EQ(allocPlayerSlot(), 9);
    sessionClosed = 0;
    initPlayerSlot(0, 12);
    freePlayerSlot(12);
    EXPECT_EQ(sessionClosed, 1) << "losing slot 0 ends the session";
    sessionClosed = 0;
    clearPlayerSlots();
}

}  // namespace
