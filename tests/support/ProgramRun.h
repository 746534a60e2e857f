#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Runs a real program of the build for integration tests: its own working folder, extra
// environment variables, standard output and error kept in files, bounded waits.
class ProgramRun {
public:
    ProgramRun() = default;
    ~ProgramRun();  // a program still running is killed
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // False when the program cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
               const std::vector<std::pair<std::string, std::string>>& env);
    // The exit code, or -1 when it did not end within the time (it keeps running) or was
    // ended by a signal.
    int wait(double seconds);
    bool running();
    // Waits until the program has made the file; false when it ended or the time ran out
    // first. The time is only a bound for a busy machine, never what a test checks.
    bool waitForFile(const std::string& path, double seconds);
    void terminate();  // SIGTERM, then SIGKILL after 5 s
    std::string output() const;  // standard output so far
    std::string errors() const;  // standard error so far
    pid_t pid() const { return pid_; }  // -1 before the start and once a wait has seen the end

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string outPath_;
    std::string errPath_;
};

// Polls the condition until it holds; false when the program ended first (the condition is
// asked once more then) or the time ran out. The time is a bound for a busy machine only.
bool waitUntil(ProgramRun& run, const std::function<bool()>& condition, double seconds);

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


// How long a test waits for a game run at the most.
inline constexpr double kGameRunLimit = 480.0;
