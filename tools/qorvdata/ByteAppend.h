#pragma once
#include <cstdint>
#include <string>

#include "engine/ByteOrder.h"
#include "engine/Vector3.h"

namespace qorvdata {

// Little-endian fields appended one at a time to a file being built.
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

}  // namespace qorvdata
