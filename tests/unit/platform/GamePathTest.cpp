/*
 * Checks how names as the game spells them, with backslashes and any case, are matched to files on
 * a case-sensitive disk, and how its text becomes UTF-8. Each path test works inside a temporary
 * folder made current, because the names are relative. Most lookups go through resolveGamePath,
 * which answers with the name on disk or, for a missing file, the asked one under the folder that
 * was found. The longest test changes a folder after a first lookup and expects the next to
 * notice.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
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
    // With no folder to match, the asked path comes back as it was.
    EXPECT_EQ(platform::resolveGamePath("nodir/x/y.dat"), "nodir/x/y.dat");
    EXPECT_TRUE(platform::gameFileExists("Data/IMAGE0.DAT"));
    EXPECT_FALSE(platform::gameFileExists("Data"));
}

TEST(GamePath, AtomicWriteReplacesWholeOrNothing) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    touch("qorv.cfg", "old");
    {
        // The writer is given another spelling than the file on disk. The count of entries at the
        // end shows that neither a second file nor a temporary was left beside it.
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
    // The link to a file is listed under its own name. The dangling one and the folder are left
    // out although their names end alike.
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
    // A plain file that has the name already makes this fail, unlike a folder that is already
    // there.
    EXPECT_FALSE(platform::makeGameFolder("file"));
}

// A case-blind lookup keeps the folder's listing; whatever changes in the folder afterwards,
// by the helper or behind its back, the next lookup must see, or a write would go to a second
// file beside the one the game means.
TEST(GamePath, KeptListingsFollowEveryChange) {
    namespace fs = std::filesystem;
    // The change is made by another process and waited for, so it is complete before the lookups.
    // The child leaves through _Exit so that it does not run the rest of the tests or the parent's
    // cleanup.
    auto inChild = [](const std::function<void()>& change) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            change();
            std::_Exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    int queueLimit = 0;
    // Where this cannot be read the limit stays 0, and the last row is skipped.
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queueLimit;
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<const char*, const char*>> lookups;  // asked, answer
    } cases[] = {
        {"a file made without the helper", [] { touch("DATA/New.CFG"); },
         {{"data\\NEW.cfg", "DATA/New.CFG"}, {"Data/new.cfg", "DATA/New.CFG"}}},
        {"a file made by another process", [&] { inChild([] { touch("DATA/Other.dat"); }); },
         {{"data/OTHER.DAT", "DATA/Other.dat"}}},
        {"a file renamed", [] { fs::rename("DATA/Image0.dat", "DATA/Picture.dat"); },
         {{"data/image0.dat", "DATA/image0.dat"}, {"data/PICTURE.DAT", "DATA/Picture.dat"}}},
        {"a file removed", [] { fs::remove("DATA/Image0.dat"); }, {{"data/IMAGE0.DAT", "DATA/IMAGE0.DAT"}}},
        {"a file written by the atomic writer", [] { platform::writeFileAtomically("DATA/Saved.qvs", "x", 1); },
         {{"data/saved.QVS", "DATA/Saved.qvs"}}},
        {"a folder made", [] { ::mkdir("DATA/Stage", 0755); }, {{"data/STAGE/a.bfd", "DATA/Stage/a.bfd"}}},
        {"the folder replaced by another of its name",
         [] {
             // The kept listing was read from the folder now called OLD. The lookups must follow
             // the name DATA to the new folder, where Image0.dat no longer exists.
             fs::rename("DATA", "OLD");
             ::mkdir("DATA", 0755);
             touch("DATA/Fresh.dat");
         },
         {{"data/image0.dat", "DATA/image0.dat"}, {"data/FRESH.dat", "DATA/Fresh.dat"}}},
        {"a forked child that looks names up itself",
         [&] {
             // The file is made before the fork, so its notice may still be waiting. An inotify
             // descriptor inherited by a child shares one queue with the parent, and a child that
             // read from it could take away the notice the parent needs.
             touch("DATA/After.dat");
             inChild([] {
                 if (platform::resolveGamePath("data/image0.dat") != "DATA/Image0.dat") std::_Exit(1);
             });
         },
         {{"data/after.dat", "DATA/After.dat"}}},
        {"more changes than the system keeps notices of",
         [&] {
             // These files go 100 past the limit, so notices can be dropped, and Last.dat comes
             // after them all. It is found only if the lookup does not depend on having a notice
             // for each change.
             for (int i = 0; i < queueLimit + 100; ++i) touch("DATA/f" + std::to_string(i));
             touch("DATA/Last.dat");
         },
         {{"data/LAST.DAT", "DATA/Last.dat"}}},
    };
    for (const auto& c : cases) {
        // Limits above 200000 are skipped as well, since the row makes a file for each notice.
        if (std::string(c.what) == "more changes than the system keeps notices of" &&
            (queueLimit <= 0 || queueLimit > 200000)) {
            std::printf("no notice queue limit to pass (%d): that row is skipped\n", queueLimit);
            continue;
        }
        // Each row gets a new folder, so no change or kept listing carries over to the next.
        TempDir dir;
        ScopedChdir cd(dir.path());
        ::mkdir("DATA", 0755);
        touch("DATA/Image0.dat");
        // The listing is read and kept here.
        ASSERT_EQ(platform::resolveGamePath("data/image0.dat"), "DATA/Image0.dat") << c.what;
        // A name that is not there is asked too, so a remembered miss would also have to give way
        // after the change.
        ASSERT_EQ(platform::resolveGamePath("data/missing.dat"), "DATA/missing.dat") << c.what;
        c.change();
        for (const auto& [asked, answer] : c.lookups)
            EXPECT_EQ(platform::resolveGamePath(asked), answer) << c.what << ": " << asked;
    }
}

// Names that differ only in case: a lookup always gives the same one of them.
TEST(GamePath, SeveralCaseVariantsGiveOneAnswer) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    touch("readme");
    touch("README");
    // Which of the two is chosen is left open; what counts is that other spellings get the same
    // one. Once it is removed, the answer must move to the one that remains.
    const std::string first = platform::resolveGamePath("ReadMe");
    EXPECT_TRUE(first == "readme" || first == "README") << first;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(platform::resolveGamePath("rEADME"), first);
    std::filesystem::remove(first);
    EXPECT_EQ(platform::resolveGamePath("ReadMe"), first == "readme" ? "README" : "readme");
}

TEST(MessageBoxText, GameBytesToUtf8) {
    EXPECT_EQ(platform::gameTextToUtf8("ERROR"), "ERROR");
    // Two game bytes become one character of three UTF-8 bytes. In the next line the first byte
    // stands alone at the end of the text and turns into a question mark, without a read past the
    // end.
    EXPECT_EQ(platform::gameTextToUtf8("\xC7\xD1 A"), "\xED\x95\x9C A");  // han
    EXPECT_EQ(platform::gameTextToUtf8("\xC7"), "?");                      // lead byte cut off
}
