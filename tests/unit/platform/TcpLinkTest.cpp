/*
 * Drives a TCP link against real sockets on the loopback address, with the test itself playing the
 * far side. One thread serves both ends, so it polls or flushes in turn and bounds each of those
 * loops by a count or a clock. The tests follow the link from connect through send, queue and
 * receive to the far side's close, and tell a refused connect from one that times out. The timeout
 * case runs in a forked child, which reports through its exit code.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/session/SessionAddress.h"
#include "platform/sockets/TcpLink.h"

namespace {
// Gives the address in host byte order, 0x7F000001; Listener converts it for the socket call.
uint32_t loopback() {
    uint32_t a = 0;
    platform::parseDottedIpv4("127.0.0.1", a);
    return a;
}

// A listener on a free loopback port.
struct Listener {
    int fd = -1;
    uint16_t port = 0;
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. If a
    // step fails, port stays 0.
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(loopback());
        socklen_t len = sizeof at;
        if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(fd, 4) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) == 0)
            port = ntohs(at.sin_port);
    }
    ~Listener() { close(fd); }
    int acceptOne() { return accept(fd, nullptr, nullptr); }
};

uint16_t closedPort() {
    // The port comes from a real listener, so it was free a moment ago and nobody should be
    // listening there once l is closed.
    Listener l;
    return l.port;  // closed again when l goes
}
}  // namespace

TEST(TcpLinkTest, ConnectsSendsAndReads) {
    Listener l;
    ASSERT_NE(l.port, 0);
    platform::TcpLink link;
    // The system completes the handshake from the listen backlog, so connect can succeed before
    // acceptOne is called in this same thread.
    ASSERT_EQ(link.connect(loopback(), l.port, 1000), platform::TcpLink::kConnected);
    int peer = l.acceptOne();
    ASSERT_GE(peer, 0);
    char me[16];
    ASSERT_TRUE(link.localAddress(me));
    EXPECT_STREQ(me, "127.0.0.1");
    char buffer[64];
    EXPECT_EQ(link.receive(buffer, sizeof buffer), 0) << "nothing there: no wait";
    ASSERT_TRUE(link.send("hello", 5));
    ASSERT_EQ(recv(peer, buffer, sizeof buffer, 0), 5);
    ASSERT_EQ(send(peer, "abc", 3, 0), 3);
    long n = 0;
    // Delivery may lag behind the send even on loopback, so 0 only means nothing yet. The loop
    // gives up after 1000 tries, about a second.
    for (int i = 0; i < 1000 && n == 0; ++i) {
        n = link.receive(buffer, sizeof buffer);
        if (n == 0) usleep(1000);
    }
    EXPECT_EQ(n, 3);
    close(peer);
    // n is still 3 here, which lets the loop start; it ends at the -1 that reports the close.
    for (int i = 0; i < 1000 && n >= 0; ++i) {
        n = link.receive(buffer, sizeof buffer);
        if (n == 0) usleep(1000);
    }
    EXPECT_EQ(n, -1) << "the far side's close";
}

TEST(TcpLinkTest, AClosedPortIsRefused) {
    platform::TcpLink link;
    EXPECT_EQ(link.connect(loopback(), closedPort(), 1000), platform::TcpLink::kConnectRefused);
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.send("x", 1));
}

TEST(TcpLinkTest, SendsWaitInTheQueueWholeOrNotAtAll) {
    Listener l;
    platform::TcpLink link;
    ASSERT_EQ(link.connect(loopback(), l.port, 1000), platform::TcpLink::kConnected);
    // Smaller system buffers on both sides make the bytes back up into the link's own queue
    // sooner.
    int small = 4096;
    setsockopt(link.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    int peer = l.acceptOne();
    setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Requests of 271 bytes, numbered, until one no longer fits: the peer reads nothing meanwhile.
    std::vector<unsigned char> request(271);
    int sent = 0;
    for (; sent < 10000; ++sent) {
        std::memset(request.data(), sent & 0xFF, request.size());
        if (!link.send(request.data(), request.size())) break;
    }
    ASSERT_LT(sent, 10000) << "the socket never filled";
    // A refused request means that fewer than 271 bytes were free, so the queue must be filled to
    // within one request of its size.
    EXPECT_GT(link.queued(), platform::TcpLink::kQueueSize - request.size());
    EXPECT_LE(link.queued(), platform::TcpLink::kQueueSize);
    // Everything taken arrives whole and in order once the peer reads and the queue flushes.
    std::string got;
    // The refused request is not counted, as the loop breaks before sent grows; none of its bytes
    // may arrive.
    const size_t expected = static_cast<size_t>(sent) * request.size();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < expected && std::chrono::steady_clock::now() < end) {
        // flush moves queued bytes on as the peer makes room, and the peer's read must not block,
        // or this single thread would never flush again.
        link.flush();
        char buffer[8192];
        ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) got.append(buffer, static_cast<size_t>(n));
        else usleep(500);
    }
    ASSERT_EQ(got.size(), expected);
    EXPECT_EQ(link.queued(), 0u);
    // Checks the last byte of each request: number 2 ends at 2 * 271 + 270 = 812 and must hold 2.
    // A cut or repeated request would shift the ones after it.
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(static_cast<unsigned char>(got[static_cast<size_t>(i) * 271 + 270]), i & 0xFF) << i;
    // The queue is empty at this point, so only the size can be the reason for the refusal.
    EXPECT_FALSE(link.send(std::string(platform::TcpLink::kQueueSize + 1, 'x').data(), platform::TcpLink::kQueueSize + 1))
        << "bigger than the queue: never cut";
    close(peer);
}

namespace {
// In a network namespace of its own whose loopback drops the SYNs to one port, the connect
// times out: failed, not refused. 77 when the namespace or the rule cannot be made.
int connectToADroppingPort() {
    // This moves the calling process into the new namespace, so the function must run in a child
    // and not in the test process.
    if (unshare(CLONE_NEWNET) != 0) return 77;
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::strcpy(ifr.ifr_name, "lo");
    if (s < 0 || ioctl(s, SIOCGIFFLAGS, &ifr) != 0) return 77;
    // The loopback of a new namespace starts switched off. The flags were read first so that only
    // this one changes.
    ifr.ifr_flags |= IFF_UP;
    if (ioctl(s, SIOCSIFFLAGS, &ifr) != 0) return 77;
    close(s);
    // The shell inherits the new namespace, so the rule applies there and leaves the host's own
    // network alone.
    if (std::system("nft -f - >/dev/null 2>&1 <<'EOF'\n"
                    "table inet qorvtest {\n"
                    "  chain input {\n"
                    "    type filter hook input priority 0;\n"
                    "    tcp dport 24999 drop\n"
                    "  }\n"
                    "}\n"
                    "EOF") != 0)
        return 77;
    platform::TcpLink link;
    auto start = std::chrono::steady_clock::now();
    platform::TcpLink::ConnectResult r = link.connect(loopback(), 24999, 400);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (r != platform::TcpLink::kConnectFailed) return 1;
    // The limit given to connect is 400 ms. An end before 0.35 s means it did not wait, and the
    // upper bound leaves room for a slow machine.
    if (took < 0.35 || took > 3.0) return 2;
    return 0;
}
}  // namespace

TEST(TcpLinkTest, DroppedSynsFailWithinTheBound) {
    if (geteuid() != 0) GTEST_SKIP() << "a network namespace with a drop rule needs root";
    pid_t pid = fork();
    // _exit ends the child without running the exit handlers or flushing the output buffers it
    // inherited from the test program.
    if (pid == 0) _exit(connectToADroppingPort());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // This has to come before the check for 0, or a machine that cannot set up the rule would
    // count as a failure.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace with an nftables rule could be made (nft missing?)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not failed, 2: outside the bound";
}
