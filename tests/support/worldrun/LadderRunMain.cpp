// ladderrun [--game DIR] [--jobs N] [--first SEED] TRIES [MODEL...]
//
// Measures the skirmish ladder: every stage of the game folder's skirmish table (the build's demo
// folder unless --game names one) played TRIES times from seed SEED (0) by each pilot model named
// (new and weak unless named; good also), in the world runner beside this program, N runs side
// by side (the processors less one). Prints one line a stage: its map, raiders, frag limit and
// time limit, and for each model the plays won of those played with the share, and the frags,
// deaths and time-limit ends a play. Exit 0 when every run ended, 1 on a bad argument or a run
// that failed or stalled.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "shell/MapInfo.h"
#include "shell/SkirmishInfo.h"
#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/worldrun/LadderRun.h"

namespace {

bool readBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: ladderrun [--game DIR] [--jobs N] [--first SEED] TRIES [new|weak|good...]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string game = gameDir();
    int jobs = std::max(1, int(std::thread::hardware_concurrency()) - 1), first = 0, tries = 0;
    std::vector<std::string> models;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--game" || arg == "--jobs" || arg == "--first") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--game") game = value;
            if (arg == "--jobs") jobs = std::atoi(value.c_str());
            if (arg == "--first") first = std::atoi(value.c_str());
        } else if (tries == 0) {
            tries = std::atoi(arg.c_str());
        } else if (arg == "new" || arg == "weak" || arg == "good") {
            models.push_back(arg);
        } else {
            return usage();
        }
    }
    if (tries < 1 || jobs < 1 || first < 0) return usage();
    if (models.empty()) models = {"new", "weak"};

    std::string bytes;
    static MapInfo maps[kMaxMaps];
    int mapTotal = 0, stageTotal = 0;
    if (!readBytes(game + "/initdata/mapinfo.dat", bytes) || !parseMapInfo(bytes, maps, kMaxMaps, mapTotal) ||
        !readBytes(game + "/initdata/skirmish.dat", bytes) ||
        !parseSkirmishInfo(bytes, skirmishRows, kMaxSkirmishStages, stageTotal)) {
        std::fprintf(stderr, "ladderrun: no map information or skirmish table in %s/initdata\n", game.c_str());
        return 1;
    }
    stageTotal = std::min(stageTotal, mapTotal);

    // The runs share a folder of links to the game folder's entries, as the tests' runs do. The
    // last stages, whose plays run longest, go first.
    setenv("QORV_GAME_DIR", game.c_str(), 1);
    TempDir dir;
    const std::string folder = dir.file("game");
    makeGameFolderCopy(folder, {}, {});
    std::vector<LadderJob> ladder;
    for (int stage = stageTotal - 1; stage >= 0; --stage)
        for (const std::string& model : models) ladder.push_back({maps[stage].name, model, tries, first, {}});
    std::string why;
    if (!runLadder(folder, dir.path(), ladder, jobs, why)) {
        std::fprintf(stderr, "ladderrun: %s\n", why.c_str());
        return 1;
    }

    std::printf("stage map        raiders frags time");
    for (const std::string& model : models) std::printf(" | %-4s won     share frags deaths time-ups", model.c_str());
    std::printf("\n");
    for (int stage = 0; stage < stageTotal; ++stage) {
        const SkirmishRow& row = skirmishRows[stage];
        std::printf("%5d %-11s %7d %5d %4d", stage + 1, maps[stage].name, row.value[SKIRMISH_RED_COUNT],
                    row.value[SKIRMISH_FRAG_LIMIT], row.value[SKIRMISH_TIME_LIMIT]);
        for (size_t m = 0; m < models.size(); ++m) {
            const PlayTally& t = ladder[size_t(stageTotal - 1 - stage) * models.size() + m].tally;
            const float plays = float(std::max(t.plays, 1));
            std::printf(" | %4d/%-4d %5.2f %5.2f %6.2f %8.2f", t.wins, t.plays, double(t.share()),
                        double(float(t.frags) / plays), double(float(t.deaths) / plays),
                        double(float(t.timeUps) / plays));
        }
        std::printf("\n");
    }
    return 0;
}
