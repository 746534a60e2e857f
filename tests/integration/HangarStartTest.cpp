#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "hangar/ProfileFormat.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }
bool lit(const unsigned char* p) { return p[0] + p[1] + p[2] > 90; }

// Pixels of a box that differ clearly between two frames.
int differing(const Frame& a, const Frame& b, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++n;
        }
    return n;
}

// The mean brightness (0-255) of the pixels of a box that are not background black.
double meanOfLit(const Frame& f, int x1, int y1, int x2, int y2) {
    double sum = 0;
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const unsigned char* p = f.at(x, y);
            const int v = p[0] + p[1] + p[2];
            if (v <= 60) continue;
            sum += v / 3.0;
            ++n;
        }
    return n ? sum / n : 0.0;
}
// A new pilot "Ace" started on a copy of the demo folder opens the hangar from the main menu
// (A at pass 320), then plays the given lines until the quit at 900; every fifth frame kept.
void runNewPilotInHangar(const TempDir& dir, const std::string& hangarLines) {
    const std::string game = dir.file("game");
    makeGameFolderCopy(game, {"initdata"}, {"save"});
    fs::remove(game + "/initdata/qorvuser.dat");
    std::ofstream(dir.file("script.txt")) << "50 key 28 down\n52 key 28 up\n"
                                             "115 text Ace\n125 key 28 down\n127 key 28 up\n"
                                             "195 key 24 down\n197 key 24 up\n"
                                             "210 key 23 down\n212 key 23 up\n"  // Ace started
                                             "320 key 30 down\n322 key 30 up\n"  // A: the hangar
                                          << hangarLines << "900 quit\n";
    auto env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "5"});
    ProgramRun run;
    ASSERT_TRUE(run.start(binDir() + "/qorvgame", {}, game, env));
    ASSERT_EQ(run.wait(passesAfter(std::max(900LL, lastScriptedPass(hangarLines)))), 0) << run.errors();
    EXPECT_EQ(run.errors().find("Termination"), std::string::npos) << run.errors();
}
}  // namespace

// A new pilot opens the hangar from the main menu, turns the preview off, picks the next head,
// paints the first hue on the Paint tab and leaves with OK: the profile keeps both.
TEST(HangarStart, PartPaintAndOkReachTheProfile) {
    TempDir dir;
    const std::string game = dir.file("game");
    ASSERT_NO_FATAL_FAILURE(runNewPilotInHangar(dir, "480 key 19 down\n482 key 19 up\n"  // R: the preview stands still
                                                     "500 key 35 down\n502 key 35 up\n"  // H: the head
                                                     "600 key 205 down\n602 key 205 up\n"  // Right: the next head
                                                     "640 key 38 down\n642 key 38 up\n"    // L: the Paint tab
                                                     "700 mouse 1000 -1000\n702 mouse -104 108\n"
                                                     "710 button 1 down\n712 button 1 up\n"  // the first hue slider's middle
                                                     "760 key 24 down\n762 key 24 up\n"));  // O

    // Pass p presents frame 39 + p.
    const auto frame = [&](int pass, const char* keepAs) {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", pass + 39);
        Frame f;
        EXPECT_TRUE(readPng(dir.file(name), f)) << name;
        keepForInspection(dir.file(name), keepAs);
        return f;
    };
    const Frame open = frame(456, "hangar-open.png");
    EXPECT_GT(open.count(26, 2, 322, 34, cyan), 100) << "the tab bar";
    EXPECT_GT(open.count(420, 70, 630, 290, cyan), 200) << "the summary sheet";
    EXPECT_GT(open.count(200, 60, 420, 400, lit), 3000) << "the preview mech";

    const Frame before = frame(591, "hangar-head-0.png");
    const Frame still = frame(596, "hangar-head-0-later.png");
    const Frame after = frame(636, "hangar-head-1.png");
    EXPECT_LT(differing(before, still, 200, 20, 420, 240), 200) << "the preview stands still";
    EXPECT_GT(differing(before, after, 200, 20, 420, 240), 500) << "the next head shows";

    const Frame menu = frame(881, "back-at-the-main-menu.png");
    EXPECT_GT(menu.litShare(), 0.3) << "the main menu's cylinder";

    ProfileBlock block;
    ASSERT_TRUE(readProfileBlock(readBytes(game + "/save/Ace.qvs"), block));
    EXPECT_EQ(block.parts[0], 1);
    for (int row = 0; row < 6; ++row) {
        const float expected[6] = {0.0f, 0.4f, 0.0f, 170.0f, 0.4f, 0.0f};
        for (int v = 0; v < 6; ++v) EXPECT_NEAR(block.paint[row][v], expected[v], 0.02f) << row << " " << v;
    }
}

// The hangar's turning preview is lit along the view: whichever side of the mech turns toward the
// viewer is as bright as the front was, over a whole turn.
TEST(HangarStart, ThePreviewMechIsLitFromTheViewerAtEveryTurn) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(runNewPilotInHangar(dir, ""));

    // At 0.02 s a pass the preview turns once in 375 passes; pass p presents frame 39 + p.
    double darkest = 1e9, brightest = 0;
    for (int pass = 481; pass < 481 + 375; pass += 25) {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", pass + 39);
        Frame f;
        ASSERT_TRUE(readPng(dir.file(name), f)) << name;
        // The mech over the hangar's dark space, above the floor's rings and left of the sheet.
        const double mean = meanOfLit(f, 230, 70, 410, 250);
        if (mean < darkest) {
            darkest = mean;
            keepForInspection(dir.file(name), "hangar-preview-darkest-turn.png");
        }
        brightest = std::max(brightest, mean);
    }
    EXPECT_GT(brightest, 90.0) << "the mech is lit";
    EXPECT_GT(darkest, 0.7 * brightest) << "no side of the mech turns dark";
}

// The preview is the whole screen's perspective turning about the screen's middle, the page's
// panels drawn over it: with the panels hidden (left Ctrl and Alt held, M pressed), the mech
// sweeps as far left of x 320 as right of it over a whole turn, and reaches past the Parts
// page's column on both sides, where the panels cover it.
TEST(HangarStart, ThePreviewTurnsAboutTheScreensMiddle) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(runNewPilotInHangar(dir, "470 key 29 down\n471 key 56 down\n473 key 50 down\n"
                                                     "475 key 50 up\n476 key 56 up\n476 key 29 up\n"));

    // At 0.02 s a pass the preview turns once in 375 passes; pass p presents frame 39 + p.
    int left = 640, right = -1, widest = 0;
    for (int pass = 481; pass < 481 + 375; pass += 5) {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", pass + 39);
        Frame f;
        ASSERT_TRUE(readPng(dir.file(name), f)) << name;
        EXPECT_LT(f.count(26, 2, 322, 34, cyan), 20) << name << ": the panels are hidden";
        // Above the floor's rings, below the load readout: black but for the mech.
        int first = 640, last = -1;
        for (int y = 50; y < 250; ++y)
            for (int x = 0; x < 640; ++x)
                if (lit(f.at(x, y))) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        if (last - first > widest) {
            widest = last - first;
            keepForInspection(dir.file(name), "hangar-preview-widest-turn.png");
        }
        left = std::min(left, first);
        right = std::max(right, last);
    }
    EXPECT_NEAR(0.5 * (left + right), 319.5, 6.0) << "the turn sweeps " << left << " to " << right;
    EXPECT_LT(left, 182) << "left of the category buttons' end";
    EXPECT_GT(right, 414) << "right of where the sheet starts";
}
