/*
 * Packs pixels into an in-memory BMP string: a 54-byte header first, then the rows, with nothing
 * written to disk here.
 */
#include "BmpWriter.h"

#include "engine/ByteOrder.h"

namespace qorvdata {

std::string encodeBmp(const uint8_t* pixels, int width, int height, int depth) {
    // Rounds the row's bytes up to a multiple of four: width 5 gives 15 bytes and a stride of 16,
    // width 4 stays at 12.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t dataSize = stride * static_cast<uint32_t>(height);
    unsigned char header[54] = {'B', 'M'};
    storeU32(header + 2, 54 + dataSize);
    storeU32(header + 10, 54);  // pixel data offset
    storeU32(header + 14, 40);  // information header size
    storeU32(header + 18, static_cast<uint32_t>(width));
    storeU32(header + 22, static_cast<uint32_t>(height));
    storeU16(header + 26, 1);  // planes
    storeU16(header + 28, 24);
    storeU32(header + 34, dataSize);
    storeU32(header + 38, 2835);  // 72 dots per inch
    storeU32(header + 42, 2835);
    std::string out(reinterpret_cast<const char*>(header), sizeof header);
    out.reserve(sizeof header + dataSize);
    for (int row = height - 1; row >= 0; --row) {
        const uint8_t* p = pixels + static_cast<size_t>(row) * static_cast<size_t>(width) * static_cast<size_t>(depth);
        for (int x = 0; x < width; ++x, p += depth) {
            // BMP wants blue first, so the channels go out reversed; stepping by depth skips a
            // fourth byte.
            out += static_cast<char>(p[2]);
            out += static_cast<char>(p[1]);
            out += static_cast<char>(p[0]);
        }
        out.append(stride - static_cast<uint32_t>(width) * 3, '\0');
    }
    return out;
}

}  // namespace qorvdata
