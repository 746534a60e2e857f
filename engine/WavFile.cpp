/*
 * Reads the layout of a RIFF WAVE file held in memory without copying any samples. The parser
 * walks the chunks from byte 12 until it has both a format and a data chunk, in either order, and
 * reports the samples as an offset and size into the caller's bytes. Those bytes must therefore
 * outlive any use of the result. Each failure has its own result code, which can be turned into
 * text for messages.
 */
#include "engine/WavFile.h"

#include <cstring>

#include "engine/ByteOrder.h"

namespace {
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kFormatChunkSize = 16;  // the PCM fields; longer chunks carry extras
constexpr size_t kExtensibleChunkSize = 40;
static_assert(kChunkHeaderSize == 4 + 4, "chunk id and length");
static_assert(kFormatChunkSize == 2 + 2 + 4 + 4 + 2 + 2, "tag, channels, rate, byte rate, block, bits");

uint16_t u16(const uint8_t* p) { return loadU16(p); }
uint32_t u32(const uint8_t* p) { return loadU32(p); }
bool idIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }
}  // namespace

WavResult parseWavFile(const uint8_t* bytes, size_t size, WavFile& out) {
    // Cleared first so that nothing of an earlier file remains; after a failure it may still be
    // partly filled.
    out = WavFile{};
    if (size < 12 || !idIs(bytes, "RIFF") || !idIs(bytes + 8, "WAVE")) return WavResult::notWave;
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    // pos never exceeds size here, so the unsigned subtraction cannot wrap around.
    while (!(haveFormat && haveData) && size - pos >= kChunkHeaderSize) {
        const uint8_t* head = bytes + pos;
        size_t length = u32(head + 4);
        size_t body = pos + kChunkHeaderSize;
        size_t available = size - body;
        if (idIs(head, "data")) {
            if (!haveData) {
                // Streams are often written with a length they never reached: keep what is there.
                out.dataOffset = body;
                out.dataSize = length < available ? length : available;
                haveData = true;
            }
        } else if (length > available) {
            return WavResult::badChunk;
        } else if (idIs(head, "fmt ") && !haveFormat) {
            if (length < kFormatChunkSize) return WavResult::badChunk;
            const uint8_t* f = bytes + body;
            uint16_t tag = u16(f);
            // The sub-format's leading two bytes, at offset 24 of an extensible chunk, hold the
            // actual format tag.
            if (tag == kFormatExtensible && length >= kExtensibleChunkSize && u16(f + 24) == kFormatPcm) tag = kFormatPcm;
            out.formatTag = tag;
            out.format.channels = u16(f + 2);
            // Dropping the top bit keeps the rate from turning negative as an int.
            out.format.sampleRate = static_cast<int>(u32(f + 4) & 0x7fffffff);
            out.format.blockAlign = u16(f + 12);
            out.format.bitsPerSample = u16(f + 14);
            haveFormat = true;
        }
        if (length > available) break;
        // A chunk of 7 bytes is followed by one pad byte, so pos moves on by 8.
        pos = body + length + (length & 1);  // chunks are padded to even lengths
        if (pos > size) break;
    }
    if (!haveFormat) return WavResult::noFormat;
    if (!haveData) return WavResult::noData;
    // Done after the loop because the data chunk may precede the format. With 4-byte frames, 1003
    // bytes become 1000.
    if (out.format.blockAlign > 0) out.dataSize -= out.dataSize % static_cast<size_t>(out.format.blockAlign);
    return WavResult::ok;
}

const char* wavResultText(WavResult result) {
    switch (result) {
        case WavResult::ok: return "ok";
        case WavResult::notWave: return "not a RIFF WAVE file";
        case WavResult::badChunk: return "damaged chunk";
        case WavResult::noFormat: return "no format chunk";
        case WavResult::noData: return "no data chunk";
    }
    return "?";
}
