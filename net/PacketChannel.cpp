#include "net/PacketChannel.h"

#include <cstring>

#include "engine/ClassTag.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"

uint8_t sentRecords[16][kSequenceCount][64];
int sequenceNumbers[16];
int scanSlot = 0;
int gapCount = 0;

namespace {

void writeI32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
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
            if (out[1] == mySlot) sendRecord(sentRecords[mySlot % 16][out[0] & 127]);
            return 2;
        }
        int sequence = out[0] & 127;
        int& expected = sequenceNumbers[scanSlot];
        if (expected != -1 && sequence != expected) ++gapCount;
        expected = (sequence + 1) & 127;
        return 1;
    }
    return 0;
}

int pnIsActive() { return networkActive; }
int pnIsSendEnabled() { return sendEnabled; }
int pnIsSessionClosed() { return sessionClosed; }
int pnGetMySlot() { return mySlot; }
int pnIsPeerActive(int slot) { return slot >= 0 && slot < kPlayerSlotCount ? playerSlots[slot].active : 0; }
void pnResetGapCount() { gapCount = 0; }
int pnGapCount() { return gapCount; }
