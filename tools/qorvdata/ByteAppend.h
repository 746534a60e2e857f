#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ByteOrder.h"
#include "engine/Vector3.h"

namespace qorvdata {

// Little-endian fields appended one at a time to a file being built.
inline void putU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
inline void putU16(std::string& out, uint16_t v) {
    putU8(out, static_cast<uint8_t>(v));
    putU8(out, static_cast<uint8_t>(v >> 8));
}
inline void putI32(std::string& out, int32_t v) {
    unsigned char b[4];
    storeI32(b, v);
    out.append(reinterpret_cast<char*>(b), 4);
}
inline void putF32(std::string& out, float v) {
    unsigned char b[4];
    storeF32(b, v);
    out.append(reinterpret_cast<char*>(b), 4);
}
inline void putVector(std::string& out, const Vector3& v) {
    putF32(out, v.x);
    putF32(out, v.y);
    putF32(out, v.z);
}

// Little-endian fields read one at a time while bytes are left; past the end every field is 0.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool atEnd() const { return p_ >= end_; }
    uint8_t u8() { return p_ < end_ ? *p_++ : 0; }
    uint16_t u16() {
        unsigned char b[2] = {u8(), u8()};
        return loadU16(b);
    }
    uint32_t u32() {
        unsigned char b[4] = {u8(), u8(), u8(), u8()};
        return loadU32(b);
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() {
        unsigned char b[4] = {u8(), u8(), u8(), u8()};
        return loadF32(b);
    }
    Vector3 vector() {
        const float x = f32(), y = f32(), z = f32();
        return {x, y, z};
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

}  // namespace qorvdata
