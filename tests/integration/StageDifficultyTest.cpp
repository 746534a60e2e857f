// The skirmish stages as a new player meets them: in the world runner, a computer player that
// plays as a good player does flies a new pilot's mech on each stage's blue side, over a few
// seeds. Every stage is won in a fair share of them without the pilot being fragged over and
// over, and the last stages are lost more often and cost more deaths a frag than the first.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kSeeds = 8;
constexpr int kAtOnce = 4;  // runner processes side by side
// A play ends at its stage's limits; the longest time limit is 15 minutes of 0.05-s frames.
constexpr int kFrameCap = 19000;

struct StageRow {
    const char* map;
    int minWins;            // of kSeeds
    float maxDeathsPerFrag;  // the pilot's deaths over its frags, all plays together
};

const StageRow kStages[] = {
    {"Dunes", 7, 1.0f},    {"Canyon", 6, 1.0f},  {"Harbor", 6, 1.0f},   {"Foundry", 6, 1.0f},
    {"Glacier", 6, 1.0f},  {"Reactor", 5, 1.5f}, {"Citadel", 5, 1.5f},  {"Marsh", 5, 1.5f},
    {"Quarry", 5, 1.5f},   {"Crater", 5, 1.5f},  {"Orbital", 2, 2.0f},  {"Tundra", 2, 2.0f},
    {"Ruins", 2, 2.0f},    {"Dockyard", 2, 2.0f}, {"Summit", 2, 2.0f},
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

float meanShare(const std::vector<Outcome>& o, int first, int last) {
    float sum = 0.0f;
    for (int i = first; i <= last; ++i) sum += o[size_t(i)].share();
    return sum / float(last - first + 1);
}

float meanDeathsPerFrag(const std::vector<Outcome>& o, int first, int last) {
    float sum = 0.0f;
    for (int i = first; i <= last; ++i) sum += o[size_t(i)].deathsPerFrag();
    return sum / float(last - first + 1);
}

TEST(StageDifficulty, EveryStageIsWonInAFairShareAndTheLastOnesAreHarder) {
    TempDir dir;
    const std::string folder = dir.file("game");
    makeGameFolderCopy(folder, {}, {});
    std::ofstream(dir.file("controls.txt")) << "skirmish " << kSeeds << "\n";
    const std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", "offscreen"},
                                                                   {"SDL_AUDIODRIVER", "dummy"},
                                                                   {"QORV_FRAME_TIME", "0.05"},
                                                                   {"QORV_REGISTRY", dir.file("registry.ini")}};
    std::vector<Outcome> outcomes(kStageCount);
    for (int first = 0; first < kStageCount; first += kAtOnce) {
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (int i = first; i < first + kAtOnce && i < kStageCount; ++i) {
            runs.push_back(std::make_unique<ProgramRun>());
            ASSERT_TRUE(runs.back()->start(binDir() + "/worldrun",
                                           {folder, kStages[i].map, std::to_string(kFrameCap), dir.file("controls.txt")},
                                           dir.path(), env));
        }
        for (size_t k = 0; k < runs.size(); ++k) {
            const StageRow& row = kStages[first + int(k)];
            ASSERT_EQ(runs[k]->wait(passesAfter(kSeeds * (kFrameCap + 20))), 0) << row.map << "\n" << runs[k]->errors();
            outcomes[size_t(first) + k] = outcomeOf(runs[k]->output());
        }
    }

    for (int i = 0; i < kStageCount; ++i) {
        const StageRow& row = kStages[i];
        const Outcome& o = outcomes[size_t(i)];
        ASSERT_EQ(o.plays, kSeeds) << row.map;
        EXPECT_GE(o.wins, row.minWins) << row.map << ": won " << o.wins << " of " << o.plays;
        EXPECT_LE(o.deathsPerFrag(), row.maxDeathsPerFrag)
            << row.map << ": " << o.deaths << " deaths for " << o.frags << " frags";
    }
    // The last five stages are lost more often than the first five and cost more deaths a frag.
    const int last = kStageCount - 1;
    EXPECT_GE(meanShare(outcomes, 0, 4), meanShare(outcomes, last - 4, last) + 0.15f);
    EXPECT_GT(meanDeathsPerFrag(outcomes, last - 4, last), meanDeathsPerFrag(outcomes, 0, 4));
}

}  // namespace
