/*
 * Checks how the sine, cosine, tangent and random tables are filled from MATHFUNC.TBL, or built
 * and written out when that file is absent or unusable. The tables and the random counter are
 * globals shared by the tests, so tests that read them call initMathFunction() first, inside a
 * temporary folder of their own. Expected bytes come from buildMathFunctionTableBytes(), while
 * pinned values guard against an error the builder and the loader might share.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/ByteOrder.h"
#include "engine/MathFunction.h"
#include "platform/base/GamePath.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"

namespace {
// A fresh game folder in which MATHFUNC.TBL is read or made.
struct MathFolder {
    TempDir dir;
    // Declared after dir because it is initialised from dir.path(); it is also destroyed before
    // the folder object.
    ScopedChdir cd{dir.path()};
    std::string path() const { return dir.file("MATHFUNC.TBL"); }
    std::string bytes() const {
        std::string b;
        platform::readWholeFile(path(), b);
        return b;
    }
};
}  // namespace

TEST(MathFunction, MissingFileIsWrittenAndReadBack) {
    MathFolder folder;
    // Wipes values left by an earlier test, so a match below can only come from this call.
    std::memset(sinTable, 0, sizeof sinTable);
    initMathFunction();
    std::string bytes = folder.bytes();
    // Three tables of 3600 four-byte floats take 43200 bytes, and 4096 random words take 16384
    // more.
    ASSERT_EQ(bytes.size(), 59584u);
    EXPECT_EQ(bytes, buildMathFunctionTableBytes());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(loadF32(p + 4 * 900), sinTable[900]);
    EXPECT_EQ(loadU32(p + 43200), randomTable[0]);
}

TEST(MathFunction, PinnedTableValues) {
    MathFolder folder;
    initMathFunction();
    EXPECT_EQ(sinTable[0], 0.0f);
    EXPECT_EQ(cosTable[0], 1.0f);
    // A full turn has 3600 steps, so index 900 is 90 degrees and index 300 is 30 degrees.
    EXPECT_EQ(sinTable[900], 1.0f);
    EXPECT_EQ(sinTable[2700], -1.0f);
    EXPECT_EQ(cosTable[1800], -1.0f);
    EXPECT_FLOAT_EQ(sinTable[300], 0.5f);
    // pi in single precision makes these large and finite, not infinities.
    EXPECT_EQ(tanTable[900], -22877332.0f);
    EXPECT_EQ(tanTable[2700], -7625777.5f);
    EXPECT_FLOAT_EQ(tanTable[450], 1.0f);
}

TEST(MathFunction, RandomDrawsFollowTheGeneratorAndWrap) {
    MathFolder folder;
    initMathFunction();
    randomCounter = 0;
    const uint32_t first[] = {41, 18467, 6334, 26500, 19169};
    for (uint32_t v : first) EXPECT_EQ(drawRandom(), v);
    randomCounter = 4096;
    EXPECT_EQ(drawRandom(), 41u);  // the 4097th draw reads entry 0 again
    EXPECT_EQ(randomCounter, 4097u);
    randomCounter = 0xFFFFFFFFu;   // the counter itself wraps too
    // The low twelve bits of 0xFFFFFFFF select entry 4095; the counter then overflows to 0 and the
    // next draw is 41.
    EXPECT_EQ(drawRandom(), randomTable[4095]);
    EXPECT_EQ(drawRandom(), 41u);
}

TEST(MathFunction, AngleLookupsFoldNegativeAndLargeAngles) {
    MathFolder folder;
    initMathFunction();
    EXPECT_EQ(angleSin(-1), sinTable[3599]);
    EXPECT_EQ(angleSin(7200), sinTable[0]);
    // -18900 % 3600 is -900 in C++, and adding 3600 gives 2700.
    EXPECT_EQ(angleCos(-3600 * 5 - 900), cosTable[2700]);
    // The smallest int leaves remainder -848 and so folds to 2752; negating it first would
    // overflow.
    EXPECT_EQ(angleIndex(-2147483647 - 1), ((-2147483647 - 1) % 3600 + 3600) % 3600);
}

TEST(MathFunction, AnIntactFileIsUsedAsRead) {
    MathFolder folder;
    std::string bytes = buildMathFunctionTableBytes();
    // 0.25 is a legal sine but not that of one degree, so finding it afterwards proves the table
    // was not recomputed.
    storeF32(reinterpret_cast<unsigned char*>(bytes.data()) + 4 * 10, 0.25f);
    ASSERT_TRUE(platform::writeFileAtomically(folder.path(), bytes.data(), bytes.size()));
    initMathFunction();
    EXPECT_EQ(sinTable[10], 0.25f);
    EXPECT_EQ(folder.bytes(), bytes);
}

TEST(MathFunction, ShortOrDamagedFileIsRebuilt) {
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t size;
    } cases[] = {
        {"short", 0, 0, 100},
        {"empty", 0, 0, 0},
        {"one byte long", 0, 0, 59585},
        {"sine out of range", 4 * 5, 0x40000000u /* 2.0f */, 59584},
        {"cosine NaN", 14400 + 4 * 7, 0x7FC00000u, 59584},
        {"tangent infinite", 28800, 0x7F800000u, 59584},
        {"random above 32767", 43200 + 4 * 4095, 32768u, 59584},
    };
    for (const auto& c : cases) {
        MathFolder folder;
        std::string bytes = buildMathFunctionTableBytes();
        // Patched before the resize, while every offset still lies inside the full table. The size
        // cases write zero over sine entry 0, which is zero already, so their length is the only
        // damage.
        if (c.at + 4 <= bytes.size()) storeU32(reinterpret_cast<unsigned char*>(bytes.data()) + c.at, c.value);
        bytes.resize(c.size, '\0');
        ASSERT_TRUE(platform::writeFileAtomically(folder.path(), bytes.data(), bytes.size()));
        initMathFunction();
        EXPECT_EQ(folder.bytes(), buildMathFunctionTableBytes()) << c.what;
        EXPECT_EQ(sinTable[900], 1.0f) << c.what;
        EXPECT_EQ(randomTable[4095], static_cast<uint32_t>(loadU32(reinterpret_cast<const unsigned char*>(
                                         buildMathFunctionTableBytes().data()) + 43200 + 4 * 4095)))
            << c.what;
    }
}

TEST(MathFunction, UnwritableTableFileEndsTheProgram) {
    MathFolder folder;
    // A folder in the file's place can be neither read as the table nor replaced.
    std::filesystem::create_directory(folder.path());
    ErrorCapture capture;
    try {
        initMathFunction();
        FAIL() << "no termination";
    } catch (const Terminated& t) {
        // The message is compared letter for letter, the header only by its beginning.
        EXPECT_EQ(t.message, "can't open file MATHFFUNC.TBL in makeMathFunctionTableFile()");
        EXPECT_EQ(t.header.rfind("Error Termination at ", 0), 0u);
    }
}
