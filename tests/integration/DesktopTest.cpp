// The game on a real X display (a private Xvfb with no window manager), as a player starts it:
// what the screen shows, the window manager's close request, SIGTERM and a quick key tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/XDisplay.h"

namespace fs = std::filesystem;

namespace {
using Env = std::vector<std::pair<std::string, std::string>>;

struct Rect {
    int x, y, w, h;
};

// The share of the rectangle's pixels that are not dark; what lies off the frame counts as dark.
double litShare(const Frame& f, const Rect& r) {
    if (r.w <= 0 || r.h <= 0) return 0.0;
    const int x1 = std::max(r.x, 0), y1 = std::max(r.y, 0);
    const int x2 = std::min(r.x + r.w, f.width) - 1, y2 = std::min(r.y + r.h, f.height) - 1;
    if (x2 < x1 || y2 < y1) return 0.0;
    const int lit = f.count(x1, y1, x2, y2, [](const unsigned char* p) { return p[0] >= 16 || p[1] >= 16 || p[2] >= 16; });
    return static_cast<double>(lit) / (static_cast<double>(r.w) * r.h);
}

// The highest frame number written so far into the capture folder, 0 for none.
int lastFrame(const std::string& dir) {
    int last = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        int n = 0;
        if (std::sscanf(e.path().filename().c_str(), "frame-%d.png", &n) == 1) last = std::max(last, n);
    }
    return last;
}

std::string framePath(const std::string& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", n);
    return dir + name;
}

// How far the screen's picture in rect is from the 640 x 480 target scaled into it: the worst
// difference of mean colour over a grid of 16 x 12 cells (0 to 255).
double pictureDistance(const Frame& screen, const Rect& r, const Frame& target) {
    constexpr int cols = 16, rows = 12;
    double worst = 0;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            double sum[2][3] = {};
            // The inner part of each cell, so that a pixel of scaling at its edge does not count.
            for (int k = 0; k < 2; ++k) {
                const Frame& img = k ? target : screen;
                const int x0 = k ? 0 : r.x, y0 = k ? 0 : r.y, w = k ? target.width : r.w, h = k ? target.height : r.h;
                const int ax = x0 + (cx * w) / cols + w / (cols * 8), bx = x0 + ((cx + 1) * w) / cols - w / (cols * 8);
                const int ay = y0 + (cy * h) / rows + h / (rows * 8), by = y0 + ((cy + 1) * h) / rows - h / (rows * 8);
                for (int y = ay; y < by; ++y)
                    for (int x = ax; x < bx; ++x)
                        for (int c = 0; c < 3; ++c) sum[k][c] += img.at(x, y)[c];
                for (double& s : sum[k]) s /= static_cast<double>((bx - ax) * (by - ay));
            }
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(sum[0][c] - sum[1][c]));
        }
    return worst;
}

// The game from a copy of the demo folder whose configuration asks for a video mode, on a
// private X server of the given size, each frame captured when asked; started once the title
// covers the game's window on the screen.
struct DesktopRun {
    XvfbServer x;
    TempDir dir;
    ProgramRun game;
    XClient client;
    std::string frames;
    unsigned long window = 0;

    void start(int screenWidth, int screenHeight, const std::string& videoMode, bool capture = false) {
        std::string why;
        ASSERT_TRUE(x.start(screenWidth, screenHeight, why)) << why;
        ASSERT_TRUE(client.open(x.display()));
        const std::string folder = dir.file("game");
        makeGameFolderCopy(folder, {"initdata"});
        ASSERT_TRUE(writeConfigWithVideoMode(folder, videoMode));

        frames = dir.file("frames");
        Env env = headlessGameEnv(dir.path());
        for (auto& [name, value] : env)
            if (name == "SDL_VIDEODRIVER") value = "x11";
        env.push_back({"DISPLAY", x.display()});
        if (capture) {
            env.push_back({"QORV_CAPTURE", frames});
            env.push_back({"QORV_CAPTURE_EVERY", "1"});
        }
        ASSERT_TRUE(game.start(folder + "/qorvgame", {}, folder, env));
        // The title is up a second after the loading screen's pass.
        const bool title = waitUntil(
            game,
            [&] {
                window = client.findWindow("QORV");
                Rect w{};
                Frame screen;
                // Over half the window lit: the title, where the loading screen shows a quarter.
                return window && client.geometry(window, w.x, w.y, w.w, w.h) && client.captureScreen(screen) &&
                       litShare(screen, w) > 0.5;
            },
            passesAfter(60), std::chrono::milliseconds(100));
        ASSERT_TRUE(title) << "the title shows in the game's window\n" << game.errors();
    }
};
}  // namespace

// The 640 x 480 target is shown whole, scaled with its aspect kept and centred: on the whole
// desktop when the video mode reaches the desktop's size, else in a centred window of that size.
TEST(Desktop, TheWholePictureIsShownScaledAndCentred) {
    struct Case {
        int screenW, screenH;
        const char* videoMode;
        Rect window;
        Rect picture;
    } cases[] = {
        {1024, 768, "1024x768", {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {1024, 768, "640x480", {192, 144, 640, 480}, {192, 144, 640, 480}},
        {640, 480, "640x480", {0, 0, 640, 480}, {0, 0, 640, 480}},
        {1280, 720, "1280x1024", {0, 0, 1280, 720}, {160, 0, 960, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " at " + c.videoMode);
        DesktopRun run;
        run.start(c.screenW, c.screenH, c.videoMode, true);
        if (HasFatalFailure()) return;
        Rect w{};
        ASSERT_TRUE(run.client.geometry(run.window, w.x, w.y, w.w, w.h));
        EXPECT_EQ(w.x, c.window.x);
        EXPECT_EQ(w.y, c.window.y);
        EXPECT_EQ(w.w, c.window.w);
        EXPECT_EQ(w.h, c.window.h);

        const int before = lastFrame(run.frames);
        Frame screen;
        ASSERT_TRUE(run.client.captureScreen(screen));
        const int after = lastFrame(run.frames);
        ASSERT_EQ(screen.width, c.screenW);
        // The screen shows one of the frames presented about then; the closest is the one.
        double best = 1e9;
        int bestFrame = 0;
        for (int n = std::max(1, before - 2); n <= after + 1; ++n) {
            Frame target;
            if (!readPng(framePath(run.frames, n), target)) continue;
            double d = pictureDistance(screen, c.picture, target);
            if (d < best) best = d, bestFrame = n;
        }
        EXPECT_LT(best, 8.0) << "closest to frame " << bestFrame;
        EXPECT_GT(litShare(screen, c.picture), 0.8);
        // Beside the picture the screen is black.
        const Rect& p = c.picture;
        for (const Rect& bar : {Rect{0, 0, p.x - 1, c.screenH}, Rect{p.x + p.w + 1, 0, c.screenW - p.x - p.w - 1, c.screenH},
                                Rect{0, 0, c.screenW, p.y - 1}, Rect{0, p.y + p.h + 1, c.screenW, c.screenH - p.y - p.h - 1}})
            EXPECT_EQ(litShare(screen, bar), 0.0) << bar.x << "," << bar.y << " " << bar.w << "x" << bar.h;
        run.game.terminate();
    }
}

// The window manager's close request and SIGTERM end the game as its own quit does, with 0.
TEST(Desktop, CloseRequestAndSigtermQuitWithZero) {
    for (bool closeButton : {true, false}) {
        SCOPED_TRACE(closeButton ? "close request" : "SIGTERM");
        DesktopRun run;
        run.start(1024, 768, "640x480");
        if (HasFatalFailure()) return;
        if (closeButton) {
            ASSERT_TRUE(run.client.requestClose(run.window));
            // The game ends within its next pass.
            EXPECT_EQ(run.game.wait(passesAfter(0)), 0) << run.game.errors();
        } else {
            run.game.terminate();  // SIGTERM, then SIGKILL if it goes on for hundreds of passes
            EXPECT_EQ(run.game.wait(Passes{0}), 0) << run.game.errors();
        }
    }
}

// A key pressed and released at once, as a script or a remote desktop sends it, leaves the title:
// the pilot screen opens its panel, whose first line runs along y 60 of the picture for a few
// frames; the open panel's two lists have their top edges along y 92 and their bottom edges
// along y 356. A capture on a busy machine can miss the opening, never the open panel.
TEST(Desktop, AQuickTapOfEnterLeavesTheTitle) {
    DesktopRun run;
    run.start(1024, 768, "640x480");
    if (HasFatalFailure()) return;
    // Where the window is (its placement is the scaling test's): the panel is looked for in it.
    Rect window{192, 144, 640, 480};
    ASSERT_TRUE(run.client.geometry(run.window, window.x, window.y, window.w, window.h));
    auto panelLine = [](const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; };
    auto lineAt = [&](const Frame& screen, int y) {
        return screen.count(window.x, window.y + y, window.x + window.w - 1, window.y + y, panelLine);
    };
    auto panelOpen = [&](const Frame& screen) {
        return lineAt(screen, 60) > 300 || (lineAt(screen, 92) > 400 && lineAt(screen, 356) > 400);
    };
    Frame screen;
    ASSERT_TRUE(run.client.captureScreen(screen));
    ASSERT_FALSE(panelOpen(screen)) << "the title";
    // Each try is one quick tap; on a busy machine the first may come before the title reads
    // keys, and a player taps again once the game has played five seconds without opening
    // the panel, six times at the most.
    constexpr int kTapPasses = 250;
    uint64_t nextTap = 0;
    bool tapped = true;
    int taps = 0;
    const bool open = waitUntil(
        run.game,
        [&] {
            const uint64_t pass = run.game.progress().passes;
            if (pass >= nextTap) {
                tapped = run.client.tapKey("Return") && tapped;
                ++taps;
                nextTap = pass + kTapPasses;
            }
            return run.client.captureScreen(screen) && panelOpen(screen);
        },
        Passes{6 * kTapPasses}, std::chrono::milliseconds(100));
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(open) << taps << " taps, the game at pass " << run.game.progress().passes << "\n" << run.game.errors();
    run.game.terminate();
}
