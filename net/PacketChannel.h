#pragma once
#include <cstdint>

// The packet channel: fixed 64-byte records to all other stations, unguaranteed, numbered with
// a 7-bit sequence per sender; the last 128 sent are kept to answer resend requests, and the
// gaps in the others' numbering are counted as the link's quality.
inline constexpr int kSequenceCount = 128;
inline constexpr int kResendFlag = 0x80;

extern uint8_t sentRecords[16][kSequenceCount][64];
extern int sequenceNumbers[16];  // mySlot: the next to send; the others: the next expected; -1 unknown
extern int scanSlot;
extern int gapCount;

// Each sender's gaps are its own: of its last kGapWindow records, how many followed a gap in its
// numbering. A sender with kUnstableGaps of them has a failing link. The host drops such a
// sender, as it drops a flooder; a joiner's own link fails when the host's records do, or when
// most senders fail at once while the host's records gap too.
inline constexpr int kGapWindow = 160;
inline constexpr int kUnstableGaps = 128;
inline constexpr int kGapSample = 4;  // records of the host that show whether they gap

// A number among the kRepeatWindow before the one expected next is no loss when it is the
// record taken before under that number (a resend or a replay), or a number not taken (a late
// record): it is delivered, counts no gap and leaves the expected number where it is. Another
// record under a number taken before is the next lap's: after a run of 96 to 127 lost records
// the numbering has wrapped into the window, and that is one gap like any other jump.
inline constexpr int kRepeatWindow = 32;

struct SenderGaps {
    uint32_t dpid;               // the player whose records these are; another in the slot starts anew
    uint8_t window[kGapWindow];  // 1: that record followed a gap
    int next;
    int records;     // in the window, up to kGapWindow
    int gaps;        // records of the window that followed a gap
    int sinceReset;  // gaps since pnResetGapCount
    uint64_t taken[2];  // by number, this lap: the record was taken
    uint64_t digest[kSequenceCount];  // by number: what the record taken under it held
};
extern SenderGaps senderGaps[16];

// Resend requests are answered to each requester (by slot) at most kResendAnswersPerSecond a
// second, and only for a record among the last kRepeatWindow this station sent, so that an
// answer is a repeat wherever the original arrived. What is refused is the requester's: the
// host drops one with kResendRefusalLimit refusals. No station of this system asks, and a host
// never relays a joiner's request.
inline constexpr int kResendAnswersPerSecond = 4;
inline constexpr int kResendRefusalLimit = 8;

// mode 1: this station plays and may send; 0: it waits for its slot or only watches.
void pnInit(int mode);
void pnPump();
// 1 sent; 0 when this station may not send. A size other than 64 ends the program.
int pnSendPacketData(int size, const void* record);
// 0 nothing waiting; 1 a record delivered; 2 a resend request taken (not a battle message).
int pnReceivePacketData(int* slot, int* size, void* buffer);

int pnIsActive();
int pnIsSendEnabled();
int pnIsSessionClosed();
int pnGetMySlot();
int pnIsPeerActive(int slot);
void pnResetGapCount();
int pnGapCount();
// The gaps in one slot's records since the last reset.
int pnGapCountOf(int slot);
// 1 when this station's own link to the session fails (never at the host).
int pnIsLinkUnstable();
