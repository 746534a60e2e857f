/*
 * Builds item archives in memory with the data tool's writer, puts them in a temporary folder and
 * checks how ItemArchive opens and searches them. An archive is a count, a sorted directory of
 * names and offsets, then the item bytes. Opening validates the directory and either succeeds or
 * terminates, which ErrorCapture lets a test catch as a Terminated exception. After that
 * findItemBy gives an index or -1, and getItemFileBy gives the archive's own file, placed at the
 * item.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/ItemArchive.h"
#include "platform/base/GamePath.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ArchiveWriter.h"

namespace {
std::string archiveBytes(const std::vector<qorvdata::ArchiveItem>& items) {
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::buildArchive(items, bytes, error)) << error;
    return bytes;
}

// An archive file in a fresh folder, opened under the shape manager's tag.
struct ArchiveFixture {
    // Members are destroyed in reverse order, so the archive goes before the folder that holds its
    // file.
    TempDir dir;
    ItemArchive archive;
    std::string path;

    explicit ArchiveFixture(const std::string& bytes, const char* name = "Data/Shape.dat") {
        path = dir.file(name);
        // The name carries a folder part, which has to exist before the file can be written into
        // it.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        platform::writeFileAtomically(path, bytes.data(), bytes.size());
    }
    void open() { archive.openBy(path.c_str(), shapeManagerTag); }
    std::string readItem(const char* name, size_t size) {
        // The file belongs to the archive and is shared by all lookups, so it is not closed here,
        // and its position holds just until the next lookup.
        FILE* f = archive.getItemFileBy(name, shapeManagerTag);
        std::string out(size, '\0');
        // Cut to what fread delivered, so a read that meets the end of the file gives a shorter
        // string instead of padding.
        out.resize(std::fread(out.data(), 1, size, f));
        return out;
    }
};

// Unsorted and partly in lower case on purpose: the writer sorts the names, folds them to upper
// case and turns slashes into backslashes, so "robot/arm" is found as "ROBOT\\ARM".
const std::vector<qorvdata::ArchiveItem> kItems = {
    {"robot/arm", "arm!"}, {"ABCD", "abcd"}, {"ABC", "abc"}, {"TEXTURE\\ITEM_BOOSTER_ANI0", "tex"},
    {"\xC7\xD1\xB1\xDB", "korean"}, {"B", "b"}, {"Z", "zz"},
};
}  // namespace

TEST(ItemArchive, LookupsOnAWrittenArchive) {
    ArchiveFixture fx(archiveBytes(kItems));
    fx.open();
    ASSERT_EQ(fx.archive.count(), 7);
    struct Case {
        const char* name;
        bool found;
        const char* bytes;
    } cases[] = {
        {"ABC", true, "abc"},          // first entry; a prefix of the next one
        {"ABCD", true, "abcd"},
        {"ROBOT\\ARM", true, "arm!"},  // middle
        {"\xC7\xD1\xB1\xDB", true, "korean"},  // bytes of 0x80 and more sort last
        {"Z", true, "zz"},
        {"TEXTURE\\ITEM_BOOSTER_ANI0", true, "tex"},
        {"AB", false, nullptr},        // before every entry
        {"\xFF", false, nullptr},      // after every entry
        {"ABCDE", false, nullptr},
        {"robot\\arm", false, nullptr},  // the search itself never folds case
        {"ROBOT/ARM", false, nullptr},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        int index = fx.archive.findItemBy(c.name);
        if (!c.found) {
            EXPECT_EQ(index, -1) << c.name;
            continue;
        }
        ASSERT_GE(index, 0) << c.name;
        EXPECT_STREQ(fx.archive.entries()[index].name, c.name);
        // Six bytes is the longest content here. For a shorter item the read runs on into the
        // bytes of the next one, so just the expected length is compared.
        EXPECT_EQ(fx.readItem(c.name, 6).substr(0, std::strlen(c.bytes)), c.bytes);
    }
    // Lookups in turn move the one file position to each item.
    EXPECT_EQ(fx.readItem("Z", 2), "zz");
    EXPECT_EQ(fx.readItem("B", 1), "b");
}

TEST(ItemArchive, OverlongLookupNameMatchesNothing) {
    // A directory name has 64 bytes including its terminator, so 63 characters is the longest that
    // fits. A longer lookup name must not be cut to 63 and then match this entry.
    std::string name(63, 'N');
    ArchiveFixture fx(archiveBytes({{name, "x"}}));
    fx.open();
    EXPECT_EQ(fx.archive.findItemBy(name.c_str()), 0);
    std::string longer = name + "N";
    EXPECT_EQ(fx.archive.findItemBy(longer.c_str()), -1);
    std::string muchLonger(300, 'N');
    EXPECT_EQ(fx.archive.findItemBy(muchLonger.c_str()), -1);
}

TEST(ItemArchive, EmptyArchiveFindsNothingAndMissingItemTerminates) {
    ArchiveFixture fx(archiveBytes({}));
    fx.open();
    // An archive with no items still counts as open, which sets it apart from one that failed to
    // load.
    EXPECT_TRUE(fx.archive.isOpen());
    EXPECT_EQ(fx.archive.findItemBy("ANY"), -1);
    ErrorCapture capture;
    try {
        fx.archive.getItemFileBy("ROBOT\\LEG", shapeManagerTag);
        FAIL();
    } catch (const Terminated& t) {
        EXPECT_EQ(t.message, "can't find item(ROBOT\\LEG) in file(" + fx.path + ") - getItemFileBy()");
        EXPECT_NE(t.header.find("class ShapeManager - Termination"), std::string::npos);
    }
}

TEST(ItemArchive, OpeningTwiceKeepsTheFirstDirectory) {
    ArchiveFixture fx(archiveBytes(kItems));
    fx.open();
    ArchiveFixture other(archiveBytes({{"OTHER", "o"}}));
    // A second open is ignored without an error: the count stays 7 and the other file's item is
    // not found.
    fx.archive.openBy(other.path.c_str(), shapeManagerTag);
    EXPECT_EQ(fx.archive.count(), 7);
    EXPECT_EQ(fx.archive.findItemBy("OTHER"), -1);
}

TEST(ItemArchive, GamePathIsResolvedCaseBlind) {
    ArchiveFixture fx(archiveBytes(kItems), "data/shape.dat");
    // The name opened below is relative, so the working directory has to be the temporary folder.
    // Being declared after fx, the change is undone before that folder goes away.
    ScopedChdir cd(fx.dir.path());
    fx.archive.openBy("Data\\Shape.dat", shapeManagerTag);
    EXPECT_EQ(fx.archive.count(), 7);
}

TEST(ItemArchive, MissingFileTerminatesNamingIt) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    ErrorCapture capture;
    ItemArchive archive;
    try {
        archive.openBy("Data\\Skeleton.dat", skeletonManagerTag);
        FAIL();
    } catch (const Terminated& t) {
        // The message repeats the name as the caller passed it, backslash included.
        EXPECT_EQ(t.message, "can't open file(Data\\Skeleton.dat) - initBy()");
    }
    EXPECT_FALSE(archive.isOpen());
}

TEST(ItemArchive, DamagedDirectoryTerminatesNamingTheFile) {
    const std::string good = archiveBytes({{"A", "1"}, {"B", "22"}, {"C", "333"}});
    // The count takes 4 bytes and each entry 68: a 64 byte name and a 4 byte offset. Entry 2
    // starts at 4 + 68 * 2 = 140, so its offset is at 204.
    auto entry = [](std::string& b, int i) { return reinterpret_cast<unsigned char*>(b.data()) + 4 + 68 * i; };
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        // Each case damages its own copy, so the changes do not add up.
        std::string b = good;
        change(b);
        cases.push_back({what, b});
    };
    with("negative count", [&](std::string& b) { storeI32(reinterpret_cast<unsigned char*>(b.data()), -1); });
    with("huge count", [&](std::string& b) { storeI32(reinterpret_cast<unsigned char*>(b.data()), 0x7FFFFFFF); });
    // Four entries would need 4 + 68 * 4 = 276 bytes, more than this small archive has.
    with("count past the file", [&](std::string& b) { storeI32(reinterpret_cast<unsigned char*>(b.data()), 4); });
    with("truncated count", [&](std::string& b) { b.resize(3); });
    // Ends at byte 150, ten bytes into the third name.
    with("truncated directory", [&](std::string& b) { b.resize(4 + 68 * 2 + 10); });
    with("unterminated name", [&](std::string& b) { std::memset(entry(b, 1), 'B', 64); });
    // One past the end is refused, while an offset equal to the file size is a valid empty item.
    with("offset past the end", [&](std::string& b) { storeI32(entry(b, 2) + 64, int32_t(b.size()) + 1); });
    with("negative offset", [&](std::string& b) { storeI32(entry(b, 0) + 64, -5); });
    // The names become D, B, C. A directory that is not ascending has to be refused, since the
    // search relies on the order.
    with("out of order", [&](std::string& b) { entry(b, 0)[0] = 'D'; });
    // The count then reads 0, but with data still behind it the file must not pass as an empty
    // archive.
    with("first 64 bytes zeroed", [&](std::string& b) { std::memset(b.data(), 0, 64); });
    for (const auto& c : cases) {
        ArchiveFixture fx(c.bytes);
        ErrorCapture capture;
        try {
            fx.open();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Terminated& t) {
            EXPECT_NE(t.message.find(fx.path), std::string::npos) << c.what << ": " << t.message;
            EXPECT_NE(t.message.find("initBy()"), std::string::npos) << c.what;
        }
        EXPECT_FALSE(fx.archive.isOpen()) << c.what;
        EXPECT_EQ(fx.archive.findItemBy("A"), -1) << c.what;
    }
}

TEST(ItemArchive, OffsetAtTheVeryEndIsAnEmptyItem) {
    ArchiveFixture fx(archiveBytes({{"A", "1"}, {"EMPTY", ""}}));
    fx.open();
    EXPECT_EQ(fx.readItem("EMPTY", 4), "");
}
