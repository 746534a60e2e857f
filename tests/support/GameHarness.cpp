#include "tests/support/GameHarness.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "battle/BattleInstall.h"
#include "engine/GL.h"
#include "hangar/HangarInstall.h"
#include "net/NetInstall.h"
#include "platform/render/RenderDevice.h"
#include "platform/window/FrameCapture.h"
#include "platform/window/InputScript.h"
#include "screens/ScreensInstall.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/SkirmishInfo.h"
#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProgressWatch.h"
#include "world/WorldInstall.h"

namespace fs = std::filesystem;

namespace {
// The game's quit ends the test process at once; a test that failed before it must not end
// with the game's exit code 0.
void endWithTestResult(int) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test && test->result()->Failed()) {
        std::fprintf(stderr, "%s.%s failed before the game quit\n", test->test_suite_name(), test->name());
        std::fflush(nullptr);
        _exit(1);
    }
}
}  // namespace

GameHarness::GameHarness(double frameSeconds) {
    char pattern[] = "/tmp/qorv-harness-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder_ = made ? made : "/tmp";
    processEndHook = endWithTestResult;
    // Profiles and settings the run writes stay in its own copy of the demo folder.
    makeGameFolderCopy(gameFolder(), {"initdata"}, {"save"});
    fs::remove(gameFolder() + "/initdata/qorvuser.dat");
    fs::create_directories(gameFolder() + "/save");
    for (const auto& [name, value] : headlessGameEnv(folder_)) setenv(name.c_str(), value.c_str(), 1);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", frameSeconds);
    setenv("QORV_FRAME_TIME", seconds, 1);
    unsetenv("QORV_INPUT_SCRIPT");
    unsetenv("QORV_CAPTURE");
}

GameHarness::~GameHarness() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

bool GameHarness::setInputScript(const std::string& script, std::string* errors) {
    std::vector<std::string> bad;
    std::vector<platform::ScriptEvent> events = platform::parseInputScript(script, bad);
    if (errors)
        for (const std::string& line : bad) *errors += line + "\n";
    for (platform::ScriptEvent& e : events) e.pass += passes_;
    platform::setInputScript(std::move(events));
    return bad.empty();
}

void GameHarness::captureFrames(int every) {
    fs::create_directories(folder_ + "/frames");
    platform::setFrameCapture(folder_ + "/frames", every);
}

bool GameHarness::start() {
    if (chdir(gameFolder().c_str()) != 0) return false;
    installNet();
    installWorld();
    installBattle();
    installScreens();
    installHangar();
    running_ = startGame("") == 1;
    return running_;
}

bool GameHarness::pass() {
    if (!running_) return false;
    ++passes_;
    running_ = mainLoopPass();
    return running_;
}

bool GameHarness::runUntil(const std::function<bool()>& done, int maxPasses) {
    for (int i = 0; i < maxPasses; ++i) {
        if (done()) return true;
        if (!pass()) return false;
    }
    return done();
}

bool GameHarness::runPacedTo(ProgramRun& program, double programPassesPerPass, const std::function<bool()>& done,
                             int maxPasses) {
    constexpr double kBehind = 5;  // passes of the program
    constexpr auto kServed = std::chrono::milliseconds(100);
    ProgressWatch watch(program, Passes{std::numeric_limits<long long>::max()});
    const uint64_t from = program.progress().passes;
    const int first = passes_;
    bool stalled = false;
    const bool ran = runUntil(
        [&] {
            if (program.running()) {
                const double due = (passes_ - first) * programPassesPerPass - kBehind;
                const auto since = std::chrono::steady_clock::now();
                while (static_cast<double>(program.progress().passes - from) < due &&
                       std::chrono::steady_clock::now() - since < kServed && program.running())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                stalled = watch.look() == ProgressWatch::State::stalled;
            }
            return stalled || done();
        },
        maxPasses);
    if (stalled) std::fprintf(stderr, "the paced run gave up: %s", watch.report().c_str());
    return ran && !stalled;
}

int GameHarness::exitCode() const { return running_ ? -1 : processExitCode; }

void GameHarness::handOver(const GameSettings& settings, int origin, int startRole) {
    gameSettings = settings;
    GameOrigin = origin;
    gameStartRole = startRole;
    gameStarting = 1;
    // The jump without the tunnel: the stage starts in the next pass.
    screenState = nextScreenState = SCREEN_IN_GAME;
}

void GameHarness::playReplay(const char* file) {
    std::memset(demoList, 0, sizeof demoList);
    std::snprintf(demoList[0].name, sizeof demoList[0].name, "%s", file);
    demoList[0].marked = 1;
    demoCount = 1;
    isLooping = 0;
    isRandomOrder = 0;
    playDemo = 1;
    screenState = nextScreenState = SCREEN_IN_GAME;
}

GameSettings GameHarness::skirmishStage(int stage) {
    GameSettings s{};
    if (stage >= 0 && stage < mapCount) std::snprintf(s.title, sizeof s.title, "%s", mapInfo[stage].name);
    s.map = stage;
    const SkirmishRow& row = skirmishRows[stage >= 0 && stage < kMaxSkirmishStages ? stage : 0];
    s.gameType = row.value[SKIRMISH_GAME_TYPE];
    s.timeLimit = row.value[SKIRMISH_TIME_LIMIT];
    s.fragLimit = row.value[SKIRMISH_FRAG_LIMIT];
    return s;
}

std::vector<uint16_t> GameHarness::frame() const {
    std::vector<uint16_t> pixels;
    if (platform::render::Device* device = qgl::currentDevice()) device->readFrame(pixels);
    return pixels;
}
