// The atomic writer against what a save meets outside the game: modes, links, kills and the
// temporaries a stopped save leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "platform/base/GamePath.h"
#include "platform/base/WriteFailure.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The ASSERT returns from this helper alone, so after a failed open the calling test is marked
// failed but still runs on. Mode "wb" empties a file that is already there.
void put(const std::string& path, const std::string& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// A file that cannot be read yields the text "<missing>", so a comparison fails with something
// readable and the calling test goes on.
std::string textOf(const std::string& path) {
    std::string text;
    return platform::readWholeFile(path, text) ? text : "<missing>";
}

// The lookup goes through links to the file they point at. The mask drops the file type, so
// 0100644 comes back as 0644, and a path that cannot be looked up gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every name below dir, folders with a trailing '/'.
std::set<std::string> namesBelow(const std::string& dir) {
    std::set<std::string> names;
    // The type is asked of the entry itself, so a link to a folder gets no slash. The iterator
    // does not walk into such links either, which lets the link loop further down be listed.
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
        names.insert(it->path().lexically_relative(dir).string() + (fs::is_directory(it->symlink_status()) ? "/" : ""));
    return names;
}

}  // namespace

TEST(AtomicSave, TemporaryNames) {
    // A temporary's name is a non-empty target name, then ".qorvtmp-", then exactly six letters or
    // digits that end the name. The rows that are refused each break one part of that, so a
    // player's file with a similar name is not taken for a leftover.
    const struct {
        const char* name;
        bool isTemp;
    } cases[] = {
        {"qorv.cfg.qorvtmp-a1B2c3", true},
        {"MATHFUNC.TBL.qorvtmp-000000", true},
        {"x.qorvtmp-ZZZZZZ", true},
        {".qorvtmp-abcdef", false},            // no target name before it
        {"qorv.cfg.qorvtmp-abcde", false},     // five
        {"qorv.cfg.qorvtmp-abcdefg", false},   // seven
        {"qorv.cfg.qorvtmp-abc-ef", false},
        {"qorv.cfg.qorvtmp-abcdef.bak", false},
        {"qorv.cfg.tmp-abcdef", false},
        {"qorv.cfg", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::isAtomicTempName(c.name), c.isTemp) << c.name;
}

TEST(AtomicSave, OnlyLeftoversOfTheWriterAreRemoved) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    fs::create_directories("initdata");
    fs::create_directories("stage/Dunes");
    fs::create_directories("outside");
    put("qorv.cfg.qorvtmp-AbC123", "half");
    put("initdata/qorvuser.dat.qorvtmp-x1y2z3", "half");
    put("stage/Dunes/Temp-a.dat.qorvtmp-000000", "half");
    put("keep.qorvtmp-abc", "mine");
    put("notes.tmp-ABCDEF", "mine");
    put("a.qorvtmp-ABCDEF.bak", "mine");
    put("outside/real.txt", "mine");
    // These two have names that fit the pattern but are a folder and a link. The name alone must
    // not be enough to have something deleted.
    fs::create_directories("d.qorvtmp-ABCDEF");
    fs::create_symlink("outside/real.txt", "l.qorvtmp-ABCDEF");

    // The order of the two calls matters. Depth 0 takes just the leftover of qorv.cfg; depth 2
    // then reaches initdata at one level and stage/Dunes at two, which makes 2. Called first, the
    // deeper one would count 3.
    EXPECT_EQ(platform::removeAtomicLeftovers(".", 0), 1) << "the folder itself only";
    EXPECT_EQ(platform::removeAtomicLeftovers(".", 2), 2);
    EXPECT_EQ(namesBelow("."), (std::set<std::string>{"initdata/", "stage/", "stage/Dunes/", "outside/",
                                                      "outside/real.txt", "keep.qorvtmp-abc", "notes.tmp-ABCDEF",
                                                      "a.qorvtmp-ABCDEF.bak", "d.qorvtmp-ABCDEF/",
                                                      "l.qorvtmp-ABCDEF"}));
    EXPECT_EQ(textOf("outside/real.txt"), "mine") << "a link is never followed";

    // One file's own: not another's of the same folder.
    put("registry.ini.qorvtmp-aaaaaa", "half");
    // This name also begins with "registry.ini" and is a valid temporary of another target, so
    // matching on the beginning and the suffix separately would wrongly remove it.
    put("registry.ini.old.qorvtmp-aaaaaa", "other");
    put("other.ini.qorvtmp-aaaaaa", "other");
    EXPECT_EQ(platform::removeAtomicLeftoversOf("registry.ini"), 1);
    EXPECT_FALSE(fs::exists("registry.ini.qorvtmp-aaaaaa"));
    EXPECT_TRUE(fs::exists("registry.ini.old.qorvtmp-aaaaaa"));
    EXPECT_TRUE(fs::exists("other.ini.qorvtmp-aaaaaa"));
}

TEST(AtomicSave, AReplacedFileKeepsItsModeAndANewOneGetsItsOwn) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    // The mask belongs to the whole process and decides the mode of new files, so it is fixed for
    // the table and the earlier one is kept to be put back. With 022 a new game file comes out as
    // 0644.
    const mode_t mask = ::umask(022);
    const struct {
        const char* name;
        mode_t existing;  // 0: no file before
        mode_t newFileMode;
        mode_t after;
    } cases[] = {
        {"store-0600", 0600, platform::kGameFileMode, 0600},
        {"shared-0640", 0640, 0600, 0640},
        {"script-0755", 0755, platform::kGameFileMode, 0755},
        {"new-store", 0, 0600, 0600},
        {"new-game-file", 0, platform::kGameFileMode, 0644},
    };
    for (const auto& c : cases) {
        // In the rows with an existing file, the mode asked for a new file differs from the one
        // already set. A writer that gave the new file's mode to a replacement would fail there.
        if (c.existing) {
            put(c.name, "old");
            ::chmod(c.name, c.existing);
        }
        ASSERT_TRUE(platform::writeFileAtomically(c.name, "new", 3, c.newFileMode)) << c.name;
        EXPECT_EQ(modeOf(c.name), c.after) << c.name;
        EXPECT_EQ(textOf(c.name), "new") << c.name;
    }
    ::umask(mask);
}

TEST(AtomicSave, ASaveThroughALinkWritesItsTargetAndKeepsTheLink) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    fs::create_directories("initdata");
    fs::create_directories("real");
    put("real/qorv.cfg", "old");
    fs::create_symlink(fs::absolute("real/qorv.cfg"), "initdata/absolute.cfg");
    // A relative link is resolved from the folder that holds it, initdata, and not from the
    // current one, where "../real" would lead out of the temporary folder. The chain below adds a
    // second hop through this link.
    fs::create_symlink("../real/qorv.cfg", "initdata/relative.cfg");
    fs::create_symlink("relative.cfg", "initdata/chain.cfg");
    for (const char* link : {"initdata/absolute.cfg", "initdata/relative.cfg", "initdata/chain.cfg"}) {
        // Each pass writes its own text, so what the pass before left in the target cannot satisfy
        // the check.
        const std::string text = std::string("through ") + link;
        ASSERT_TRUE(platform::writeFileAtomically(link, text.data(), text.size())) << link;
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(textOf("real/qorv.cfg"), text) << link;
    }
    // A link to a file not made yet makes that file.
    fs::create_symlink("../real/new.cfg", "initdata/dangling.cfg");
    ASSERT_TRUE(platform::writeFileAtomically("initdata/dangling.cfg", "made", 4));
    EXPECT_TRUE(fs::is_symlink("initdata/dangling.cfg"));
    EXPECT_EQ(textOf("real/new.cfg"), "made");
    // A loop is refused and writes nothing anywhere.
    fs::create_symlink("loop-b", "initdata/loop-a");
    fs::create_symlink("loop-a", "initdata/loop-b");
    // Comparing the whole listing also catches a temporary or a target created before the loop was
    // noticed.
    const std::set<std::string> before = namesBelow(".");
    EXPECT_FALSE(platform::writeFileAtomically("initdata/loop-a", "x", 1));
    EXPECT_EQ(namesBelow("."), before);
}

// A save killed at any moment leaves the old file or the new one, whole, and at most its own
// temporary, which the next start removes.
TEST(AtomicSave, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    // The two texts differ in both letter and length, so a cut or mixed file equals neither.
    const std::string a(20000, 'a'), b(70000, 'b');
    // The file has to exist before the first fork, or a kill ahead of the first finished save
    // would leave nothing to read.
    ASSERT_TRUE(platform::writeFileAtomically("qorv.cfg", a.data(), a.size()));
    int killedMidway = 0;
    // The waits before the kill run from 200 to below 5200 microseconds: round 0 waits 200, round
    // 12 waits 4964, and round 13 wraps round to 361.
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot return into the test runner; the kill
            // is its one way out.
            for (int i = 0;; ++i) {
                const std::string& text = i % 2 ? a : b;
                platform::writeFileAtomically("qorv.cfg", text.data(), text.size());
            }
        }
        ::usleep(static_cast<useconds_t>(200 + round * 397 % 5000));  // a different moment each round
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child has been waited for, nothing else writes in the folder and what is read
        // below stands still.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string text = textOf("qorv.cfg");
        EXPECT_TRUE(text == a || text == b) << "round " << round << ": " << text.size() << " bytes";
        // Clearing has to come before the listing is checked. The count is printed and not
        // checked, because whether a kill lands while a temporary exists depends on timing.
        killedMidway += platform::removeAtomicLeftovers(".", 0);
        EXPECT_EQ(namesBelow("."), std::set<std::string>{"qorv.cfg"}) << "round " << round;
    }
    std::printf("%d of 40 kills left a temporary behind\n", killedMidway);
}

// A save that does not fit fails with the errno of the write that met the limit, through each
// way of writing: the old file stays whole and nothing else is left beside it.
TEST(AtomicSave, ASaveThatDoesNotFitSaysWhyAndKeepsTheOldFile) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    const std::string old = "old settings";
    // Both texts exceed the 1024-byte limit set below. With a usual 4096-byte stdio buffer the
    // 3072 bytes can pass fwrite in memory, so the failure may first show when the writer is
    // committed or published.
    const std::string big(64 * 1024, 'n'), buffered(3 * 1024, 'b');
    const struct {
        const char* what;
        bool (*save)(const std::string& text);
        // The row refers to the strings above without copying them, so they must outlive the
        // table.
        const std::string& text;
    } cases[] = {
        {"a whole write", [](const std::string& t) { return platform::writeFileAtomically("qorv.cfg", t.data(), t.size()); },
         big},
        {"a buffered write, committed",
         [](const std::string& t) {
             platform::AtomicFileWriter writer("qorv.cfg");
             return writer.file() && std::fwrite(t.data(), 1, t.size(), writer.file()) == t.size() && writer.commit();
         },
         buffered},
        {"a file published to grow on",
         [](const std::string& t) {
             platform::AtomicFileWriter writer("qorv.cfg");
             if (!writer.file() || std::fwrite(t.data(), 1, t.size(), writer.file()) != t.size()) return false;
             // A null stream is how publishing reports failure. A stream that does come back is
             // closed by the caller.
             FILE* grown = writer.publishOpen(false);
             if (grown) std::fclose(grown);
             return grown != nullptr;
         },
         buffered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::writeFileAtomically("qorv.cfg", old.data(), old.size()));
        bool saved = true;
        int error = 0;
        {
            // The limit holds for this block alone, so the checks after it run without it. The
            // errno is copied inside the block, before the destructor has a chance to change it.
            FileSizeLimit full(1024);
            errno = 0;
            saved = c.save(c.text);
            error = errno;
        }
        EXPECT_FALSE(saved);
        // Passing a file size limit gives EFBIG where a full disk gives ENOSPC; both are told as
        // noSpace.
        EXPECT_EQ(error, EFBIG);
        EXPECT_EQ(platform::writeFailureOf(error), platform::WriteFailure::noSpace);
        EXPECT_EQ(textOf("qorv.cfg"), old);
        EXPECT_EQ(namesBelow("."), std::set<std::string>{"qorv.cfg"});
    }
}

// An exceeded quota counts as lack of space, and an errno of 0, where no reason was recorded,
// falls to other.
TEST(AtomicSave, TheReasonOfAFailedWriteIsNoSpaceNotAllowedOrOther) {
    const struct {
        int error;
        platform::WriteFailure told;
    } cases[] = {
        {ENOSPC, platform::WriteFailure::noSpace},    {EDQUOT, platform::WriteFailure::noSpace},
        {EFBIG, platform::WriteFailure::noSpace},     {EACCES, platform::WriteFailure::notAllowed},
        {EPERM, platform::WriteFailure::notAllowed},  {EROFS, platform::WriteFailure::notAllowed},
        {EIO, platform::WriteFailure::other},         {ENOENT, platform::WriteFailure::other},
        {0, platform::WriteFailure::other},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::writeFailureOf(c.error), c.told) << c.error;
}

// As the player meets it: a folder that cannot be written refuses the save and says so.
TEST(AtomicSave, AReadOnlyFolderIsNotAllowed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a folder of mode 0555; the real program's run covers a read-only mount";
    TempDir dir;
    ScopedChdir cd(dir.path());
    fs::create_directories("initdata");
    // The file itself stays writable and only its folder is closed, so the refusal comes from
    // having to create and rename a temporary there. Overwriting the file in place would have
    // succeeded.
    put("initdata/qorv.cfg", "old");
    ::chmod("initdata", 0555);
    errno = 0;
    EXPECT_FALSE(platform::writeFileAtomically("initdata/qorv.cfg", "new", 3));
    EXPECT_EQ(platform::writeFailureOf(errno), platform::WriteFailure::notAllowed);
    ::chmod("initdata", 0755);
    // The checks before this do not end the test, so the folder's mode is put back even when one
    // fails; without write permission on it the file could not be deleted.
    EXPECT_EQ(textOf("initdata/qorv.cfg"), "old");
}
