/*
 * Points the battle runtime's hooks at functions that take the Console as an argument: four
 * captureless lambdas forward to its methods, and playAutoPlayFrame is set directly. A repeated
 * call sets the same hooks again.
 */
#include "battle/BattleInstall.h"

#include "battle/ConsolePlayback.h"
#include "world/BattleRuntime.h"
#include "world/Console.h"

void installBattle() {
    battleRuntime.processGameMode = [](Console& console) { return console.processGameMode(); };
    battleRuntime.processShowroomMode = [](Console& console) { return console.runShowroomFrame(); };
    battleRuntime.processAutoPlayMode = playAutoPlayFrame;
    battleRuntime.sendStatusBy = [](Console& console, int slot) { console.sendStatusBy(slot); };
    battleRuntime.receiveBattleMessageBy = [](Console& console, int sender, int length, const uint8_t* message) {
        console.receiveBattleMessageBy(sender, length, message);
    };
}
