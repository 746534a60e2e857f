#pragma once
#include <cstddef>
#include <cstdint>

// The pilot profile's block is kept scrambled in its file: byte i XORed with
// (profileScrambleStart + i) mod 256. Obfuscation against casual editing, not a secret; the
// game and the content compiler share the constant, so each reads what the other writes.
inline constexpr uint8_t profileScrambleStart = 0xA7;

// Scrambles or unscrambles (the same operation) the first length bytes of a block in place;
// any prefix of a block unscrambles alike.
inline void scrambleBytes(uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ static_cast<uint8_t>(profileScrambleStart + i));
}
