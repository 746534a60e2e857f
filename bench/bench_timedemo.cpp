// Timedemo: the demo folder's AutoPlay/timedemo.ape (two minutes of sixteen mechs on Dunes)
// played by the game in this process at full speed, 640 x 480 on the software renderer, a
// fixed frame time of 1/60 s and no frame limiter. Only the replay's frames are timed; it
// prints their count, the seconds and the frames per second. Where the openarena package is
// installed its timedemo "demo088-test1" runs at 640 x 480 under Xvfb in the same run, and the
// ratio is printed (goal: at least 2).
//
//   bench_timedemo
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "shell/ScreenState.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"
#include "world/GameSettings.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kDemo = "timedemo.ape";
constexpr int kPassLimit = 60 * 60 * 5;  // far more than the replay's frames

// The peer's own figure from its timedemo, or 0.
double openArenaFps() {
    const char* binary = "/usr/games/openarena";
    if (!fs::exists(binary)) {
        std::printf("openarena is not installed: no ratio\n");
        return 0.0;
    }
    // The demo needs more than the default memory hunk.
    const std::string command = std::string("xvfb-run -a -s '-screen 0 640x480x24' ") + binary +
                                " +set com_hunkmegs 256 +set r_mode -1 +set r_customwidth 640 +set r_customheight 480 +set r_fullscreen 0"
                                " +set s_initsound 0 +set timedemo 1 +set nextdemo quit +demo demo088-test1 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return 0.0;
    char line[512];
    double fps = 0.0;
    while (std::fgets(line, sizeof line, p)) {
        double frames = 0, seconds = 0, value = 0;
        // Its summary line: "N frames T seconds F fps ...".
        if (std::sscanf(line, "%lf frames %lf seconds %lf fps", &frames, &seconds, &value) == 3) fps = value;
    }
    pclose(p);
    if (fps <= 0.0) std::printf("openarena's timedemo gave no figure\n");
    return fps;
}
}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    GameHarness game(1.0 / 60.0);
    if (!fs::exists(game.gameFolder() + "/AutoPlay/" + kDemo)) {
        std::fprintf(stderr, "bench_timedemo: the demo folder has no AutoPlay/%s\n", kDemo);
        return 1;
    }
    if (!game.start()) {
        std::fprintf(stderr, "bench_timedemo: the game did not start\n");
        return 1;
    }
    // What the demo list's play leaves: one marked file, played once.
    std::memset(demoList, 0, sizeof demoList);
    std::snprintf(demoList[0].name, sizeof demoList[0].name, "%s", kDemo);
    demoList[0].marked = 1;
    demoCount = 1;
    isLooping = 0;
    isRandomOrder = 0;
    playDemo = 1;
    screenState = nextScreenState = SCREEN_IN_GAME;

    auto replaying = [] { return console && console->playKind == 3 && console->mode == 4; };
    if (!game.runUntil(replaying, kPassLimit)) {
        std::fprintf(stderr, "bench_timedemo: the replay did not start\n");
        return 1;
    }
    int frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    while (replaying() && frames < kPassLimit && game.pass()) ++frames;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double fps = seconds > 0.0 ? frames / seconds : 0.0;
    std::printf("timedemo: %d frames, %.2f seconds: %.1f fps\n", frames, seconds, fps);

    const double peer = openArenaFps();
    if (peer > 0.0) std::printf("openarena: %.1f fps; ratio %.2f (goal at least 2)\n", peer, fps / peer);
    return frames > 0 ? 0 : 1;
}
