/*
 * Forwards two Console mode drivers through one global table of function pointers, answering 0
 * while a pointer is null.
 */
#include "world/BattleRuntime.h"

#include "world/Console.h"

BattleRuntime battleRuntime;

int Console::processShowroomMode() {
    return battleRuntime.processShowroomMode ? battleRuntime.processShowroomMode(*this) : 0;
}

int Console::processAutoPlayMode() {
    return battleRuntime.processAutoPlayMode ? battleRuntime.processAutoPlayMode(*this) : 0;
}
