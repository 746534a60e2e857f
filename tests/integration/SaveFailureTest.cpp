// Saves on a disk that has filled up and in read-only folders, through the real game: the
// pilot that cannot be saved is not listed, every save that fails is told on screen (the
// notice box in the menus, the message log in a battle) and on standard error, and the files
// written before stay whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/ConfigFile.h"
#include "tests/integration/MountedFolders.h"
#include "tests/integration/ReplayRuns.h"
#include "tests/integration/ScriptedGameRun.h"
#include "tests/support/SessionPorts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "world/ConsoleFiles.h"

namespace fs = std::filesystem;

namespace {
constexpr int kEnter = 28, kEscape = 1, kDown = 208, kI = 23, kM = 50, kC = 46, kX = 45;

bool yellow(const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] < 100; }
bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }
bool red(const unsigned char* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; }

// The notice box: its first line of yellow text across the blue band at y 220.
bool showsNotice(const Frame& f) { return f.count(90, 215, 550, 237, yellow) > 150; }

int32_t int32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

// The game on a copy of the demo folder of its own, run in a mount namespace with some of its
// folders full or read-only.
struct MountedRun : ScriptedGameRun {
    uint16_t sessionPort = reserveSessionPort();
    MountedRun() : ScriptedGameRun({"save", "AutoPlay"}) {
        fs::create_directories(game + "/save");
        fs::create_directories(game + "/AutoPlay");
    }
    bool start(const std::string& script, ProgramRun& program, const std::vector<FolderMount>& mounts) {
        fs::remove_all(dir.file("frames"));
        writeBytes(dir.file("script.txt"), script);
        auto env = headlessGameEnv(dir.path());
        // A session port of the run's own: runs side by side never host on one.
        char port[96];
        std::snprintf(port, sizeof port, "[SOFTWARE\\QorvArena\\SelectServer]\n\"SessionPort\"=dword:%08x\n",
                      static_cast<unsigned>(sessionPort));
        writeBytes(dir.file("registry.ini"), readBytes(dir.file("registry.ini")) + port);
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", std::to_string(captureEvery)});
        return program.start(kUnshare, mountedRunArguments(mounts, binDir() + "/qorvgame"), game, env);
    }
    bool run(const std::string& script, ProgramRun& program, const std::vector<FolderMount>& mounts) {
        return start(script, program, mounts) && program.wait(passesAfter(lastScriptedPass(script))) == 0;
    }
};
}  // namespace

// The new pilot's profile cannot be written: the notice says so, the list names no pilot (at
// this start or the next) and nothing half made is left in the save folder.
TEST(SaveFailure, APilotThatCannotBeSavedIsToldAndNotListed) {
    if (!canMountFolders()) GTEST_SKIP() << kNoMountReason;
    const struct {
        const char* what;
        FolderMount::Kind kind;
        const char* reason;  // on standard error
    } cases[] = {
        {"a full save folder", FolderMount::full, "No space left on device"},
        {"a read-only save folder", FolderMount::readOnly, "Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MountedRun t;
        ProgramRun program;
        // The name dialog opens by itself; Ace is named and accepted (O), the notice closed.
        ASSERT_TRUE(t.run("50 key 28 down\n52 key 28 up\n"
                          "115 text Ace\n125 key 28 down\n127 key 28 up\n"
                          "195 key 24 down\n197 key 24 up\n" +
                              press(300, kEnter) + "380 quit\n",
                          program, {{"save", c.kind}}))
            << program.errors() << program.output();
        EXPECT_NE(program.errors().find(std::string("save/Ace.qvs: ") + c.reason + "; not saved"), std::string::npos)
            << program.errors();

        const Frame told = t.frame(290, c.kind == FolderMount::full ? "pilot-disk-full.png" : "pilot-read-only.png");
        EXPECT_TRUE(showsNotice(told)) << "the notice box is up";
        const Frame after = t.frame(380, "pilot-not-listed.png");
        EXPECT_FALSE(showsNotice(after)) << "Enter closed it";
        EXPECT_EQ(after.count(100, 96, 130, 112, cyan), 0) << "no pilot on the list";

        const std::string list = readBytes(t.game + "/initdata/qorvuser.dat");
        ASSERT_GE(list.size(), 52u);
        EXPECT_EQ(int32At(list, 4), 0) << "the list file names no pilot";
        EXPECT_EQ(list.find("Ace"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(t.game + "/save"));
    }
}

// A pilot's profile saved into a folder that has become read-only: the notice says so and the
// profile stays as it was.
TEST(SaveFailure, AProfileSaveIntoAReadOnlyFolderIsToldAndKeepsTheProfile) {
    if (!canMountFolders()) GTEST_SKIP() << kNoMountReason;
    MountedRun t;
    ProgramRun first;
    ASSERT_TRUE(t.run(kCreateAce + "330 quit\n", first, {})) << first.errors();
    const std::string before = readBytes(t.game + "/save/Ace.qvs");
    ASSERT_EQ(before.size(), 45939u);

    ProgramRun second;
    // Ace started (I); X back to the pilots saves the profile.
    ASSERT_TRUE(t.run("50 key 28 down\n52 key 28 up\n" + press(120, kI) + press(300, kX) + press(400, kEnter) +
                          "460 quit\n",
                      second, {{"save", FolderMount::readOnly}}))
        << second.errors() << second.output();
    EXPECT_NE(second.errors().find("save/Ace.qvs: Read-only file system; not saved"), std::string::npos)
        << second.errors();
    EXPECT_TRUE(showsNotice(t.frame(380, "profile-read-only.png")));
    EXPECT_FALSE(showsNotice(t.frame(455, "profile-notice-closed.png")));
    EXPECT_EQ(readBytes(t.game + "/save/Ace.qvs"), before);
}

// Settings kept in a read-only folder (qorv.cfg a link into it): starting a pilot saves them,
// which fails and is told; the file stays as it was.
TEST(SaveFailure, SettingsThatCannotBeSavedAreToldAndKeepTheirFile) {
    if (!canMountFolders()) GTEST_SKIP() << kNoMountReason;
    MountedRun t;
    fs::create_directories(t.game + "/settings");
    ConfigRecords records{};
    setDefaultConfig(records);
    std::snprintf(records.player.playerName, sizeof records.player.playerName, "Before");
    const std::string before = formatConfig(records);
    writeBytes(t.game + "/settings/qorv.cfg", before);
    fs::remove(t.game + "/initdata/qorv.cfg");  // a demo folder that has been played in has one
    fs::create_symlink("../settings/qorv.cfg", t.game + "/initdata/qorv.cfg");

    ProgramRun program;
    ASSERT_TRUE(t.run(kCreateAce + press(360, kEnter) + "420 quit\n", program, {{"settings", FolderMount::readOnly}}))
        << program.errors() << program.output();
    EXPECT_NE(program.errors().find("qorvgame: initdata/qorv.cfg: Read-only file system; not saved"), std::string::npos)
        << program.errors();
    EXPECT_TRUE(showsNotice(t.frame(340, "settings-read-only.png"))) << "on the main menu";
    EXPECT_FALSE(showsNotice(t.frame(415, "settings-notice-closed.png")));
    EXPECT_EQ(readBytes(t.game + "/settings/qorv.cfg"), before);
    EXPECT_EQ(readBytes(t.game + "/save/Ace.qvs").size(), 45939u) << "the pilot itself was saved";
}

namespace {
bool green(const unsigned char* p) { return p[1] > 150 && p[0] < 100 && p[2] < 100; }
// A battle this station has not joined yet: the camera's target named at the foot, the
// ranking board's green row of the one player.
bool showsBattleBeforeJoining(const Frame& f) {
    return showsCameraTarget(f) && f.count(112, 141, 528, 155, green) > 2000;
}
// The battle's own sign of a recording: its red dot before the clock at (266, 320).
bool showsRecordingSign(const Frame& f) { return f.count(262, 316, 286, 336, red) > 20; }
// A line of the message log in yellow, the colour of the game's own notices there.
bool showsYellowLogLine(const Frame& f) { return f.count(28, 36, 612, 108, yellow) > 60; }

}  // namespace

// A battle recorded onto a disk that fills up: the recording stops, its sign goes, the message
// log says why, and what was written reads back whole up to where the disk ended.
TEST(SaveFailure, ARecordingOnAFullDiskStopsAndSaysWhy) {
    if (!canMountFolders()) GTEST_SKIP() << kNoMountReason;
    MountedRun t;
    t.captureEvery = 3;
    ProgramRun program;
    // The arena lobby (M), its create panel (C), a LAN game of this station alone (I).
    ASSERT_TRUE(t.start(kCreateAce + press(320, kM) + press(420, kC) + press(620, kI), program,
                        {{"AutoPlay", FolderMount::full, 4}}));
    const std::string frames = t.dir.file("frames");
    const std::string script = t.dir.file("script.txt");

    // In the battle, not joined yet: Escape, Down to RECORD, Enter; the name, and Enter.
    int at = waitForFrame(program, frames, showsBattleBeforeJoining, Passes{4000});
    ASSERT_GT(at, 0) << "the battle began\n" << program.errors();
    giveInput(script, press(10, kEscape) + press(40, kDown) + press(70, kEnter) + "100 text rec1\n" + press(110, kEnter));
    at = waitForFrame(program, frames, showsRecordingSign, Passes{2000}, at);
    ASSERT_GT(at, 0) << "the recording began";
    keepForInspection(newestFrame(frames), "recording-on-a-full-disk.png");
    // Fire opens the menu on JOIN and fire again joins: the player's mech sends its state many
    // times a second, which fills the folder in seconds.
    giveInput(script, "1 button 1 down\n3 button 1 up\n31 button 1 down\n33 button 1 up\n");

    const std::string told = "AutoPlay/rec1.ape: No space left on device; not saved";
    ASSERT_TRUE(waitUntil(program, [&] { return program.errors().find(told) != std::string::npos; }, Passes{6000}))
        << program.errors();
    // What the disk took: the header and whole records, then at most part of one.
    const std::string recorded = readBytes(seenBy(program.pid(), t.game + "/AutoPlay/rec1.ape"));
    EXPECT_EQ(recorded.size(), 4096u) << "the folder's room, full";
    {
        BytesFile file(recorded);
        AutoPlayHeader header;
        ASSERT_EQ(readAutoPlayHeaderFrom(file.get(), header), AutoPlayHeaderRead::ok);
        AutoPlayRecord record;
        size_t records = 0;
        while (readAutoPlayRecordFrom(file.get(), record)) {
            EXPECT_EQ(record.length, 64);
            ++records;
        }
        EXPECT_EQ(records, (recorded.size() - kAutoPlayHeaderSize) / kAutoPlayRecordSize);
    }

    const int stopped = frameNumberOf(newestFrame(frames));
    const int toldAt = waitForFrame(program, frames, showsYellowLogLine, Passes{300}, stopped);
    ASSERT_GT(toldAt, 0) << "the message log says why";
    keepForInspection(newestFrame(frames), "recording-stopped.png");
    // A second and a half of frames after it: the sign, which shows half of every second, is gone.
    const int lastChecked = toldAt + 75;
    ASSERT_GT(waitForFrame(
                  program, frames, [](const Frame&) { return true; }, Passes{500}, lastChecked),
              0);
    int signs = 0, checked = 0;
    for (int n = toldAt; n <= lastChecked; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        Frame f;
        if (!readPng(frames + name, f)) continue;
        ++checked;
        signs += showsRecordingSign(f);
    }
    EXPECT_GE(checked, 20);
    EXPECT_EQ(signs, 0) << "the recording sign went";

    giveInput(script, "1 quit\n");
    EXPECT_EQ(program.wait(Passes{3000}), 0) << program.errors();
}
