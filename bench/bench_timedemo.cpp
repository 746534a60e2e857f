// Timedemo: the demo folder's AutoPlay/timedemo.ape (two minutes of sixteen mechs on Dunes)
// played by the game in this process at full speed, 640 x 480 on the software renderer, a
// fixed frame time of 1/60 s and no frame limiter. Only the replay's frames are timed; it
// prints their count, the seconds, the frames per second and the processor time, and what a
// frame asked of the drawing layer on average. Where the openarena package is installed its
// timedemo "demo088-test1" runs at 640 x 480 under Xvfb in the same run, and the ratio is
// printed; --alone leaves it out.
//
//   bench_timedemo [--alone]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/Texture.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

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

// Processor time of every thread of the process (the software renderer's own among them).
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What one frame asked of the drawing layer (the replay's frame zeroes the counters as it
// begins): texture images uploaded (every set), and the render queue's triangles, mesh parts
// and texture binds.
struct DrawCounts {
    long uploads = 0, triangles = 0, elements = 0, binds = 0;
    void addFrame() {
        for (const Texture& set : textureSets) uploads += set.getUploadCount();
        if (!console) return;
        triangles += console->viewVolume.trianglesDrawn;
        elements += console->viewVolume.elementsDrawn;
        binds += console->viewVolume.textureBinds;
    }
};
}  // namespace

int main(int argc, char** argv) {
    const bool withPeer = argc < 2;
    if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--alone") != 0)) {
        std::fprintf(stderr, "usage: bench_timedemo [--alone]\n");
        return 2;
    }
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
    game.playReplay(kDemo);

    auto replaying = [] { return console && console->playKind == 3 && console->mode == 4; };
    if (!game.runUntil(replaying, kPassLimit)) {
        std::fprintf(stderr, "bench_timedemo: the replay did not start\n");
        return 1;
    }
    int frames = 0;
    DrawCounts counts;
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = processSeconds();
    while (replaying() && frames < kPassLimit && game.pass()) {
        ++frames;
        counts.addFrame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpu = processSeconds() - cpuBegin;
    const double fps = seconds > 0.0 ? frames / seconds : 0.0;
    std::printf("timedemo: %d frames, %.2f seconds: %.1f fps; %.2f seconds of processor time, %.2f ms a frame\n",
                frames, seconds, fps, cpu, frames > 0 ? cpu * 1000.0 / frames : 0.0);
    if (frames > 0) {
        const double n = frames;
        std::printf("timedemo: a frame: %.1f texture uploads, %.0f triangles, %.1f mesh parts, %.1f texture binds\n",
                    counts.uploads / n, counts.triangles / n, counts.elements / n, counts.binds / n);
    }

    const double peer = withPeer ? openArenaFps() : 0.0;
    if (peer > 0.0) std::printf("openarena: %.1f fps; ratio %.2f\n", peer, fps / peer);
    return frames > 0 ? 0 : 1;
}
