// A patch stopped by the player, killed, or meeting a full disk, at any moment: the install is
// left as it was before the patch, and a run after a kill completes it.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <thread>

#include "patcher/CPatchDlg.h"
#include "patcher/PatchUndo.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/unit/patcher/PatchFixture.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// A folder's files with long contents told by their length and a hash, so a difference reads.
Files shortly(const Files& files) {
    Files out;
    for (const auto& [name, bytes] : files)
        out[name] = bytes.size() <= 32 ? bytes
                                       : std::to_string(bytes.size()) + " bytes #" +
                                             std::to_string(std::hash<std::string>()(bytes) % 1000000);
    return out;
}
Files contentsOf(const std::string& dir) { return shortly(snapshot(dir)); }

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class PatchStop : public PatchFixture {
protected:
    // An install, and a patch that touches it every way: new files, a file replaced (with a
    // mode of its own), an APPEND, one target twice, one reached through a link inside, and a
    // payload long enough to be copied in several blocks.
    void makeInstall() {
        for (const auto& entry : fs::directory_iterator(install)) fs::remove_all(entry);
        ASSERT_EQ(::mkdir(installPath("Data").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(installPath("real").c_str(), 0755), 0);
        writeBytes(installPath("old.txt"), "old contents");
        ::chmod(installPath("old.txt").c_str(), 0754);
        writeBytes(installPath("Data/Stage.BFD"), "0123456789");
        writeBytes(installPath("real/f.txt"), "0123");
        ASSERT_EQ(::symlink("real", installPath("alias").c_str()), 0);
        writeBytes(installPath("keep.txt"), "untouched");
    }
    void makePatch() {
        big = std::string(300000, 'b');
        archive = "hello" "NEW" "ABCD" "t1" "T2" "AB" + big + "z";
        list = patchList({{"5", "new.txt", "CREATE"},
                          {"3", "old.txt", "CREATE"},
                          {"4", "data\\stage.bfd", "APPEND"},
                          {"2", "twice.txt", "CREATE"},
                          {"2", "twice.txt", "APPEND"},
                          {"2", "alias\\f.txt", "APPEND"},
                          {"493E0", "big.bin", "CREATE"},
                          {"1", "last.txt", "CREATE"}});
    }
    Files patched() const {
        return {{"Data/", ""},           {"Data/Stage.BFD", "ABCD456789"}, {"alias", "-> real"},
                {"big.bin", big},        {"keep.txt", "untouched"},        {"last.txt", "z"},
                {"new.txt", "hello"},    {"old.txt", "NEW"},               {"real/", ""},
                {"real/f.txt", "AB23"},  {"twice.txt", "T2"}};
    }

    std::string big, archive, list;
};

// Every moment the job asks whether to go on is a point where the player's stop may come: at
// each, the stop leaves the install as it was, with the downloads still there.
TEST_F(PatchStop, AStopAtAnyPointLeavesTheInstallAsItWas) {
    makePatch();
    bool completed = false;
    for (int allowed = 0; !completed && allowed < 100; ++allowed) {
        makeInstall();
        putDownloads(archive, list);
        const Files before = contentsOf(install);
        view = RecordingView();
        int asked = 0;
        view.goOn = [&] { return asked++ < allowed; };
        launches.clear();
        auto dialog = makeDialog();
        const int result = apply(*dialog);
        completed = !dialog->stopped();
        if (completed) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(view.messages, (std::vector<std::string>{kCompletedText}));
            EXPECT_EQ(contentsOf(install), shortly(patched()));
            EXPECT_EQ(modeOf(installPath("old.txt")), 0754u);
            EXPECT_EQ(launches.size(), 1u);
            std::printf("the job asked %d times\n", allowed);
            break;
        }
        EXPECT_EQ(result, 0) << "stopped after " << allowed;
        EXPECT_TRUE(view.messages.empty()) << "stopped after " << allowed;
        EXPECT_FALSE(dialog->ended()) << "stopped after " << allowed;
        EXPECT_EQ(contentsOf(install), before) << "stopped after " << allowed;
        EXPECT_EQ(modeOf(installPath("old.txt")), 0754u) << "stopped after " << allowed;
        EXPECT_TRUE(launches.empty()) << "stopped after " << allowed;
    }
    EXPECT_TRUE(completed) << "the job never ran to its end";
}

// A run killed at any moment of its apply: the next run first puts back what it had done (so a
// run that cannot reach the server leaves the install as it was), and a run that can completes
// the patch.
TEST_F(PatchStop, AnApplyKilledAtAnyMomentIsPutBackAndCompletedByTheNextRun) {
    makePatch();
    const std::string journal = installPath(std::string(PatchUndo::kFolderName) + "/journal");
    int killedMidway = 0;
    for (int round = 0; round < 12; ++round) {
        makeInstall();
        // Many small files besides, so that a kill lands among records.
        ASSERT_EQ(::mkdir(installPath("many").c_str(), 0755), 0);
        std::string manyArchive = archive, manyList = list;
        for (int i = 0; i < 150; ++i) {
            if (i % 2) writeBytes(installPath("many/m" + std::to_string(i)), "old");
            manyList += patchList({{"400", "many\\m" + std::to_string(i), "CREATE"}});
            manyArchive += std::string(1024, static_cast<char>('A' + i % 26));
        }
        putDownloads(manyArchive, manyList);
        const Files before = contentsOf(install);
        // Half the rounds, the kill comes from outside once the journal has reached a different
        // length each round (a record names its target's full path), at whatever the job is
        // doing then; the other half, the job is killed when it asks whether to go on for the
        // n-th time, between two records.
        const bool fromOutside = round < 6;
        const off_t journalLength = 158 * static_cast<off_t>(install.size() + 16);
        const off_t killAt = fromOutside ? journalLength * round / 6 : std::numeric_limits<off_t>::max();
        const int killAtAsk = 1 + (round - 6) * 30;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecordingView quiet;
            int asked = 0;
            quiet.goOn = [&] {
                // Every other round on a machine slow between records, the others as fast as it goes.
                if (round % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
                if (!fromOutside && ++asked == killAtAsk) ::raise(SIGKILL);
                return true;
            };
            CPatchDlg dialog(quiet, "qorvpatch");
            dialog.setLauncher([](const std::string&, const std::string&) {});
            if (dialog.ReadInstallDir() == 1) dialog.ApplyPatch();
            std::_Exit(0);
        }
        int status = 0;
        for (;;) {
            struct stat st {};
            if (::stat(journal.c_str(), &st) == 0 && st.st_size >= killAt) {
                ::kill(child, SIGKILL);
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                break;
            }
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            ASSERT_GE(done, 0);
            if (done == child) break;  // it ended first, by its own kill or at its end
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (WIFSIGNALED(status)) ++killedMidway;

        int port;
        {
            LoopbackHttpServer closed;
            port = closed.port();
        }
        view = RecordingView();
        auto unreachable = makeDialog();
        unreachable->setServer("http://127.0.0.1:" + std::to_string(port) + "/");
        EXPECT_NE(unreachable->RunPatchJob(), 0) << "round " << round;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(contentsOf(install), before) << "round " << round << ": the killed apply was put back";
        }
        putDownloads(manyArchive, manyList);
        LoopbackHttpServer server;
        server.route("/QorvPatch.txt", {200, manyArchive});
        server.route("/PatchInfo.txt", {200, manyList});
        view = RecordingView();
        auto rerun = makeDialog();
        rerun->setServer(server.baseUrl());
        EXPECT_EQ(rerun->RunPatchJob(), 0) << "round " << round;
        EXPECT_EQ(view.messages, (std::vector<std::string>{kCompletedText})) << "round " << round;
        Files expected = patched();
        expected["many/"] = "";
        for (int i = 0; i < 150; ++i)
            expected["many/m" + std::to_string(i)] = std::string(1024, static_cast<char>('A' + i % 26));
        EXPECT_EQ(contentsOf(install), shortly(expected)) << "round " << round;
    }
    std::printf("%d of 12 runs were killed before their end\n", killedMidway);
    EXPECT_GT(killedMidway, 0);
}

// The journal's folder is the job's own only for what it puts there: a folder of that name
// with other files in it keeps them, and the patch goes on.
TEST_F(PatchStop, WhatIsNotTheJobsOwnStaysInTheJournalsFolder) {
    const std::string folder = installPath(PatchUndo::kFolderName);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    writeBytes(folder + "/notes.txt", "mine");
    writeBytes(installPath("a.txt"), "old");
    putDownloads("new", patchList({{"3", "a.txt", "CREATE"}}));
    auto dialog = makeDialog();
    EXPECT_EQ(apply(*dialog), 1);
    EXPECT_EQ(view.messages, (std::vector<std::string>{kCompletedText}));
    EXPECT_EQ(readBytes(installPath("a.txt")), "new");
    EXPECT_EQ(contentsOf(folder), (Files{{"notes.txt", "mine"}}));
}

// A file system of its own for the install, small enough to fill; mounted in a mount namespace
// of this test's own, so nothing is left mounted should the test end early.
class SmallDisk {
public:
    SmallDisk(const std::string& at, const std::string& size) : at_(at) {
        static const int shared = ::unshare(CLONE_NEWNS) == 0 &&
                                          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                                      ? 0
                                      : errno;
        if (shared != 0) {
            why_ = std::string("no mount namespace of the test's own: ") + std::strerror(shared);
            return;
        }
        ::mkdir(at.c_str(), 0755);
        if (::mount("qorvtest", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            why_ = std::string("no small file system to fill: ") + std::strerror(errno);
        else
            mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    std::string at_;
    std::string why_;
    bool mounted_ = false;
};

TEST_F(PatchStop, AFullDiskLeavesTheInstallAsItWas) {
    const std::string payload(120000, 'p');
    const struct {
        const char* what;
        const char* diskSize;
        std::string archive;
        std::string list;
        std::vector<std::string> messages;
        bool downloadsStay;
    } cases[] = {
        {"full while the archive arrives", "256k", std::string(400000, 'a'),
         patchList({{"61A80", "a.bin", "CREATE"}}),
         {"Can not create patch file on your system.",
          "Serious error(- File Downloading) occured during patch processing. \n\n Please try again."},
         false},
        {"full while the patch is applied", "1m", payload + payload + payload + payload + payload,
         patchList({{"1D4C0", "a.bin", "CREATE"},
                    {"1D4C0", "old.txt", "CREATE"},
                    {"1D4C0", "b.bin", "CREATE"},
                    {"1D4C0", "c.bin", "CREATE"},
                    {"1D4C0", "d.bin", "CREATE"}}),
         {}, false},
    };
    for (const auto& c : cases) {
        SmallDisk disk(root.file(std::string("disk-") + c.diskSize), c.diskSize);
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const std::string game = root.file(std::string("disk-") + c.diskSize + "/game");
        ASSERT_EQ(::mkdir(game.c_str(), 0755), 0);
        writeBytes(game + "/old.txt", "old contents");
        writeBytes(game + "/keep.txt", "untouched");
        setInstallDirValue(game);
        const Files before = contentsOf(game);
        LoopbackHttpServer server;
        server.route("/QorvPatch.txt", {200, c.archive});
        server.route("/PatchInfo.txt", {200, c.list});
        view = RecordingView();
        launches.clear();
        auto dialog = makeDialog();
        dialog->setServer(server.baseUrl());
        EXPECT_NE(dialog->RunPatchJob(), 0) << c.what;
        if (!c.messages.empty()) {
            EXPECT_EQ(view.messages, c.messages) << c.what;
        } else {
            ASSERT_EQ(view.messages.size(), 1u) << c.what;
            EXPECT_NE(view.messages[0].find(": No space left on device"), std::string::npos) << view.messages[0];
        }
        EXPECT_EQ(contentsOf(game), before) << c.what;
        EXPECT_TRUE(launches.empty()) << c.what;
    }
}

}  // namespace
