// The skirmish stages as a new player meets them: in the world runner, a model of a new player
// (a human's reaction time, view and aim, tests/support/worldrun/NewPlayer.h) flies a new
// pilot's mech on each stage's blue side over many seeds. The first stages are won in most
// tries but not in every one; from there the share of wins falls gently, no stage far below
// the one before it, to a fair floor on the last; and the last stages cost more deaths a frag.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kSeeds = 48;
constexpr int kAtOnce = 4;  // runner processes side by side
// A play ends at its stage's limits; the longest time limit is 12 minutes of 0.05-s frames.
constexpr int kFrameCap = 15000;
// No stage is won by this share less than the one before it: a step, not a wall.
constexpr float kLargestStep = 0.3f;

struct StageRow {
    const char* map;
    float minShare;  // of the plays that are won
    float maxShare;
};

// The least share falls gently from stage to stage, to the floor on the last. The first three
// stages are the ones new players were seen to win in one to four tries.
const StageRow kStages[] = {
    {"Dunes", 0.70f, 0.99f},   {"Canyon", 0.50f, 0.95f},   {"Harbor", 0.45f, 0.95f}, {"Foundry", 0.32f, 1.0f},
    {"Glacier", 0.32f, 1.0f},  {"Reactor", 0.28f, 1.0f},   {"Citadel", 0.28f, 1.0f}, {"Marsh", 0.26f, 1.0f},
    {"Quarry", 0.24f, 1.0f},   {"Crater", 0.18f, 1.0f},    {"Orbital", 0.15f, 1.0f}, {"Tundra", 0.15f, 1.0f},
    {"Ruins", 0.14f, 1.0f},    {"Dockyard", 0.12f, 1.0f},  {"Summit", 0.08f, 1.0f},
};
constexpr int kStageCount = int(std::size(kStages));

struct Outcome {
    int plays = 0, wins = 0, frags = 0, deaths = 0;
    float share() const { return plays > 0 ? float(wins) / float(plays) : 0.0f; }
    float deathsPerFrag() const { return float(deaths) / float(frags > 0 ? frags : 1); }
};

// The runner's "play SEED character C: won|lost by ... frags F deaths D ..." lines.
Outcome outcomeOf(const std::string& output) {
    Outcome o;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("play ", 0) != 0) continue;
        const size_t at = line.find(" frags ");
        int frags = 0, deaths = 0;
        if (at == std::string::npos || std::sscanf(line.c_str() + at, " frags %d deaths %d", &frags, &deaths) != 2)
            continue;
        ++o.plays;
        o.wins += line.find(": won by ") != std::string::npos ? 1 : 0;
        o.frags += frags;
        o.deaths += deaths;
    }
    return o;
}

template <typename Value>
float meanOf(const std::vector<Outcome>& o, int first, int last, Value value) {
    float sum = 0.0f;
    for (int i = first; i <= last; ++i) sum += value(o[size_t(i)]);
    return sum / float(last - first + 1);
}

TEST(StageDifficulty, ANewPlayerClimbsTheLadderInGentleSteps) {
    TempDir dir;
    const std::string folder = dir.file("game");
    makeGameFolderCopy(folder, {}, {});
    std::ofstream(dir.file("controls.txt")) << "skirmish " << kSeeds << " 0 new\n";
    const std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", "offscreen"},
                                                                   {"SDL_AUDIODRIVER", "dummy"},
                                                                   {"QORV_FRAME_TIME", "0.05"},
                                                                   {"QORV_REGISTRY", dir.file("registry.ini")}};
    // kAtOnce runs side by side, each next one started as soon as one ends; the last stages,
    // whose plays run longest, first.
    std::vector<Outcome> outcomes(kStageCount);
    std::vector<std::unique_ptr<ProgramRun>> runs(kStageCount);
    std::vector<std::chrono::steady_clock::time_point> started(kStageCount);
    int next = kStageCount - 1, active = 0;
    while (next >= 0 || active > 0) {
        for (; active < kAtOnce && next >= 0; --next, ++active) {
            runs[size_t(next)] = std::make_unique<ProgramRun>();
            started[size_t(next)] = std::chrono::steady_clock::now();
            ASSERT_TRUE(runs[size_t(next)]->start(
                binDir() + "/worldrun", {folder, kStages[next].map, std::to_string(kFrameCap), dir.file("controls.txt")},
                dir.path(), env));
        }
        bool ended = false;
        for (int i = 0; i < kStageCount; ++i) {
            ProgramRun* run = runs[size_t(i)].get();
            if (!run || run->pid() < 0) continue;
            if (run->running()) {
                const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started[size_t(i)];
                ASSERT_LT(taken.count(), kGameRunLimit) << kStages[i].map << " did not end";
                continue;
            }
            ASSERT_EQ(run->wait(0), 0) << kStages[i].map << "\n" << run->errors();
            outcomes[size_t(i)] = outcomeOf(run->output());
            --active;
            ended = true;
        }
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::string table;
    for (int i = 0; i < kStageCount; ++i) {
        char text[160];
        std::snprintf(text, sizeof text, "%2d %-9s won %2d of %d, %3d frags, %3d deaths\n", i + 1, kStages[i].map,
                      outcomes[size_t(i)].wins, outcomes[size_t(i)].plays, outcomes[size_t(i)].frags,
                      outcomes[size_t(i)].deaths);
        table += text;
    }
    std::fputs(table.c_str(), stdout);
    for (int i = 0; i < kStageCount; ++i) {
        const StageRow& row = kStages[i];
        const Outcome& o = outcomes[size_t(i)];
        ASSERT_EQ(o.plays, kSeeds) << row.map;
        EXPECT_GE(o.share(), row.minShare) << row.map << ": won " << o.wins << " of " << o.plays;
        EXPECT_LE(o.share(), row.maxShare) << row.map << ": won " << o.wins << " of " << o.plays;
        if (i > 0) {
            EXPECT_LE(outcomes[size_t(i) - 1].share() - o.share(), kLargestStep)
                << kStages[i - 1].map << " to " << row.map;
        }
    }
    // The last five stages are won far less often than the first five and cost more deaths a frag.
    const int last = kStageCount - 1;
    const auto share = [](const Outcome& o) { return o.share(); };
    const auto deathsPerFrag = [](const Outcome& o) { return o.deathsPerFrag(); };
    EXPECT_GE(meanOf(outcomes, 0, 4, share), meanOf(outcomes, last - 4, last, share) + 0.2f);
    EXPECT_GT(meanOf(outcomes, last - 4, last, deathsPerFrag), meanOf(outcomes, 0, 4, deathsPerFrag));
}

}  // namespace
