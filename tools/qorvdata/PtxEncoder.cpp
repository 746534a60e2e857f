/*
 * Compresses pixels in the manner of baseline JPEG. The colours are split into planes, each plane
 * is cut into 8 x 8 blocks, and each block is transformed, divided by steps that depend on the
 * quality, and written as Huffman codes behind a short header. One bit stream runs through all the
 * planes, but each plane restarts its DC prediction and ends on a byte boundary. The fitting
 * variant repeats the whole process at falling quality until the result is small enough.
 */
#include "PtxEncoder.h"

#include <cmath>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/PtxTables.h"

namespace qorvdata {
namespace {

// Appends bits to a string it does not own, highest bit first. Up to seven bits wait in byte_
// until align pads them out, so align must follow the last put.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // A count of 0 writes nothing, which is what a zero DC difference needs for its extra bits.
    void put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<uint8_t>(byte_ << 1 | (bits >> i & 1));
            if (++filled_ == 8) flushByte();
        }
    }
    // Each plane starts at a byte boundary; the rest of the last byte is ones.
    void align() {
        while (filled_ != 0) put(1, 1);
    }

private:
    void flushByte() {
        out_ += static_cast<char>(byte_);
        byte_ = 0;
        filled_ = 0;
    }
    std::string& out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

// Counts the bits of the magnitude: 0 gives 0, 1 gives 1, -5 gives 3 and 1023 gives 10.
int sizeCategory(int value) {
    int magnitude = value < 0 ? -value : value;
    int size = 0;
    while (magnitude) {
        ++size;
        magnitude >>= 1;
    }
    return size;
}

// The extra bits of a value of that size category.
uint32_t extraBits(int value, int size) {
    // Negative values are shifted so that their top bit is 0, which tells them from positive ones.
    // In size 3, 5 is 101 and -5 becomes -5 + 8 - 1 = 2, or 010.
    return static_cast<uint32_t>(value < 0 ? value + (1 << size) - 1 : value) & ((1u << size) - 1);
}

// Cosine table with the scaling built in, filled once at start-up. The smaller factor for
// frequency 0 keeps the basis orthonormal.
struct Basis {
    double c[8][8];  // c[frequency][position]
    Basis() {
        const double pi = 3.14159265358979323846;
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                c[u][x] = (u == 0 ? std::sqrt(0.5) : 1.0) * std::cos((2 * x + 1) * u * pi / 16.0) / 2.0;
    }
};
const Basis basis;

// The 8 x 8 forward DCT of T.81 on level-shifted samples, in row order.
void forwardTransform(const double* samples, double* out) {
    // Rows are transformed first and columns second, which takes 1024 multiplications instead of
    // 4096. A flat block of 10s ends as 80 in out[0] and zero, up to rounding, elsewhere.
    double rows[64];
    for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int x = 0; x < 8; ++x) sum += basis.c[u][x] * samples[y * 8 + x];
            rows[y * 8 + u] = sum;
        }
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y) sum += basis.c[v][y] * rows[y * 8 + u];
            out[v * 8 + u] = sum;
        }
}

bool checkArguments(int width, int height, int quality, std::string& error) {
    // Only whole 8 x 8 blocks are coded and nothing pads a partial one, so both sides must divide
    // by 8.
    if (width <= 0 || height <= 0 || width % 8 || height % 8 || width * height > ptxMaxPixels) {
        error = "image size " + std::to_string(width) + "x" + std::to_string(height) + " cannot be coded";
        return false;
    }
    if (quality < 1 || quality > 32767) {
        error = "quality " + std::to_string(quality) + " out of range";
        return false;
    }
    return true;
}

}  // namespace

bool encodePtx(const uint8_t* rgba, int width, int height, bool withAlpha, int quality, std::string& out,
               std::string& error) {
    if (!checkArguments(width, height, quality, error)) return false;
    const int planeCount = withAlpha ? 4 : 3;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The planes lie one after another, each holding `pixels` values, in the order luminance, two
    // colour differences, alpha.
    std::vector<double> planes(pixels * static_cast<size_t>(planeCount));
    for (size_t i = 0; i < pixels; ++i) {
        double r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
        planes[i] = 0.299 * r + 0.587 * g + 0.114 * b;
        // The added 128 centres the colour differences in the byte range, so all planes share one
        // level shift below. Grey 100, 100, 100 becomes 100, 128, 128.
        planes[pixels + i] = -0.168735892 * r - 0.331264108 * g + 0.5 * b + 128.0;
        planes[2 * pixels + i] = 0.5 * r - 0.418687589 * g - 0.081312411 * b + 128.0;
        if (withAlpha) planes[3 * pixels + i] = rgba[i * 4 + 3];
    }
    // The decoder multiplies coefficient k by factor[k] before a transform that expects the
    // true coefficient times scale[k] / 4096.
    double step[64];
    for (int k = 0; k < 64; ++k) {
        int factor = ptxFactorBy(k, quality);
        // A factor of 16 with a scale of 4096 gives a step of 16, and with 8192 a step of 8. A
        // step of 0 marks a coefficient that is coded as zero.
        step[k] = factor > 0 ? factor * 4096.0 / ptxScaleFactor(k) : 0.0;
    }
    PtxHuffmanCodes luminanceDc, luminanceAc, chrominanceDc, chrominanceAc;
    buildPtxHuffmanCodes(ptxLuminanceDc, luminanceDc);
    buildPtxHuffmanCodes(ptxLuminanceAc, luminanceAc);
    buildPtxHuffmanCodes(ptxChrominanceDc, chrominanceDc);
    buildPtxHuffmanCodes(ptxChrominanceAc, chrominanceAc);

    // The decoder's transform drops the low bits of its results, half a level on average.
    const double truncationBias = 0.5;
    std::string coded;
    BitWriter writer(coded);
    const int blocksWide = width / 8, blocks = static_cast<int>(pixels / 64);
    for (int plane = 0; plane < planeCount; ++plane) {
        // Alpha, plane 3, is coded with the luminance tables.
        bool chrominance = plane == 1 || plane == 2;
        const PtxHuffmanCodes& dc = chrominance ? chrominanceDc : luminanceDc;
        const PtxHuffmanCodes& ac = chrominance ? chrominanceAc : luminanceAc;
        const double* source = planes.data() + static_cast<size_t>(plane) * pixels;
        int predictor = 0;
        for (int block = 0; block < blocks; ++block) {
            double samples[64], transformed[64];
            // Blocks run left to right, then down: in an image 64 wide, block 9 starts at left 8,
            // top 8.
            int left = (block % blocksWide) * 8, top = (block / blocksWide) * 8;
            for (int i = 0; i < 64; ++i)
                samples[i] = source[static_cast<size_t>(top + i / 8) * static_cast<size_t>(width) +
                                    static_cast<size_t>(left + i % 8)] -
                             128.0 + truncationBias;
            forwardTransform(samples, transformed);
            int quantised[64];
            for (int k = 0; k < 64; ++k) {
                double q = step[k] > 0 ? std::round(transformed[k] / step[k]) : 0.0;
                // The limit keeps AC values within 10 bits and DC differences, at most 2046 either
                // way, within 11, the largest sizes of baseline JPEG.
                quantised[k] = static_cast<int>(std::fmax(-1023.0, std::fmin(1023.0, q)));
            }
            // Only the change from the previous block's DC is stored: values of 50 and then 47 are
            // coded as 50 and -3.
            int difference = quantised[0] - predictor;
            predictor = quantised[0];
            int size = sizeCategory(difference);
            writer.put(dc.code[size], dc.length[size]);
            writer.put(extraBits(difference, size), size);
            int run = 0;
            for (int k = 1; k < 64; ++k) {
                int value = quantised[ptxZigzagOrder[k]];
                if (value == 0) {
                    ++run;
                    continue;
                }
                // A symbol has four bits for the run, so longer runs first emit codes for 16
                // zeros: a run of 20 gives one such code and leaves 4. Doing this only before a
                // nonzero value keeps trailing zeros out of the stream.
                for (; run > 15; run -= 16) writer.put(ac.code[0xF0], ac.length[0xF0]);
                size = sizeCategory(value);
                // Run 4 and size 3 make symbol 0x43.
                int symbol = run << 4 | size;
                writer.put(ac.code[symbol], ac.length[symbol]);
                writer.put(extraBits(value, size), size);
                run = 0;
            }
            // The end-of-block code stands for all the remaining zeros. A block whose last
            // coefficient is nonzero has filled all 63 places and gets none.
            if (run > 0) writer.put(ac.code[0x00], ac.length[0x00]);
        }
        writer.align();
    }
    // The size is known only after coding. Until this check passes, out keeps its old contents.
    if (coded.size() > static_cast<size_t>(ptxMaxCodedBytes)) {
        error = "coded planes take " + std::to_string(coded.size()) + " bytes, more than " +
                std::to_string(ptxMaxCodedBytes) + " at quality " + std::to_string(quality);
        return false;
    }
    unsigned char header[ptxHeaderSize] = {'P', 'T', 'X', 0};
    storeU16(header + 4, ptxVersion);
    // Sizes are stored in blocks, so a width of 256 is written as 32.
    storeU16(header + 6, static_cast<uint16_t>(width / 8));
    storeU16(header + 8, static_cast<uint16_t>(height / 8));
    storeU16(header + 10, withAlpha ? ptxFormatRgba : ptxFormatRgb);
    storeU16(header + 12, static_cast<uint16_t>(quality));
    out.assign(reinterpret_cast<const char*>(header), sizeof header);
    out += coded;
    return true;
}

bool encodePtxFitting(const uint8_t* rgba, int width, int height, bool withAlpha, int quality, std::string& out,
                      std::string& error, int* usedQuality) {
    // Bad arguments would fail at every quality, so they are refused once before the loop.
    if (!checkArguments(width, height, quality, error)) return false;
    // Steps of 10 shrink to 1 from 10 down: 35 tries 25, 15, 5, 4, 3, 2, 1. If even 1 does not
    // fit, error holds the message of that last attempt.
    for (int q = quality; q >= 1; q = q > 10 ? q - 10 : q - 1) {
        if (encodePtx(rgba, width, height, withAlpha, q, out, error)) {
            if (usedQuality) *usedQuality = q;
            return true;
        }
    }
    return false;
}

}  // namespace qorvdata
