// The packet channel: numbering, gaps, round robin and resend requests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// A jump ahead counts one gap; a number among the 32 before the expected one (taken before or
// late) is delivered, counts none and leaves the numbering where it was.
TEST_F(Channel, GapsAreCountedAndEveryRecordDelivered) {
    int slot = -1;
    uint8_t record[64];
    const struct {
        uint8_t sequence;
        int gaps;      // gapCount after it
        int expected;  // the next expected number after it
        bool afterLoss = false;  // records of the slot were lost here before it
    } steps[] = {
        {5, 0, 6},   {6, 0, 7},   {9, 1, 10},
        {9, 1, 10},             // taken again: a resend or a replay
        {7, 1, 10},             // late
        {10, 1, 11}, {60, 2, 61},
        {29, 2, 61},            // 31 before the expected one
        {28, 3, 29},            // 32 before it: a jump ahead
        {27, 3, 29, true},      // late, and what was lost here waits for the next jump
        {40, 3, 41},            // lost here: no gap
        {127, 4, 0}, {0, 4, 1},
    };
    for (const auto& s : steps) {
        arrive(2, s.sequence);
        if (s.afterLoss) playerSlots[2].afterLoss = 1;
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

// A sender that keeps on repeating its recent numbers between new ones never fills its window.
TEST_F(Channel, RepeatedNumbersAreNoGapsOfTheirSender) {
    int slot = -1;
    uint8_t record[64];
    for (int n = 0; n < 2 * kGapWindow; ++n) {
        for (int repeat : {0, 7}) {
            if (n < repeat) continue;
            arrive(2, static_cast<uint8_t>((n - repeat) & 127));
            ASSERT_EQ(receive(slot, record), 1);
        }
    }
    EXPECT_EQ(senderGaps[2].gaps, 0);
    EXPECT_EQ(pnGapCount(), 0);
}

// After records 0 to 126 a run of lost ones: whatever its length the next record is one gap and
// the numbering goes on after it, though from 96 lost on its number wraps into the 32 before
// the expected one. A repeat of it, or of a record from before the loss, is no further gap.
TEST_F(Channel, ALongLossIsOneGapAndRepeatsAreNone) {
    uint32_t content = 0;  // each record of the sender its own bytes, as battle records are
    auto deliver = [&](int number, uint32_t body) {
        arrive(2, static_cast<uint8_t>(number));
        std::memcpy(playerSlots[2].data + 2, &body, sizeof body);
        int slot = -1;
        uint8_t record[64];
        EXPECT_EQ(receive(slot, record), 1);
    };
    for (int lost = 1; lost <= 127; ++lost) {
        SCOPED_TRACE(testing::Message() << lost << " lost");
        pnInit(1);
        std::vector<uint32_t> sent(128);
        for (int n = 0; n < 127; ++n) deliver(n, sent[n] = ++content);
        ASSERT_EQ(pnGapCount(), 0);
        const int next = (127 + lost) & 127;
        const uint32_t after = ++content;
        deliver(next, after);
        EXPECT_EQ(pnGapCount(), 1);
        EXPECT_EQ(sequenceNumbers[2], (next + 1) & 127);
        const struct {
            int number;
            uint32_t body;
        } repeats[] = {{next, after}, {126, sent[126]}, {(next + 127) & 127, sent[(next + 127) & 127]}};
        for (const auto& r : repeats) {
            // The last record before the loss is a repeat while among the 32 before the
            // expected one (further back a number is a jump ahead); after 127 lost it is the
            // record after the loss.
            if (r.number == 126 && (((next - 126) & 127) >= kRepeatWindow || next == 126)) continue;
            deliver(r.number, r.body);
            EXPECT_EQ(pnGapCount(), 1) << "repeat of " << r.number;
            EXPECT_EQ(sequenceNumbers[2], (next + 1) & 127) << "repeat of " << r.number;
        }
        deliver((next + 1) & 127, ++content);
        EXPECT_EQ(pnGapCount(), 1) << "the record after it is in order";
    }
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

// A resend request (from slot 1) for this station's record 12 in a station hosting as slot
// 3, or 4.
void askForRecord12(int mine) {
    PlayerSlot& s = playerSlots[1];
    s.waiting = 1;
    s.data[0] = 128 + 12;
    s.data[1] = 3;
    int slot = -1, size = 0;
    uint8_t record[64];
    EXPECT_EQ(pnReceivePacketData(&slot, &size, record), 2) << mine;
    EXPECT_EQ(sequenceNumbers[1], -1) << "a request does not move the expected number";
}

// How many of this station's records marked 0x5a the peer heard before the marker (0xee).
int answersHeard(platform::SessionNetwork& peer) {
    platform::SessionEvent e;
    int heard = 0;
    while (nextEvent(peer, e))
        if (e.kind == platform::SessionEvent::message && e.size == 73) {
            if (e.data[10] == 0xee) return heard;
            if (e.data[10] == 0x5a) {
                EXPECT_EQ(e.data[9], 12);
                ++heard;
            }
        }
    ADD_FAILURE() << "no marker";
    return heard;
}

struct Resend : HostingStation {
    platform::SessionNetwork* peer = nullptr;
    void SetUp() override {
        HostingStation::SetUp();
        peer = &joinPeer("peer", instance);
        ASSERT_TRUE(pumpUntil([] { return playerSlots[1].active == 1; }));
        platform::SessionEvent e;
        while (nextEvent(*peer, e, 200)) {
        }
        pnInit(1);
    }
    void TearDown() override {
        mySlot = 0;
        HostingStation::TearDown();
    }
    // This station, as slot mine, sends its records 0 to count - 1 (12 marked 0x5a).
    void sendRecords(int mine, int count) {
        mySlot = static_cast<uint8_t>(mine);
        for (int n = 0; n < count; ++n) {
            uint8_t record[64] = {0, static_cast<uint8_t>(n == 12 ? 0x5a : 0)};
            ASSERT_EQ(pnSendPacketData(64, record), 1);
        }
    }
    void sendMarker() {
        uint8_t record[64] = {0, 0xee};
        ASSERT_EQ(pnSendPacketData(64, record), 1);
    }
};

// A request is answered only by the slot it names, with the record as it went out.
TEST_F(Resend, ARequestIsAnsweredByTheSlotItNames) {
    for (int mine : {3, 4}) {
        pnInit(1);
        sendRecords(mine, 13);
        askForRecord12(mine);
        sendMarker();
        EXPECT_EQ(answersHeard(*peer), mine == 3 ? 2 : 1) << mine << ": the record, and its answer only at slot 3";
    }
}

// A requester gets a few answers at once, then the requests are refused; one that keeps on
// is dropped by the host.
TEST_F(Resend, AnswersAreBoundedAndARequesterThatKeepsOnIsDropped) {
    platform::setCounterSource({[] { return uint64_t(1000); }, [](uint64_t& v) {
                                    v = 5000;  // the clock stands: no answer comes back with time
                                    return true;
                                }});
    sendRecords(3, 13);
    for (int i = 0; i < kResendAnswersPerSecond; ++i) askForRecord12(3);
    EXPECT_EQ(sessionNetwork()->playerCount(), 2);
    for (int i = 0; i + 1 < kResendRefusalLimit; ++i) askForRecord12(3);
    sendMarker();
    EXPECT_EQ(answersHeard(*peer), 1 + kResendAnswersPerSecond);
    EXPECT_EQ(sessionNetwork()->playerCount(), 2) << "dropped before its limit";
    askForRecord12(3);
    platform::setCounterSource({});
    EXPECT_TRUE(pumpUntil([&] { return peer->hostPlayerId() == 0; })) << "the requester is still in";
}

// Only a record among the last 32 sent is answered: an older one would be no repeat anywhere.
TEST_F(Resend, OnlyARecentRecordIsAnswered) {
    const struct {
        int sent;
        int answers;
    } cases[] = {{12, 0}, {13, 1}, {12 + kRepeatWindow, 1}, {13 + kRepeatWindow, 0}};
    for (const auto& c : cases) {
        pnInit(1);
        sendRecords(3, c.sent);
        askForRecord12(3);
        sendMarker();
        const int originals = c.sent > 12 ? 1 : 0;
        EXPECT_EQ(answersHeard(*peer), originals + c.answers) << c.sent << " sent";
    }
}

}  // namespace
