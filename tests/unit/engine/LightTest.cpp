/*
 * Checks how Light fills its pool of 1024 factors and how it reads and writes them as a block in a
 * stage file. The add functions take the next slot, move count and firstFree on and set changed.
 * loadFrom takes the same fields from a scrambled stream, checking the count, the first free slot,
 * each kind and the length, and terminates with the file's name if one is wrong. lightBlock builds
 * such streams, valid or damaged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"
#include "tests/support/ErrorCapture.h"
#include "engine/Light.h"

namespace {
PackedColor grey{64, 64, 64, 255};

// A light block as a stage file holds it, built byte by byte.
constexpr int32_t kKindByIndex = INT32_MIN;

// Record i has kind i % 4, the last one kindOfLast when that is given.
FILE* lightBlock(int32_t count, int32_t firstFree, int records, int32_t changed, bool withChanged = true,
                 int32_t kindOfLast = kKindByIndex) {
    // The layout is count, first free slot, the records, then changed. The buffer is sized by
    // records and not by count, so a test can announce more records than it supplies.
    std::vector<unsigned char> bytes(8 + records * kLightFactorFileSize + (withChanged ? 4 : 0));
    storeI32(bytes.data(), count);
    storeI32(bytes.data() + 4, firstFree);
    for (int i = 0; i < records; ++i) {
        unsigned char* r = bytes.data() + 8 + i * kLightFactorFileSize;
        // Within a record the index is at byte 0, used at 4, kind at 8, the colour from 12 and the
        // range at 40. Colour and range grow with i, so a value read from the wrong record shows
        // up.
        storeI32(r, i);
        storeI32(r + 4, 1);
        storeI32(r + 8, i == records - 1 && kindOfLast != kKindByIndex ? kindOfLast : i % 4);
        r[12] = static_cast<unsigned char>(10 * i);
        r[15] = 255;
        storeF32(r + 40, 100.0f * static_cast<float>(i));
    }
    if (withChanged) storeI32(bytes.data() + bytes.size() - 4, changed);
    FILE* f = std::tmpfile();
    // loadFrom expects scrambled bytes, so the plain block goes through the matching writer. The
    // rewind puts the reader at the start, and the caller closes the file.
    scrambledWrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}
}  // namespace

TEST(Light, AddsFillSlotsInOrderAndFreeTheSlotPastTheMark) {
    Light light;
    for (auto& f : light.factorPool) f.used = 1;  // stale slots from an earlier fill
    light.clear();
    light.addAmbientFactorBy(grey);
    light.addDirectionalFactorBy(packedColorWhite, {-1, -1, -1});
    light.addPointFactorBy(packedColorRed, 500.0f, {1, 2, 3});
    EXPECT_EQ(light.count, 3);
    EXPECT_EQ(light.firstFree, 3);
    EXPECT_EQ(light.changed, 1);
    // Three adds fill slots 0 to 2. Slot 3 was marked used above, so the 0 shows that it was
    // really written and not just left over.
    EXPECT_EQ(light.factorPool[3].used, 0);
    EXPECT_EQ(light.factorPool[1].kind, LIGHT_DIRECTIONAL);
    EXPECT_EQ(light.factorPool[1].direction.x, -1.0f);  // not normalised
    EXPECT_EQ(light.factorPool[2].index, 2);
    EXPECT_EQ(light.factorPool[2].range, 500.0f);
}

TEST(Light, The1025thFactorTerminates) {
    ErrorCapture capture;
    Light light;
    for (int i = 0; i < 1024; ++i) light.addAmbientFactorBy(grey);
    // The last slot is 1023. Filling it must work although no slot follows that could be marked
    // free.
    EXPECT_EQ(light.factorPool[1023].index, 1023);
    try {
        light.addAmbientFactorBy(grey);
        FAIL() << "no termination";
    } catch (const Terminated& t) {
        EXPECT_EQ(t.message, "factorPool overflow(1024) - addFactorBy()");
        EXPECT_NE(t.header.find("Error in class Light - Termination"), std::string::npos);
    }
}

TEST(Light, LoadAndWriteRoundTrip) {
    FILE* f = lightBlock(4, 4, 4, 1);
    Light light;
    light.loadFrom(f, "Map/T.bfd");
    std::fclose(f);
    EXPECT_EQ(light.count, 4);
    EXPECT_EQ(light.firstFree, 4);
    EXPECT_EQ(light.changed, 1);
    EXPECT_EQ(light.factorPool[2].kind, 2);
    EXPECT_EQ(light.factorPool[3].kind, LIGHT_POINT_FACING);  // every kind the shading applies
    EXPECT_EQ(light.factorPool[2].color.red, 20);
    EXPECT_EQ(light.factorPool[2].range, 200.0f);

    FILE* out = std::tmpfile();
    ASSERT_TRUE(writeLightBlock(light, out));
    // Writing leaves the position at the end, so without this the second load would find nothing
    // to read.
    std::rewind(out);
    Light again;
    again.loadFrom(out, "Map/T.bfd");
    std::fclose(out);
    EXPECT_EQ(again.count, 4);
    EXPECT_EQ(again.factorPool[1].kind, 1);
    EXPECT_EQ(again.factorPool[2].range, 200.0f);
}

TEST(Light, DamagedBlocksAreRefusedThroughTheStage) {
    struct Case {
        int32_t count, firstFree;
        int records;
        bool withChanged;
        const char* message;
        // Rows that leave this out get kinds by index. The large kind in the table is 67108865 =
        // 2^26 + 1, which is kind 1 with bit 26 set.
        int32_t kindOfLast = kKindByIndex;
    } cases[] = {
        {1025, 0, 0, true, "light factor count(1025/1024) in file Map/T.bfd - loadFrom()"},
        {-1, 0, 0, true, "light factor count(-1/1024) in file Map/T.bfd - loadFrom()"},
        {2, 3, 2, true, "light first free(3/2) in file Map/T.bfd - loadFrom()"},
        {2, -1, 2, true, "light first free(-1/2) in file Map/T.bfd - loadFrom()"},
        {3, 3, 2, false, "light block truncated in file Map/T.bfd - loadFrom()"},
        {1, 1, 1, false, "light block truncated in file Map/T.bfd - loadFrom()"},
        // A kind neither the mesh nor the ground shading applies, as one flipped bit makes it.
        {4, 4, 4, true, "light factor 3 type(67108865) not yet implemented in file Map/T.bfd - loadFrom()", 67108865},
        {2, 2, 2, true, "light factor 1 type(4) not yet implemented in file Map/T.bfd - loadFrom()", 4},
        {1, 1, 1, true, "light factor 0 type(-1) not yet implemented in file Map/T.bfd - loadFrom()", -1},
    };
    for (const auto& c : cases) {
        ErrorCapture capture;
        // Rows with count 1025 or -1 supply no records, so the count has to be refused before any
        // record is read. With count 1, one record and no changed field, the block is still
        // truncated, because the last four bytes are part of it.
        FILE* f = lightBlock(c.count, c.firstFree, c.records, 0, c.withChanged, c.kindOfLast);
        Light light;
        try {
            light.loadFrom(f, "Map/T.bfd");
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const Terminated& t) {
            EXPECT_EQ(t.message, c.message);
            // A bad block is reported under Stage, while a pool overflow is reported under Light.
            EXPECT_NE(t.header.find("class Stage"), std::string::npos);
        }
        // loadFrom does not close the stream, even when it terminates, so it is closed here on
        // both paths.
        std::fclose(f);
    }
}
