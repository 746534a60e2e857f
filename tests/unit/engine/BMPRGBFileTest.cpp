/*
 * Writes small BMP files into a temporary directory, opens them with BMPRGBFile and copies
 * rectangles of them into a caller's pixel buffer. Each picture pixel encodes its own position and
 * the buffers are mostly filled with a marker beforehand, so a probe tells both where a pixel came
 * from and whether it was written at all. A copy needs a successful initBy first. With an
 * ErrorCapture alive, a termination arrives as a Terminated exception, which lets a test go on and
 * look at the message and the buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/BMPRGBFile.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/BmpWriter.h"
#include "tools/qorvdata/Registry.h"

namespace {

// Picture pixel (x, y) is (x, y, x + y) so that every copied pixel shows where it came from.
std::vector<uint8_t> picture(int width, int height) {
    // Rows run from the top with three bytes a pixel and no padding. Coordinates above 255 wrap in
    // the byte casts, so positions are unique only in small pictures.
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
        }
    return rgb;
}

std::string writePicture(const TempDir& dir, const char* name, int width, int height) {
    std::string path = dir.file(name);
    auto rgb = picture(width, height);
    // An ASSERT macro returns without a value and cannot be used in a function that returns a
    // string. A failed write is therefore only recorded here, and the caller carries on with the
    // path.
    EXPECT_TRUE(qorvdata::writeFile(path, qorvdata::encodeBmp(rgb.data(), width, height, 3)));
    return path;
}

// The greatest channel in the 64 x 64 picture is 63 + 63 = 126 and the filled alpha is 255, so
// 0xEE (238) cannot be mistaken for a copied byte.
constexpr uint8_t untouched = 0xEE;

}  // namespace

TEST(BMPRGBFile, ClippedCopies) {
    TempDir dir;
    std::string path = writePicture(dir, "p.bmp", 64, 64);
    struct Probe {
        int bufferX, bufferY;
        int pictureX, pictureY;  // -1: the buffer pixel stays untouched
    };
    // The numbers stand in the order of copyTo's arguments. Cutting one side moves the other: with
    // destination x -10 the first ten columns are lost, so buffer column 0 shows picture column
    // 10, column 53 shows 63, and 54 has nothing left to take. File order reverses the rows inside
    // the rectangle only: rows 16 to 20 copied to buffer row 3 put picture row 20 at row 3 and row
    // 16 at row 7.
    struct Case {
        const char* what;
        int sourceX, sourceY, destinationX, destinationY, width, height, fileOrder;
        std::vector<Probe> probes;
    } cases[] = {
        {"whole picture, top row first", 0, 0, 0, 0, 64, 64, 0, {{0, 0, 0, 0}, {63, 0, 63, 0}, {5, 63, 5, 63}}},
        {"file order puts the bottom row first", 0, 0, 0, 0, 64, 64, 1, {{0, 0, 0, 63}, {7, 63, 7, 0}}},
        {"negative destination x", 0, 0, -10, 0, 64, 64, 0, {{0, 0, 10, 0}, {53, 9, 63, 9}, {54, 0, -1, -1}}},
        {"negative source x", -5, 0, 0, 0, 64, 64, 0, {{4, 0, -1, -1}, {5, 0, 0, 0}, {63, 2, 58, 2}}},
        {"negative source y", 0, -3, 0, 0, 64, 64, 0, {{0, 2, -1, -1}, {0, 3, 0, 0}, {1, 63, 1, 60}}},
        {"wholly right of the picture", 64, 0, 0, 0, 10, 10, 0, {{0, 0, -1, -1}}},
        {"wholly below the picture", 0, 70, 0, 0, 10, 10, 0, {{0, 0, -1, -1}}},
        {"destination past the buffer", 0, 0, 64, 0, 10, 10, 0, {{63, 0, -1, -1}}},
        {"cut at the picture's right edge", 60, 10, 0, 0, 20, 2, 0, {{3, 1, 63, 11}, {4, 1, -1, -1}}},
        {"cut at the buffer's bottom edge", 0, 0, 0, 62, 4, 10, 0, {{1, 62, 1, 0}, {1, 63, 1, 1}}},
        {"inner rectangle in file order", 8, 16, 2, 3, 4, 5, 1, {{2, 3, 8, 20}, {5, 7, 11, 16}, {2, 8, -1, -1}}},
        {"zero width", 0, 0, 0, 0, 0, 64, 0, {{0, 0, -1, -1}}},
    };
    for (const auto& c : cases) {
        BMPRGBFile bmp;
        ASSERT_NE(bmp.initBy(path.c_str()), nullptr);
        // A new buffer for each case, or pixels copied by an earlier case would hide a missing or
        // a surplus write.
        std::vector<uint8_t> buffer(64 * 64 * 4, untouched);
        bmp.copyTo(buffer.data(), 64, 64, 4, c.sourceX, c.sourceY, c.destinationX, c.destinationY, c.width, c.height,
                   c.fileOrder);
        for (const auto& p : c.probes) {
            const uint8_t* px = &buffer[static_cast<size_t>((p.bufferY * 64 + p.bufferX) * 4)];
            // -1 in pictureX alone marks the probe as untouched; pictureY is then not looked at.
            if (p.pictureX < 0) {
                EXPECT_EQ(px[0], untouched) << c.what << " at " << p.bufferX << "," << p.bufferY;
                EXPECT_EQ(px[3], untouched) << c.what;
            } else {
                EXPECT_EQ(px[0], p.pictureX) << c.what << " at " << p.bufferX << "," << p.bufferY;
                EXPECT_EQ(px[1], p.pictureY) << c.what << " at " << p.bufferX << "," << p.bufferY;
                EXPECT_EQ(px[2], static_cast<uint8_t>(p.pictureX + p.pictureY)) << c.what;
                // The file has no alpha channel, so a copy to depth 4 has to fill the fourth byte
                // itself with 255.
                EXPECT_EQ(px[3], 255) << c.what;
            }
        }
    }
}

TEST(BMPRGBFile, PaddedRowsAndDepthThree) {
    TempDir dir;
    std::string path = writePicture(dir, "narrow.bmp", 30, 5);
    std::string bytes;
    ASSERT_TRUE(qorvdata::readFile(path, bytes));
    // The 54 bytes are the 14-byte file header and the 40-byte information header. BMP rows are
    // padded to a multiple of four bytes.
    EXPECT_EQ(bytes.size(), 54u + 92u * 5u);  // 90 bytes of pixels and 2 of padding per row

    BMPRGBFile bmp;
    ASSERT_NE(bmp.initBy(path.c_str()), nullptr);
    EXPECT_EQ(bmp.getWidth(), 30);
    EXPECT_EQ(bmp.getHeight(), 5);
    std::vector<uint8_t> buffer(30 * 5 * 3, untouched);
    bmp.copyTo(buffer.data(), 30, 5, 3, 0, 0, 0, 0, 30, 5, 0);
    // Depth 3 leaves no alpha byte, so the whole buffer must equal the source. If the padding were
    // copied or not skipped, each row after the first one read would be shifted.
    EXPECT_EQ(buffer, picture(30, 5));
}

TEST(BMPRGBFile, DepthOtherThanThreeOrFourTerminates) {
    TempDir dir;
    std::string path = writePicture(dir, "p.bmp", 8, 8);
    ErrorCapture capture;
    BMPRGBFile bmp;
    ASSERT_NE(bmp.initBy(path.c_str()), nullptr);
    // The buffer has room for five bytes a pixel, so even a copy that wrongly went ahead at that
    // depth would stay inside it and show up in the last check.
    std::vector<uint8_t> buffer(8 * 8 * 5, untouched);
    try {
        bmp.copyTo(buffer.data(), 8, 8, 5, 0, 0, 0, 0, 8, 8, 0);
        FAIL() << "no termination";
    } catch (const Terminated& t) {
        EXPECT_EQ(t.message, "invalid bufferDepthA-copyTo()");
        EXPECT_NE(t.header.find("class BMPRGBFile"), std::string::npos);
    }
    // The depth has to be refused before the first pixel is written, not after a part of the copy.
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == untouched; }));
}

TEST(BMPRGBFile, RunWiderThanTheRowBufferTerminates) {
    TempDir dir;
    // One row is enough, because the limit is on the pixels copied from a single row, not on the
    // size of the picture.
    std::string path = writePicture(dir, "wide.bmp", _SIZE_OF_ROW_BUFFER + 8, 1);
    ErrorCapture capture;
    BMPRGBFile bmp;
    ASSERT_NE(bmp.initBy(path.c_str()), nullptr);
    std::vector<uint8_t> buffer((_SIZE_OF_ROW_BUFFER + 8) * 4);
    EXPECT_THROW(bmp.copyTo(buffer.data(), _SIZE_OF_ROW_BUFFER + 8, 1, 4, 0, 0, 0, 0, _SIZE_OF_ROW_BUFFER + 8, 1, 0),
                 Terminated);
    // The throw leaves the report in the capture, and the same object is used again for the next
    // copy.
    ASSERT_EQ(capture.reports().size(), 1u);
    EXPECT_EQ(capture.reports()[0].message, "temporary imageWidthA exceeds _SIZE_OF_ROW_BUFFER-copyTo()");
    // A run that fits is copied.
    bmp.copyTo(buffer.data(), _SIZE_OF_ROW_BUFFER + 8, 1, 4, 8, 0, 0, 0, _SIZE_OF_ROW_BUFFER, 1, 0);
    // That copy starts at picture column 8 and is exactly _SIZE_OF_ROW_BUFFER pixels wide, so the
    // limit itself is still allowed. The first byte is the x of the source column, 8.
    EXPECT_EQ(buffer[0], 8);
}

TEST(BMPRGBFile, MalformedFilesAreRefused) {
    TempDir dir;
    auto good = picture(4, 4);
    const std::string valid = qorvdata::encodeBmp(good.data(), 4, 4, 3);
    // Gives a copy of the valid file with some bytes overwritten. The offsets are those of the BMP
    // headers: 10 pixel data offset, 18 width, 22 height, 28 bits per pixel, 30 compression. The
    // fields are little-endian, so FC FF FF FF is -4 and 01 00 00 01 is 16777217.
    auto patched = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        std::string s = valid;
        for (uint8_t b : bytes) s[offset++] = static_cast<char>(b);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        // Only the beginning of the expected message. The size errors name width and height, and
        // the huge width must be refused as a size, not as missing data.
        const char* termination;
    } cases[] = {
        {"short file header", valid.substr(0, 10), "can't read header-initBy()"},
        {"short information header", valid.substr(0, 30), "can't read info-initBy()"},
        {"32 bits per pixel", patched(28, {32, 0}), "non-RGB format BMP file-initBy()"},
        {"run-length compressed", patched(30, {1, 0, 0, 0}), "non-RGB format BMP file-initBy()"},
        {"negative height", patched(22, {0xFC, 0xFF, 0xFF, 0xFF}), "invalid image size(4x-4)"},
        {"zero width", patched(18, {0, 0, 0, 0}), "invalid image size(0x4)"},
        {"truncated rows", valid.substr(0, valid.size() - 1), "truncated BMP file"},
        {"pixel data offset past the end", patched(10, {0xFF, 0xFF, 0, 0}), "truncated BMP file"},
        {"huge picture in a small file", patched(18, {1, 0, 0, 1}), "invalid image size(16777217x4)"},
    };
    for (const auto& c : cases) {
        std::string path = dir.file("bad.bmp");
        ASSERT_TRUE(qorvdata::writeFile(path, c.bytes));
        BMPRGBFile bmp;
        // openBy tells of a bad file by its null result, while initBy on the same file terminates
        // with the cause.
        EXPECT_EQ(bmp.openBy(path.c_str()), nullptr) << c.what;
        ErrorCapture capture;
        try {
            bmp.initBy(path.c_str());
            ADD_FAILURE() << c.what << ": no termination";
        } catch (const Terminated& t) {
            // rfind with position 0 can match only at the start, so this is a prefix test and the
            // message may go on after it.
            EXPECT_EQ(t.message.rfind(c.termination, 0), 0u) << c.what << ": " << t.message;
        }
        // Nothing is open, so a copy takes nothing.
        std::vector<uint8_t> buffer(4 * 4 * 4, untouched);
        bmp.copyTo(buffer.data(), 4, 4, 4, 0, 0, 0, 0, 4, 4, 0);
        EXPECT_EQ(buffer[0], untouched) << c.what;
    }
}

TEST(BMPRGBFile, MissingFileGivesNoneWithoutReport) {
    TempDir dir;
    ErrorCapture capture;
    BMPRGBFile bmp;
    // A file that is not there is no error for initBy, unlike a malformed one: the caller gets
    // null and has to check for it.
    EXPECT_EQ(bmp.initBy(dir.file("none.bmp").c_str()), nullptr);
    EXPECT_EQ(bmp.openBy(dir.file("none.bmp").c_str()), nullptr);
    EXPECT_TRUE(capture.reports().empty());
}
