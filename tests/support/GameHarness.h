#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/GameSettings.h"

class ProgramRun;

// The real game in the test's own process: the start-up of qorvgame on a copy of the demo
// folder, the hand-over a front end makes into a battle (the settings of the game, the front
// end it came from, its role, the jump into SCREEN_IN_GAME), and the real main loop with the
// scripted input and the frame capture, under a fixed frame time. For battle runs that skip
// the menus or whose front ends are not all there; once a run has begun, the process belongs
// to it (one run a test process).
class GameHarness {
public:
    // A folder of its own (game/, the settings store, the instance lock, frames/); the clock
    // steps frameSeconds a pass.
    explicit GameHarness(double frameSeconds = 0.02);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    const std::string& folder() const { return folder_; }
    std::string gameFolder() const { return folder_ + "/game"; }

    // A script as QORV_INPUT_SCRIPT takes it, its passes counted from now (the next pass is 1);
    // it replaces the one before. False on a bad line (the others stay).
    bool setInputScript(const std::string& script, std::string* errors = nullptr);
    // Every k-th presented frame kept as frames/frame-NNNNNN.png.
    void captureFrames(int every);

    // The game's start-up, as qorvgame's main makes it; false when it failed.
    bool start();
    // One pass of the main loop; false once the game has quit.
    bool pass();
    // Passes until done says so (true) or the game quits or the passes run out (false).
    bool runUntil(const std::function<bool()>& done, int maxPasses);
    // The same paced to a program that plays beside it, so that neither game's clock runs far
    // ahead of the other's: while it runs, the k-th pass waits until the program has made k
    // times programPassesPerPass passes since the start (a few behind are let by), and while
    // the program makes none (a stage load) passes go on at ten a second, so that this game's
    // links stay served. False also once the program has stalled.
    bool runPacedTo(ProgramRun& program, double programPassesPerPass, const std::function<bool()>& done,
                    int maxPasses);
    // The passes run so far.
    int passes() const { return passes_; }
    // The exit code of a game that has quit.
    int exitCode() const;

    // What a front end leaves when it starts a game: the settings, the front end (GameOrigin
    // 1 arena, 2 online, 3 skirmish), the start role (1 host, 2 joining client) with
    // gameStarting raised, then the jump into SCREEN_IN_GAME without the tunnel's flight.
    void handOver(const GameSettings& settings, int origin, int startRole = 1);
    // What the demo list's play leaves for one file of AutoPlay/, played once, then the jump
    // into SCREEN_IN_GAME: the replay starts in the next passes.
    void playReplay(const char* file);
    // The settings the skirmish stage select gives stage n (its map's name, its row's type and
    // limits).
    static GameSettings skirmishStage(int stage);

    // The target as the last pass left it, 640 x 480 RGB565.
    std::vector<uint16_t> frame() const;

private:
    std::string folder_;
    int passes_ = 0;
    bool running_ = false;
};
