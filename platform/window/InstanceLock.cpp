/*
 * Detects a second running copy by taking a non-blocking exclusive flock on a file named per user.
 * The descriptor goes into a process-wide map and stays open, because closing it would release the
 * lock.
 */
#include "platform/window/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform {
namespace {
std::map<std::string, int>& heldLocks() {
    static std::map<std::string, int> locks;
    return locks;
}
}  // namespace

std::string instanceLockPath(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/qorv-" + name + ".lock";
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/qorv-" + std::to_string(getuid()) + "-" + name + ".lock";
}

bool otherInstanceRunning(const std::string& name) {
    std::string path = instanceLockPath(name);
    // flock belongs to the opened file, not the process: a second open here would collide with our
    // own lock and look like another instance.
    if (heldLocks().count(path)) return false;
    // Close-on-exec, so a program we start does not inherit the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "instance lock %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close may change errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return true;
        std::fprintf(stderr, "instance lock %s: %s\n", path.c_str(), std::strerror(err));
        return false;
    }
    heldLocks()[path] = fd;
    return false;
}

}  // namespace platform
