/*
 * Decodes a PTX image, a header followed by Huffman-coded 8 x 8 DCT blocks, into interleaved RGB
 * or RGBA rows. The entry points check the header, copy the coded bytes into one static state and
 * let decodePlanes decode the planes one after another before it converts the colours. Tables,
 * coded bytes, predictor and planes all live in that state, so two decodes must not overlap. The
 * tables are built on first use. Errors travel as a text, null meaning success, except in
 * readPtxFrom and loadPtxFrom, which print it and end the process.
 */
#include "engine/PtxDecoder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/PtxTables.h"
#include "platform/base/GamePath.h"

namespace {

const char* const notPtxText = "Not PTX file\n";
const char* const notImplementedText = "not implemented\n";
const char* const badSizeText = "bad image size\n";
const char* const badQualityText = "bad quality\n";
const char* const damagedText = "damaged image data\n";

constexpr int lookaheadBits = 9;

// A Huffman table ready for decoding: a lookahead of the short codes, then the T.81 search.
struct HuffmanDecoder {
    uint16_t lookahead[1 << lookaheadBits];  // length << 8 | symbol, 0 when the code is longer
    int32_t maxCode[17];                     // largest code of each length, -1 when none
    // Added to a code of that length, gives the index of its symbol.
    int32_t valueOffset[17];
    uint8_t symbols[256];

    // Codes are canonical: consecutive within a length, then doubled for the next. With one 2-bit
    // code and two 3-bit codes they are 00, 010 and 011, and valueOffset[3] is 1 - 2 = -1, so code
    // 2 finds symbol 1.
    void build(const PtxHuffmanTable& table) {
        std::memset(this, 0, sizeof *this);
        std::memcpy(symbols, table.symbols, static_cast<size_t>(table.symbolCount));
        int32_t code = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            int count = table.counts[length - 1];
            valueOffset[length] = index - code;
            for (int i = 0; i < count; ++i, ++index, ++code) {
                if (length > lookaheadBits) continue;
                int shift = lookaheadBits - length;
                // A short code owns each 9-bit entry that begins with it: a 2-bit code fills 128
                // of them. Lengths start at 1, so a filled entry is never 0.
                for (int fill = 0; fill < 1 << shift; ++fill)
                    lookahead[(code << shift) | fill] = static_cast<uint16_t>(length << 8 | table.symbols[index]);
            }
            maxCode[length] = count ? code - 1 : -1;
            code <<= 1;
        }
    }
};

struct DecoderState {
    bool tablesBuilt = false;
    uint8_t idctLimit[1024];   // 10-bit wrapped IDCT output -> sample
    uint8_t sampleLimit[768];  // index + 256 -> sample, for -256..511
    int crToRed[256], cbToBlue[256], crToGreen[256], cbToGreen[256];
    // In the order of the stored coefficients (row x 8 + column), not in zigzag order.
    int32_t factors[64];
    HuffmanDecoder luminanceDc, luminanceAc, chrominanceDc, chrominanceAc;

    uint8_t coded[ptxMaxCodedBytes + 8];  // zero padding lets the bit reader look ahead
    size_t codedSize = 0;
    // The DC value of the block before in the same plane.
    int predictor = 0;
    // Samples lie block after block, 64 at a time, until the colour conversion puts them into
    // rows.
    uint8_t planes[4][ptxMaxPixels];
};
DecoderState state;

void buildTables() {
    for (int v = 0; v < 1024; ++v) {
        // The index is the low ten bits of a signed value, so 512 to 1023 stand for -512 to -1.
        // After centring on 128, index 1023 gives 127 and index 300 is clamped to 255.
        int s = (v < 512 ? v : v - 1024) + 128;
        state.idctLimit[v] = static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
    }
    for (int i = 0; i < 768; ++i) {
        int s = i - 256;
        state.sampleLimit[i] = static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
    }
    for (int i = 0; i < 256; ++i) {
        int x = i - 128;
        // The usual YCbCr factors times 65536 (91881 is 1.402). The two green parts stay
        // unshifted, to be added before one shift; the rounding half is therefore in only one of
        // them.
        state.crToRed[i] = (91881 * x + 32768) >> 16;
        state.cbToBlue[i] = (116130 * x + 32768) >> 16;
        state.crToGreen[i] = -46802 * x;
        state.cbToGreen[i] = -22554 * x + 32768;
    }
    state.luminanceDc.build(ptxLuminanceDc);
    state.luminanceAc.build(ptxLuminanceAc);
    state.chrominanceDc.build(ptxChrominanceDc);
    state.chrominanceAc.build(ptxChrominanceAc);
    state.tablesBuilt = true;
    // The default factors, in force until a header brings its own quality.
    setPtxQualityBy(100);
}

void ensureTables() {
    if (!state.tablesBuilt) buildTables();
}

// A size category's extra bits as a signed value.
inline int extend(int value, int size) { return value < (1 << (size - 1)) ? value + 1 - (1 << size) : value; }

// Bits most significant first; looking ahead past the data reads the zero padding, taking
// bits past it is damage.
struct BitReader {
    const uint8_t* data;
    // Position and limit count bits, not bytes.
    size_t position;
    size_t limit;
    bool failed = false;

    // The next 57 bits or more, at the top.
    uint64_t window() const {
        // Position never passes the limit, so these eight bytes reach at most into the eight bytes
        // of padding.
        const uint8_t* p = data + (position >> 3);
        uint64_t v = uint64_t{p[0]} << 56 | uint64_t{p[1]} << 48 | uint64_t{p[2]} << 40 | uint64_t{p[3]} << 32 |
                     uint64_t{p[4]} << 24 | uint64_t{p[5]} << 16 | uint64_t{p[6]} << 8 | p[7];
        // Up to seven bits are lost here. The remaining 57 are ample for a code of 16 bits with 15
        // extra bits.
        return v << (position & 7);
    }
    void skip(int bits) {
        position += static_cast<size_t>(bits);
        if (position > limit) {
            failed = true;
            // Held at the limit so that a later window stays inside the buffer; failed is not
            // cleared again.
            position = limit;
        }
    }
    // One Huffman symbol and the extra bits of its size category (its low four bits, or all
    // of it for a DC table), read together.
    int decode(const HuffmanDecoder& table, bool dcTable, int& value) {
        uint64_t w = window();
        int length, symbol;
        uint16_t entry = table.lookahead[w >> (64 - lookaheadBits)];
        if (entry) {
            length = entry >> 8;
            symbol = entry & 0xFF;
        } else {
            // The first length whose largest code is not below the bits read is the right one. A
            // length without codes has -1 and cannot match.
            for (length = lookaheadBits + 1; length <= 16; ++length) {
                int32_t code = static_cast<int32_t>(w >> (64 - length));
                if (code <= table.maxCode[length]) break;
            }
            if (length > 16) {
                // No code fits. The returned 0 reads as end of block to decodeBlock, which then
                // sees failed.
                failed = true;
                value = 0;
                return 0;
            }
            symbol = table.symbols[(table.valueOffset[length] + static_cast<int32_t>(w >> (64 - length))) & 0xFF];
        }
        int size = dcTable ? symbol : symbol & 15;
        // The size is tested first because a shift by 64 is undefined. With size 3, bits 101 give
        // 5 and bits 010 give 2 + 1 - 8 = -5.
        value = size ? extend(static_cast<int>((w << length) >> (64 - size)), size) : 0;
        skip(length + size);
        return symbol;
    }
};

// The number of AC coefficients read, or -1 for damaged data.
int decodeBlock(BitReader& reader, const HuffmanDecoder& dc, const HuffmanDecoder& ac, int16_t* coefficients) {
    std::memset(coefficients, 0, 64 * sizeof *coefficients);
    int acCount = 0;
    int difference;
    reader.decode(dc, true, difference);
    // The DC value is coded as a difference, so blocks can only be decoded in order.
    state.predictor += difference;
    coefficients[0] = static_cast<int16_t>(state.predictor);
    for (int k = 1; k < 64; ++k) {
        int value;
        int symbol = reader.decode(ac, false, value);
        int run = symbol >> 4;
        // End of block: the remaining coefficients keep the zeros set above.
        if (symbol == 0) break;
        // The high four bits count zeros to pass over: symbol 0x23 at k = 1 stores a 3-bit value
        // at k = 3. Symbol 0xF0 passes 15 and stores a zero, 16 in all; it counts as a coefficient
        // too, which merely sends the block through the full transform.
        k += run;
        // A run past the last coefficient would index beyond the zigzag table.
        if (k > 63) return -1;
        coefficients[ptxZigzagOrder[k]] = static_cast<int16_t>(value);
        ++acCount;
        if (reader.failed) return -1;
    }
    // Catches a failure in the DC value or in the end-of-block symbol, which the loop does not
    // test.
    return reader.failed ? -1 : acCount;
}

// The fast integer inverse DCT (Arai, Agui and Nakajima) with 8-bit constants. 64-bit
// arithmetic keeps damaged coefficients from overflowing; sound ones give the same values.
inline int64_t multiply(int64_t value, int64_t constant) { return (value * constant) >> 8; }

// Columns go first, multiplied by their factors on the way into work; the rows of work then give
// the samples.
void inverseTransform(const int16_t* in, uint8_t* out) {
    int64_t work[64];
    const int32_t* q = state.factors;
    for (int column = 0; column < 8; ++column) {
        const int16_t* c = in + column;
        const int32_t* f = q + column;
        int64_t* w = work + column;
        // A column with only its first coefficient transforms to a constant. This is a shortcut
        // with the same result as the full path.
        if (c[8] == 0 && c[16] == 0 && c[24] == 0 && c[32] == 0 && c[40] == 0 && c[48] == 0 && c[56] == 0) {
            int64_t dc = static_cast<int64_t>(c[0]) * f[0];
            for (int row = 0; row < 8; ++row) w[row * 8] = dc;
            continue;
        }
        // Even half: rows 0, 2, 4 and 6. The constants are in 256ths, so 362 is the square root of
        // 2.
        int64_t tmp0 = static_cast<int64_t>(c[0]) * f[0];
        int64_t tmp1 = static_cast<int64_t>(c[16]) * f[16];
        int64_t tmp2 = static_cast<int64_t>(c[32]) * f[32];
        int64_t tmp3 = static_cast<int64_t>(c[48]) * f[48];
        int64_t tmp10 = tmp0 + tmp2, tmp11 = tmp0 - tmp2;
        int64_t tmp13 = tmp1 + tmp3;
        int64_t tmp12 = multiply(tmp1 - tmp3, 362) - tmp13;
        tmp0 = tmp10 + tmp13;
        tmp3 = tmp10 - tmp13;
        tmp1 = tmp11 + tmp12;
        tmp2 = tmp11 - tmp12;

        // Odd half: rows 1, 3, 5 and 7. Each of tmp6, tmp5 and tmp4 builds on the one before, so
        // their order matters.
        int64_t tmp4 = static_cast<int64_t>(c[8]) * f[8];
        int64_t tmp5 = static_cast<int64_t>(c[24]) * f[24];
        int64_t tmp6 = static_cast<int64_t>(c[40]) * f[40];
        int64_t tmp7 = static_cast<int64_t>(c[56]) * f[56];
        int64_t z13 = tmp6 + tmp5, z10 = tmp6 - tmp5, z11 = tmp4 + tmp7, z12 = tmp4 - tmp7;
        tmp7 = z11 + z13;
        tmp11 = multiply(z11 - z13, 362);
        int64_t z5 = multiply(z10 + z12, 473);
        tmp10 = multiply(z12, 277) - z5;
        tmp12 = multiply(z10, -669) + z5;
        tmp6 = tmp12 - tmp7;
        tmp5 = tmp11 - tmp6;
        tmp4 = tmp10 + tmp5;

        // Rows r and 7 - r are the sum and difference of the same pair. In the last pair row 4
        // takes the sum and row 3 the difference.
        w[0] = tmp0 + tmp7;
        w[56] = tmp0 - tmp7;
        w[8] = tmp1 + tmp6;
        w[48] = tmp1 - tmp6;
        w[16] = tmp2 + tmp5;
        w[40] = tmp2 - tmp5;
        w[32] = tmp3 + tmp4;
        w[24] = tmp3 - tmp4;
    }
    // Drops five fraction bits, then wraps to ten bits so that even a wild value stays inside the
    // table. A value of 320 becomes 10 and gives sample 138.
    auto limit = [](int64_t v) { return state.idctLimit[(v >> 5) & 1023]; };
    for (int row = 0; row < 8; ++row) {
        const int64_t* w = work + row * 8;
        uint8_t* o = out + row * 8;
        if (w[1] == 0 && w[2] == 0 && w[3] == 0 && w[4] == 0 && w[5] == 0 && w[6] == 0 && w[7] == 0) {
            std::memset(o, limit(w[0]), 8);
            continue;
        }
        int64_t tmp10 = w[0] + w[4], tmp11 = w[0] - w[4];
        int64_t tmp13 = w[2] + w[6];
        int64_t tmp12 = multiply(w[2] - w[6], 362) - tmp13;
        int64_t tmp0 = tmp10 + tmp13, tmp3 = tmp10 - tmp13, tmp1 = tmp11 + tmp12, tmp2 = tmp11 - tmp12;

        int64_t z13 = w[5] + w[3], z10 = w[5] - w[3], z11 = w[1] + w[7], z12 = w[1] - w[7];
        int64_t tmp7 = z11 + z13;
        tmp11 = multiply(z11 - z13, 362);
        int64_t z5 = multiply(z10 + z12, 473);
        tmp10 = multiply(z12, 277) - z5;
        tmp12 = multiply(z10, -669) + z5;
        int64_t tmp6 = tmp12 - tmp7;
        int64_t tmp5 = tmp11 - tmp6;
        int64_t tmp4 = tmp10 + tmp5;

        o[0] = limit(tmp0 + tmp7);
        o[7] = limit(tmp0 - tmp7);
        o[1] = limit(tmp1 + tmp6);
        o[6] = limit(tmp1 - tmp6);
        o[2] = limit(tmp2 + tmp5);
        o[5] = limit(tmp2 - tmp5);
        o[4] = limit(tmp3 + tmp4);
        o[3] = limit(tmp3 - tmp4);
    }
}

struct PtxHeader {
    int width, height, format, quality;
};

const char* checkHeader(const uint8_t* header, size_t size, PtxHeader& out) {
    if (size < static_cast<size_t>(ptxHeaderSize) || std::memcmp(header, "PTX", 4) != 0 ||
        loadU16(header + 4) != ptxVersion)
        return notPtxText;
    out.format = loadU16(header + 10);
    if (out.format != ptxFormatRgb && out.format != ptxFormatRgba) return notImplementedText;
    // The header counts blocks of 8 pixels. Read as signed, counts from 0x8000 up turn negative
    // and are refused below.
    int blocksWide = static_cast<int16_t>(loadU16(header + 6));
    int blocksHigh = static_cast<int16_t>(loadU16(header + 8));
    // The product is formed in 64 bits, where it cannot overflow; the bound keeps each plane
    // within its array.
    if (blocksWide <= 0 || blocksHigh <= 0 || int64_t{blocksWide} * blocksHigh * 64 > ptxMaxPixels) return badSizeText;
    out.width = blocksWide * 8;
    out.height = blocksHigh * 8;
    out.quality = static_cast<int16_t>(loadU16(header + 12));
    // A quality of -1 passes: setPtxQualityBy ignores it, so the image is decoded with the factors
    // already in force, from an earlier call or the default.
    if (out.quality == 0 || out.quality < -1) return badQualityText;
    return nullptr;
}

// Decodes the planes in state.coded into the caller's buffer.
const char* decodePlanes(const PtxHeader& header, unsigned char* buffer, size_t bufferSize) {
    const int planeCount = header.format == ptxFormatRgba ? 4 : 3;
    const size_t pixels = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
    if (!buffer || bufferSize < pixels * static_cast<size_t>(planeCount)) return badSizeText;
    setPtxQualityBy(header.quality);
    // Clears what a longer image may have left behind the data; the bit reader looks ahead into
    // these bytes.
    std::memset(state.coded + state.codedSize, 0, 8);

    BitReader reader{state.coded, 0, state.codedSize * 8};
    const int blocks = static_cast<int>(pixels / 64);
    int16_t coefficients[64];
    for (int plane = 0; plane < planeCount; ++plane) {
        // Planes are Y, Cb, Cr and then alpha, which shares the luminance tables. All have the
        // same number of blocks, as the chrominance is not subsampled.
        bool chrominance = plane == 1 || plane == 2;
        const HuffmanDecoder& dc = chrominance ? state.chrominanceDc : state.luminanceDc;
        const HuffmanDecoder& ac = chrominance ? state.chrominanceAc : state.luminanceAc;
        state.predictor = 0;
        for (int block = 0; block < blocks; ++block) {
            int acCount = decodeBlock(reader, dc, ac, coefficients);
            // The caller's buffer is still untouched here, since colours are converted only after
            // the last plane.
            if (acCount < 0) return damagedText;
            uint8_t* samples = state.planes[plane] + block * 64;
            if (acCount == 0)  // the transform of a lone DC coefficient is flat
                std::memset(samples, state.idctLimit[((int64_t{coefficients[0]} * state.factors[0]) >> 5) & 1023], 64);
            else
                inverseTransform(coefficients, samples);
        }
        // Each plane starts on a whole byte: from bit 13 the reader moves to bit 16.
        reader.position = (reader.position + 7) & ~size_t{7};
    }

    // Colour conversion, from block order into rows.
    const int blocksWide = header.width / 8;
    // Moved to the middle of the table so that negative sums can index it. The sums run from -227
    // to 480, within its -256 to 511.
    const uint8_t* limit = state.sampleLimit + 256;
    const size_t depth = static_cast<size_t>(planeCount), rowBytes = static_cast<size_t>(header.width) * depth;
    for (int block = 0; block < blocks; ++block) {
        const size_t first = static_cast<size_t>(block) * 64;
        const uint8_t *y = state.planes[0] + first, *cb = state.planes[1] + first, *cr = state.planes[2] + first;
        const uint8_t* a = state.planes[3] + first;
        // In an RGB image 32 pixels wide, block 5 is the second block of the second block row and
        // starts at byte 8 x 96 + 8 x 3 = 792.
        unsigned char* rowStart = buffer + static_cast<size_t>(block / blocksWide) * 8 * rowBytes +
                                  static_cast<size_t>(block % blocksWide) * 8 * depth;
        for (int row = 0; row < 8; ++row, rowStart += rowBytes) {
            unsigned char* out = rowStart;
            for (int column = 0; column < 8; ++column, ++y, ++cb, ++cr, ++a, out += depth) {
                out[0] = limit[*y + state.crToRed[*cr]];
                out[1] = limit[*y + ((state.cbToGreen[*cb] + state.crToGreen[*cr]) >> 16)];
                out[2] = limit[*y + state.cbToBlue[*cb]];
                if (depth == 4) out[3] = *a;
            }
        }
    }
    return nullptr;
}

const char* decodeFromFile(FILE* file, unsigned char* buffer, size_t bufferSize, PtxHeader& header) {
    ensureTables();
    uint8_t bytes[ptxHeaderSize];
    // A null file counts as zero bytes and is refused as not being PTX.
    size_t got = file ? std::fread(bytes, 1, sizeof bytes, file) : 0;
    if (const char* error = checkHeader(bytes, got, header)) return error;
    // A short read is no error here: it shows as damage if the decoder runs out of bits.
    state.codedSize = std::fread(state.coded, 1, ptxMaxCodedBytes, file);
    return decodePlanes(header, buffer, bufferSize);
}

// Called after a successful decode only, so on an error the caller's values stay as they were.
// Null pointers are skipped.
void setOutputs(const PtxHeader& header, int* kind, int* width, int* height) {
    if (kind) *kind = header.format == ptxFormatRgba ? 3 : 2;
    if (width) *width = header.width;
    if (height) *height = header.height;
}

[[noreturn]] void fail(const char* text) {
    std::fprintf(stderr, "\nERROR: %s", text);
    std::fflush(stderr);
    std::exit(-1);
}

}  // namespace

// Unlike ensureTables this rebuilds each time, which also puts the quality back to 100.
void initPtxTables() { buildTables(); }

void setPtxQualityBy(int quality) {
    if (quality == -1 || quality <= 0) return;
    for (int k = 0; k < 64; ++k) state.factors[k] = ptxFactorBy(k, quality);
}

const char* decodePtxBy(const uint8_t* data, size_t size, unsigned char* buffer, size_t bufferSize, int* kind,
                        int* width, int* height) {
    ensureTables();
    PtxHeader header{};
    if (const char* error = checkHeader(data, data ? size : 0, header)) return error;
    // checkHeader has refused anything shorter than a header, so the subtraction cannot wrap. Data
    // beyond the maximum is cut off.
    state.codedSize = size - ptxHeaderSize;
    if (state.codedSize > static_cast<size_t>(ptxMaxCodedBytes)) state.codedSize = ptxMaxCodedBytes;
    std::memcpy(state.coded, data + ptxHeaderSize, state.codedSize);
    if (const char* error = decodePlanes(header, buffer, bufferSize)) return error;
    setOutputs(header, kind, width, height);
    return nullptr;
}

// No buffer size is passed, so the buffer must hold ptxMaxImageBytes whatever the image's size.
// The file is left open for the caller.
const char* decodePtxFrom(FILE* file, unsigned char* buffer, int* kind, int* width, int* height) {
    PtxHeader header{};
    if (const char* error = decodeFromFile(file, buffer, ptxMaxImageBytes, header)) return error;
    setOutputs(header, kind, width, height);
    return nullptr;
}

void readPtxFrom(FILE* file, unsigned char* buffer, int* kind, int* width, int* height) {
    if (const char* error = decodePtxFrom(file, buffer, kind, width, height)) fail(error);
}

void loadPtxFrom(const char* path, unsigned char* buffer, int* kind, int* width, int* height) {
    FILE* file = platform::openGameFile(path ? path : "", "rb");
    if (!file) {
        std::fprintf(stderr, "\nCRTL ERROR: %s\nCRTL ERROR: %s\n", std::strerror(errno), path ? path : "");
        std::fflush(stderr);
        std::exit(-1);
    }
    PtxHeader header{};
    const char* error = decodeFromFile(file, buffer, ptxMaxImageBytes, header);
    // Closed before the error is looked at, because fail does not return.
    std::fclose(file);
    if (error) fail(error);
    setOutputs(header, kind, width, height);
}
