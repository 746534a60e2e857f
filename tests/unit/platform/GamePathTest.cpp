#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/GamePath.h"
#include "platform/base/MessageBox.h"
#include "tests/support/TempDir.h"

namespace {
void touch(const std::string& path, const std::string& content = "x") {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}
}  // namespace

TEST(GamePath, BackslashesAndCaseBlindComponents) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    ::mkdir("DATA", 0755);
    touch("DATA/Image0.dat");
    EXPECT_EQ(platform::resolveGamePath("data\\image0.dat"), "DATA/Image0.dat");
    EXPECT_EQ(platform::resolveGamePath("DATA/Image0.dat"), "DATA/Image0.dat");
    // A missing file keeps the name the game gave, under the folder that exists.
    EXPECT_EQ(platform::resolveGamePath("data\\New.cfg"), "DATA/New.cfg");
    EXPECT_EQ(platform::resolveGamePath("nodir/x/y.dat"), "nodir/x/y.dat");
    EXPECT_TRUE(platform::gameFileExists("Data/IMAGE0.DAT"));
    EXPECT_FALSE(platform::gameFileExists("Data"));
}

TEST(GamePath, AtomicWriteReplacesWholeOrNothing) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    touch("qorv.cfg", "old");
    {
        platform::AtomicFileWriter writer("QORV.CFG");
        ASSERT_NE(writer.file(), nullptr);
        std::fputs("half", writer.file());
        // not committed: the target keeps its old bytes and no temporary is left
    }
    std::string content;
    ASSERT_TRUE(platform::readWholeFile("qorv.cfg", content));
    EXPECT_EQ(content, "old");
    ASSERT_TRUE(platform::writeFileAtomically("qorv.cfg", "new", 3));
    ASSERT_TRUE(platform::readWholeFile("qorv.cfg", content));
    EXPECT_EQ(content, "new");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(GamePath, FoldersAreListedMadeAndCleanedCaseBlind) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    EXPECT_FALSE(platform::gameFolderExists("save"));
    std::vector<std::string> names;
    EXPECT_FALSE(platform::listGameFolderFiles("save", names));
    ASSERT_TRUE(platform::makeGameFolder("SAVE"));
    EXPECT_TRUE(platform::makeGameFolder("save")) << "an existing folder, found without regard to case";
    EXPECT_TRUE(platform::gameFolderExists("Save"));
    touch("SAVE/a.qvs");
    touch("SAVE/b.txt");
    ::mkdir("SAVE/folder.qvs", 0755);
    std::filesystem::create_symlink("a.qvs", "SAVE/link.qvs");
    std::filesystem::create_symlink("nowhere", "SAVE/dangling.qvs");
    ASSERT_TRUE(platform::listGameFolderFiles("save", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.qvs", "b.txt", "link.qvs"})) << "files and links to files only";
    EXPECT_FALSE(platform::removeGameFile("save\\folder.qvs")) << "never a folder";
    EXPECT_TRUE(std::filesystem::exists("SAVE/folder.qvs"));
    EXPECT_TRUE(platform::removeGameFile("save\\A.QVS"));
    EXPECT_FALSE(std::filesystem::exists("SAVE/a.qvs"));
    EXPECT_TRUE(platform::removeGameFile("save\\a.qvs")) << "a file that is gone is removed";
    touch("file");
    EXPECT_FALSE(platform::makeGameFolder("file"));
}

TEST(MessageBoxText, GameBytesToUtf8) {
    EXPECT_EQ(platform::gameTextToUtf8("ERROR"), "ERROR");
    EXPECT_EQ(platform::gameTextToUtf8("\xC7\xD1 A"), "\xED\x95\x9C A");  // han
    EXPECT_EQ(platform::gameTextToUtf8("\xC7"), "?");                      // lead byte cut off
}
