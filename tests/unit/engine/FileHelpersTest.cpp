/*
 * Checks the helpers for file names, for stepping between an array element and its index, and for
 * finding a file whatever the case of its name. The file test works in a temporary directory
 * because it uses relative names.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/FileHelpers.h"
#include "tests/support/TempDir.h"

TEST(FileHelpers, RemoveFileExtension) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a.b\\c", "a"}, {"abc", "abc"}, {"stage/map01.bfd", "stage/map01"}, {".hidden", ""}, {"x.y.z", "x.y"},
    };
    // The cut is at the last dot even if a separator follows it: "a.b\c" loses its file name and
    // becomes "a".
    for (const auto& c : cases) {
        char out[256];
        removeFileExtension(c.in, out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

TEST(FileHelpers, ExtensionIsTheLastDotsFirstThreeLettersInAnyCase) {
    struct Case {
        const char* path;
        bool shp;
    } cases[] = {
        {"a.shp", true},         {"A.SHP", true},       {"a.Shpx", true},     {"a.sh", false},
        {"a.obj.d/mesh", false}, {"a.d\\m.shp", true}, {"a.shp.bak", false}, {"shp", false},
        {"dir.shp/file", false}, {".shp", true},
    };
    // Here a dot in a directory name does not count, so "dir.shp/file" is no match, although "shp"
    // follows its last dot. Letters after the third are ignored, as in "a.Shpx".
    for (const auto& c : cases) EXPECT_EQ(extensionIs(c.path, "shp"), c.shp) << c.path;
}

TEST(FileHelpers, ToUpperPathFoldsAsciiAndSlashesOnly) {
    char a[] = "data/image0";
    // The text is changed in place, so the argument has to be a writable array and not a literal.
    EXPECT_STREQ(toUpperPath(a), "DATA\\IMAGE0");
    char korean[] = "\xC7\xD1/ab";  // Korean bytes stay as they are
    EXPECT_STREQ(toUpperPath(korean), "\xC7\xD1\\AB");
    EXPECT_EQ(toUpperPath(nullptr), nullptr);
}

TEST(FileHelpers, ElementIndexAndPointer) {
    struct Rec {
        int a, b, c;
    } recs[4] = {};
    // The index is the distance in bytes divided by the element size, 24 / 12 = 2. Null and -1
    // stand for each other in the two directions.
    EXPECT_EQ(getElementIndexBy(&recs[2], recs, sizeof(Rec)), 2);
    EXPECT_EQ(getElementIndexBy(nullptr, recs, sizeof(Rec)), -1);
    EXPECT_EQ(getElementPtrBy(3, recs, sizeof(Rec)), &recs[3]);
    EXPECT_EQ(getElementPtrBy(-1, recs, sizeof(Rec)), nullptr);
}

TEST(FileHelpers, FileExistFormatsAndMatchesCaseBlind) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    std::FILE* f = std::fopen("Sound.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The name is built printf-style first, and "sound.dat" must then find "Sound.DAT" even on a
    // file system that distinguishes case.
    EXPECT_EQ(fileExist("%s.dat", "sound"), 1);
    EXPECT_EQ(fileExist("missing%d.dat", 3), 0);
}
