// A recorded battle played from the main menu's demo list by the real game, as a new user
// would: the list, the replay with its camera and HUD, ENTER to the next file (the same one
// again, the list looping), the menu key back to the main menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/integration/ReplayRuns.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "world/ConsoleFiles.h"

TEST(ReplayPlayback, TheDemoListPlaysARecordedBattleAndTheMenuKeyReturnsToTheMenu) {
    ReplayRun t(gameDir() + "/AutoPlay/DunesDemo.ape");
    ProgramRun program;
    // ENTER ends the file; ESC leaves the replay.
    ASSERT_TRUE(t.run(std::string(kPlayTheDemoList) +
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

namespace {
bool dark(const unsigned char* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; }
// The menus: the tunnel and the cylinder on black. The loading screen (on light blue, or under
// its white fades) and the replay's battle are never dark over a third of the screen.
bool showsMainMenu(const Frame& f) { return f.count(0, 0, 639, 479, dark) > 640 * 480 / 3; }

// The frames captured from `from` on, in order, each with what it shows.
struct Seen {
    int frame;
    bool loading, menu;
};
std::vector<Seen> seenFrom(const ReplayRun& t, int from, int to) {
    std::vector<Seen> seen;
    Frame f;
    for (int n = from; n <= to; n += 5)
        if (t.frame(n, f)) seen.push_back({n, showsLoading(f), showsMainMenu(f)});
    return seen;
}

}  // namespace

// A recording cut short (by a kill or a full disk) plays what it holds and returns to the main
// menu by itself, though the list's repeat is on: it is not loaded again and again.
TEST(ReplayPlayback, ARecordingCutShortPlaysWhatItHoldsAndReturnsToTheMenu) {
    const struct {
        const char* what;
        size_t records;
    } cases[] = {{"no battle record", 0}, {"a few battle records", 200}};
    const std::string demo = readBytes(gameDir() + "/AutoPlay/DunesDemo.ape");
    ASSERT_GT(demo.size(), kAutoPlayHeaderSize + 200u * kAutoPlayRecordSize);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir source;
        writeBytes(source.file("Short.ape"), demo.substr(0, kAutoPlayHeaderSize + c.records * kAutoPlayRecordSize));
        ReplayRun t(source.file("Short.ape"));
        ProgramRun program;
        ASSERT_TRUE(t.start(kPlayTheDemoList, program));
        const int loading = waitForFrame(program, t.dir.file("frames"), showsLoading, Passes{2000});
        ASSERT_GT(loading, 0) << "the replay loads\n" << program.errors();
        const int menu = waitForFrame(program, t.dir.file("frames"), showsMainMenu, Passes{2000}, loading);
        ASSERT_GT(menu, 0) << "back at the main menu\n" << program.errors();
        keepForInspection(newestFrame(t.dir.file("frames")), std::string("short-replay-") +
                                                                  (c.records ? "few" : "none") + "-menu.png");
        // One loading between the list and the menu: the file was not loaded again.
        int loadings = 0;
        bool inLoading = false;
        for (const Seen& s : seenFrom(t, loading, menu)) {
            if (s.loading && !inLoading) ++loadings;
            inLoading = s.loading;
        }
        EXPECT_EQ(loadings, 1);
        giveInput(t.dir.file("script.txt"), "1 quit\n");
        EXPECT_EQ(program.wait(Passes{2000}), 0) << program.errors();
        EXPECT_EQ(program.errors().find("Termination"), std::string::npos) << program.errors();
    }
}

// On the loading screen of a replay the menu key goes back to the main menu and the window's
// close ends the game, as on its battle.
TEST(ReplayPlayback, TheMenuKeyAndTheWindowsCloseWorkOnTheLoadingScreen) {
    const struct {
        const char* what;
        const char* input;
        bool closes;
    } cases[] = {{"Escape", "1 key 1 down\n3 key 1 up\n", false}, {"the close", "1 quit\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayRun t(gameDir() + "/AutoPlay/DunesDemo.ape");
        ProgramRun program;
        ASSERT_TRUE(t.start(kPlayTheDemoList, program));
        const int loading = waitForFrame(program, t.dir.file("frames"), showsLoading, Passes{2000});
        ASSERT_GT(loading, 0) << "the replay loads\n" << program.errors();
        giveInput(t.dir.file("script.txt"), c.input);
        if (c.closes) {
            EXPECT_EQ(program.wait(Passes{1000}), 0) << program.errors();
            continue;
        }
        EXPECT_GT(waitForFrame(program, t.dir.file("frames"), showsMainMenu, Passes{1000}, loading), 0) << "back at the main menu";
        giveInput(t.dir.file("script.txt"), "1 quit\n");
        EXPECT_EQ(program.wait(Passes{2000}), 0) << program.errors();
    }
}
