#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

bool battleRunning() { return console && console->mode == 2 && console->isStageLoaded == 1 && console->modeFrameCount >= 3; }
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
    const std::string game = dir.file("game");
    makeGameFolderCopy(game, {"initdata"}, {"save"});
    std::filesystem::remove(game + "/initdata/qorvuser.dat");
    std::ofstream(dir.file("script.txt")) << "50 key 28 down\n52 key 28 up\n"                  // the title
                                             "115 text Ace\n125 key 28 down\n127 key 28 up\n"  // the pilot's name
                                             "195 key 24 down\n197 key 24 up\n"                // O: accept
                                             "210 key 23 down\n212 key 23 up\n"                // I: start
                                             "320 key 37 down\n322 key 37 up\n"                // K: stage select
                                             "440 key 24 down\n442 key 24 up\n"                // O: stage 1
                                             "570 key 17 down\n670 key 17 up\n"                // forward, 2 s
                                             "690 key 47 down\n692 key 47 up\n"                // change view mode
                                             "700 key 47 down\n702 key 47 up\n"
                                             "860 quit\n";
    auto env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "5"});
    ProgramRun run;
    ASSERT_TRUE(run.start(binDir() + "/qorvgame", {}, game, env));
    ASSERT_EQ(run.wait(kGameRunLimit), 0) << run.errors();
    EXPECT_EQ(run.errors().find("Termination"), std::string::npos) << run.errors();

    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("frames"))) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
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
    double difference = 0;
    for (size_t i = 0; i < battle.front().rgb.size(); ++i)
        difference += std::abs(int(battle.front().rgb[i]) - int(battle.back().rgb[i]));
    EXPECT_GT(difference / double(battle.front().rgb.size()), 2.0);
}
