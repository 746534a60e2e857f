#include "BmpWriter.h"

namespace qorvdata {
namespace {
void putU16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void putU32(std::string& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}
}  // namespace

std::string encodeBmp(const uint8_t* pixels, int width, int height, int depth) {
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t dataSize = stride * static_cast<uint32_t>(height);
    std::string out;
    out.reserve(54 + dataSize);
    // File header (14 bytes).
    out += "BM";
    putU32(out, 54 + dataSize);
    putU32(out, 0);
    putU32(out, 54);
    // Information header (40 bytes).
    putU32(out, 40);
    putU32(out, static_cast<uint32_t>(width));
    putU32(out, static_cast<uint32_t>(height));
    putU16(out, 1);
    putU16(out, 24);
    putU32(out, 0);
    putU32(out, dataSize);
    putU32(out, 2835);
    putU32(out, 2835);
    putU32(out, 0);
    putU32(out, 0);
    for (int row = height - 1; row >= 0; --row) {
        const uint8_t* p = pixels + static_cast<size_t>(row) * static_cast<size_t>(width) * static_cast<size_t>(depth);
        for (int x = 0; x < width; ++x, p += depth) {
            out += static_cast<char>(p[2]);
            out += static_cast<char>(p[1]);
            out += static_cast<char>(p[0]);
        }
        out.append(stride - static_cast<uint32_t>(width) * 3, '\0');
    }
    return out;
}

}  // namespace qorvdata
