/*
 * Builds component databases and item type files in memory, loads them into a Stage and checks
 * either the tables that result or the exact text with which the load terminates. Most tests write
 * the bytes to a temporary folder that is the working directory, so the short file names in the
 * expected texts are the names passed to the loader; one test reads open memory streams instead.
 * Records start as zeroed images with a name, and a test then sets just the words it is about. The
 * zeros matter, because a zeroed item counts as a weapon and is refused until it has a shot per
 * cycle or is marked as equipment.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorldFiles.h"
#include "world/Stage.h"

namespace {

// Members are built in the order written and destroyed in reverse, and cd takes its path from dir,
// so dir has to stay declared before it. Tests that loop make a new folder per case, so no file or
// table count carries over from one case to the next.
struct DatabaseFolder {
    TempDir dir;
    ScopedChdir cd{dir.path()};
    ErrorCapture errors;
    std::unique_ptr<Stage> stage = std::make_unique<Stage>();

    // The stream is a temporary that closes at the end of the statement, so all bytes are in the
    // file before a loader opens it.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
    }
};

// A zeroed record with a name, returned as its full byte image. The length is passed explicitly
// because a string built from the pointer alone would end at the first zero byte, right after the
// name.
template <typename Record>
std::string recordNamed(const char* name) {
    auto record = std::make_unique<Record>();
    std::memset(record->bytes, 0, sizeof record->bytes);
    record->setTextAt(0, 64, name);
    return std::string(reinterpret_cast<const char*>(record->bytes), sizeof record->bytes);
}

// Covers the way from words to file to tables: values set by word index must come back through the
// same indices, and a table given no records must come back with a count of 0.
TEST(ComponentDatabase, ReadsSixTablesWithTheirWords) {
    DatabaseFolder f;
    auto head = std::make_unique<ActorHeadInfo>();
    std::memset(head->bytes, 0, sizeof head->bytes);
    head->setTextAt(0, 64, "HD00 Sentry");
    head->setFloatAt(headWord::range, 30000.0f);
    head->setIntAt(headWord::sensorLevel, 3);
    head->setIntAt(headWord::model.partCountWordOf(kPartVariantFar), 2);
    head->setTextAt(headWord::model.partWordOf(kPartVariantFar, 1), 64, "MECH\\HEAD");
    // The shape name takes 64 bytes, which is 16 words, so the part's position scale is the word
    // 16 places after the name's first.
    head->setFloatAt(headWord::model.partWordOf(kPartVariantFar, 1) + 16, 1.5f);
    ComponentFileSource source;
    source.tables[0] = {std::string(reinterpret_cast<char*>(head->bytes), sizeof head->bytes)};
    source.tables[5] = {recordNamed<ActorItemInfo>("RF00 Rifle"), recordNamed<ActorItemInfo>("EQ01 Plate")};
    // Weapons need a kind and a shot per cycle; equipment has no ammunition kind.
    auto rifle = std::make_unique<ActorItemInfo>();
    // The record is already a byte string, so it is copied back into a typed record to set its
    // words and then stored again.
    std::memcpy(rifle->bytes, source.tables[5][0].data(), sizeof rifle->bytes);
    rifle->setIntAt(itemWord::shotsPerCycle, 1);
    rifle->setIntAt(itemWord::weaponKind, 9);
    source.tables[5][0].assign(reinterpret_cast<char*>(rifle->bytes), sizeof rifle->bytes);
    auto plate = std::make_unique<ActorItemInfo>();
    std::memcpy(plate->bytes, source.tables[5][1].data(), sizeof plate->bytes);
    plate->setIntAt(itemWord::ammoKind, -1);
    source.tables[5][1].assign(reinterpret_cast<char*>(plate->bytes), sizeof plate->bytes);
    f.write("Component.dat", componentFileBytes(source));

    EXPECT_EQ(f.stage->loadActorComponentInfoFrom("Component.dat"), 1);
    const Stage& s = *f.stage;
    ASSERT_EQ(s.actorHeadInfo.count, 1);
    EXPECT_STREQ(s.actorHeadInfo.records[0].name(), "HD00 Sentry");
    EXPECT_FLOAT_EQ(s.actorHeadInfo.records[0].floatAt(headWord::range), 30000.0f);
    EXPECT_EQ(s.actorHeadInfo.records[0].intAt(headWord::sensorLevel), 3);
    UnitPartInfo parts[8];
    // Stops the test unless both parts were read, since parts is not initialised and parts[1] is
    // examined next.
    ASSERT_EQ(readModelPartsBy(s.actorHeadInfo.records[0], headWord::model, kPartVariantFar, parts), 2);
    EXPECT_STREQ(parts[1].shapeName, "MECH\\HEAD");
    EXPECT_FLOAT_EQ(parts[1].positionScale, 1.5f);
    EXPECT_EQ(s.actorChestInfo.count, 0);
    EXPECT_EQ(s.actorItemInfo.count, 2);
    EXPECT_STREQ(s.actorItemInfo.records[1].name() + 5, "Plate");  // kill texts from the sixth character
}

// An empty termination text means the load ran to its end. The limit of 50 is inclusive: 50 chests
// load, while 51 legs and a count of -1 are refused with the count and the limit in the text.
TEST(ComponentDatabase, CountsAboveTheTablesAndDamagedRecordsTerminate) {
    struct Case {
        int table;
        int32_t count;
        int records;
        const char* termination;
    } cases[] = {
        {0, 0, 0, ""},
        {1, 50, 50, ""},
        {0, -1, 0, "invalid ActorHeadInfo count(-1, limit:50) in file C.dat - loadActorComponentInfoFrom()"},
        {3, 51, 51, "invalid ActorLegInfo count(51, limit:50) in file C.dat - loadActorComponentInfoFrom()"},
        {4, 3, 2, "unexpected end of file C.dat - loadActorComponentInfoFrom()"},
    };
    for (const Case& c : cases) {
        DatabaseFolder f;
        ComponentFileSource source;
        for (int i = 0; i < c.records; ++i) {
            // Tables other than 1 and 3 get booster records. That suits table 4, and the rows for
            // table 0 have no records at all, so no head table is filled with records of the wrong
            // type.
            source.tables[c.table].push_back(c.table == 1 ? recordNamed<ActorChestInfo>("CH00 Frame")
                                                          : c.table == 3 ? recordNamed<ActorLegInfo>("LG00 Walk")
                                                                         : recordNamed<ActorBoosterInfo>("BS00 Jet"));
        }
        // The count written to the file is set apart from the number of records, so that it can be
        // negative or, as with 3 boosters announced and 2 present, promise more than the file
        // holds.
        source.countOverride[c.table] = c.count;
        if (c.table == 4) source.tables[5].clear();
        f.write("C.dat", componentFileBytes(source));
        EXPECT_EQ(terminationOf([&] { f.stage->loadActorComponentInfoFrom("C.dat"); }), c.termination) << c.table;
    }
    // A record whose lists run past their room, or whose mount names no part of its model.
    auto head = recordNamed<ActorHeadInfo>("HD00 Sentry");
    // Word indices are turned into byte offsets by 4: the part count is word 16, so it lies at
    // byte 64, directly after the name.
    storeI32(reinterpret_cast<unsigned char*>(head.data()) + 4 * headWord::model.partCountWordOf(0), 9);
    auto chest = recordNamed<ActorChestInfo>("CH00 Frame");
    // The mount's part number is the word after its first, here word 679. The zeroed chests above
    // load with part 0 there, so it is the 8 that is refused.
    storeI32(reinterpret_cast<unsigned char*>(chest.data()) + 4 * (chestWord::legMount + 1), 8);
    auto item = recordNamed<ActorItemInfo>("RF00 Rifle");  // a weapon without a shot per cycle
    const std::pair<int, std::string> damaged[] = {{0, head}, {1, chest}, {5, item}};
    // Each text gives the record's index, the word at fault and the value found. The word numbers
    // are written out, so a shift in the record layout fails here too.
    const char* texts[] = {"invalid ActorHeadInfo 0 (part count at word 16 (9)) in file C.dat - loadActorComponentInfoFrom()",
                           "invalid ActorChestInfo 0 (mount part at word 679 (8)) in file C.dat - loadActorComponentInfoFrom()",
                           "invalid ActorItemInfo 0 (shots per cycle at word 2930 (0)) in file C.dat - loadActorComponentInfoFrom()"};
    for (int i = 0; i < 3; ++i) {
        DatabaseFolder f;
        ComponentFileSource source;
        source.tables[damaged[i].first] = {damaged[i].second};
        f.write("C.dat", componentFileBytes(source));
        EXPECT_EQ(terminationOf([&] { f.stage->loadActorComponentInfoFrom("C.dat"); }), texts[i]);
    }
}

// The head record in the file is valid, so a count of 0 afterwards shows that the version is
// checked before any table is filled.
TEST(ComponentDatabase, AnotherVersionIsRefusedBeforeAnySection) {
    DatabaseFolder f;
    ComponentFileSource source;
    // The item type file is accepted with this same number further down; the two files do not
    // share a version.
    source.version = 4609;
    source.tables[0] = {recordNamed<ActorHeadInfo>("HD00 Sentry")};
    f.write("C.dat", componentFileBytes(source));
    EXPECT_EQ(terminationOf([&] { f.stage->loadActorComponentInfoFrom("C.dat"); }),
              "incorrect file version, remove the file C.dat - loadActorComponentInfoFrom()");
    EXPECT_EQ(f.stage->actorHeadInfo.count, 0);
    EXPECT_EQ(terminationOf([&] { f.stage->loadActorComponentInfoFrom("none.dat"); }),
              "can't open file none.dat - loadActorComponentInfoFrom()");
}

// Equipment that passes the item checks: with an ammunition kind of 0 instead of -1 it would be
// taken for a weapon and refused for its 0 shots per cycle.
std::string plateRecord() {
    auto plate = std::make_unique<ActorItemInfo>();
    std::memset(plate->bytes, 0, sizeof plate->bytes);
    plate->setTextAt(0, 64, "EQ01 Plate");
    plate->setIntAt(itemWord::ammoKind, -1);
    return std::string(reinterpret_cast<const char*>(plate->bytes), sizeof plate->bytes);
}

// The database read again during a rocket arena must still hold the rocket launcher.
TEST(ComponentDatabase, ADatabaseReadDuringAnArenaMustHoldItsItems) {
    DatabaseFolder f;
    ComponentFileSource source;
    source.tables[5] = {plateRecord(), plateRecord()};
    f.write("C.dat", componentFileBytes(source));
    // With 37 items, index 25 exists when game type 8 is chosen. The file brings 2, so the same
    // index is out of range once it is read; under game type 0 that file loads.
    f.stage->actorItemInfo.count = 37;
    f.stage->setGameTypeBy(8);
    EXPECT_EQ(terminationOf([&] { f.stage->loadActorComponentInfoFrom("C.dat"); }),
              "invalid itemIndex(25) of game type 8, beyond the 2 of file C.dat - loadActorComponentInfoFrom()");
    f.stage->setGameTypeBy(0);
    EXPECT_EQ(f.stage->loadActorComponentInfoFrom("C.dat"), 1);
}

// Bytes in memory are read as the file is, and the reports name the path given with them.
TEST(ComponentDatabase, AnOpenFileIsReadAsItsPathIs) {
    DatabaseFolder f;
    ComponentFileSource source;
    source.tables[5] = {plateRecord(), plateRecord(), plateRecord()};
    std::string bytes = componentFileBytes(source);
    // The stream reads the string's own buffer, so the string must not be resized or destroyed
    // while the stream is open. That is why the byte is cut off only after the first stream is
    // closed.
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(f.stage->loadActorComponentInfoFrom(file, "Data/Component.dat"), 1);
    std::fclose(file);
    EXPECT_EQ(f.stage->actorItemInfo.count, 3);
    EXPECT_STREQ(componentDatabasePath(), "Data/Component.dat");
    bytes.resize(bytes.size() - 1);
    file = fmemopen(bytes.data(), bytes.size(), "rb");
    EXPECT_EQ(terminationOf([&] { f.stage->loadActorComponentInfoFrom(file, "Data/Component.dat"); }),
              "unexpected end of file Data/Component.dat - loadActorComponentInfoFrom()");
    // The stream stays the caller's: it is closed here after each load, also after the one that
    // terminated.
    std::fclose(file);

    std::string items = itemFileBytes({std::string(kItemTypeFileSize, '\0')});
    file = fmemopen(items.data(), items.size(), "rb");
    EXPECT_EQ(f.stage->loadItemInfoFrom(file, "Data/Item.dat"), 1);
    std::fclose(file);
    EXPECT_EQ(f.stage->numOfItemType, 1);
}

// The name field holds 64 characters and no terminator, and the last of them has to give way to
// one, which leaves 63.
TEST(ComponentDatabase, ANameWithoutItsEndIsCutAt63) {
    DatabaseFolder f;
    ComponentFileSource source;
    source.tables[0] = {std::string(2728, 'h')};
    std::string& record = source.tables[0][0];
    // Everything after the name is cleared, because the next word is a part count and letters left
    // there would be refused as an invalid count.
    std::memset(record.data() + 64, 0, record.size() - 64);
    f.write("C.dat", componentFileBytes(source));
    f.stage->loadActorComponentInfoFrom("C.dat");
    EXPECT_EQ(std::string(f.stage->actorHeadInfo.records[0].name()), std::string(63, 'h'));
}

// A record of the item type file with the respawn time at byte 72 (word 18) and the model name at
// byte 76. The names are copied without a terminator; the zero fill supplies it, so each must be
// shorter than its field.
std::string itemType(const char* name, const char* model) {
    std::string record(kItemTypeFileSize, '\0');
    std::memcpy(record.data(), name, std::strlen(name));
    std::memcpy(record.data() + 76, model, std::strlen(model));
    storeF32(reinterpret_cast<unsigned char*>(record.data()) + 72, 12.5f);
    return record;
}

TEST(ItemTypes, ReadWithoutModelsForUnnamedTypes) {
    DatabaseFolder f;
    // A first byte of 0 gives no model, even with a model name (the manager is never asked).
    f.write("I.dat", itemFileBytes({itemType("", "ITEM\\AMMO"), itemType("", "")}));
    EXPECT_EQ(f.stage->loadItemInfoFrom("I.dat"), 1);
    ASSERT_EQ(f.stage->numOfItemType, 2);
    EXPECT_EQ(f.stage->itemTypeInfo[0].model, nullptr);
    EXPECT_FLOAT_EQ(f.stage->itemTypeInfo[0].image.floatAt(itemTypeWord::respawnTime), 12.5f);
    EXPECT_STREQ(f.stage->itemTypeInfo[0].image.textAt(itemTypeWord::modelName), "ITEM\\AMMO");
}

// The limit of 200 is inclusive here too, and a count of 2 with one record present runs into the
// end of the file.
TEST(ItemTypes, CountsVersionsAndShortFilesTerminate) {
    struct Case {
        int32_t count;
        int records;
        int32_t version;
        const char* termination;
    } cases[] = {
        {200, 200, 4609, ""},
        {201, 201, 4609, "invalid item type count(201, limit:200) in file I.dat - loadItemInfoFrom()"},
        {-1, 0, 4609, "invalid item type count(-1, limit:200) in file I.dat - loadItemInfoFrom()"},
        {2, 1, 4609, "unexpected end of file I.dat - loadItemInfoFrom()"},
        {0, 0, 4612, "incorrect file version, remove the file I.dat - loadItemInfoFrom()"},
    };
    for (const Case& c : cases) {
        DatabaseFolder f;
        // The types have no name, so even the 200 that load ask for no model.
        f.write("I.dat", itemFileBytes(std::vector<std::string>(size_t(c.records), itemType("", "")), c.version, c.count));
        EXPECT_EQ(terminationOf([&] { f.stage->loadItemInfoFrom("I.dat"); }), c.termination) << c.count;
    }
    DatabaseFolder f;
    // This loader words a file it cannot open differently from the component loader, and the text
    // is compared exactly.
    EXPECT_EQ(terminationOf([&] { f.stage->loadItemInfoFrom("none.dat"); }), "can not read file none.dat - loadItemInfoFrom()");
}

}  // namespace
