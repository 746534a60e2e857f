// A recorded battle played from the main menu's demo list by the real game, as a new user
// would: the list, the replay with its camera and HUD, ENTER to the next file (the same one
// again, the list looping), the menu key back to the main menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
bool white(const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
bool yellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 90; }

// Pixels that differ between two frames, every fourth in both directions.
int changedPixels(const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = 0; y < a.height && y < b.height; y += 4)
        for (int x = 0; x < a.width && x < b.width; x += 4) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
        }
    return n;
}

struct ReplayRun {
    TempDir dir;
    std::string game = dir.file("game");

    // The demo folder with its short demo battle as the only recording.
    ReplayRun() {
        makeGameFolderCopy(game, {"initdata"}, {"save", "AutoPlay"});
        fs::remove(game + "/initdata/qorvuser.dat");
        fs::create_directories(game + "/AutoPlay");
        fs::copy_file(gameDir() + "/AutoPlay/DunesDemo.ape", game + "/AutoPlay/DunesDemo.ape");
    }
    bool run(const std::string& script, ProgramRun& program) {
        std::ofstream(dir.file("script.txt"), std::ios::trunc) << script;
        auto env = headlessGameEnv(dir.path());
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", "5"});
        return program.start(binDir() + "/qorvgame", {}, game, env) && program.wait(kGameRunLimit) == 0;
    }
    // Captured frame n (every fifth is kept).
    bool frame(int n, Frame& f, const char* keepAs = nullptr) const {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        if (!readPng(dir.file(name), f)) return false;
        if (keepAs) keepForInspection(dir.file(name), keepAs);
        return true;
    }
};

// The replay's own HUD: the followed player's name (or FREE CAMERA) centred at y 402, on a
// frame that is no white fade.
bool showsCameraTarget(const Frame& f) {
    return f.count(200, 402, 440, 418, white) > 40 && f.count(0, 0, 639, 479, white) < 640 * 480 / 4;
}
// The loading display's play information in yellow.
bool showsLoading(const Frame& f) { return f.count(100, 102, 540, 118, yellow) > 100; }
}  // namespace

TEST(ReplayPlayback, TheDemoListPlaysARecordedBattleAndTheMenuKeyReturnsToTheMenu) {
    ReplayRun t;
    ProgramRun program;
    // Pilot Ace created and started; F1 opens the demo list on the main menu, A marks every
    // battle, O plays them. ENTER ends the file; ESC leaves the replay.
    ASSERT_TRUE(t.run("50 key 28 down\n52 key 28 up\n"
                      "115 text Ace\n125 key 28 down\n127 key 28 up\n"
                      "195 key 24 down\n197 key 24 up\n"
                      "210 key 23 down\n212 key 23 up\n"
                      "250 mouse -140 -140\n"
                      "300 key 59 down\n302 key 59 up\n"
                      "380 key 30 down\n382 key 30 up\n"
                      "400 key 24 down\n402 key 24 up\n"
                      "650 key 28 down\n654 key 28 up\n"
                      "780 key 1 down\n782 key 1 up\n"
                      "860 quit\n",
                      program))
        << program.errors() << program.output();
    EXPECT_EQ(program.errors().find("Termination"), std::string::npos) << program.errors();

    // In order: the replay, the loading of the same file again, the replay, the main menu.
    enum Seen { kReplay, kReload, kReplayAgain, kMenu, kSeenCount };
    int first[kSeenCount] = {-1, -1, -1, -1};
    int next = kReplay;
    Frame f;
    int lastReplay = -1;  // of the first play
    for (int n = 5; next < kSeenCount && t.frame(n, f); n += 5) {
        const bool replay = showsCameraTarget(f) && !showsLoading(f);
        if (replay && next == kReload) lastReplay = n;
        const bool matches = next == kReload ? showsLoading(f)
                             : next == kMenu ? !replay && !showsLoading(f) && f.litShare() > 0.3
                                             : replay;
        if (matches) first[next++] = n;
    }
    ASSERT_GT(first[kReplay], 0) << "the replay showed its camera target";
    EXPECT_GT(first[kReload], 0) << "ENTER ended the file and the looping list loaded it again";
    EXPECT_GT(first[kReplayAgain], 0) << "the file played again";
    EXPECT_GT(first[kMenu], 0) << "the menu key left for the main menu";

    // The battle moves under the replay's HUD.
    ASSERT_GE(lastReplay - first[kReplay], 50) << "the replay ran for frames";
    Frame a, b;
    ASSERT_TRUE(t.frame(first[kReplay], a));
    ASSERT_TRUE(t.frame(lastReplay, b, "replay-playing.png"));
    EXPECT_GT(changedPixels(a, b), 200) << "the mechs and the camera move";
    EXPECT_GT(b.litShare(), 0.2) << "the stage is drawn";
    if (first[kMenu] > 0) {
        EXPECT_TRUE(t.frame(first[kMenu], f, "replay-back-at-the-menu.png"));
    }
}
