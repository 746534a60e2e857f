#include "world/BattleRuntime.h"

#include "world/Console.h"

BattleRuntime battleRuntime;

int Console::processGameMode() { return battleRuntime.processGameMode ? battleRuntime.processGameMode(*this) : 0; }

int Console::processShowroomMode() {
    return battleRuntime.processShowroomMode ? battleRuntime.processShowroomMode(*this) : 0;
}

int Console::processAutoPlayMode() {
    return battleRuntime.processAutoPlayMode ? battleRuntime.processAutoPlayMode(*this) : 0;
}

void Console::sendStatusBy(int slot) {
    if (battleRuntime.sendStatusBy) battleRuntime.sendStatusBy(*this, slot);
}

void Console::receiveBattleMessageBy(const uint8_t* record, int sender, int length) {
    if (battleRuntime.receiveBattleMessageBy) battleRuntime.receiveBattleMessageBy(*this, record, sender, length);
}
