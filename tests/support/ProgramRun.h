#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A bound of a wait on running programs, in their main-loop passes: the wait gives up once
// every program it watches has made this many passes since it began, that is once they have
// gone past the point where what it waits for must have come. A busy machine only makes the
// passes slower; a program that stops advancing altogether is caught by the stall time
// (ProgressWatch.h).
struct Passes {
    long long count = 0;
};

// Runs a real program of the build for integration tests: its own working folder, extra
// environment variables, standard output and error kept in files, and its progress (the
// passes and frames it publishes through QORV_PROGRESS) for waits that go on while it advances.
class ProgramRun {
public:
    // How far the program has come: its passes and presented frames, and whether it
    // publishes them at all (a program without the game's clock does not).
    struct Progress {
        uint64_t passes = 0;
        uint64_t frames = 0;
        bool published = false;
    };

    ProgramRun() = default;
    ~ProgramRun();  // a program still running is killed
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // False when the program cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
               const std::vector<std::pair<std::string, std::string>>& env);
    // The exit code once the program ended; -1 when it was ended by a signal, or when it still
    // runs once it stalled or went past the bound (Passes{0}: it has not ended yet).
    int wait(Passes bound);
    bool running();
    // Waits until the program has made the file; false when it ended, stalled or went past
    // the bound first.
    bool waitForFile(const std::string& path, Passes bound);
    void terminate();  // SIGTERM, then SIGKILL when it has not ended after a while
    std::string output() const;  // standard output so far
    std::string errors() const;  // standard error so far
    pid_t pid() const { return pid_; }  // -1 before the start and once a wait has seen the end
    Progress progress() const;
    // Its processor time so far in clock ticks (0 once it has ended): the progress of a
    // program that publishes none.
    uint64_t processorTicks() const;
    // The program's file name and process id, for a report.
    std::string described() const;

private:
    int waitSeconds(double seconds);

    pid_t pid_ = -1;
    pid_t startedPid_ = -1;
    int status_ = -1;
    std::string name_;
    std::string outPath_;
    std::string errPath_;
    std::string progressPath_;
    uint64_t* progress_ = nullptr;  // the progress file, mapped
};

// The processor time of a process so far in clock ticks (0 when there is no such process).
uint64_t processorTicksOf(pid_t pid);

// Polls the condition until it holds while the program advances; false when the program
// ended first (the condition is asked once more then), stalled, or went past the bound.
bool waitUntil(ProgramRun& run, const std::function<bool()>& condition, Passes bound,
               std::chrono::milliseconds poll = std::chrono::milliseconds(20));
// The same while several programs advance, for what takes more than one of them: false when
// one of them ended or stalled, or every one still running went past the bound.
bool waitUntil(const std::vector<ProgramRun*>& runs, const std::function<bool()>& condition, Passes bound,
               std::chrono::milliseconds poll = std::chrono::milliseconds(20));
// Waits until every one of the programs has ended (each run's wait(Passes{0}) then gives its
// exit code); false when one still running stalled, or all still running went past the bound.
bool waitForEnds(const std::vector<ProgramRun*>& runs, Passes bound);

// Input given to a running game once the test sees the state it waits for: the lines of a
// script ("N key ...") are appended to the script the game follows (QORV_INPUT_SCRIPT), each N
// turned into "+N", N passes after the pass that reads them.
void giveInput(const std::string& script, const std::string& lines);

// The newest frame a run captured into dir ("" before the first), and the number of a frame's
// file (-1 for none).
std::string newestFrame(const std::string& dir);
int frameNumberOf(const std::string& path);

// The folder of the built programs and the demo game folder, from the test environment.
std::string binDir();
std::string gameDir();

// The environment of a headless game run that keeps its instance lock and settings store (with
// the server choice the outside launcher leaves) in dir, so runs side by side never meet; the
// clock steps 0.02 s a pass.
std::vector<std::pair<std::string, std::string>> headlessGameEnv(const std::string& dir);

// Passes enough for a game run to get past the last pass its script names (loading fades count
// passes too) and end.
inline constexpr long long kRunEndSlack = 3000;
inline Passes passesAfter(long long lastScriptedPass) { return Passes{lastScriptedPass + kRunEndSlack}; }
// The last pass a script names ("N ..." lines; "+N" lines count from where they are read).
long long lastScriptedPass(const std::string& script);
