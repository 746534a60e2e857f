#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/ScreenState.h"
#include "tests/support/GameFolder.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "world/Console.h"

namespace {
// Colours of a frame, and how far two frames are apart (mean of the channel differences).
int distinctColours(const std::vector<uint16_t>& frame) { return int(std::set<uint16_t>(frame.begin(), frame.end()).size()); }

double meanDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(int(a[i] >> 11) - int(b[i] >> 11)) * 8.0;
        sum += std::abs(int((a[i] >> 5) & 63) - int((b[i] >> 5) & 63)) * 4.0;
        sum += std::abs(int(a[i] & 31) - int(b[i] & 31)) * 8.0;
    }
    return sum / double(a.size());
}

// What a captured frame shows: the loading screen's blue, a battle on the Dunes' sand under
// its sky, or the stage select with its title.
enum class Shown { loading, battle, stageSelect, other };
Shown shownIn(const Frame& f) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 300; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4, ++n) {
            r += f.at(x, y)[0];
            g += f.at(x, y)[1];
            b += f.at(x, y)[2];
        }
    r /= n, g /= n, b /= n;
    auto cyan = [](const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; };
    if (f.count(190, 18, 450, 34, cyan) > 100) return Shown::stageSelect;
    if (b > r + 40 && b > 150) return Shown::loading;
    if (r > 150 && r > b + 30 && g > b) return Shown::battle;
    return Shown::other;
}

// How far two captured frames are apart: the mean of the channel differences.
double meanDifference(const Frame& a, const Frame& b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

// What a captured frame of a placed pilot's battle shows, from the Dunes' brown walls, the
// spectator's "FREE CAMERA" label and where the new pilot's teal mech stands in the view's
// middle: nowhere from the cockpit; just behind the mech its head and shoulders fill the foot
// of the view and leave the rest clear to look over; from far behind a whole figure.
enum class View { freeCamera, cockpit, chase, far, stageSelect, other };
View viewIn(const Frame& f) {
    // Mean colours of the upper band and of the whole screen below the title.
    double upper[3] = {}, all[3] = {};
    int inUpper = 0, inAll = 0;
    for (int y = 40; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4, ++inAll)
            for (int k = 0; k < 3; ++k) {
                all[k] += f.at(x, y)[k];
                if (y < 200) upper[k] += f.at(x, y)[k], inUpper += k == 0;
            }
    // The stage select's cyan title on its navy screen (the menu tunnel is green).
    auto cyan = [](const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; };
    if (f.count(190, 18, 450, 34, cyan) > 100 && all[2] > all[1] + 10.0 * inAll) return View::stageSelect;
    const double r = upper[0] / inUpper, b = upper[2] / inUpper;
    if (r < 120 || r < b + 30) return View::other;
    auto white = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    if (f.count(240, 402, 400, 416, white) > 60) return View::freeCamera;
    auto teal = [](const unsigned char* p) { return p[1] > p[0] + 25 && p[2] > p[0] + 15 && p[1] >= p[2]; };
    const int high = f.count(160, 120, 479, 300, teal);  // of 58,240 pixels
    const int low = f.count(160, 301, 479, 409, teal);   // of 34,560 pixels
    if (high + low < 1000) return View::cockpit;
    if (low > 6000 && high < 1000) return View::chase;
    if (high > 1500 && high + low < 20000) return View::far;
    return View::other;
}

bool battleRunning() { return console && console->mode == 2 && console->isStageLoaded == 1 && console->modeFrameCount >= 3; }

// How a new user reaches the first skirmish stage: the title, a pilot named Ace, K for the
// stage select and O for stage 1 (Dunes), whose battle runs from about pass 570.
constexpr const char* kToTheFirstStage = "50 key 28 down\n52 key 28 up\n"                  // the title
                                         "115 text Ace\n125 key 28 down\n127 key 28 up\n"  // the pilot's name
                                         "195 key 24 down\n197 key 24 up\n"                // O: accept
                                         "210 key 23 down\n212 key 23 up\n"                // I: start
                                         "320 key 37 down\n322 key 37 up\n"                // K: stage select
                                         "440 key 24 down\n442 key 24 up\n";               // O: stage 1

// Runs the real program on a copy of the demo folder without pilots, every fifth frame
// captured; the exit code, and the frames' files in order.
int runTheGame(const TempDir& dir, const std::string& script, std::vector<std::string>& frames) {
    const std::string game = dir.file("game");
    makeGameFolderCopy(game, {"initdata"}, {"save"});
    std::filesystem::remove(game + "/initdata/qorvuser.dat");
    std::ofstream(dir.file("script.txt")) << script;
    auto env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "5"});
    ProgramRun run;
    if (!run.start(binDir() + "/qorvgame", {}, game, env)) return -1;
    const int code = run.wait(passesAfter(lastScriptedPass(script)));
    EXPECT_EQ(code, 0) << run.errors();
    EXPECT_EQ(run.errors().find("Termination"), std::string::npos) << run.errors();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("frames"), ec)) frames.push_back(e.path().string());
    std::sort(frames.begin(), frames.end());
    return code;
}
}  // namespace

// A new pilot is made on the pilot screen; the skirmish stage select's hand-over starts stage 0;
// the battle opens on the start point's view, the free camera flies forward while forward is
// held, the view-mode key steps the requested view, and the script's quit ends the game with 0.
TEST(BattleRun, APilotsFirstSkirmishStageOpensOnTheStartPointAndTheCameraFlies) {
    GameHarness game;
    game.captureFrames(25);
    ASSERT_TRUE(game.setInputScript("50 key 28 down\n52 key 28 up\n"              // break the title
                                    "115 text Ace\n125 key 28 down\n127 key 28 up\n"  // the first pilot's name
                                    "195 key 24 down\n197 key 24 up\n"             // O: accept
                                    "210 key 23 down\n212 key 23 up\n"));          // I: start
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 400)) << "screen " << screenState;
    EXPECT_TRUE(std::filesystem::exists(game.gameFolder() + "/save/Ace.qvs"));

    game.handOver(GameHarness::skirmishStage(0), 3);
    ASSERT_TRUE(game.runUntil(battleRunning, 200)) << "mode " << (console ? console->mode : -1);
    Console& c = *console;
    EXPECT_STREQ(c.stageName, "Dunes");
    EXPECT_STREQ(c.localPlayerName, "Ace");
    EXPECT_EQ(c.playKind, 0);
    const StartPoint start = c.stage.startPoint;
    EXPECT_EQ(c.freeCamera.position, start.position);  // nothing moved it yet
    const std::vector<uint16_t> first = game.frame();
    ASSERT_EQ(first.size(), 640u * 480u);
    EXPECT_GT(distinctColours(first), 50) << "a stage is in view";

    ASSERT_TRUE(game.setInputScript("10 key 17 down\n110 key 17 up\n"  // forward, two seconds
                                    "130 key 47 down\n132 key 47 up\n"
                                    "140 key 47 down\n142 key 47 up\n"
                                    "170 quit\n"));
    const int from = game.passes();
    ASSERT_TRUE(game.runUntil([&] { return game.passes() >= from + 125; }, 200));
    const Vector3 moved = c.freeCamera.position - start.position;
    Vector3 ahead{0.0f, 0.0f, -1.0f};
    ahead.rotateBy(1, int(start.pitch));
    ahead.rotateBy(2, int(start.yaw));
    const float along = dotProduct(moved, ahead);
    // 2000 units a second at 50 frames a second, for the 100 frames the key was held.
    EXPECT_NEAR(along, 4000.0f, 200.0f);
    EXPECT_NEAR(moved.length(), along, 1.0f);
    const std::vector<uint16_t> later = game.frame();
    EXPECT_GT(meanDifference(first, later), 2.0) << "the view moved";

    // Before the mech is placed the view stays the cockpit's; the key steps the request.
    ASSERT_TRUE(game.runUntil([&] { return game.passes() >= from + 150; }, 100));
    EXPECT_EQ(c.requestedViewMode, 2);
    EXPECT_EQ(c.viewMode, 1);

    ASSERT_FALSE(game.runUntil([] { return false; }, 100));
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_FALSE(std::filesystem::is_empty(game.folder() + "/frames"));
}

// Presses a key (a negative code: mouse button -code) for two passes from the next one.
std::string press(int code) {
    const std::string what = code < 0 ? "button " + std::to_string(-code) : "key " + std::to_string(code);
    return "1 " + what + " down\n3 " + what + " up\n";
}

// A pilot's first skirmish stage played through the in-game menu: fire opens the menu, START
// places the mech at the start point, forward walks it for two seconds, the view-mode key
// shows the own mech in the chase and the far view, QUIT and YES leave for the stage select,
// and the script's quit ends the game with 0.
TEST(BattleRun, APilotPlacesWalksChangesTheViewAndQuitsThroughTheMenu) {
    GameHarness game;
    game.captureFrames(25);
    ASSERT_TRUE(game.setInputScript("50 key 28 down\n52 key 28 up\n"              // break the title
                                    "115 text Ace\n125 key 28 down\n127 key 28 up\n"  // the first pilot's name
                                    "195 key 24 down\n197 key 24 up\n"             // O: accept
                                    "210 key 23 down\n212 key 23 up\n"));          // I: start
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 400)) << "screen " << screenState;
    game.handOver(GameHarness::skirmishStage(0), 3);
    ASSERT_TRUE(game.runUntil(battleRunning, 200));
    Console& c = *console;
    const std::vector<uint16_t> startView = game.frame();
    const auto menuReady = [&] { return c.menuOpen && c.menuTimer >= 0.3f; };

    // Fire opens the menu on START; START (and the team page where the stage has teams)
    // places the mech.
    // Fire is clicked twice a few passes apart; the menu's input delay keeps the second from
    // choosing.
    ASSERT_TRUE(game.setInputScript(press(-1) + "6 button 1 down\n8 button 1 up\n"));
    ASSERT_TRUE(game.runUntil(menuReady, 60));
    ASSERT_TRUE(game.setInputScript(press(28)));
    ASSERT_TRUE(game.runUntil([&] { return !c.menuOpen || c.menuPage == 1; }, 20));
    if (c.menuOpen) {
        ASSERT_TRUE(game.runUntil(menuReady, 30));
        ASSERT_TRUE(game.setInputScript(press(28)));
    }
    ASSERT_TRUE(game.runUntil([&] { return c.isLocalActorPlaced == 1; }, 40));
    const Actor& mech = c.stage.actorPool[c.localPlayerIndex];
    const Vector3 placed = mech.current.position;
    EXPECT_EQ(c.viewMode, 1);
    EXPECT_EQ(c.cameraMode, 1);
    // Past the countdown, forward held for two seconds walks the mech away from where it stood.
    ASSERT_TRUE(game.runUntil([&] { return c.countdownTimer <= 0.0f; }, 250));
    const std::vector<uint16_t> cockpit = game.frame();
    ASSERT_TRUE(game.setInputScript("1 key 17 down\n101 key 17 up\n"));
    const int from = game.passes();
    ASSERT_TRUE(game.runUntil([&] { return game.passes() >= from + 110; }, 120));
    const Vector3 walked = mech.current.position - placed;
    EXPECT_GT(walked.length(), 100.0f) << "the mech walked";
    const std::vector<uint16_t> afterWalk = game.frame();
    EXPECT_GT(meanDifference(cockpit, afterWalk), 2.0) << "the view moved with the mech";

    // The view-mode key: the chase view, then the far view, each showing the own mech.
    std::vector<uint16_t> views[2];
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(game.setInputScript(press(47)));
        ASSERT_TRUE(game.runUntil([&] { return c.viewMode == 2 + v && game.passes() > 0; }, 20)) << v;
        ASSERT_TRUE(game.runUntil([&, at = game.passes()] { return game.passes() >= at + 5; }, 10));
        views[v] = game.frame();
        EXPECT_GT(meanDifference(afterWalk, views[v]), 2.0) << "view " << 2 + v;
    }
    EXPECT_GT(meanDifference(views[0], views[1]), 1.0) << "the far view is not the chase view";
    EXPECT_GT(meanDifference(startView, views[1]), 2.0);

    // The call-menu key opens the menu on QUIT; QUIT, then YES, leaves for the stage select.
    ASSERT_TRUE(game.setInputScript(press(1)));
    ASSERT_TRUE(game.runUntil(menuReady, 60));
    EXPECT_EQ(c.menuItem, 4);
    ASSERT_TRUE(game.setInputScript(press(28)));
    ASSERT_TRUE(game.runUntil([&] { return c.menuPage == 4 && menuReady(); }, 40));
    ASSERT_TRUE(game.setInputScript(press(28)));
    ASSERT_TRUE(game.runUntil([&] { return c.gameEnded == 1; }, 20));
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_SKIRMISH; }, 400)) << "screen " << screenState;

    ASSERT_TRUE(game.setInputScript("40 quit\n"));
    ASSERT_FALSE(game.runUntil([] { return false; }, 200));
    EXPECT_EQ(game.exitCode(), 0);
}

// The real program on a copy of the demo folder, as a new user plays it: a pilot is made, K
// opens the stage select and O starts stage 1 (Dunes); the battle shows the start point's view,
// forward flies the view ahead for two seconds, the view-mode key is pressed twice, and the
// script's quit ends the running battle with 0.
TEST(BattleRun, TheGameRunsAPilotsFirstSkirmishStageFromTheStageSelect) {
    TempDir dir;
    std::vector<std::string> files;
    ASSERT_EQ(runTheGame(dir,
                         std::string(kToTheFirstStage) + "570 key 17 down\n670 key 17 up\n"  // forward, 2 s
                                                         "690 key 47 down\n692 key 47 up\n"  // change view mode
                                                         "700 key 47 down\n702 key 47 up\n"
                                                         "860 quit\n",
                         files),
              0);
    std::vector<Frame> battle;
    std::vector<Shown> sequence;
    Frame last;
    for (const std::string& file : files) {
        Frame f;
        ASSERT_TRUE(readPng(file, f)) << file;
        const Shown shown = shownIn(f);
        if (sequence.empty() || sequence.back() != shown) sequence.push_back(shown);
        if (shown == Shown::battle) {
            if (battle.empty()) keepForInspection(file, "battle-start-point.png");
            battle.push_back(f);
        }
        last = f;
        if (file == files.back()) keepForInspection(file, "battle-after-the-stage.png");
    }
    // Stage select, loading, then the battle until the quit.
    auto at = [&](Shown s) { return std::find(sequence.begin(), sequence.end(), s) - sequence.begin(); };
    ASSERT_LT(at(Shown::battle), long(sequence.size())) << "no battle frame";
    EXPECT_LT(at(Shown::stageSelect), at(Shown::loading));
    EXPECT_LT(at(Shown::loading), at(Shown::battle));
    EXPECT_EQ(shownIn(last), Shown::battle);
    // Two seconds of flight apart, the first and the last battle frames differ.
    ASSERT_GE(battle.size(), 20u);
    EXPECT_GT(meanDifference(battle.front(), battle.back()), 2.0);
}

// The real program through the in-game menu, as a new user plays the first stage: a pilot is
// made, the stage select starts stage 1 (Dunes) on the start point's view; fire opens the menu,
// START places the mech, forward walks it for two seconds, the view-mode key shows the own mech
// from just behind and from far behind, QUIT and YES leave for the stage select, and the
// script's quit ends the game with 0.
TEST(BattleRun, TheGamePlacesWalksChangesTheViewAndQuitsThroughTheMenu) {
    TempDir dir;
    std::vector<std::string> files;
    ASSERT_EQ(runTheGame(dir,
                         std::string(kToTheFirstStage) + "570 button 1 down\n572 button 1 up\n"  // fire: the menu
                                                         "576 button 1 down\n578 button 1 up\n"  // (too soon to choose)
                                                         "610 key 28 down\n612 key 28 up\n"      // START
                                                         "800 key 17 down\n900 key 17 up\n"      // forward, 2 s
                                                         "930 key 47 down\n932 key 47 up\n"      // change view mode
                                                         "960 key 47 down\n962 key 47 up\n"
                                                         "1000 key 1 down\n1002 key 1 up\n"    // the menu on QUIT
                                                         "1040 key 28 down\n1042 key 28 up\n"  // QUIT
                                                         "1080 key 28 down\n1082 key 28 up\n"  // YES
                                                         "1460 quit\n",
                         files),
              0);
    // Each view's frames, the order in which the views first showed, and the frames of the
    // stage select's return.
    std::map<View, std::vector<Frame>> frames;
    std::vector<View> order;
    std::string seen;  // a letter a frame, for a look at a failure
    View last = View::other;
    for (const std::string& file : files) {
        Frame f;
        ASSERT_TRUE(readPng(file, f)) << file;
        last = viewIn(f);
        seen += "fchrso"[int(last)];
        if (file == files.back()) keepForInspection(file, "menu-run-last.png");
        if (last == View::other) continue;
        if (frames[last].empty()) {
            order.push_back(last);
            keepForInspection(file, "menu-run-" + std::to_string(int(last)) + ".png");
        }
        frames[last].push_back(std::move(f));
    }
    EXPECT_EQ(order, (std::vector<View>{View::stageSelect, View::freeCamera, View::cockpit, View::chase, View::far}))
        << seen;
    EXPECT_EQ(last, View::stageSelect) << "the stage was left: " << seen;
    for (View v : {View::freeCamera, View::cockpit, View::chase, View::far}) ASSERT_GE(frames[v].size(), 4u) << int(v);

    // The start point's view is a stage, not a blank screen.
    std::set<uint32_t> colours;
    const Frame& start = frames[View::freeCamera].front();
    for (size_t i = 0; i + 2 < start.rgb.size(); i += 3)
        colours.insert(uint32_t(start.rgb[i]) << 16 | uint32_t(start.rgb[i + 1]) << 8 | start.rgb[i + 2]);
    EXPECT_GT(colours.size(), 50u);
    // Placed, the mech stands through the countdown; only the walk moves the cockpit's view.
    const std::vector<Frame>& cockpit = frames[View::cockpit];
    ASSERT_GE(cockpit.size(), 40u);
    EXPECT_LT(meanDifference(cockpit[15], cockpit[20]), 3.0) << "standing";
    EXPECT_GT(meanDifference(cockpit[15], cockpit.back()), 15.0) << "walked";
    // Each view step changes the screen.
    EXPECT_GT(meanDifference(cockpit.back(), frames[View::chase].front()), 10.0);
    EXPECT_GT(meanDifference(frames[View::chase].back(), frames[View::far].front()), 10.0);
}
