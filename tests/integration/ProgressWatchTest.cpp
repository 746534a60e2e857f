// What waits on real programs go by: the passes and frames a program publishes, a bound in
// passes, and a stall time that catches a program that stops advancing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/integration/StationRuns.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgressWatch.h"
#include "tests/support/TempDir.h"

namespace {

// Looks until the watch no longer says the programs advance. A stall is a matter of the wall
// clock, so a watch that never decides is given up on after twenty of its stall times.
ProgressWatch::State lookUntilDecided(ProgressWatch& watch, double stallSeconds) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(20 * stallSeconds);
    ProgressWatch::State state;
    while ((state = watch.look()) == ProgressWatch::State::advancing && !watch.anyEnded() &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return state;
}

// The game publishes its passes and presented frames from its first pass on: the run that
// quits at pass 41 has drawn the loading screen's frames besides its passes'.
TEST(ProgressWatch, TheGamePublishesItsPassesAndFrames) {
    TempDir dir;
    std::ofstream(dir.file("script.txt")) << "41 quit\n";
    auto env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, gameDir(), env));
    ASSERT_EQ(game.wait(passesAfter(41)), 0) << game.errors();
    const ProgramRun::Progress p = game.progress();
    EXPECT_TRUE(p.published);
    EXPECT_GE(p.passes, 41u);
    EXPECT_LT(p.passes, 100u);
    EXPECT_GE(p.frames, 79u) << "the loading screen's frames";
}

// A program that advances goes past the bound; stopped, it is stalled. With two, the bound
// holds only once both have gone past it, and a stall of either ends the watch.
TEST(ProgressWatch, TheBoundGoesByTheSlowestAndAStopIsAStall) {
    StationGroup group;
    ProgramRun& quick = group.host({"--rate", "0", "--seconds", "120"});
    ProgramRun& stopped = group.join({"--rate", "0", "--seconds", "120"});
    ASSERT_TRUE(waitForOutput(stopped, [](const std::string& out) { return slotOf(out) >= 1; })) << stopped.output();

    ProgressWatch alone(quick, Passes{200}, 5.0);
    EXPECT_EQ(lookUntilDecided(alone, 5.0), ProgressWatch::State::pastBound) << alone.report();
    EXPECT_GE(alone.passesMade(0), 200);

    ASSERT_EQ(kill(stopped.pid(), SIGSTOP), 0);
    ProgressWatch both({&quick, &stopped}, Passes{1}, 3.0);
    EXPECT_EQ(lookUntilDecided(both, 3.0), ProgressWatch::State::stalled) << both.report();
    EXPECT_GT(both.passesMade(0), 0) << "the quick one went past the bound meanwhile";
    EXPECT_EQ(both.passesMade(1), 0);
    EXPECT_NE(both.report().find("qorvstation (pid " + std::to_string(stopped.pid()) + ") at pass"), std::string::npos)
        << both.report();
    EXPECT_EQ(both.report().find("(pid " + std::to_string(quick.pid()) + ")"), std::string::npos) << both.report();
    kill(stopped.pid(), SIGCONT);
}

// A program without a progress file of its own shows only its processor time: asleep, it is
// stalled, whatever the bound; once it has ended, the watch says so.
TEST(ProgressWatch, AProgramThatPublishesNothingIsWatchedByItsProcessorTime) {
    TempDir dir;
    ProgramRun sleeper;
    ASSERT_TRUE(sleeper.start("/bin/sleep", {"60"}, dir.path(), {}));
    ProgressWatch watch(sleeper, Passes{1}, 1.0);
    EXPECT_EQ(lookUntilDecided(watch, 1.0), ProgressWatch::State::stalled);
    EXPECT_FALSE(sleeper.progress().published);
    EXPECT_NE(watch.report().find("publishes no progress"), std::string::npos) << watch.report();
    sleeper.terminate();
    EXPECT_EQ(sleeper.wait(Passes{0}), -1) << "ended by its signal";
    ProgressWatch after(sleeper, Passes{1});
    after.look();
    EXPECT_TRUE(after.allEnded());

    ProgramRun quick;
    ASSERT_TRUE(quick.start("/bin/sh", {"-c", "echo done"}, dir.path(), {}));
    EXPECT_TRUE(waitUntil(quick, [&] { return quick.output() == "done\n"; }, Passes{1}));
    EXPECT_EQ(quick.wait(Passes{1}), 0);
}

}  // namespace
