/*
 * Tests the archive builder by reading back the bytes it makes. An archive is a four-byte count, a
 * directory of 68-byte entries and then the items' contents; nameAt and offsetAt pick out
 * directory fields, so a change to the layout must be made in them too. The last test starts from
 * files on disk and goes through collectArchiveItems first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/ByteOrder.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/Registry.h"

namespace {
// An entry is a 64-byte name followed by a four-byte offset. The name is read up to its null.
std::string nameAt(const std::string& bytes, int i) { return std::string(bytes.c_str() + 4 + 68 * i); }
int32_t offsetAt(const std::string& bytes, int i) {
    return loadI32(reinterpret_cast<const unsigned char*>(bytes.data()) + 4 + 68 * i + 64);
}
}  // namespace

TEST(ArchiveWriter, FoldsNamesAndSortsAsUnsignedBytes) {
    std::string bytes, error;
    ASSERT_TRUE(qorvdata::buildArchive(
        {{"zeta", "z"}, {"\xB0\xA1", "k"}, {"abc", "12"}, {"Texture/Sub", "tt"}, {"ABC_", "3"}}, bytes, error));
    ASSERT_EQ(loadI32(reinterpret_cast<const unsigned char*>(bytes.data())), 5);
    // Names are folded to capitals and backslashes before sorting. Compared as signed bytes, B0
    // would be negative and put the Korean name first instead of last.
    const char* order[] = {"ABC", "ABC_", "TEXTURE\\SUB", "ZETA", "\xB0\xA1"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(nameAt(bytes, i), order[i]) << i;
    // Items follow the directory in its order, each at its offset.
    const char* content[] = {"12", "3", "tt", "z", "k"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes.substr(offsetAt(bytes, i), std::strlen(content[i])), content[i]);
    // Offsets count from the start of the archive, so the first item begins right after the
    // directory, at 4 + 340 = 344.
    EXPECT_EQ(offsetAt(bytes, 0), 4 + 68 * 5);
    EXPECT_EQ(bytes.size(), size_t(4 + 68 * 5 + 7));
}

TEST(ArchiveWriter, RefusesNamesTheReaderCannotHold) {
    struct Case {
        const char* what;
        std::vector<qorvdata::ArchiveItem> items;
    } cases[] = {
        {"64 bytes", {{std::string(64, 'A'), "x"}}},
        {"empty", {{"", "x"}}},
        {"same name after folding", {{"robot/arm", "1"}, {"ROBOT\\ARM", "2"}}},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        EXPECT_FALSE(qorvdata::buildArchive(c.items, bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // 63 characters are the longest name that still leaves room for the null in the 64-byte field.
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::buildArchive({{std::string(63, 'A'), "x"}}, bytes, error)) << error;
}

TEST(ArchiveWriter, PackNamesFilesByTheirPathWithoutExtension) {
    TempDir dir;
    qorvdata::writeFile(dir.file("in/robot/arm.shp"), std::string("ARM"));
    qorvdata::writeFile(dir.file("in/Leg.v2.shp"), std::string("LEG"));
    std::vector<qorvdata::ArchiveItem> items;
    std::string error;
    ASSERT_TRUE(qorvdata::collectArchiveItems(dir.file("in"), items, error)) << error;
    std::string bytes;
    ASSERT_TRUE(qorvdata::buildArchive(items, bytes, error)) << error;
    // Only the last extension is removed, so the ".v2" stays part of the name.
    EXPECT_EQ(nameAt(bytes, 0), "LEG.V2");
    EXPECT_EQ(nameAt(bytes, 1), "ROBOT\\ARM");
    EXPECT_EQ(bytes.substr(offsetAt(bytes, 1), 3), "ARM");
}
