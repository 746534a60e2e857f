/*
 * Checks the PTX image decoder from single hand-written bits up to whole encoded pictures. The
 * helpers build a file from a header and bit strings, one per colour plane in the order Y, Cb, Cr,
 * and decode it into a buffer prefilled with 0xEE, so that untouched bytes can be recognised.
 * Expected pixels come from hand arithmetic, from a floating-point inverse transform, or from the
 * picture given to the encoder. Damaged input is tried both through decodePtxBy(), which returns
 * an error text, and through loadPtxFrom(), which ends the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/PtxDecoder.h"
#include "engine/PtxTables.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/PtxEncoder.h"
#include "tools/qorvdata/Registry.h"

namespace {

std::string header(int width, int height, int format, int quality, int version = ptxVersion) {
    // The explicit length 4 keeps the terminating zero as the fourth byte of the magic.
    std::string h("PTX", 4);
    // Six 16-bit values, low byte first, with the size counted in blocks of 8 pixels. A height of
    // -8 becomes -1 and is stored as FF FF.
    for (int v : {version, width / 8, height / 8, format, quality, 0}) {
        h += static_cast<char>(v & 0xFF);
        h += static_cast<char>(v >> 8 & 0xFF);
    }
    return h;
}

// Planes written as bit strings, each padded with ones to a byte boundary.
std::string planes(std::initializer_list<const char*> bitStrings) {
    std::string out;
    for (const char* bits : bitStrings) {
        // "001010" becomes 00101011, one byte. Each plane has to start on a byte of its own, while
        // blocks within a plane follow each other without a gap.
        std::string s = bits;
        while (s.size() % 8) s += '1';
        for (size_t i = 0; i < s.size(); i += 8) out += static_cast<char>(std::stoi(s.substr(i, 8), nullptr, 2));
    }
    return out;
}

struct Decoded {
    const char* error;
    int kind = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Decoded decode(const std::string& file) {
    Decoded d;
    // The whole buffer is filled, so a byte still 0xEE behind the image shows that decoding
    // stopped in time.
    d.pixels.assign(ptxMaxImageBytes, 0xEE);
    d.error = decodePtxBy(reinterpret_cast<const uint8_t*>(file.data()), file.size(), d.pixels.data(), d.pixels.size(),
                          &d.kind, &d.width, &d.height);
    return d;
}

// Codes used below, from the standard tables: luminance DC size 0 "00", 2 "011", 4 "101"; luminance
// end of block "1010"; chrominance DC size 0 "00", size 3 "110"; chrominance end of block "00".
TEST(PtxDecoder, DcOnlyBlocksDecodeToExactPixels) {
    struct Case {
        const char* what;
        int width, quality;
        // Example for +8: "101" announces four bits, "1000" is 8, "1010" ends the block. The DC
        // factor at quality 100 is 64, so 8 * 64 / 32 = 16 and the grey is 128 + 16 = 144. For -8
        // the bits are "0111", meaning 7 - 15. A Cb of +4 gives an offset of 8, which lifts blue
        // by 14 and lowers green by 3.
        std::vector<const char*> y, cb, cr;  // one bit string per plane
        std::vector<uint8_t> firstPixel, lastPixel;
    } cases[] = {
        {"all zero is mid-grey", 8, 100, {"001010"}, {"0000"}, {"0000"}, {128, 128, 128}, {128, 128, 128}},
        {"Y difference +8", 8, 100, {"10110001010"}, {"0000"}, {"0000"}, {144, 144, 144}, {144, 144, 144}},
        {"Y difference -8", 8, 100, {"10101111010"}, {"0000"}, {"0000"}, {112, 112, 112}, {112, 112, 112}},
        // At quality 90 the DC factor is 71: 3 x 71 / 32 = 6.66 and -6.66 drop to 6 and -7.
        {"the final shift drops the low bits",
         8,
         90,
         {"011111010"},
         {"0000"},
         {"0000"},
         {134, 134, 134},
         {134, 134, 134}},
        {"and rounds negative values down", 8, 90, {"011001010"}, {"0000"}, {"0000"}, {121, 121, 121}, {121, 121, 121}},
        {"quality 50 doubles the factors",
         8,
         50,
         {"10110001010"},
         {"0000"},
         {"0000"},
         {160, 160, 160},
         {160, 160, 160}},
        {"Cb +4 gives blue", 8, 100, {"10110001010"}, {"11010000"}, {"0000"}, {144, 141, 158}, {144, 141, 158}},
        {"the predictor carries to the next block",
         16,
         100,
         {"10110001010"
          "001010"},
         {"00000000"},
         {"00000000"},
         {144, 144, 144},
         {144, 144, 144}},
    };
    for (const auto& c : cases) {
        std::string y, cb, cr;
        // Joined before padding, since planes() would otherwise start every piece on a new byte.
        for (auto s : c.y) y += s;
        for (auto s : c.cb) cb += s;
        for (auto s : c.cr) cr += s;
        Decoded d = decode(header(c.width, 8, ptxFormatRgb, c.quality) + planes({y.c_str(), cb.c_str(), cr.c_str()}));
        ASSERT_EQ(d.error, nullptr) << c.what << ": " << d.error;
        EXPECT_EQ(d.kind, 2) << c.what;
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, 8);
        // For a width of 16 the last of 128 pixels starts at byte 127 * 3 = 381 and lies in the
        // second block, so it also tests the carried predictor.
        size_t last = static_cast<size_t>(c.width * 8 - 1) * 3;
        EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin(), d.pixels.begin() + 3), c.firstPixel) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin() + static_cast<long>(last),
                                       d.pixels.begin() + static_cast<long>(last) + 3),
                  c.lastPixel)
            << c.what;
        EXPECT_EQ(d.pixels[last + 3], 0xEE) << c.what << ": written past the image";
    }
}

TEST(PtxDecoder, SingleAcCoefficientFollowsTheTrueInverseTransform) {
    PtxHuffmanCodes ac;
    buildPtxHuffmanCodes(ptxLuminanceAc, ac);
    const double pi = 3.14159265358979323846;
    struct Case {
        int zigzag, value;
    } cases[] = {{1, 10}, {2, -7}, {4, 12}, {9, -5}, {20, 3}, {63, 2}};
    for (const auto& c : cases) {
        int size = 0;
        // Counts the bits of the magnitude: 10 needs 4, and -7 needs 3.
        for (int m = std::abs(c.value); m; m >>= 1) ++size;
        // Negative values are stored shifted up by 2^size - 1: -7 becomes 0, written "000", and -5
        // becomes 2, written "010".
        int extra = c.value < 0 ? c.value + (1 << size) - 1 : c.value;
        std::string bits = "00";  // DC size 0
        auto put = [&bits](uint32_t code, int length) {
            for (int i = length - 1; i >= 0; --i) bits += (code >> i & 1) ? '1' : '0';
        };
        // Position 0 is the DC value, so position n has n - 1 zero coefficients before it.
        int run = c.zigzag - 1;
        // Symbol 0xF0 skips 16 zeros. For position 63 the run of 62 takes three of them and leaves
        // 14, which fits the four bits of the final symbol.
        for (; run > 15; run -= 16) put(ac.code[0xF0], ac.length[0xF0]);
        put(ac.code[run << 4 | size], ac.length[run << 4 | size]);
        put(static_cast<uint32_t>(extra), size);
        // A coefficient at position 63 fills the block, so no end mark follows; one written there
        // would be read as the start of the next data.
        if (c.zigzag < 63) put(ac.code[0], ac.length[0]);
        Decoded d = decode(header(8, 8, ptxFormatRgb, 100) + planes({bits.c_str(), "0000", "0000"}));
        ASSERT_EQ(d.error, nullptr) << c.zigzag;

        // The zigzag table turns the coding position into a cell of the 8x8 block: u counts
        // horizontal frequency, v vertical.
        int k = ptxZigzagOrder[c.zigzag], u = k % 8, v = k / 8;
        double coefficient = c.value * ptxQuantTable[k];
        for (int yPos = 0; yPos < 8; ++yPos)
            for (int xPos = 0; xPos < 8; ++xPos) {
                // The zero frequency is weighted by the root of one half, as in the standard
                // inverse cosine transform.
                double cu = u ? 1.0 : std::sqrt(0.5), cv = v ? 1.0 : std::sqrt(0.5);
                double expected = 128.0 + 0.25 * cu * cv * coefficient * std::cos((2 * xPos + 1) * u * pi / 16) *
                                              std::cos((2 * yPos + 1) * v * pi / 16);
                expected = std::fmin(255.0, std::fmax(0.0, expected));
                // Both colour planes are zero, so the pixel is grey and its first byte is enough.
                // The margin of 2 allows for the integer arithmetic of the decoder.
                EXPECT_NEAR(d.pixels[static_cast<size_t>((yPos * 8 + xPos) * 3)], expected, 2.0)
                    << "zigzag " << c.zigzag << " at " << xPos << "," << yPos;
            }
    }
}

TEST(PtxDecoder, DamagedDataEndsInAnError) {
    const std::string grey = planes({"001010", "0000", "0000"});
    // Luminance AC symbol 0xF1 (run 15, size 1) is "1111111111110101"; at position 49 and on
    // its run passes position 63.
    std::string longRun = "00";
    // These fill positions 1 to 48. Skipping 15 more from position 49 would put the next value at
    // 64, one past the block.
    for (int i = 0; i < 48; ++i) longRun += "001";  // 48 coefficients of +1 (symbol 0x01 "00")
    longRun +=
        "1111111111110101"
        "1";
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"wrong magic", std::string("PTY", 4) + header(8, 8, ptxFormatRgb, 100).substr(4) + grey},
        {"version 257", header(8, 8, ptxFormatRgb, 100, 257) + grey},
        {"short header", header(8, 8, ptxFormatRgb, 100).substr(0, 12)},
        {"format 131", header(8, 8, 131, 100) + grey},
        {"quality 0", header(8, 8, ptxFormatRgb, 0) + grey},
        {"quality -2", header(8, 8, ptxFormatRgb, -2) + grey},
        {"zero width", header(0, 8, ptxFormatRgb, 100) + grey},
        {"negative height", header(8, -8, ptxFormatRgb, 100) + grey},
        {"more pixels than the planes hold", header(512, 256, ptxFormatRgb, 100) + grey},
        {"run past 63 coefficients", header(8, 8, ptxFormatRgb, 100) + planes({longRun.c_str(), "0000", "0000"})},
        {"bits past the data", header(8, 8, ptxFormatRgb, 100) + planes({"001010", "0000"})},
        {"no data at all", header(8, 8, ptxFormatRgb, 100)},
        {"no matching code", header(8, 8, ptxFormatRgb, 100) + std::string(8, '\xFF')},
        {"blocks missing", header(64, 64, ptxFormatRgba, 100) + grey},
    };
    for (const auto& c : cases) {
        // Any error text will do here; the exact words are pinned below for two cases only.
        Decoded d = decode(c.file);
        EXPECT_NE(d.error, nullptr) << c.what;
    }
    // The pointer is used after the temporary Decoded is gone, so the error text has to outlive
    // the call.
    const char* version = decode(header(8, 8, ptxFormatRgb, 100, 257) + grey).error;
    EXPECT_STREQ(version, "Not PTX file\n");
    EXPECT_STREQ(decode(header(8, 8, 131, 100) + grey).error, "not implemented\n");
}

TEST(PtxDecoder, DecodeNeverWritesPastAGivenBuffer) {
    std::string file = header(16, 8, ptxFormatRgb, 100) + planes({"001010001010", "00000000", "00000000"});
    // The image needs 16 * 8 * 3 = 384 bytes and gets 383. The first byte must stay 0xEE, so the
    // size has to be checked before any pixel is stored, not when the buffer runs out.
    std::vector<uint8_t> small(16 * 8 * 3 - 1, 0xEE);
    int kind, width, height;
    EXPECT_NE(decodePtxBy(reinterpret_cast<const uint8_t*>(file.data()), file.size(), small.data(), small.size(), &kind,
                          &width, &height),
              nullptr);
    EXPECT_EQ(small[0], 0xEE);
}

// An image with smooth areas, soft edges and a gradient in every channel.
std::vector<uint8_t> testImage(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            // A disc with a soft edge a few pixels wide.
            double r = std::hypot(x - width / 2.0, y - height / 2.0), edge = std::min(width, height) / 3.0;
            // Falls from 1 to 0 across three pixels, centred on the radius. Green then runs
            // between 200 inside the disc and 40 outside it.
            double inside = std::clamp((edge - r) / 3.0 + 0.5, 0.0, 1.0);
            // Runs from 0 at the left edge to 255 at the right; dividing by width - 1 needs a
            // width of at least 2.
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<uint8_t>(40 + 160 * inside);
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(y * 0.2));
            p[3] = static_cast<uint8_t>(y * 255 / (height - 1));
        }
    return rgba;
}

// Separate strides allow an RGBA source to be compared with an RGB result, one channel at a time.
double psnr(const std::vector<uint8_t>& a, size_t aStride, const std::vector<uint8_t>& b, size_t bStride, size_t pixels,
            int channel) {
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        double d =
            double(a[i * aStride + static_cast<size_t>(channel)]) - b[i * bStride + static_cast<size_t>(channel)];
        sum += d * d;
    }
    double mse = sum / double(pixels);
    // Identical channels would divide by zero, so they count as 99 dB. A mean squared error of 1
    // gives about 48 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST(PtxDecoder, EncoderRoundTrip) {
    struct Case {
        int width, height;
        bool alpha;
        int quality;
        // 35 dB allows a typical error of about 4.5 levels, 42 dB about 2, and 25 dB about 14; the
        // limit follows the quality asked of the encoder.
        double minimumPsnr;
    } cases[] = {{64, 64, true, 100, 35.0},
                 {256, 256, false, 100, 35.0},
                 {128, 64, false, 400, 42.0},
                 {64, 64, false, 25, 25.0}};
    for (const auto& c : cases) {
        auto source = testImage(c.width, c.height);
        std::string file, error;
        ASSERT_TRUE(qorvdata::encodePtx(source.data(), c.width, c.height, c.alpha, c.quality, file, error)) << error;
        Decoded d = decode(file);
        ASSERT_EQ(d.error, nullptr);
        EXPECT_EQ(d.kind, c.alpha ? 3 : 2);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        // The source always has four bytes per pixel, the decoded image only three without alpha,
        // so depth is both its stride and the way to its end.
        const size_t pixels = static_cast<size_t>(c.width * c.height), depth = c.alpha ? 4 : 3;
        EXPECT_EQ(d.pixels[pixels * depth], 0xEE) << "written past the image";
        for (int channel = 0; channel < (c.alpha ? 4 : 3); ++channel)
            EXPECT_GT(psnr(source, 4, d.pixels, depth, pixels, channel), c.minimumPsnr)
                << c.width << "x" << c.height << " quality " << c.quality << " channel " << channel;
    }
}

TEST(PtxDecoder, CodedDataPastTheLimitIsNotRead) {
    auto source = testImage(64, 64);
    std::string file, error;
    ASSERT_TRUE(qorvdata::encodePtx(source.data(), 64, 64, false, 100, file, error)) << error;
    Decoded plain = decode(file);
    ASSERT_EQ(plain.error, nullptr);

    // From an open file positioned inside it (as in an archive), with more than the limit after it.
    TempDir dir;
    std::string path = dir.file("image.dat");
    // The 100 filler bytes make reading from the start of the file fail, and the tail makes sure
    // that more than the limit is available.
    ASSERT_TRUE(qorvdata::writeFile(path, std::string(100, 'x') + file + std::string(ptxMaxCodedBytes, '\x5A')));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 100, SEEK_SET);
    std::vector<uint8_t> pixels(ptxMaxImageBytes, 0xEE);
    int kind = 0, width = 0, height = 0;
    readPtxFrom(f, pixels.data(), &kind, &width, &height);
    std::fclose(f);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(width, 64);
    // Compares the whole buffers, so the area behind the image must also be left at 0xEE, as in
    // the plain decode.
    EXPECT_EQ(pixels, plain.pixels);

    // Blocks of 63 coefficients of size 10 take 1640 bits each: the planes of a 256 x 256 image
    // coded so run past the limit, which counts as the end of the data.
    PtxHuffmanCodes ac;
    buildPtxHuffmanCodes(ptxLuminanceAc, ac);
    std::string block = "00";
    for (int i = 0; i < 63; ++i) {
        // Symbol 0x0A means no zeros before a value of ten bits. Its code has 16 bits, so a block
        // takes 2 + 63 * 26 = 1640 and needs no end mark.
        for (int b = ac.length[0x0A] - 1; b >= 0; --b) block += (ac.code[0x0A] >> b & 1) ? '1' : '0';
        block += "1000000000";
    }
    std::string bits;
    // 400 blocks come to 82000 bytes, yet a plane of 256 x 256 pixels has 1024 blocks, so the
    // decoder is still asking for bits when the limit is reached.
    for (int i = 0; i < 400; ++i) bits += block;
    std::string endless = header(256, 256, ptxFormatRgb, 100) + planes({bits.c_str()});
    // Guards the setup: if the limit were raised above this size, the check below would no longer
    // test it.
    ASSERT_GT(endless.size(), static_cast<size_t>(ptxHeaderSize + ptxMaxCodedBytes));
    EXPECT_STREQ(decode(endless).error, "damaged image data\n");
}

TEST(PtxDecoder, HeaderFaultsEndTheProcess) {
    TempDir dir;
    std::string bad = dir.file("bad.raw");
    ASSERT_TRUE(qorvdata::writeFile(bad, header(8, 8, ptxFormatRgb, 100, 257) + planes({"001010", "0000", "0000"})));
    std::string other = dir.file("other.raw");
    ASSERT_TRUE(qorvdata::writeFile(other, header(8, 8, 7, 100) + planes({"001010", "0000", "0000"})));
    std::vector<uint8_t> pixels(ptxMaxImageBytes);
    int kind, width, height;
    // The call runs in a child process, because it exits instead of returning. The text is a
    // pattern searched for in the child's error output, and 255 is what an exit status of -1 looks
    // like from outside.
    EXPECT_EXIT(loadPtxFrom(bad.c_str(), pixels.data(), &kind, &width, &height), testing::ExitedWithCode(255),
                "\nERROR: Not PTX file\n");
    EXPECT_EXIT(loadPtxFrom(other.c_str(), pixels.data(), &kind, &width, &height), testing::ExitedWithCode(255),
                "ERROR: not implemented\n");
    EXPECT_EXIT(loadPtxFrom(dir.file("missing.raw").c_str(), pixels.data(), &kind, &width, &height),
                testing::ExitedWithCode(255), "CRTL ERROR: No such file or directory\nCRTL ERROR: .*missing.raw");
}

}  // namespace
