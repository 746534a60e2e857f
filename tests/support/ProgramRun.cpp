/*
 * Starts programs as child processes for tests and waits for them by the progress they make more
 * than by the clock. start() gives the child its own output files and names a progress file in
 * QORV_PROGRESS, which the test keeps mapped and progress() reads. The longer waits ask a
 * ProgressWatch again and again and give up once it no longer reports an advance. waitSeconds()
 * collects an ended child and sets pid_ to -1, which the other methods take as not running.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/RunProgress.h"
#include "tests/support/ProgressWatch.h"

namespace {
// A file that cannot be opened reads as empty, which processorTicksOf relies on for a process
// already gone.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

int counter = 0;
constexpr size_t kProgressBytes = platform::kRunProgressWords * sizeof(uint64_t);
}  // namespace

// Without the variables, the folders are found beside the test program (build/bin).
std::string binDir() {
    std::error_code ec;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    return envOr("QORV_BIN_DIR", ec ? "build/bin" : self.c_str());
}
std::string gameDir() { return envOr("QORV_GAME_DIR", (binDir() + "/../game").c_str()); }

std::vector<std::pair<std::string, std::string>> headlessGameEnv(const std::string& dir) {
    // dword values are hexadecimal: 00002710 is port 10000 and 00002711 is 10001. The temporary
    // stream is destroyed at the end of its statement, so the file is closed before the settings
    // are returned.
    std::ofstream(dir + "/registry.ini", std::ios::binary | std::ios::trunc)
        << "[SOFTWARE\\QorvArena\\SelectServer]\n"
           "\"TcpDNS\"=sz:\"127.0.0.1\\x00\"\n\"TcpPort\"=dword:00002710\n"
           "\"LadderDNS\"=sz:\"127.0.0.1\\x00\"\n\"LadderPort\"=dword:00002711\n";
    return {{"XDG_RUNTIME_DIR", dir},         {"QORV_REGISTRY", dir + "/registry.ini"},
            {"QORV_FRAME_TIME", "0.02"},      {"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"}};
}

// The files go with the object, so output() and errors() must be read before. The waitpid after
// SIGKILL keeps the child from staying a zombie.
ProgramRun::~ProgramRun() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (progress_) munmap(progress_, kProgressBytes);
    if (!outPath_.empty()) unlink(outPath_.c_str());
    if (!errPath_.empty()) unlink(errPath_.c_str());
    if (!progressPath_.empty()) unlink(progressPath_.c_str());
}

// True means only that the fork succeeded. Failures in the child show up later as its exit status:
// 126 for the redirections, 125 for the working directory, 127 for the exec.
bool ProgramRun::start(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
                       const std::vector<std::pair<std::string, std::string>>& env) {
    std::string base = envOr("TMPDIR", "/tmp") + "/qorv-run-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    outPath_ = base + ".out";
    errPath_ = base + ".err";
    progressPath_ = base + ".progress";
    name_ = std::filesystem::path(program).filename().string();
    // The progress file is the test's: made before the program starts, so that it is there
    // to read from the first look on.
    const int fd = open(progressPath_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    void* mapped = MAP_FAILED;
    // The new length reads as zeros, so progress is 0 until the program writes; the mapping
    // outlives the close below.
    if (ftruncate(fd, kProgressBytes) == 0)
        mapped = mmap(nullptr, kProgressBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return false;
    progress_ = static_cast<uint64_t*>(mapped);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // After the output files are opened, so their paths are still taken from the test's
        // directory; a relative program path is looked up from workingDir.
        if (chdir(workingDir.c_str()) != 0) {
            dprintf(2, "cannot enter %s: %s\n", workingDir.c_str(), strerror(errno));
            _exit(125);
        }
        setenv("QORV_PROGRESS", progressPath_.c_str(), 1);
        // Set last, so a test can replace QORV_PROGRESS as well.
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit, not exit: the child holds copies of the test's stdio buffers and exit handlers,
        // which must not be flushed or run a second time.
        _exit(127);
    }
    startedPid_ = pid_;
    return true;
}

// -1 means still running as well as ended by a signal; running() tells them apart. The status is
// kept, so later calls return it again, and 0 seconds looks just once.
int ProgramRun::waitSeconds(double seconds) {
    if (pid_ < 0) return status_;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ProgramRun::wait(Passes bound) {
    if (bound.count <= 0) return waitSeconds(0);
    waitForEnds({this}, bound);
    return waitSeconds(0);
}

// Also collects the child if it has ended, for waitSeconds(0) then sets pid_ to -1.
bool ProgramRun::running() {
    if (pid_ < 0) return false;
    waitSeconds(0);
    return pid_ >= 0;
}

bool ProgramRun::waitForFile(const std::string& path, Passes bound) {
    std::error_code ec;
    return waitUntil(*this, [&] { return std::filesystem::exists(path, ec); }, bound);
}

void ProgramRun::terminate() {
    // Without this check kill could get pid -1, which means every process the user may signal.
    if (!running()) return;
    kill(pid_, SIGTERM);
    // A program asked to end does so within a few of its passes; one that stalls is killed.
    ProgressWatch watch(*this, Passes{500});
    while (running() && watch.look() == ProgressWatch::State::advancing)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running()) {
        kill(pid_, SIGKILL);
        waitSeconds(60.0);
    }
}

ProgramRun::Progress ProgramRun::progress() const {
    Progress p;
    if (!progress_) return p;
    // The program may write these words while they are read, hence the atomic loads. They are
    // relaxed and separate, so the three values may come from slightly different moments.
    p.passes = std::atomic_ref<uint64_t>(progress_[0]).load(std::memory_order_relaxed);
    p.frames = std::atomic_ref<uint64_t>(progress_[1]).load(std::memory_order_relaxed);
    p.published = std::atomic_ref<uint64_t>(progress_[2]).load(std::memory_order_relaxed) != 0;
    return p;
}

uint64_t ProgramRun::processorTicks() const { return pid_ < 0 ? 0 : processorTicksOf(pid_); }

uint64_t processorTicksOf(pid_t pid) {
    // "pid (name) state ppid ... utime stime ...": utime and stime are the 12th and 13th
    // fields after the name, which may itself hold spaces and parentheses.
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The last parenthesis ends the name even for a program called "a) b". With utime 30 and stime
    // 12 the sum is 42.
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    uint64_t ticks = 0;
    for (int k = 1; k <= 13 && fields >> field; ++k)
        if (k >= 12) ticks += std::strtoull(field.c_str(), nullptr, 10);
    return ticks;
}

std::string ProgramRun::described() const { return name_ + " (pid " + std::to_string(startedPid_) + ")"; }

bool waitUntil(ProgramRun& run, const std::function<bool()>& condition, Passes bound, std::chrono::milliseconds poll) {
    return waitUntil(std::vector<ProgramRun*>{&run}, condition, bound, poll);
}

bool waitUntil(const std::vector<ProgramRun*>& runs, const std::function<bool()>& condition, Passes bound,
               std::chrono::milliseconds poll) {
    ProgressWatch watch(runs, bound);
    for (;;) {
        const ProgressWatch::State state = watch.look();
        // Asked after the look, so that what a program did before it ended still counts.
        if (condition()) return true;
        // One ended program ends the wait, even if others go on, and without a report.
        if (watch.anyEnded()) return false;
        if (state != ProgressWatch::State::advancing) {
            std::fprintf(stderr, "the wait gave up: %s", watch.report().c_str());
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
}

bool waitForEnds(const std::vector<ProgramRun*>& runs, Passes bound) {
    ProgressWatch watch(runs, bound);
    for (;;) {
        const ProgressWatch::State state = watch.look();
        // Asked before the state, so programs that have all ended do not count as stalled.
        if (watch.allEnded()) return true;
        if (state != ProgressWatch::State::advancing) {
            std::fprintf(stderr, "the wait for the end gave up: %s", watch.report().c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void giveInput(const std::string& script, const std::string& lines) {
    std::string relative;
    std::istringstream in(lines);
    std::string line;
    // A line "5 x" becomes "+5 x", one that has its plus stays as it is, and empty lines are
    // dropped.
    while (std::getline(in, line))
        if (!line.empty()) relative += (line[0] == '+' ? "" : "+") + line + "\n";
    // One write of whole lines: the game reads a line only once its end is there.
    const int fd = open(script.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0) return;
    const ssize_t written = ::write(fd, relative.data(), relative.size());
    (void)written;
    close(fd);
}

std::string newestFrame(const std::string& dir) {
    std::string newest;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Newest by name, not by file time, so the numbers need equal width: "frame-0010.png"
        // sorts after "frame-0009.png", but "frame-10.png" before "frame-9.png".
        if (name.rfind("frame-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 &&
            name > std::filesystem::path(newest).filename().string())
            newest = entry.path().string();
    }
    return newest;
}

int frameNumberOf(const std::string& path) {
    const size_t at = path.rfind("frame-");
    // 6 is the length of "frame-"; atoi stops at the dot, so "frame-0012.png" gives 12.
    return at == std::string::npos ? -1 : std::atoi(path.c_str() + at + 6);
}

std::string ProgramRun::output() const { return readFile(outPath_); }
std::string ProgramRun::errors() const { return readFile(errPath_); }

long long lastScriptedPass(const std::string& script) {
    long long last = 0;
    std::istringstream in(script);
    std::string line;
    // The largest number wins, not the last, and lines with a plus are skipped: "120 x", "+5 y",
    // "90 z" gives 120.
    while (std::getline(in, line))
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') last = std::max(last, std::atoll(line.c_str()));
    return last;
}
