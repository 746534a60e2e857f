/*
 * Runs the apply step by itself on an archive and a list put straight into the install folder,
 * with no server involved. Records are taken in list order, each consuming the next bytes of the
 * archive, and the view, the launcher calls and the folder's contents are then compared. The
 * result of apply is 1 when the dialog was ended, even by a target that cannot be opened, and 0
 * when the list was refused and the dialog stays open, so a test for success has to look at the
 * exit code as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "patcher/CPatchDlg.h"
#include "tests/unit/patcher/PatchFixture.h"

namespace {

using PatchApply = PatchFixture;

// With no record to apply the progress is only the closing 30 and 100. A finished patch deletes
// both downloads and calls the launcher once, with the program's path and the install folder.
TEST_F(PatchApply, EmptyListCompletesAndHandsOver) {
    putDownloads("", "");
    auto dialog = makeDialog();
    EXPECT_EQ(apply(*dialog), 1);
    EXPECT_TRUE(dialog->ended());
    EXPECT_EQ(dialog->exitCode(), 0);
    EXPECT_EQ(view.progress, (std::vector<int>{30, 100}));
    EXPECT_EQ(view.messages, (std::vector<std::string>{kCompletedText}));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, installPath("qorvplay"));
    EXPECT_EQ(launches[0].second, install);
    EXPECT_FALSE(pathExists(installPath(kPatchArchiveName)));
    EXPECT_FALSE(pathExists(installPath(kPatchListName)));
}

TEST_F(PatchApply, RecordsWriteTheirPayloadsInOrder) {
    ASSERT_EQ(::mkdir(installPath("Data").c_str(), 0755), 0);
    writeBytes(installPath("Data/Stage.BFD"), "0123456789");
    writeBytes(installPath("old.txt"), "old contents");
    ::chmod(installPath("old.txt").c_str(), 0754);
    // Payload positions follow from the sizes alone: "hello" is bytes 0-4, "NEW" 5-7, "ABCD" 8-11
    // and "xy" 12-13. Changing one size shifts every later payload.
    std::string list = patchList({{"5", "new.txt", "CREATE"},
                                  {"3", "old.txt", "CREATE"},
                                  {"4", "data\\stage.bfd", "APPEND"},
                                  {"2", "my file.txt", "CREATE"}});
    putDownloads("helloNEWABCDxy" "trailing bytes are ignored", list);
    auto dialog = makeDialog();
    EXPECT_EQ(apply(*dialog), 1);
    EXPECT_EQ(dialog->exitCode(), 0);
    EXPECT_EQ(readBytes(installPath("new.txt")), "hello");
    EXPECT_EQ(readBytes(installPath("old.txt")), "NEW");
    // The list's data\stage.bfd reaches Data/Stage.BFD: a backslash separates folders, and case is
    // ignored when an existing file is looked up. APPEND replaces the first four bytes and keeps
    // the other six.
    EXPECT_EQ(readBytes(installPath("Data/Stage.BFD")), "ABCD456789");
    // Blanks in a name line are dropped, so "my file.txt" is written as myfile.txt, and the status
    // shows that name too.
    EXPECT_EQ(readBytes(installPath("myfile.txt")), "xy");
    struct stat st {};
    ASSERT_EQ(::stat(installPath("old.txt").c_str(), &st), 0);
    // CREATE replaces the contents of an existing file but has to carry over its mode, or an
    // executable target could no longer be started after a patch.
    EXPECT_EQ(st.st_mode & 0777, 0754u);
    // Case-blind names reach the existing file instead of making a second one.
    EXPECT_FALSE(pathExists(installPath("data")));
    // Each of the four records gives 30, 70, 100; looking for a fifth gives 30, and the end of the
    // list 100, which makes 14 values.
    EXPECT_EQ(view.progress, (std::vector<int>{30, 70, 100, 30, 70, 100, 30, 70, 100, 30, 70, 100, 30, 100}));
    EXPECT_EQ(view.statuses.front(), "new.txt patching. Please waiting ...");
    EXPECT_EQ(view.statuses.back(), "myfile.txt patching. Please waiting ...");
    // Counted are the Data folder, Stage.BFD in it, new.txt, old.txt and myfile.txt; the downloads
    // are gone by now.
    EXPECT_EQ(snapshot(install).size(), 5u) << "no temporary file is left";
}

// APPEND, in spite of its name, writes from offset 0 and never shortens the file. "ABCD" over ten
// digits leaves "456789" behind it, while "ABCDE" over "012" makes the file grow to five bytes.
TEST_F(PatchApply, AppendOverwritesFromTheStart) {
    const struct {
        const char* old;
        const char* payload;
        const char* result;
    } cases[] = {
        {"0123456789", "ABCD", "ABCD456789"},
        {"012", "ABCDE", "ABCDE"},
        {"0123", "", "0123"},
    };
    for (const auto& c : cases) {
        writeBytes(installPath("t.bin"), c.old);
        char size[16];
        // Size lines are read as hexadecimal, hence %zx; a decimal size would go wrong from a
        // payload of ten bytes on.
        std::snprintf(size, sizeof size, "%zx", std::string(c.payload).size());
        putDownloads(c.payload, patchList({{size, "t.bin", "APPEND"}}));
        // The view gathers messages over the whole test, so each row starts with an empty one.
        view = RecordingView();
        auto dialog = makeDialog();
        EXPECT_EQ(apply(*dialog), 1) << c.old;
        EXPECT_EQ(dialog->exitCode(), 0) << c.old;
        EXPECT_EQ(readBytes(installPath("t.bin")), c.result) << c.old;
    }
}

TEST_F(PatchApply, ListEndingWithoutLineEndAppliesItsLastRecord) {
    putDownloads("abcd", "4\r\na.txt\r\nCREATE");
    auto dialog = makeDialog();
    EXPECT_EQ(apply(*dialog), 1);
    EXPECT_EQ(readBytes(installPath("a.txt")), "abcd");
    // There is no closing 30, 100 here: the end of the list is met while the last command is read,
    // so no further record is looked for.
    EXPECT_EQ(view.progress, (std::vector<int>{30, 70, 100}));
}

// The second record has a size and a name but no command. It is dropped without a message and the
// patch still counts as complete, although four archive bytes are left over.
TEST_F(PatchApply, UnfinishedRecordIsNotApplied) {
    putDownloads("abcdefgh", "4\r\na.txt\r\nCREATE\r\n4\r\nb.txt\r\n");
    auto dialog = makeDialog();
    EXPECT_EQ(apply(*dialog), 1);
    EXPECT_EQ(dialog->exitCode(), 0);
    EXPECT_EQ(readBytes(installPath("a.txt")), "abcd");
    EXPECT_FALSE(pathExists(installPath("b.txt")));
}

// APPEND needs an existing file, and CREATE makes a file but not its folder. The message is the
// name as the list spells it, backslash included, followed by the system's error text. The result
// is still 1, since the dialog was ended, and only the exit code tells the failure.
TEST_F(PatchApply, TargetThatCannotBeOpenedEndsWithTheSystemText) {
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"4\r\nmissing.dat\r\nAPPEND\r\n", "missing.dat: No such file or directory"},
        {"4\r\nnofolder\\x.dat\r\nCREATE\r\n", "nofolder\\x.dat: No such file or directory"},
    };
    for (const auto& c : cases) {
        putDownloads("abcd", c.list);
        view = RecordingView();
        launches.clear();
        auto dialog = makeDialog();
        EXPECT_EQ(apply(*dialog), 1) << c.list;
        EXPECT_TRUE(dialog->ended());
        EXPECT_NE(dialog->exitCode(), 0);
        EXPECT_EQ(view.messages, (std::vector<std::string>{c.message}));
        EXPECT_TRUE(launches.empty());
        // As for every target that cannot be opened, the downloads are deleted.
        EXPECT_EQ(snapshot(install).size(), 0u) << c.list;
    }
}

TEST_F(PatchApply, BadRecordStopsTheListAndKeepsTheDownloads) {
    // "123456789" has nine hexadecimal digits and so passes 32 bits. Size "10" means 16 bytes, but
    // after the four of a.txt only seven of the archive's eleven are left.
    const struct {
        const char* what;
        std::vector<std::string> bad;
        std::string message;
    } cases[] = {
        {"lower-case command", {"4", "b.txt", "create"}, kDataErrorText},
        {"size beyond 32 bits", {"123456789", "b.txt", "CREATE"}, kDataErrorText},
        {"payload beyond the archive", {"10", "b.txt", "CREATE"}, "QorvPatch._pc is damaged."},
    };
    for (const auto& c : cases) {
        writeBytes(installPath("b.txt"), "keep me");
        std::string list = patchList({{"4", "a.txt", "CREATE"}, c.bad, {"1", "c.txt", "CREATE"}});
        putDownloads("abcdEFGHxyz", list);
        ::unlink(installPath("a.txt").c_str());
        view = RecordingView();
        launches.clear();
        auto dialog = makeDialog();
        EXPECT_EQ(apply(*dialog), 0) << c.what;
        EXPECT_FALSE(dialog->ended());
        EXPECT_EQ(view.messages, (std::vector<std::string>{c.message})) << c.what;
        // a.txt was unlinked before the run, so its contents prove that this row's first record
        // was written before the bad one stopped the list. Records already applied are not taken
        // back.
        EXPECT_EQ(readBytes(installPath("a.txt")), "abcd") << c.what;
        EXPECT_EQ(readBytes(installPath("b.txt")), "keep me") << c.what;
        EXPECT_FALSE(pathExists(installPath("c.txt"))) << c.what;
        EXPECT_TRUE(pathExists(installPath(kPatchArchiveName)));
        EXPECT_TRUE(pathExists(installPath(kPatchListName)));
        // The four are both downloads, a.txt and b.txt.
        EXPECT_EQ(snapshot(install).size(), 4u) << c.what << ": no temporary file is left";
        EXPECT_TRUE(launches.empty());
    }
}

TEST_F(PatchApply, NamesLeadingOutsideAreRefused) {
    ASSERT_EQ(::symlink(outside.c_str(), installPath("linkdir").c_str()), 0);
    writeBytes(outside + "/target.txt", "outside");
    ASSERT_EQ(::symlink((outside + "/target.txt").c_str(), installPath("linkfile").c_str()), 0);
    // Covers a climb through "..", with either slash, an absolute path, a folder link and a file
    // link that lead outside, and a link reached only by ignoring case. The last matters because
    // the lookup finds linkdir for LINKDIR, so the check has to hold for the name found and not
    // just for the name written.
    const std::string names[] = {
        "../outside/evil.txt", "..\\outside\\evil.txt", outside + "/evil.txt",
        "linkdir\\evil.txt",   "linkfile",              "LINKDIR/evil.txt",
    };
    // Taken from the root and not from the install folder, so that a file landing in the
    // neighbouring folder shows as well.
    auto before = snapshot(root.path());
    for (const auto& name : names) {
        for (const char* command : {"CREATE", "APPEND"}) {
            putDownloads("evil", patchList({{"4", name, command}}));
            view = RecordingView();
            auto dialog = makeDialog();
            EXPECT_EQ(apply(*dialog), 0) << name << " " << command;
            EXPECT_EQ(view.messages, (std::vector<std::string>{kDataErrorText})) << name;
            ::unlink(installPath(kPatchArchiveName).c_str());
            ::unlink(installPath(kPatchListName).c_str());
            // A refused list leaves its downloads on disk, so they are unlinked before the
            // comparison.
            EXPECT_EQ(snapshot(root.path()), before) << name << " " << command;
        }
    }
}

// A pipe, a folder or a device is never opened as a target: opening a pipe would wait for a
// writer for ever.
TEST_F(PatchApply, TargetsThatAreNoRegularFileAreRefused) {
    ASSERT_EQ(::mkfifo(installPath("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(installPath("folder").c_str(), 0755), 0);
    // The link stays inside the install folder, so it passes the check on where it leads; only the
    // type of what it points to can refuse it.
    ASSERT_EQ(::symlink("fifo", installPath("tofifo").c_str()), 0);
    std::vector<std::string> names = {"fifo", "folder", "tofifo"};
    // Making a device node takes a privilege that test runs often lack, so this name joins the
    // list only if mknod succeeds.
    if (::mknod(installPath("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        names.push_back("null");
    else
        std::printf("no device node without the right to make one: that row is skipped\n");
    const auto before = snapshot(install);
    for (const auto& name : names) {
        for (const char* command : {"CREATE", "APPEND"}) {
            putDownloads("evil", patchList({{"4", name, command}}));
            view = RecordingView();
            auto dialog = makeDialog();
            EXPECT_EQ(apply(*dialog), 0) << name << " " << command;
            EXPECT_EQ(view.messages, (std::vector<std::string>{kDataErrorText})) << name << " " << command;
            ::unlink(installPath(kPatchArchiveName).c_str());
            ::unlink(installPath(kPatchListName).c_str());
            EXPECT_EQ(snapshot(install), before) << name << " " << command;
        }
    }
}

// A link is not refused for being one, only for leading outside. "AB" over "0123" through alias
// gives "AB23" in the real file.
TEST_F(PatchApply, LinksThatStayInsideAreFollowed) {
    ASSERT_EQ(::mkdir(installPath("real").c_str(), 0755), 0);
    writeBytes(installPath("real/f.txt"), "0123");
    ASSERT_EQ(::symlink("real", installPath("alias").c_str()), 0);
    putDownloads("AB", patchList({{"2", "alias\\f.txt", "APPEND"}}));
    auto dialog = makeDialog();
    EXPECT_EQ(apply(*dialog), 1);
    EXPECT_EQ(dialog->exitCode(), 0);
    EXPECT_EQ(readBytes(installPath("real/f.txt")), "AB23");
}

TEST_F(PatchApply, MissingDownloads) {
    auto dialog = makeDialog();
    EXPECT_EQ(apply(*dialog), 0);
    writeBytes(installPath(kPatchArchiveName), "");
    // The second try goes on with the same dialog and view, so both messages add up. The archive
    // is looked for first, the list only once the archive is there.
    EXPECT_EQ(dialog->ApplyPatch(), 0);
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Can not find QorvPatch._pc", "Can not find PatchInfo.txt"}));
}

// Only the list exists, so deleting the archive fails and gives the one message. That failure
// neither keeps the list from being deleted nor the dialog from ending with the code passed in.
TEST_F(PatchApply, CleanUpReportsEachFileItCannotDelete) {
    writeBytes(installPath(kPatchListName), "");
    auto dialog = makeDialog();
    ASSERT_EQ(dialog->ReadInstallDir(), 1);
    EXPECT_EQ(dialog->CleanUpAndExit(0), 0);
    EXPECT_EQ(view.messages, (std::vector<std::string>{"File Delete Error"}));
    EXPECT_FALSE(pathExists(installPath(kPatchListName)));
    EXPECT_TRUE(dialog->ended());
}

TEST_F(PatchApply, KoreanSystemsGetKoreanTexts) {
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    putDownloads("abcd", patchList({{"4", "a.txt", "CREATE"}}));
    auto dialog = makeDialog();
    EXPECT_EQ(apply(*dialog), 1);
    // The trailing blank belongs to the text, and the name stands directly before the Korean
    // particle without a space.
    EXPECT_EQ(view.statuses, (std::vector<std::string>{"a.txt를 업데이트하고 있습니다. "}));
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Qorv 패치가 끝났습니다."}));
}

}  // namespace
