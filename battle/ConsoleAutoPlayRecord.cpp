#include <cstring>

#include "battle/BattleMessage.h"
#include "world/Console.h"
#include "world/ConsoleFiles.h"

void Console::appendAutoPlayRecordBy(int slot, int length, const uint8_t* message) {
    if (!isRecording || !autoPlayFile || length != kBattleMessageSize) return;
    AutoPlayRecord record{};
    record.clock = autoPlayClock;
    record.slot = slot;
    record.length = length;
    std::memcpy(record.message, message, sizeof record.message);
    // A write error loses the record; the battle goes on.
    writeAutoPlayRecord(record, autoPlayFile);
}
