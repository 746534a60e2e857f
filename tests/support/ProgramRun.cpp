#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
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
}  // namespace

// Without the variables, the folders are found beside the test program (build/bin).
std::string binDir() {
    std::error_code ec;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    return envOr("QORV_BIN_DIR", ec ? "build/bin" : self.c_str());
}
std::string gameDir() { return envOr("QORV_GAME_DIR", (binDir() + "/../game").c_str()); }

std::vector<std::pair<std::string, std::string>> headlessGameEnv(const std::string& dir) {
    std::ofstream(dir + "/registry.ini", std::ios::binary | std::ios::trunc)
        << "[SOFTWARE\\QorvArena\\SelectServer]\n"
           "\"TcpDNS\"=sz:\"127.0.0.1\\x00\"\n\"TcpPort\"=dword:00002710\n"
           "\"LadderDNS\"=sz:\"127.0.0.1\\x00\"\n\"LadderPort\"=dword:00002711\n";
    return {{"XDG_RUNTIME_DIR", dir},         {"QORV_REGISTRY", dir + "/registry.ini"},
            {"QORV_FRAME_TIME", "0.02"},      {"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"}};
}

ProgramRun::~ProgramRun() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (!outPath_.empty()) unlink(outPath_.c_str());
    if (!errPath_.empty()) unlink(errPath_.c_str());
}

bool ProgramRun::start(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
                       const std::vector<std::pair<std::string, std::string>>& env) {
    std::string base = envOr("TMPDIR", "/tmp") + "/qorv-run-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    outPath_ = base + ".out";
    errPath_ = base + ".err";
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
        if (chdir(workingDir.c_str()) != 0) {
            dprintf(2, "cannot enter %s: %s\n", workingDir.c_str(), strerror(errno));
            _exit(125);
        }
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return true;
}

int ProgramRun::wait(double seconds) {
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

bool ProgramRun::running() {
    if (pid_ < 0) return false;
    wait(0);
    return pid_ >= 0;
}

bool ProgramRun::waitForFile(const std::string& path, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::error_code ec;
    for (;;) {
        bool ended = !running();
        if (std::filesystem::exists(path, ec)) return true;
        if (ended || std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ProgramRun::terminate() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    if (wait(5.0) == -1 && pid_ >= 0) {
        kill(pid_, SIGKILL);
        wait(5.0);
    }
}

bool waitUntil(ProgramRun& run, const std::function<bool()>& condition, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const bool ended = !run.running();
        if (condition()) return true;
        if (ended || std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void giveInput(const std::string& script, const std::string& lines) {
    std::string relative;
    std::istringstream in(lines);
    std::string line;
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
        if (name.rfind("frame-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 &&
            name > std::filesystem::path(newest).filename().string())
            newest = entry.path().string();
    }
    return newest;
}

int frameNumberOf(const std::string& path) {
    const size_t at = path.rfind("frame-");
    return at == std::string::npos ? -1 : std::atoi(path.c_str() + at + 6);
}

std::string ProgramRun::output() const { return readFile(outPath_); }
std::string ProgramRun::errors() const { return readFile(errPath_); }
