// The skirmish stages as a new player and a weak one meet them, a bounded sample of what the
// ladder measurement (ladderrun, over many more tries) reports: in the world runner, models of
// a new player and of a weak one (a slower eye and a hand that corrects the aim in steps,
// tests/support/worldrun/NewPlayer.h) fly a new pilot's mech on each stage's blue side. The new
// player wins the first stages in most tries; from there no stage is a wall, down to a fair
// floor on the last, and the last stages cost more deaths a frag. The weak player wins each of
// the first three stages in a fair share of its tries, fewer than the new player, and not all.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/worldrun/LadderRun.h"

namespace {

constexpr int kSeeds = 48;
constexpr int kAtOnce = 4;  // runner processes side by side
// No stage is won by the new player by this share less than the one before it: a step, not a
// wall. The stages are tuned for the weak player, and the two fare unlike by game type (a death
// match forgives the new player's deaths, the weak one's missing frags it does not), so the new
// player's share goes down in steps of up to about a quarter.
constexpr float kLargestStep = 0.4f;
constexpr int kWeakStages = 3;
// Of the first stages' plays, the share the weak player wins at least (the full measurement:
// one in three or more) and at most.
constexpr float kWeakLeast = 0.25f, kWeakMost = 0.95f;

struct StageRow {
    const char* map;
    float minShare;  // of the new player's plays that are won
};

// The least share falls gently from stage to stage, to the floor on the last. The first three
// stages are the ones new players were seen to win in one to four tries.
const StageRow kStages[] = {
    {"Dunes", 0.70f},   {"Canyon", 0.50f},  {"Harbor", 0.45f}, {"Foundry", 0.32f},  {"Glacier", 0.32f},
    {"Reactor", 0.28f}, {"Citadel", 0.28f}, {"Marsh", 0.26f},  {"Quarry", 0.24f},   {"Crater", 0.18f},
    {"Orbital", 0.15f}, {"Tundra", 0.15f},  {"Ruins", 0.14f},  {"Dockyard", 0.12f}, {"Summit", 0.08f},
};
constexpr int kStageCount = int(std::size(kStages));

template <typename Value>
float meanOf(const std::vector<PlayTally>& t, int first, int last, Value value) {
    float sum = 0.0f;
    for (int i = first; i <= last; ++i) sum += value(t[size_t(i)]);
    return sum / float(last - first + 1);
}

TEST(StageDifficulty, ANewPlayerClimbsTheLadderInGentleStepsAndAWeakOneTakesTheFirstStages) {
    TempDir dir;
    const std::string folder = dir.file("game");
    makeGameFolderCopy(folder, {}, {});
    // The last stages, whose plays run longest, first; the weak player's stages after them.
    std::vector<LadderJob> jobs;
    for (int i = kStageCount - 1; i >= 0; --i) jobs.push_back({kStages[i].map, "new", kSeeds, 0, {}});
    for (int i = kWeakStages - 1; i >= 0; --i) jobs.push_back({kStages[i].map, "weak", kSeeds, 0, {}});
    std::string why;
    ASSERT_TRUE(runLadder(folder, dir.path(), jobs, kAtOnce, why)) << why;

    std::vector<PlayTally> newPlayer(kStageCount), weakPlayer(kWeakStages);
    for (int i = 0; i < kStageCount; ++i) newPlayer[size_t(i)] = jobs[size_t(kStageCount - 1 - i)].tally;
    for (int i = 0; i < kWeakStages; ++i)
        weakPlayer[size_t(i)] = jobs[size_t(kStageCount + kWeakStages - 1 - i)].tally;
    std::string table;
    for (int i = 0; i < kStageCount; ++i) {
        const PlayTally& t = newPlayer[size_t(i)];
        char text[200];
        int n = std::snprintf(text, sizeof text, "%2d %-9s new won %2d of %d, %3d frags, %3d deaths", i + 1,
                              kStages[i].map, t.wins, t.plays, t.frags, t.deaths);
        if (i < kWeakStages) {
            const PlayTally& w = weakPlayer[size_t(i)];
            std::snprintf(text + n, sizeof text - size_t(n), "; weak won %2d of %d", w.wins, w.plays);
        }
        table += std::string(text) + "\n";
    }
    std::fputs(table.c_str(), stdout);

    for (int i = 0; i < kStageCount; ++i) {
        const StageRow& row = kStages[i];
        const PlayTally& t = newPlayer[size_t(i)];
        ASSERT_EQ(t.plays, kSeeds) << row.map;
        EXPECT_GE(t.share(), row.minShare) << row.map << ": won " << t.wins << " of " << t.plays;
        if (i > 0) {
            EXPECT_LE(newPlayer[size_t(i) - 1].share() - t.share(), kLargestStep)
                << kStages[i - 1].map << " to " << row.map;
        }
    }
    for (int i = 0; i < kWeakStages; ++i) {
        const PlayTally& w = weakPlayer[size_t(i)];
        ASSERT_EQ(w.plays, kSeeds) << kStages[i].map;
        EXPECT_GE(w.share(), kWeakLeast) << kStages[i].map << ": the weak player won " << w.wins << " of " << w.plays;
        EXPECT_LE(w.share(), kWeakMost) << kStages[i].map << ": the weak player won " << w.wins << " of " << w.plays;
        EXPECT_LT(w.share(), newPlayer[size_t(i)].share()) << kStages[i].map;
    }
    // The last five stages are won far less often than the first five and cost more deaths a frag.
    const int last = kStageCount - 1;
    const auto share = [](const PlayTally& t) { return t.share(); };
    const auto deathsPerFrag = [](const PlayTally& t) { return t.deathsPerFrag(); };
    EXPECT_GE(meanOf(newPlayer, 0, 4, share), meanOf(newPlayer, last - 4, last, share) + 0.2f);
    EXPECT_GT(meanOf(newPlayer, last - 4, last, deathsPerFrag), meanOf(newPlayer, 0, 4, deathsPerFrag));
}

}  // namespace
