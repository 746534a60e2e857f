/*
 * Checks how a Console stores the local player's part and item indexes and passes them on to the
 * actor type in the local slot. The fixture enters a temporary folder, writes the component and
 * item databases there and only then builds the Console, so both files are complete before
 * construction. The tests choose localPlayerIndex, call the setters and read back the Console's
 * own arrays and the stage's actor types.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/ByteOrder.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorldFiles.h"
#include "world/Console.h"

namespace {

// A Console over a database of twelve components of every kind.
struct TwelveParts : ::testing::Test {
    // Members are destroyed in reverse order, so the Console goes first and cd ends before the
    // folder it points into.
    TempDir dir;
    ScopedChdir cd{dir.path()};
    ErrorCapture errors;
    std::unique_ptr<Console> console;

    TwelveParts() {
        ComponentFileSource source;
        const int sizes[6] = {2728, 2748, 4864, 5108, 6176, 11800};
        for (int t = 0; t < 6; ++t)
            for (int i = 0; i < 12; ++i) {
                std::string record(size_t(sizes[t]), '\0');
                // The first byte acts as a one-letter name: record 2 begins with 'C', which the
                // partName check further down relies on.
                record[0] = static_cast<char>('A' + i);
                // Items are equipment, which needs no weapon values.
                if (t == 5) storeI32(reinterpret_cast<unsigned char*>(record.data()) + 4 * itemWord::ammoKind, -1);
                source.tables[t].push_back(record);
            }
        std::filesystem::create_directories(dir.file("Data"));
        std::ofstream(dir.file("Data/Component.dat"), std::ios::binary) << componentFileBytes(source);
        std::ofstream(dir.file("Data/Item.dat"), std::ios::binary) << itemFileBytes({});
        console = std::make_unique<Console>();
    }
};

TEST_F(TwelveParts, PartIndexesWrapIntoTheTable) {
    console->localPlayerIndex = 0;
    // With twelve records, 25 becomes 25 - 24 = 1. A bare C++ remainder would leave -1 negative,
    // so the setter has to bring it up to 11.
    const std::pair<int, int> cases[] = {{-1, 11}, {12, 0}, {25, 1}, {5, 5}};
    for (const auto& [index, stored] : cases) {
        console->setLocalPlayerHeadBy(index);
        EXPECT_EQ(console->localPartIndex[0], stored) << index;
        EXPECT_EQ(console->stage.actorType[0].partIndex[0], stored) << index;
    }
    // Two turns are needed here: -13 + 24 = 11. Adding twelve just once would still give -1.
    console->setLocalPlayerLegBy(-13);
    EXPECT_EQ(console->localPartIndex[3], 11);
}

TEST_F(TwelveParts, WithoutALocalSlotTheSettersOnlyStore) {
    console->localPlayerIndex = -1;
    console->setLocalPlayerBy("Ace", 3, 1, 2, 2, 2, 2, 2, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(console->localPartIndex[4], 2);
    EXPECT_EQ(console->localItemIndex[5], 9);
    for (const ActorType& t : console->stage.actorType) EXPECT_EQ(t.isUsed, 0);
    console->localPlayerIndex = 2;
    console->setLocalPlayerBy("Ace", 3, 1, 2, 2, 2, 2, 2, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(console->stage.actorType[2].isUsed, 1);
    EXPECT_EQ(console->stage.actorType[2].itemIndex[5], 9);
    EXPECT_EQ(console->stage.actorType[2].partName[1][0], 'C');
}

TEST(LocalPlayerParts, AnEmptyTableStoresNothing) {
    TempDir dir;
    ScopedChdir cd{dir.path()};
    ErrorCapture errors;
    writeEmptyWorldDatabases(dir.path());
    auto console = std::make_unique<Console>();
    console->localPlayerIndex = 0;
    // The 7 is a marker: with no records there is no count to wrap by, so the setter must leave
    // the old index alone.
    console->localPartIndex[1] = 7;
    console->setLocalPlayerChestBy(3);
    EXPECT_EQ(console->localPartIndex[1], 7);
}

}  // namespace
