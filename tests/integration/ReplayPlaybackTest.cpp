// A recorded battle played from the main menu's demo list by the real game, as a new user
// would: the list, the replay with its camera and HUD, ENTER to the next file (the same one
// again, the list looping), the menu key back to the main menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/integration/ReplayRuns.h"
#include "tests/support/GameFolder.h"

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
