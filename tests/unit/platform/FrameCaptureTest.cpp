/*
 * Checks that frame capture writes each k-th presented frame as a numbered PNG and gives up
 * quietly when its folder cannot be written. The folder and step set by setFrameCapture persist
 * between calls to notePresentedFrame, so both tests end by setting an empty folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/FrameCapture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace {
// The caller must have four bytes from that offset. Going through uint8_t keeps bytes of 0x80 and
// above from being sign-extended.
uint32_t bigEndian(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
           uint32_t(uint8_t(s[at + 3]));
}
}  // namespace

TEST(FrameCapture, EveryKthPresentedFrameIsWritten) {
    TempDir dir;
    platform::setFrameCapture(dir.path(), 3);
    int reads = 0;
    auto readBack = [&reads](std::vector<uint8_t>& rgb, int& w, int& h) {
        ++reads;
        w = 4;
        h = 2;
        rgb.assign(4 * 2 * 3, 0x80);
        return true;
    };
    // Frames count from 1, so seven frames with a step of 3 write numbers 3 and 6.
    for (int i = 0; i < 7; ++i) platform::notePresentedFrame(readBack);
    EXPECT_EQ(reads, 2);  // only the frames written are read back
    EXPECT_TRUE(std::filesystem::exists(dir.file("frame-000003.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("frame-000006.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("frame-000001.png")));

    std::string png = readBytes(dir.file("frame-000003.png"));
    // The 24 bytes are the signature (8), chunk length (4), chunk type (4), width (4) and height
    // (4).
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(png, 16), 4u);
    EXPECT_EQ(bigEndian(png, 20), 2u);
    platform::setFrameCapture("", 1);
}

TEST(FrameCapture, AnUnwritableFolderStopsCaptureAndTheRunGoesOn) {
    platform::setFrameCapture("/proc/no-such-folder", 1);
    int reads = 0;
    auto readBack = [&reads](std::vector<uint8_t>& rgb, int& w, int& h) {
        ++reads;
        w = h = 1;
        rgb.assign(3, 0);
        return true;
    };
    testing::internal::CaptureStderr();
    platform::notePresentedFrame(readBack);
    platform::notePresentedFrame(readBack);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("QORV_CAPTURE"), std::string::npos);
    // The first frame is read back before its write fails; the second is not read at all.
    EXPECT_EQ(reads, 1);
    platform::setFrameCapture("", 1);
}
