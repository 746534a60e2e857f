// The whole game as a new user plays it, in one run of the real program on a copy of the demo
// folder: the title, a new pilot, the main menu, the hangar (a part and a paint, kept with OK),
// the skirmish stage select, the first stage played to a win (the raider found and shot down),
// the stage select's note of the stage it opened, back through the menus to the options (a key
// binding and the music volume), and out through the pilot screen's quit. Then, each in a run
// of its own, the dead ends a new player met: a stage whose file is missing, a retry of a lost
// stage, a join by address and a new online account made with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "battle/GameMenu.h"
#include "hangar/ProfileFormat.h"
#include "net/LobbyProtocol.h"
#include "screens/ArenaLobby.h"
#include "screens/CylinderInstances.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobby.h"
#include "screens/StageSelect.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/SkirmishWriter.h"
#include "world/Console.h"

namespace fs = std::filesystem;

namespace {
// A pass lasts 1/16 s, as long as the game lets a frame be.
constexpr int kCaptureEvery = 20;

// A script by pass. The menus count frames, the battle's clock counts seconds.
class Script {
public:
    Script& press(int pass, int code) {
        text_ += std::to_string(pass) + " key " + std::to_string(code) + " down\n" + std::to_string(pass + 2) +
                 " key " + std::to_string(code) + " up\n";
        return *this;
    }
    Script& hold(int from, int to, int code) {
        text_ += std::to_string(from) + " key " + std::to_string(code) + " down\n" + std::to_string(to) + " key " +
                 std::to_string(code) + " up\n";
        return *this;
    }
    Script& click(int pass) { return line(pass, "button 1 down").line(pass + 2, "button 1 up"); }
    // A left click at a screen point: the cursor is pushed into the top-left corner first.
    Script& clickAt(int pass, int x, int y) {
        return line(pass, "mouse -2000 -2000").line(pass + 2, "mouse " + std::to_string(x) + " " + std::to_string(y)).click(pass + 6);
    }
    Script& line(int pass, const std::string& what) {
        text_ += std::to_string(pass) + " " + what + "\n";
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }

// The mean channel difference of two frames.
double meanDifference(const Frame& a, const Frame& b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

bool sand(const unsigned char* p) { return p[0] > 120 && p[0] > p[1] && p[1] > p[2] + 20; }
bool white(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool green(const unsigned char* p) { return p[1] > 100 && p[1] > p[0] + 40 && p[1] > p[2] + 40; }
bool yellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 100; }
bool noteBlue(const unsigned char* p) { return p[2] > 110 && p[0] < 90 && p[1] < 90; }

// The stage table of the demo folder with the first stage won by one frag within two minutes,
// which keeps the run short: one of the stage's two raiders is found and shot down in the run's
// first minute of battle.
std::string skirmishTableWithAOneFragFirstStage() {
    const char* source = std::getenv("QORV_SOURCE_DIR");
    if (!source) return "";
    std::vector<SkirmishRow> rows;
    std::string error, out;
    if (!qorvdata::readSkirmishSource(readBytes(std::string(source) + "/content/tables/skirmish.txt"), rows, error) ||
        rows.empty())
        return "";
    rows[0].value[SKIRMISH_TIME_LIMIT] = 2;
    rows[0].value[SKIRMISH_FRAG_LIMIT] = 1;
    return qorvdata::buildSkirmishInfo(rows, out) ? out : "";
}
}  // namespace

TEST(WholeGame, ANewUserPlaysFromTheTitleThroughHangarStageAndOptionsToTheQuit) {
    TempDir dir;
    const std::string game = dir.file("game");
    makeGameFolderCopy(game, {"initdata"}, {"save"});
    fs::remove(game + "/initdata/qorvuser.dat");
    const std::string table = skirmishTableWithAOneFragFirstStage();
    ASSERT_FALSE(table.empty());
    std::ofstream(game + "/initdata/skirmish.dat", std::ios::binary | std::ios::trunc) << table;

    Script s;
    // The title, then pilot Ace (the name dialog opens by itself), accepted and started.
    s.press(50, 28).line(115, "text Ace").press(125, 28).press(195, 24).press(210, 23);
    // A: the hangar. R stills the preview, H and Right take the next head, L the Paint tab,
    // a click the first hue slider's middle, O keeps it all.
    s.press(320, 30).press(480, 19).press(500, 35).press(600, 205).press(640, 38);
    s.line(700, "mouse 1000 -1000").line(702, "mouse -104 108").click(710).press(760, 24);
    // K: the stage select; O: the first stage.
    s.press(900, 37).press(1020, 24);
    // Fire calls the in-game menu and, once the menu takes input, chooses START: the mech is
    // placed at a start point the shared random table picks, here (-5176, 19319) facing 165
    // degrees. Meanwhile the mission's raider has walked its route to (15485, 4000), where it
    // waits for the gate to be reached. The pilot walks east with the booster, keeping away
    // from the gate, turns toward the raider and walks on until it is 5,500 away, takes aim
    // (a turn of 4.6875 tenths of a degree a mouse unit at this pass length) and fires the
    // rifle until the raider falls: the frag limit is reached and the stage won.
    for (int pass = 1300; pass <= 1420; pass += 15) s.click(pass);
    s.line(1494, "mouse 160 0").hold(1500, 1577, 17).hold(1500, 1577, 57);
    s.line(1624, "mouse -129 0").hold(1630, 1707, 17).hold(1630, 1707, 57);
    s.line(1756, "mouse -16 0").line(1770, "button 1 down").line(1900, "button 1 up");
    // The result shows for ten seconds, then the stage select opens on the next stage with
    // its note; Escape clears the note, Escape again: the main menu.
    s.press(2160, 1).press(2200, 1);
    // S: the options. C: the controls page; the forward row takes T; A applies.
    s.press(2360, 31).press(2500, 46).clickAt(2600, 200, 130).press(2640, 20).press(2690, 30);
    // S: the sound page; a click at the music row's slider start; A applies. X: the main menu.
    s.press(2800, 31).clickAt(2900, 300, 224).press(2940, 30).press(3060, 45);
    // X: the pilot screen; O asks to quit, O says yes.
    s.press(3180, 45).press(3300, 24).press(3340, 24);
    // Past the quit: the run must have ended by itself before.
    s.line(3620, "quit");
    std::ofstream(dir.file("script.txt")) << s.text();

    auto env = headlessGameEnv(dir.path());
    for (auto& [name, value] : env)
        if (name == "QORV_FRAME_TIME") value = "0.0625";
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", std::to_string(kCaptureEvery)});
    ProgramRun run;
    ASSERT_TRUE(run.start(binDir() + "/qorvgame", {}, game, env));
    // The stage and its result make this the longest of the runs.
    ASSERT_EQ(run.wait(passesAfter(3620)), 0) << run.errors() << run.output();
    EXPECT_EQ(run.errors().find("Termination"), std::string::npos) << run.errors();

    // The screens in the order they came: each one found in a captured frame after the one
    // before, not blank, not looking as the screen before, and showing what marks it. A screen
    // comes a few frames sooner or later from run to run, so each is looked for.
    // The menu cylinder of the main menu and of the options, not the stage select's lit page.
    const auto stageSelect = [](const Frame& f) { return f.count(190, 18, 450, 34, cyan) > 100; };
    const auto mainMenu = [&](const Frame& f) {
        return f.litShare() > 0.3 && f.count(220, 160, 420, 320, white) > 300 && !stageSelect(f);
    };
    // The controls page's KEY 1 and KEY 2 headings.
    const auto keyColumns = [](const Frame& f) { return f.count(240, 90, 280, 102, cyan) > 20 && f.count(370, 90, 410, 102, cyan) > 20; };
    struct Screen {
        const char* name;
        std::function<bool(const Frame&)> shows;
    };
    const Screen screens[] = {
        {"title", [](const Frame& f) { return f.litShare() > 0.8; }},
        {"pilot name dialog", [](const Frame& f) { return f.count(140, 165, 390, 180, cyan) > 100; }},
        {"main menu", mainMenu},
        {"hangar", [](const Frame& f) { return f.count(26, 2, 322, 34, cyan) > 100 && f.count(420, 70, 630, 290, cyan) > 200; }},
        {"main menu after the hangar", mainMenu},
        {"stage select", stageSelect},
        {"battle", [](const Frame& f) { return f.count(0, 60, 639, 200, sand) > 10000 && f.count(20, 420, 180, 470, green) > 2000; }},
        {"result", [](const Frame& f) { return f.count(190, 112, 430, 126, white) > 100; }},
        // The note's box over the dimmed stage select, and its yellow lines.
        {"new stage note", [](const Frame& f) { return f.count(70, 210, 570, 280, noteBlue) > 20000 && f.count(70, 210, 570, 280, yellow) > 300; }},
        {"main menu after the stage", mainMenu},
        {"controls page", [&](const Frame& f) { return f.count(105, 46, 165, 64, cyan) > 30 && keyColumns(f); }},
        {"sound page", [&](const Frame& f) { return f.count(128, 74, 200, 92, cyan) > 30 && !keyColumns(f) && !mainMenu(f); }},
        {"menu cylinder after the options", mainMenu},
        {"pilot screen", [](const Frame& f) { return f.count(92, 70, 170, 85, cyan) > 40; }},
    };
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.file("frames"))) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    size_t at = 0;
    Frame previous;
    for (const Screen& screen : screens) {
        bool found = false;
        for (; at < files.size() && !found; ++at) {
            Frame f;
            ASSERT_TRUE(readPng(files[at], f)) << files[at];
            if (f.litShare() < 0.05 || !screen.shows(f)) continue;
            if (!previous.rgb.empty() && meanDifference(previous, f) < 5.0) continue;
            std::string kept = std::string("whole-game-") + screen.name + ".png";
            for (char& c : kept)
                if (c == ' ') c = '-';
            keepForInspection(files[at], kept);
            previous = std::move(f);
            found = true;
        }
        ASSERT_TRUE(found) << "no frame shows the " << screen.name << " after the screen before";
    }

    // The profile keeps the next head and the paint, and the won stage opened the second one.
    // A progress of 0 means the raider was not shot down: a change to what draws from the
    // shared random table before the start, or to the raider's route, moves the start point
    // or the raider, and the walk above needs new turns.
    ProfileBlock block;
    ASSERT_TRUE(readProfileBlock(readBytes(game + "/save/Ace.qvs"), block));
    EXPECT_STREQ(block.name, "Ace");
    EXPECT_EQ(block.parts[0], 1);
    EXPECT_NEAR(block.paint[0][3], 170.0f, 0.02f);
    EXPECT_EQ(block.progress, 1);
    // The settings file: forward's second key T, the music silent, the pilot last played.
    const std::string cfg = readBytes(game + "/initdata/qorv.cfg");
    for (const char* line : {"set_key forward1 W\n", "set_key forward2 T\n", "set_sound musicvolume 0\n", "set_player name Ace\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
}

// The dead ends a new player met, each in a run of the real game in this process: the steps
// move on when the game shows what they wait for, within bounds that end a broken build in
// minutes, and a wall-clock bound where another program answers.
namespace {
constexpr int kEnter = 28, kEscape = 1, kK = 37, kM = 50, kJ = 36, kL = 38, kN = 49, kO = 24, kP = 25;

// Input from the next pass on, as the harness counts it.
std::string tap(int code, int from = 1) {
    return std::to_string(from) + " key " + std::to_string(code) + " down\n" + std::to_string(from + 2) + " key " +
           std::to_string(code) + " up\n";
}
std::string leftClickAt(int x, int y, int from = 1) {
    return std::to_string(from) + " mouse -2000 -2000\n" + std::to_string(from + 1) + " mouse " + std::to_string(x) +
           " " + std::to_string(y) + "\n" + std::to_string(from + 3) + " button 1 down\n" + std::to_string(from + 5) +
           " button 1 up\n";
}
// A new pilot named Ace, made and started from the title (passes of 0.02 s); the main menu
// takes keys by pass 300.
const std::string kNewPilot = tap(kEnter, 50) + "115 text Ace\n" + tap(kEnter, 125) + tap(kO, 195) + tap(23, 210);

// The harness's settings store, with the server selection's values given here.
void selectServers(GameHarness& game, const std::string& values) {
    std::ofstream(game.folder() + "/registry.ini", std::ios::app) << "[SOFTWARE\\QorvArena\\SelectServer]\n" << values;
}
std::string dword(const char* name, unsigned value) {
    char line[80];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name, value);
    return line;
}

// The target's picture now, in 8-bit channels.
Frame shownFrame(const GameHarness& game) {
    Frame f;
    f.width = 640;
    f.height = 480;
    for (uint16_t p : game.frame()) {
        f.rgb.push_back(static_cast<unsigned char>((p >> 11) * 255 / 31));
        f.rgb.push_back(static_cast<unsigned char>(((p >> 5) & 63) * 255 / 63));
        f.rgb.push_back(static_cast<unsigned char>((p & 31) * 255 / 31));
    }
    if (f.rgb.size() != 640u * 480u * 3u) f.rgb.assign(640u * 480u * 3u, 0);
    return f;
}
// Keeps the newest captured frame beside the build.
void keepNewest(const GameHarness& game, const std::string& name) {
    std::string newest;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(game.folder() + "/frames", ec))
        if (e.path().string() > newest) newest = e.path().string();
    if (!newest.empty()) keepForInspection(newest, name);
}

bool stageSelectTakesInput() {
    return screenState == SCREEN_SKIRMISH && stageSelect.phase == 2 && !panelBusy && stageSelect.ended == 0 &&
           !noticeOpen;
}
// The notice box and its yellow lines.
bool noticeShown(const Frame& f) { return f.count(80, 200, 560, 280, noteBlue) > 20000 && f.count(80, 200, 560, 280, yellow) > 300; }
// The stage select's title line.
bool stagePanelShown(const Frame& f) { return f.count(190, 18, 450, 34, cyan) > 100; }

// Mech actors of the stage besides the player's own.
int othersInTheStage() {
    if (!console) return 0;
    int n = 0;
    for (int a = 0; a < Stage::kActorCount; ++a)
        if (a != console->localPlayerIndex && console->stage.isActorUsedBy(a)) ++n;
    return n;
}
void runPasses(GameHarness& game, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(game.pass());
}

bool battleRunning() { return console && console->mode == 2 && console->isStageLoaded == 1 && console->modeFrameCount >= 3; }
}  // namespace

// A stage whose file is missing shows its notice; Enter closes it, and so does a click, each
// time back on the stage select, which takes input again (Escape leaves it).
TEST(WholeGame, TheMissingStageNoticeClosesOnEnterOrAClick) {
    GameHarness game;
    game.captureFrames(10);
    ASSERT_TRUE(game.setInputScript(kNewPilot + tap(kK, 320)));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil(stageSelectTakesInput, 3000)) << "screen " << screenState;
    // The run's Map folder, which links to the demo folder's, made a folder of its own with
    // the shown stage's file left out (the lookup ignores case).
    std::string stageFile = std::string(mapInfo[stageSelect.shownStage].name) + ".bfd";
    std::transform(stageFile.begin(), stageFile.end(), stageFile.begin(), ::tolower);
    const fs::path maps = game.gameFolder() + "/Map";
    ASSERT_TRUE(fs::is_symlink(maps));
    const fs::path shared = fs::read_symlink(maps);
    ASSERT_TRUE(fs::remove(maps));  // the link, not the folder it names
    ASSERT_TRUE(fs::create_directory(maps));
    int left = 0;
    for (const auto& e : fs::directory_iterator(shared)) {
        std::string name = e.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        if (name == stageFile)
            ++left;
        else
            fs::create_symlink(e.path(), maps / e.path().filename());
    }
    ASSERT_EQ(left, 1) << stageFile;

    struct Step {
        const char* name;
        std::string choose, close;
    } steps[] = {{"enter", tap(kO), tap(kEnter)}, {"click", leftClickAt(250, 428), leftClickAt(320, 300)}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(game.setInputScript(step.choose));
        ASSERT_TRUE(game.runUntil([] { return noticeOpen == 1 && screenState == SCREEN_SKIRMISH; }, 1500));
        ASSERT_TRUE(game.runUntil([] { return stageSelect.phase == 2 && !panelBusy; }, 500));
        runPasses(game, 20);
        EXPECT_TRUE(noticeShown(shownFrame(game)));
        keepNewest(game, std::string("whole-game-missing-stage-") + step.name + ".png");
        ASSERT_TRUE(game.setInputScript(step.close));
        ASSERT_TRUE(game.runUntil([] { return noticeOpen == 0; }, 200)) << "the notice stays";
        ASSERT_TRUE(game.runUntil(stageSelectTakesInput, 500));
        runPasses(game, 20);
        const Frame after = shownFrame(game);
        EXPECT_TRUE(stagePanelShown(after));
        EXPECT_FALSE(noticeShown(after));
    }
    ASSERT_TRUE(game.setInputScript(tap(kEscape)));
    EXPECT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 1000)) << "the stage select is left";
}

// The first stage of a one-minute limit entered and lost on its time: the retry page stands
// open and takes input. `during` is played once the raiders are there.
void loseTheFirstStage(GameHarness& game, const std::string& during) {
    ASSERT_TRUE(game.setInputScript(kNewPilot));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 600)) << "screen " << screenState;
    GameSettings stage = GameHarness::skirmishStage(0);
    stage.timeLimit = 1;
    game.handOver(stage, 3);
    ASSERT_TRUE(game.runUntil(battleRunning, 3000));
    // Fire opens the menu on START and fire again starts; a few pairs for a slow start.
    std::string enter;
    for (int pass = 1; pass < 130; pass += 15) enter += std::to_string(pass) + " button 1 down\n" + std::to_string(pass + 2) + " button 1 up\n";
    ASSERT_TRUE(game.setInputScript(enter));
    ASSERT_TRUE(game.runUntil([] { return othersInTheStage() > 0; }, 1000)) << "the raiders of the first try";
    ASSERT_TRUE(game.runUntil([] { return console->isLocalActorPlaced && console->countdownTimer <= 0.0f; }, 200));
    ASSERT_TRUE(game.setInputScript(during));
    ASSERT_TRUE(game.runUntil([] { return console->resultPhase == 1; }, 1400)) << "mission " << console->stage.missionTime;
    ASSERT_TRUE(game.runUntil([] { return console->menuOpen && console->menuPage == MENU_PAGE_RETRY; }, 400));
    ASSERT_TRUE(game.runUntil([] { return console->menuTimer > 0.5f; }, 100));
}

// The first stage lost on its time limit: YES on the retry page starts the mission over, and
// its raiders come again as they came at the start.
TEST(WholeGame, ARetryOfALostStageBringsTheRaidersAgain) {
    GameHarness game(0.0625);
    ASSERT_NO_FATAL_FAILURE(loseTheFirstStage(game, ""));
    ASSERT_EQ(othersInTheStage(), 0) << "the lost battle's mechs are off";
    ASSERT_TRUE(game.setInputScript(tap(kEnter)));
    ASSERT_TRUE(game.runUntil([] { return !console->menuOpen; }, 100)) << "YES";
    ASSERT_TRUE(game.runUntil(battleRunning, 1000));
    EXPECT_EQ(console->stage.missionTime, 0);
    EXPECT_TRUE(game.runUntil([] { return othersInTheStage() > 0; }, 800)) << "the raiders of the retry";
    EXPECT_EQ(console->gameEnded, 0);
}

// The menu looked at during the lost battle, opened and closed with Escape: that Escape is long
// gone when YES reloads the stage, and the loading, which Escape leaves, must not take it. The
// Return of YES, held through the loading, reaches nothing after it either.
TEST(WholeGame, NeitherAnEarlierEscapeNorAHeldReturnTurnTheRetryIntoSomethingElse) {
    GameHarness game(0.0625);
    ASSERT_NO_FATAL_FAILURE(loseTheFirstStage(game, tap(kEscape, 10) + tap(kEscape, 30)));
    ASSERT_TRUE(game.setInputScript("1 key 28 down\n60 key 28 up\n"));
    ASSERT_TRUE(game.runUntil([] { return !console->menuOpen; }, 100)) << "YES";
    ASSERT_TRUE(game.runUntil(battleRunning, 1000)) << "screen " << screenState << ", mode " << console->mode;
    runPasses(game, 70);
    EXPECT_EQ(screenState, SCREEN_IN_GAME);
    EXPECT_EQ(console->mode, 2);
    EXPECT_EQ(console->gameEnded, 0);
    EXPECT_FALSE(console->menuOpen);
    EXPECT_EQ(console->chatMode, 0) << "the held Return opened a chat line";
    EXPECT_TRUE(game.runUntil([] { return othersInTheStage() > 0; }, 800)) << "the mission runs again";
}

// The arena lobby's join by address ("127.0.0.1") reaches a game hosted for the LAN on the
// session port.
TEST(WholeGame, AnAddressJoinReachesALanHost) {
    GameHarness game;
    StationGroup lan;
    ProgramRun& host = lan.host({"--rate", "0", "--kind", "1"});
    selectServers(game, dword("SessionPort", lan.port()));
    ASSERT_TRUE(game.setInputScript(kNewPilot + tap(kM, 320) + tap(kJ, 420) + tap(kP, 600) + "640 text 127.0.0.1\n" +
                                    tap(kEnter, 660)));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return arenaLobby.joining == 1; }, 1000)) << noticeText;
    // The join gives up after a minute of the game's clock: twice that.
    EXPECT_TRUE(game.runUntil([] { return gameStarting == 1 && gameStartRole == 2; }, 6000))
        << "still joining: " << arenaLobby.joining << ", notice " << noticeText;
    EXPECT_TRUE(waitForOutput(host, [](const std::string& out) { return out.find("peer slot=1") != std::string::npos; }))
        << host.output();
}

// A new online account made with the mouse alone once its fields are typed: OK on the form,
// BACK and OK on "Fight under this ID?", then ROOMS in the ladder menu at once.
TEST(WholeGame, ANewOnlineAccountIsMadeWithTheMouse) {
    GameHarness game;
    game.captureFrames(10);
    LoopbackLobbyServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    selectServers(game, dword("LadderPort", server.ladderPort()));
    // The login page opens its password field: Escape leaves it empty; N the new-account page,
    // whose fields are typed, the last one left open.
    ASSERT_TRUE(game.setInputScript(kNewPilot + tap(kL, 320) + tap(kEscape, 480) + tap(kN, 500) + "540 text mouser\n" +
                                    tap(kEnter, 550) + "570 text pw1234\n" + tap(kEnter, 580) + "600 text pw1234\n" +
                                    tap(kEnter, 610) + "630 text m@x.org\n"));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil(
        [] { return lobbyPage == PAGE_NEW_ACCOUNT && lobbyEditing.newAccount[3] && std::string(editBuffer) == "m@x.org"; },
        1500));
    // A click once the page's panel has opened, as a player sees it; the button is let go
    // before the next step.
    const auto clickUntil = [&](int x, int y, const std::function<bool()>& done) {
        if (!game.runUntil([] { return !panelBusy; }, 300) || !game.setInputScript(leftClickAt(x, y, 10)) ||
            !game.runUntil(done, 300))
            return false;
        for (int i = 0; i < 10; ++i) game.pass();
        return true;
    };
    const auto newAccounts = [&] {
        int n = 0;
        for (const auto& r : server->received()) n += r.type == LOBBY_NEW_ACCOUNT;
        return n;
    };
    ASSERT_TRUE(clickUntil(200, 382, [] { return lobbyPage == PAGE_CHARACTER; })) << "OK on the form";
    ASSERT_TRUE(clickUntil(420, 312, [] { return lobbyPage == PAGE_NEW_ACCOUNT; })) << "BACK on the ID page";
    EXPECT_EQ(newAccounts(), 0);
    ASSERT_TRUE(clickUntil(200, 382, [] { return lobbyPage == PAGE_CHARACTER; })) << "OK on the form again";
    ASSERT_TRUE(game.runUntil([] { return !panelBusy; }, 300));
    runPasses(game, 11);
    keepNewest(game, "whole-game-online-id-page.png");
    ASSERT_TRUE(game.runUntil([] { return !panelBusy; }, 300));
    ASSERT_TRUE(game.setInputScript(leftClickAt(240, 312, 10)));
    ASSERT_TRUE(game.runUntil([] { return lobbyPage == PAGE_LOBBY_MENU; }, 3000)) << "OK on the ID page";
    EXPECT_EQ(newAccounts(), 1);
    ASSERT_TRUE(game.runUntil([] { return !onlineCylinderMoving && lobbyPanelState == 2; }, 500));
    ASSERT_TRUE(clickUntil(150, 240, [] { return lobbyPage == PAGE_ROOMS; })) << "ROOMS in the ladder menu";
    ASSERT_TRUE(game.runUntil([] { return lobbyPanelState == 2 && !panelBusy; }, 500));
    runPasses(game, 11);
    keepNewest(game, "whole-game-online-rooms.png");
}
