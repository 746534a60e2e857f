/*
 * Reads and writes little-endian integers and floats byte by byte, so neither the machine's byte
 * order nor the pointer's alignment matters. Signed and float values pass through the unsigned
 * 32-bit functions with their bits unchanged. The caller must provide all 2 or 4 bytes.
 */
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// Little-endian fields of the binary formats, decoded and encoded one at a time.
inline uint32_t loadU32(const unsigned char* p) {
    // Each byte is widened to unsigned first, so the shift by 24 cannot reach a sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t loadI32(const unsigned char* p) { return static_cast<int32_t>(loadU32(p)); }
inline uint16_t loadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline float loadF32(const unsigned char* p) { return std::bit_cast<float>(loadU32(p)); }

inline void storeU32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline void storeI32(unsigned char* p, int32_t v) { storeU32(p, static_cast<uint32_t>(v)); }
inline void storeU16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void storeF32(unsigned char* p, float v) { storeU32(p, std::bit_cast<uint32_t>(v)); }
