// Session messages as the receive loop takes them: any bytes from any sender leave the slot
// table and the chat line sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/SessionMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t sender = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    receiveSessionMessage(sender, data + 4, static_cast<int>(size - 4 > 2000 ? 2000 : size - 4));
    for (const PlayerSlot& s : playerSlots)
        if ((s.waiting && s.size != kPacketRecordSize) || (s.waiting && !s.active)) std::abort();
    if (chatLineReady && !lastChatLine) std::abort();
    return 0;
}
