#include "world/MissionMessageRing.h"

namespace {
// The slot of a running count; a count that wrapped past INT_MAX stays inside the ring.
int slotOf(int32_t count) { return static_cast<int>(static_cast<uint32_t>(count) % MissionMessageRing::kCapacity); }
}  // namespace

void MissionMessageRing::clear() {
    writeCount = 0;
    readCount = 0;
}

void MissionMessageRing::addBy(int speaker, int text, int valueA, int valueB) {
    messages[slotOf(writeCount)] = {speaker, text, valueA, valueB, valueB};
    writeCount = static_cast<int32_t>(static_cast<uint32_t>(writeCount) + 1u);
    if (slotOf(writeCount) == slotOf(readCount))
        readCount = static_cast<int32_t>(static_cast<uint32_t>(readCount) + 1u);
}

const MissionMessage& MissionMessageRing::at(int count) const { return messages[slotOf(count)]; }
