// The session ports the tests give their hosts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <vector>

#include "net/SessionLayer.h"
#include "tests/unit/net/NetTestSupport.h"
#include "tests/support/SessionPorts.h"

namespace {

constexpr int kEach = 200;

std::set<uint16_t> reserveMany() {
    std::set<uint16_t> ports;
    for (int i = 0; i < kEach; ++i) ports.insert(reserveSessionPort());
    return ports;
}

// Ports a station's unbound socket may be given, so none a host may wait for.
TEST(SessionPorts, LieOutsideTheSystemsRangeAndAreFree) {
    int low = 0, high = 0;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    ASSERT_GT(low, 0);
    const std::set<uint16_t> ports = reserveMany();
    EXPECT_EQ(ports.size(), static_cast<size_t>(kEach)) << "each port once";
    for (uint16_t port : ports) {
        EXPECT_TRUE(port < low || port > high) << port;
        EXPECT_NE(port, kDefaultSessionPort);
    }
    // Reserved, not bound: the host binds it.
    platform::SessionNetwork host(platform::SessionProvider::internet);
    platform::SessionInfo info = testSessionInfo({{1}}, 2);
    uint32_t id = 0;
    EXPECT_TRUE(host.host(info, *ports.begin(), "host", id));
}

// Two test runs reserving at the same time never share a port.
TEST(SessionPorts, AreNeverSharedWithAnotherProcessWhileItRuns) {
    int portsPipe[2], donePipe[2];
    ASSERT_EQ(pipe(portsPipe), 0);
    ASSERT_EQ(pipe(donePipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(portsPipe[0]);
        close(donePipe[1]);
        for (uint16_t port : reserveMany())
            if (write(portsPipe[1], &port, sizeof port) != sizeof port) _exit(1);
        close(portsPipe[1]);
        char c;
        (void)!read(donePipe[0], &c, 1);  // holds its ports until the parent has its own
        _exit(0);
    }
    close(portsPipe[1]);
    close(donePipe[0]);
    std::set<uint16_t> theirs;
    uint16_t port = 0;
    while (read(portsPipe[0], &port, sizeof port) == sizeof port) theirs.insert(port);
    close(portsPipe[0]);
    const std::set<uint16_t> mine = reserveMany();
    close(donePipe[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(theirs.size(), static_cast<size_t>(kEach));
    for (uint16_t p : mine) EXPECT_EQ(theirs.count(p), 0u) << p;
}

}  // namespace
