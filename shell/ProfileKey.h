#pragma once
#include <cstdint>

// The first record's key of the character profile transform, shared by the game and the
// content compiler: profile files written with one value can only be read with the same value.
inline constexpr uint8_t kProfileKey = 0x5C;
