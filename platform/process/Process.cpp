/*
 * Starts child programs with posix_spawn, collects their exit codes with waitpid, and finds the
 * running program's own path through /proc.
 */
#include "platform/process/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace platform {

int spawnProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
                 std::string* error) {
    std::vector<std::string> argStore;
    argStore.reserve(args.size() + 1);
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers lead into argStore's strings, which must not change or move until posix_spawn
    // returns; the null entry ends the list.
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int rc = 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    if (!workingDir.empty()) rc = posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
#else
    // Without the chdir action a requested folder makes the call fail, rather than start the child
    // in the wrong place.
    if (!workingDir.empty()) rc = ENOSYS;
#endif
    pid_t pid = -1;
    if (rc == 0) rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // The spawn calls return the error number themselves, so rc and not errno holds the
        // reason.
        if (error) *error = program + ": " + std::strerror(rc);
        return -1;
    }
    return static_cast<int>(pid);
}

int waitProgram(int pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(static_cast<pid_t>(pid), &status, 0);
    } while (r < 0 && errno == EINTR);
    // A child ended by a signal has no exit code and gives -1, as a failed wait does.
    if (r < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string ownProgramPath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

}  // namespace platform
