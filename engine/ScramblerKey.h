#pragma once
#include <cstdint>

// The one constant of the data-file scrambler, shared by the game and the content compiler.
// Files written with one value can only be read with the same value.
inline constexpr uint8_t kScramblerKey = 0xA7;
