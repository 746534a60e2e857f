// The packet channel: numbering, gaps, round robin and resend requests.
#include <gtest/gtest.h>

#include "tests/support/ErrorCapture.h"
#include "tests/unit/net/StationFixture.h"

namespace {

// Channel state of a station in a session, without the transport.
struct Channel : ::testing::Test {
    void SetUp() override {
        clearPlayerSlots();
        networkActive = 1;
        mySlot = 1;
        pnInit(1);
    }
    void TearDown() override {
        networkActive = 0;
        clearPlayerSlots();
        mySlot = 0;
        sendEnabled = 0;
    }
    static void arrive(int slot, uint8_t first, uint8_t second = 0) {
        PlayerSlot& s = playerSlots[slot];
        s.active = 1;
        s.dpid = 100 + static_cast<uint32_t>(slot);
        s.waiting = 1;
        s.size = 64;
        s.data[0] = first;
        s.data[1] = second;
    }
    static int receive(int& slot, uint8_t* record) {
        int size = 0;
        return pnReceivePacketData(&slot, &size, record);
    }
};

TEST_F(Channel, SentRecordsAreNumberedAndKept) {
    uint8_t record[64] = {0xff, 42};
    sequenceNumbers[1] = 127;
    ASSERT_EQ(pnSendPacketData(64, record), 1);
    ASSERT_EQ(pnSendPacketData(64, record), 1);
    EXPECT_EQ(sentRecords[1][127][0], 127);
    EXPECT_EQ(sentRecords[1][0][0], 0) << "the number wraps after 127, bit 7 clear";
    EXPECT_EQ(sentRecords[1][0][1], 42);
    EXPECT_EQ(sequenceNumbers[1], 1);
}

TEST_F(Channel, GapsAreCountedAndEveryRecordDelivered) {
    int slot = -1;
    uint8_t record[64];
    const struct {
        uint8_t sequence;
        int gaps;      // gapCount after it
        int expected;  // the next expected number after it
    } steps[] = {{5, 0, 6}, {6, 0, 7}, {9, 1, 10}, {9, 2, 10}, {10, 2, 11}, {127, 3, 0}, {0, 3, 1}};
    for (const auto& s : steps) {
        arrive(2, s.sequence);
        ASSERT_EQ(receive(slot, record), 1) << int(s.sequence);
        EXPECT_EQ(slot, 2);
        EXPECT_EQ(record[0], s.sequence);
        EXPECT_EQ(pnGapCount(), s.gaps) << int(s.sequence);
        EXPECT_EQ(sequenceNumbers[2], s.expected) << int(s.sequence);
    }
    EXPECT_EQ(receive(slot, record), 0);
    pnResetGapCount();
    EXPECT_EQ(pnGapCount(), 0);
}

TEST_F(Channel, SlotsAreServedRoundRobin) {
    int slot = -1;
    uint8_t record[64];
    arrive(5, 1);
    arrive(2, 1);
    ASSERT_EQ(receive(slot, record), 1);
    EXPECT_EQ(slot, 2);
    ASSERT_EQ(receive(slot, record), 1);
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(receive(slot, record), 0);
    EXPECT_EQ(scanSlot, 5) << "a full empty round ends where it began";
    playerSlots[7].waiting = 1;  // a waiting record of an inactive slot is not handed out
    EXPECT_EQ(receive(slot, record), 0);
}

TEST_F(Channel, OnlyAStationWithItsSlotSends) {
    uint8_t record[64] = {};
    pnInit(0);
    EXPECT_EQ(pnSendPacketData(64, record), 0);
    EXPECT_EQ(pnIsSendEnabled(), 0);
    pnInit(1);
    EXPECT_EQ(terminationOf([&] { pnSendPacketData(63, record); }),
              "incorrect packet data size(63/64) - pnSendPacketData()");
}

// A resend request is answered only by the slot it names.
TEST_F(HostingStation, AResendRequestIsAnsweredByTheSlotItNames) {
    platform::SessionNetwork& peer = joinPeer("peer", instance);
    ASSERT_TRUE(pumpUntil([] { return playerSlots[1].active == 1; }));
    platform::SessionEvent e;
    while (nextEvent(peer, e, 200)) {
    }
    pnInit(1);
    for (int mine : {3, 4}) {
        mySlot = static_cast<uint8_t>(mine);
        sentRecords[3][12][0] = 12;
        sentRecords[3][12][1] = 0x5a;
        PlayerSlot& s = playerSlots[1];
        s.waiting = 1;
        s.data[0] = 128 + 12;
        s.data[1] = 3;
        int slot = -1, size = 0;
        uint8_t record[64];
        EXPECT_EQ(pnReceivePacketData(&slot, &size, record), 2) << mine;
        EXPECT_EQ(sequenceNumbers[1], -1) << "a request does not move the expected number";
        bool heard = nextEvent(peer, e, mine == 3 ? 5000 : 300);
        EXPECT_EQ(heard, mine == 3) << mine;
        if (heard) {
            ASSERT_EQ(e.size, 73);
            EXPECT_EQ(e.data[4], 3);
            EXPECT_EQ(e.data[9], 12);
            EXPECT_EQ(e.data[10], 0x5a);
        }
    }
    mySlot = 0;
}

}  // namespace
