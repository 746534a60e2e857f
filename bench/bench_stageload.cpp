// Stage load time: the game's own start-up and main loop on a copy of the demo folder (the
// harness of the tests, fixed frame time 1/50 s), a pilot made through the menus, then the
// skirmish stage select's hand-over of each stage of the map table in turn, timed on the wall
// clock pass by pass until the first battle frame has run. The loading display's two fades run
// one second each in the game by design; under the fixed frame time they are 50 drawn frames
// each and are reported apart.
//
//   bench_stageload [RUNS]   (1 a stage unless told; each run in a process of its own)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/GamePath.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace {

// What one run measured, in milliseconds: the whole, the passes of the two fades (loading
// steps 0 and 8), the loading steps 1-7, the battle's first frame; the map and its file's size.
struct Result {
    double total = 0, fades = 0, steps[9] = {}, firstFrame = 0, setUp = 0;
    int map = -1;
    int mapCount = 0;
    long long bytes = 0;
    char name[64] = {};
    char why[96] = {};
    bool ok = false;
};

double loadingWork(const Result& r) {
    double work = r.setUp + r.firstFrame;
    for (int s = 1; s <= 7; ++s) work += r.steps[s];
    return work;
}

Result measure(int map) {
    Result r;
    r.map = map;
    GameHarness game;
    if (!game.setInputScript("50 key 28 down\n52 key 28 up\n"
                             "115 text Ace\n125 key 28 down\n127 key 28 up\n"
                             "195 key 24 down\n197 key 24 up\n"
                             "210 key 23 down\n212 key 23 up\n") ||
        !game.start() || !game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 400)) {
        std::snprintf(r.why, sizeof r.why, "the game did not reach the main menu (screen %d)", screenState);
        return r;
    }
    r.mapCount = mapCount;
    if (map >= mapCount || !console) {
        std::snprintf(r.why, sizeof r.why, "no map %d in the map table", map);
        return r;
    }
    std::error_code ec;
    const auto size =
        std::filesystem::file_size(platform::resolveGamePath(std::string("map/") + mapInfo[map].name + ".bfd"), ec);
    r.bytes = ec ? -1 : static_cast<long long>(size);
    std::snprintf(r.name, sizeof r.name, "%s", mapInfo[r.map].name);
    Console& c = *console;

    using Clock = std::chrono::steady_clock;
    game.handOver(GameHarness::skirmishStage(r.map), 3);
    const auto start = Clock::now();
    for (int pass = 0; pass < 400; ++pass) {
        const int mode = c.mode, step = c.loadingStep;
        const bool loaded = c.isStageLoaded == 1;
        const auto before = Clock::now();
        if (!game.pass()) {
            std::snprintf(r.why, sizeof r.why, "the game quit while loading");
            return r;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        if (mode == 1 && step >= 0 && step <= 8)
            r.steps[step] += ms;
        else if (mode == 2 && loaded)
            r.firstFrame += ms;
        else
            r.setUp += ms;  // the stage's start and the play's set-up before loading
        if (c.mode == 2 && c.isStageLoaded == 1 && c.modeFrameCount >= 1) {
            r.total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            r.fades = r.steps[0] + r.steps[8];
            r.ok = true;
            return r;
        }
    }
    std::snprintf(r.why, sizeof r.why, "no battle frame after 400 passes (mode %d, step %d)", c.mode, c.loadingStep);
    return r;
}

// One run in a child process (the harness owns its process once it has started).
bool runOnce(int map, Result& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(fds[0]);
        const Result r = measure(map);
        const ssize_t written = write(fds[1], &r, sizeof r);
        _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &out, sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got == static_cast<ssize_t>(sizeof out) && out.ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    int maps = 1;
    double slowest = 0;
    std::string slowestName;
    for (int map = 0; map < maps; ++map) {
        std::vector<double> works;
        Result last;
        for (int i = 0; i < runs; ++i) {
            Result r;
            if (!runOnce(map, r)) {
                std::printf("stageload: map %d, run %d failed: %s\n", map, i + 1, r.why[0] ? r.why : "the run ended early");
                return 1;
            }
            maps = r.mapCount;
            std::printf("stageload: %s (map %d, %lld bytes): %.1f ms from the start to the first battle frame; "
                        "fades %.1f ms; set-up %.1f, steps 1-7",
                        r.name, r.map, r.bytes, r.total, r.fades, r.setUp);
            for (int s = 1; s <= 7; ++s) std::printf(" %.1f", r.steps[s]);
            std::printf(", first frame %.1f ms\n", r.firstFrame);
            works.push_back(loadingWork(r));
            last = r;
        }
        std::sort(works.begin(), works.end());
        const double work = works[works.size() / 2];
        std::printf("stageload: %s: loading work %.1f ms (median of %d)\n", last.name, work, runs);
        if (work > slowest) slowest = work, slowestName = last.name;
    }
    std::printf("stageload: the slowest of %d stages, %s: loading work %.1f ms\n", maps, slowestName.c_str(), slowest);
    return 0;
}
