/*
 * Hands out UDP ports next to the system's ephemeral range, guarded by one lock file per port. A
 * reservation gathers candidates on both sides of the range, walks them once from a random start,
 * and takes the first whose lock is free and which can be bound. The lock is taken before the bind
 * test, so two processes never settle on the same candidate. The descriptor then stays in a
 * process-wide list, which keeps the lock.
 */
#include "tests/support/SessionPorts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "net/SessionLayer.h"

namespace {

// Machine-wide, whatever TMPDIR a run has: the ports are the machine's.
constexpr const char* kLockFolder = "/tmp/qorv-session-ports";
// How many ports are considered on each side of the range.
constexpr int kSpan = 4096;

std::mutex heldLock;
std::vector<int> held;  // the locks of this process's ports, released when it ends

// The range the system binds unbound sockets to.
void ephemeralRange(int& low, int& high) {
    // These defaults stand when the file is absent or its numbers make no valid range.
    low = 32768;
    high = 60999;
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int l = 0, h = 0;
    if (in >> l >> h && l > 0 && h >= l && h <= 65535) {
        low = l;
        high = h;
    }
}

bool udpBindable(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(port);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Binding port 0 lets the system choose, and getsockname reads the choice back.
uint16_t systemPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Takes port's lock without waiting; -1 when another process holds it.
int lockPort(int port) {
    const std::string path = std::string(kLockFolder) + "/" + std::to_string(port) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    // The lock belongs to the open descriptor, so closing it, or the process ending, frees the
    // port; the file itself stays behind.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

uint16_t reserveSessionPort() {
    int low = 0, high = 0;
    ephemeralRange(low, high);
    std::vector<int> candidates;
    // With the range 32768 to 60999 this gives 28672 to 32767, then 61000 to 65095.
    for (int p = std::max(1024, low - kSpan); p < low; ++p) candidates.push_back(p);
    for (int p = high + 1; p <= 65535 && p <= high + kSpan; ++p) candidates.push_back(p);
    std::erase(candidates, static_cast<int>(kDefaultSessionPort));

    // The umask can strip bits from mkdir's mode, so chmod sets them again for other users' runs;
    // only the creator does this.
    if (::mkdir(kLockFolder, 01777) == 0) ::chmod(kLockFolder, 01777);
    std::lock_guard<std::mutex> hold(heldLock);
    if (!candidates.empty()) {
        // A random start keeps runs beginning together from all trying the same locks in turn.
        const size_t start = std::random_device{}() % candidates.size();
        for (size_t i = 0; i < candidates.size(); ++i) {
            const int port = candidates[(start + i) % candidates.size()];
            const int fd = lockPort(port);
            if (fd < 0) continue;
            if (!udpBindable(static_cast<uint16_t>(port))) {  // some other program has it
                ::close(fd);
                continue;
            }
            held.push_back(fd);
            return static_cast<uint16_t>(port);
        }
    }
    const uint16_t port = systemPort();
    std::fprintf(stderr, "session ports: none free outside %d-%d; using %u, which another socket may take\n", low,
                 high, port);
    return port;
}
