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
