// Session messages as the receive loop takes them, and the records the packet channel then
// hands out: any bytes from any sender leave the slot table, the chat line and every sender's
// gap window sound. The top bit of the sender's last byte says that messages of the sender
// were lost before this one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t sender = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const bool afterLoss = (data[3] & 0x80) != 0;
    receiveSessionMessage(sender, data + 4, static_cast<int>(size - 4 > 2000 ? 2000 : size - 4), afterLoss);
    for (const PlayerSlot& s : playerSlots)
        if ((s.waiting && s.size != kPacketRecordSize) || (s.waiting && !s.active)) std::abort();
    if (chatLineReady && !lastChatLine) std::abort();

    networkActive = 1;
    int slot = -1, length = 0;
    uint8_t record[64];
    for (int taken = 0; taken < 32 && pnReceivePacketData(&slot, &length, record) != 0; ++taken)
        if (slot < 0 || slot >= kPlayerSlotCount || length != kPacketRecordSize) std::abort();
    networkActive = 0;
    for (const SenderGaps& g : senderGaps)
        if (g.records < 0 || g.records > kGapWindow || g.gaps < 0 || g.gaps > g.records || g.next < 0 ||
            g.next >= kGapWindow)
            std::abort();
    for (int n : sequenceNumbers)
        if (n < -1 || n > 127) std::abort();
    return 0;
}
