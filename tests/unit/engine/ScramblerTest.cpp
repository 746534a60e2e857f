#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/Scrambler.h"
#include "engine/ScramblerKey.h"

TEST(Scrambler, PinnedBytesRotateRightThenXor) {
    // A round trip alone would not catch a rotation in the wrong direction.
    struct Case {
        uint8_t plain;
        uint8_t rotated;
    } cases[] = {{0x00, 0x00}, {0x01, 0x80}, {0x02, 0x01}, {0x03, 0x81}, {0x80, 0x40}, {0xFF, 0xFF}, {0x5A, 0x2D}};
    for (const auto& c : cases) {
        EXPECT_EQ(scrambleByte(c.plain), static_cast<uint8_t>(c.rotated ^ kScramblerKey)) << int(c.plain);
        EXPECT_EQ(unscrambleByte(static_cast<uint8_t>(c.rotated ^ kScramblerKey)), c.plain);
    }
}

TEST(Scrambler, FileRoundTripOfAllValuesLeavesCallerBufferUnchanged) {
    std::vector<uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> original = bytes;

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(scrambledWrite(bytes.data(), 2, 128, f), 128u);
    EXPECT_EQ(bytes, original);

    std::rewind(f);
    std::vector<uint8_t> raw(256);
    ASSERT_EQ(std::fread(raw.data(), 1, 256, f), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(raw[i], scrambleByte(static_cast<uint8_t>(i)));

    std::rewind(f);
    std::vector<uint8_t> back(256, 0);
    EXPECT_EQ(scrambledRead(back.data(), 1, 256, f), 256u);
    EXPECT_EQ(back, original);

    // A length that is no multiple of eight, into a buffer that starts off a word boundary.
    std::fseek(f, 3, SEEK_SET);
    std::vector<uint8_t> odd(254, 0);
    EXPECT_EQ(scrambledRead(odd.data() + 1, 1, 253, f), 253u);
    EXPECT_TRUE(std::equal(odd.begin() + 1, odd.end(), original.begin() + 3));
    std::fclose(f);
}

// A short read counts whole items, and the bytes it did not fill are unscrambled too: the
// whole span is transformed whatever the file held.
TEST(Scrambler, ShortReadCountsWholeItemsAndUnscramblesTheWholeSpan) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    scrambledWrite(data, 1, 6, f);
    std::rewind(f);
    uint8_t back[20];
    for (int i = 0; i < 20; ++i) back[i] = static_cast<uint8_t>(0x40 + i);
    EXPECT_EQ(scrambledRead(back, 4, 4, f), 1u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], i + 1) << i;
    for (int i = 6; i < 16; ++i) EXPECT_EQ(back[i], unscrambleByte(static_cast<uint8_t>(0x40 + i))) << i;
    for (int i = 16; i < 20; ++i) EXPECT_EQ(back[i], 0x40 + i) << i << ": past the span";
    std::fclose(f);
}
