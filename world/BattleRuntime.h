#pragma once
#include <cstdint>

class Console;

// What the world reaches of the battle runtime, a floor above it: the drivers of modes 2 to 4
// and the services the loading process calls. The battle runtime fills the table when it
// starts up. An empty driver returns 0 (the stage is left); an empty service does nothing.
struct BattleRuntime {
    int (*processGameMode)(Console& console) = nullptr;
    int (*processShowroomMode)(Console& console) = nullptr;
    int (*processAutoPlayMode)(Console& console) = nullptr;
    void (*sendStatusBy)(Console& console, int slot) = nullptr;
    void (*receiveBattleMessageBy)(Console& console, int sender, int length, const uint8_t* message) = nullptr;
};
extern BattleRuntime battleRuntime;
