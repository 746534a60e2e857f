#include "net/PacketChannel.h"

#include <algorithm>
#include <cstring>

#include "engine/ClassTag.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "platform/base/Counter.h"

uint8_t sentRecords[16][kSequenceCount][64];
int sequenceNumbers[16];
int scanSlot = 0;
int gapCount = 0;
SenderGaps senderGaps[16];

namespace {

// What each requester (by slot) has left of its resend answers, and how often it was refused.
struct ResendAnswers {
    uint32_t dpid;
    bool started;
    double left;
    uint64_t last;  // counter value of the last request
    int refused;
};
ResendAnswers resendAnswers[16];
int sentSinceInit = 0;  // records this station sent since pnInit, up to kRepeatWindow

void writeI32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

void forgetGaps(SenderGaps& g) {
    const uint32_t dpid = g.dpid;
    g = SenderGaps{};
    g.dpid = dpid;
}

// One record of the sender into its window; true when its window now fails.
bool takeIntoWindow(SenderGaps& g, bool gap) {
    if (g.records == kGapWindow) g.gaps -= g.window[g.next];
    else ++g.records;
    g.window[g.next] = gap ? 1 : 0;
    g.gaps += g.window[g.next];
    g.next = (g.next + 1) % kGapWindow;
    if (gap) ++g.sinceReset;
    return g.gaps >= kUnstableGaps;
}

void markTaken(SenderGaps& g, int number, bool taken) {
    const uint64_t bit = uint64_t(1) << (number & 63);
    if (taken)
        g.taken[number >> 6] |= bit;
    else
        g.taken[number >> 6] &= ~bit;
}

bool wasTaken(const SenderGaps& g, int number) { return (g.taken[number >> 6] >> (number & 63)) & 1; }

// FNV-1a over the record after its number: a repeat holds the same bytes, the next lap's record
// under that number does not.
uint64_t digestOf(const uint8_t* record) {
    uint64_t h = 14695981039346656037ull;
    for (int i = 1; i < kPacketRecordSize; ++i) h = (h ^ record[i]) * 1099511628211ull;
    return h;
}

// Whether this station answers the requester in slot (player dpid) with its record number; a
// refusal is counted against the requester, which the host drops past the limit.
bool answersRequest(int slot, uint32_t dpid, int number) {
    ResendAnswers& r = resendAnswers[slot];
    if (r.dpid != dpid) r = ResendAnswers{dpid, false, 0.0, 0, 0};
    uint64_t now = 0;
    platform::readCounter(now);
    if (!r.started) {
        r.started = true;
        r.left = kResendAnswersPerSecond;
    } else if (now > r.last) {
        const double seconds = double(now - r.last) / double(platform::counterFrequency());
        r.left = std::min<double>(kResendAnswersPerSecond, r.left + seconds * kResendAnswersPerSecond);
    }
    r.last = now;
    const int next = sequenceNumbers[mySlot % 16];
    const bool recent = next >= 0 && ((next - 1 - number) & 127) < std::min(sentSinceInit, kRepeatWindow);
    if (recent && r.left >= 1.0) {
        r.left -= 1.0;
        return true;
    }
    if (++r.refused >= kResendRefusalLimit && isSessionHost) {
        dropSessionPlayer(dpid);
        r.refused = 0;
    }
    return false;
}

void sendRecord(const uint8_t* record) {
    packetMessage[4] = mySlot;
    writeI32(packetMessage + 5, kPacketRecordSize);
    std::memcpy(packetMessage + kPacketHeaderSize, record, kPacketRecordSize);
    sendSessionMessage(packetMessage, 0, kPacketMessageSize);
}

}  // namespace

void pnInit(int mode) {
    sendEnabled = mode == 1 ? 1 : 0;
    for (int& n : sequenceNumbers) n = -1;
    scanSlot = 0;
    gapCount = 0;
    for (SenderGaps& g : senderGaps) g = SenderGaps{};
    for (ResendAnswers& r : resendAnswers) r = ResendAnswers{};
    sentSinceInit = 0;
}

void pnPump() {
    if (networkActive) pumpReceive();
}

int pnSendPacketData(int size, const void* record) {
    if (!sendEnabled) return 0;
    if (size != kPacketRecordSize)
        errorTermination("incorrect packet data size(%d/%d) - pnSendPacketData()", size, kPacketRecordSize);
    int slot = mySlot % 16;
    int n = sequenceNumbers[slot] < 0 ? 0 : sequenceNumbers[slot];
    uint8_t numbered[kPacketRecordSize];
    std::memcpy(numbered, record, kPacketRecordSize);
    numbered[0] = static_cast<uint8_t>(n);
    std::memcpy(sentRecords[slot][n], numbered, kPacketRecordSize);
    sequenceNumbers[slot] = (n + 1) & 127;
    if (sentSinceInit < kRepeatWindow) ++sentSinceInit;
    sendRecord(numbered);
    return 1;
}

int pnReceivePacketData(int* slot, int* size, void* buffer) {
    if (!networkActive) return 0;
    for (int tried = 0; tried < kPlayerSlotCount; ++tried) {
        PlayerSlot& s = playerSlots[scanSlot];
        if (!s.active || !s.waiting) {
            scanSlot = (scanSlot + 1) % kPlayerSlotCount;
            continue;
        }
        auto* out = static_cast<uint8_t*>(buffer);
        std::memcpy(out, s.data, kPacketRecordSize);
        if (slot) *slot = scanSlot;
        if (size) *size = kPacketRecordSize;
        s.waiting = 0;
        if (out[0] & kResendFlag) {
            if (sendEnabled && out[1] == mySlot && answersRequest(scanSlot, s.dpid, out[0] & 127))
                sendRecord(sentRecords[mySlot % 16][out[0] & 127]);
            return 2;
        }
        SenderGaps& g = senderGaps[scanSlot];
        if (g.dpid != s.dpid) {  // another station holds the slot now: its numbering is its own
            if (g.dpid != 0) sequenceNumbers[scanSlot] = -1;
            g = SenderGaps{};
            g.dpid = s.dpid;
        }
        int sequence = out[0] & 127;
        int& expected = sequenceNumbers[scanSlot];
        const uint64_t digest = digestOf(out);
        bool gap = false;
        if (expected == -1) {
            g.taken[0] = g.taken[1] = 0;
            expected = (sequence + 1) & 127;
            s.afterLoss = 0;
        } else if (((expected - 1 - sequence) & 127) < kRepeatWindow &&
                   (!wasTaken(g, sequence) || g.digest[sequence] == digest)) {
            // A resend, a replay or a late record: no loss, and the numbering goes on as it was.
        } else {
            // Records this station lost itself say nothing of the link.
            gap = sequence != expected && !s.afterLoss;
            s.afterLoss = 0;
            for (int skipped = expected; skipped != sequence; skipped = (skipped + 1) & 127) markTaken(g, skipped, false);
            expected = (sequence + 1) & 127;
        }
        markTaken(g, sequence, true);
        g.digest[sequence] = digest;
        if (gap) ++gapCount;
        if (takeIntoWindow(g, gap) && isSessionHost) {
            dropSessionPlayer(s.dpid);
            forgetGaps(g);
        }
        return 1;
    }
    return 0;
}

int pnIsActive() { return networkActive; }
int pnIsSendEnabled() { return sendEnabled; }
int pnIsSessionClosed() { return sessionClosed; }
int pnGetMySlot() { return mySlot; }
int pnIsPeerActive(int slot) { return slot >= 0 && slot < kPlayerSlotCount ? playerSlots[slot].active : 0; }
void pnResetGapCount() {
    gapCount = 0;
    for (SenderGaps& g : senderGaps) g.sinceReset = 0;
}
int pnGapCount() { return gapCount; }
int pnGapCountOf(int slot) { return slot >= 0 && slot < kPlayerSlotCount ? senderGaps[slot].sinceReset : 0; }

int pnIsLinkUnstable() {
    // The host is the session: each joiner's gaps are that joiner's link, and the host drops it.
    if (isSessionHost) return 0;
    const SenderGaps& host = senderGaps[0];
    if (host.gaps >= kUnstableGaps) return 1;
    // Every record comes through the host, so the host's own records tell this link from the
    // senders that gap of themselves.
    const bool hostGaps = host.records >= kGapSample && 2 * host.gaps >= host.records;
    if (!hostGaps) return 0;
    int senders = 0;
    int failing = 0;
    for (int slot = 0; slot < kPlayerSlotCount; ++slot) {
        if (sendEnabled && slot == mySlot) continue;
        if (!playerSlots[slot].active || senderGaps[slot].records == 0) continue;
        ++senders;
        if (senderGaps[slot].gaps >= kUnstableGaps) ++failing;
    }
    return 2 * failing > senders ? 1 : 0;
}
