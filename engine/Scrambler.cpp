#include "engine/Scrambler.h"

#include <cstring>

#include "engine/ScramblerKey.h"

uint8_t scrambleByte(uint8_t plain) {
    auto rotated = static_cast<uint8_t>((plain >> 1) | (plain << 7));
    return static_cast<uint8_t>(rotated ^ kScramblerKey);
}

uint8_t unscrambleByte(uint8_t stored) {
    auto x = static_cast<uint8_t>(stored ^ kScramblerKey);
    return static_cast<uint8_t>((x << 1) | (x >> 7));
}

size_t scrambledRead(void* buffer, size_t size, size_t count, FILE* file) {
    if (size == 0 || count == 0) return 0;
    const size_t span = size * count;
    const size_t n = std::fread(buffer, 1, span, file);
    // The whole requested span is unscrambled, also past a short read: callers see the same
    // bytes whatever the file held.
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Eight bytes at a time, each byte on its own: the key in every byte, then every byte
    // rotated left by one bit.
    constexpr uint64_t kKeys = 0x0101010101010101ull * kScramblerKey;
    size_t i = 0;
    for (; i + 8 <= span; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        word ^= kKeys;
        word = ((word << 1) & 0xFEFEFEFEFEFEFEFEull) | ((word >> 7) & 0x0101010101010101ull);
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < span; ++i) bytes[i] = unscrambleByte(bytes[i]);
    return n / size;
}

size_t scrambledWrite(void* buffer, size_t size, size_t count, FILE* file) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t n = size * count;
    for (size_t i = 0; i < n; ++i) bytes[i] = scrambleByte(bytes[i]);
    size_t items = std::fwrite(buffer, size, count, file);
    for (size_t i = 0; i < n; ++i) bytes[i] = unscrambleByte(bytes[i]);
    return items;
}
