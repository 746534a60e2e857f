#pragma once
// Replays played by the real game from the main menu's demo list: a fresh game folder whose
// AutoPlay folder holds one recording, the run with its input script, and the frames it kept.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

inline bool replayWhite(const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
inline bool replayYellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 90; }

// Pixels that differ between two frames, every fourth in both directions.
inline int changedPixels(const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = 0; y < a.height && y < b.height; y += 4)
        for (int x = 0; x < a.width && x < b.width; x += 4) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
        }
    return n;
}

// The replay's own HUD: the followed player's name (or FREE CAMERA) centred at y 402, on a
// frame that is no white fade.
inline bool showsCameraTarget(const Frame& f) {
    return f.count(200, 402, 440, 418, replayWhite) > 40 && f.count(0, 0, 639, 479, replayWhite) < 640 * 480 / 4;
}
// The loading display's play information in yellow.
inline bool showsLoading(const Frame& f) { return f.count(100, 102, 540, 118, replayYellow) > 100; }

// Waits until the newest frame captured into frames, past frame `after`, passes the test; its
// number, or -1 when the program ended, stalled or went past the bound first.
inline int waitForFrame(ProgramRun& program, const std::string& frames, bool (*test)(const Frame&), Passes bound,
                        int after = 0) {
    int seen = -1;
    waitUntil(
        program,
        [&] {
            const std::string path = newestFrame(frames);
            Frame f;
            if (frameNumberOf(path) <= after || !readPng(path, f) || !test(f)) return false;
            seen = frameNumberOf(path);
            return true;
        },
        bound);
    return seen;
}

// Pilot Ace created and started; F1 opens the demo list on the main menu, A marks every
// battle, O plays them (from pass 400).
inline constexpr const char* kPlayTheDemoList =
    "50 key 28 down\n52 key 28 up\n"
    "115 text Ace\n125 key 28 down\n127 key 28 up\n"
    "195 key 24 down\n197 key 24 up\n"
    "210 key 23 down\n212 key 23 up\n"
    "250 mouse -140 -140\n"
    "300 key 59 down\n302 key 59 up\n"
    "380 key 30 down\n382 key 30 up\n"
    "400 key 24 down\n402 key 24 up\n";

struct ReplayRun {
    TempDir dir;
    std::string game = dir.file("game");

    // The demo folder with the replay file as its only recording.
    explicit ReplayRun(const std::string& replay) {
        namespace fs = std::filesystem;
        makeGameFolderCopy(game, {"initdata"}, {"save", "AutoPlay"});
        fs::remove(game + "/initdata/qorvuser.dat");
        fs::create_directories(game + "/AutoPlay");
        fs::copy_file(replay, game + "/AutoPlay/" + fs::path(replay).filename().string());
    }
    bool start(const std::string& script, ProgramRun& program) {
        std::ofstream(dir.file("script.txt"), std::ios::trunc) << script;
        auto env = headlessGameEnv(dir.path());
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", "5"});
        return program.start(binDir() + "/qorvgame", {}, game, env);
    }
    bool run(const std::string& script, ProgramRun& program) {
        return start(script, program) && program.wait(passesAfter(lastScriptedPass(script))) == 0;
    }
    // Captured frame n (every fifth is kept).
    bool frame(int n, Frame& f, const char* keepAs = nullptr) const {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        if (!readPng(dir.file(name), f)) return false;
        if (keepAs) keepForInspection(dir.file(name), keepAs);
        return true;
    }
};
