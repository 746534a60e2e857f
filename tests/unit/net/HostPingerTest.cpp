/*
 * Tests a background host pinger through its process-wide tables and a replaceable echo function,
 * then the ICMP echo itself over real sockets. A pinger test installs a scripted echo, fills the
 * host table, starts the pinger and waits for a flag or the script before checking the results.
 * The scripts run on the worker thread, so they report to the test through atomics. The socket
 * tests depend on privileges: they skip, or run in a forked child that has its own network
 * namespace.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "net/HostPinger.h"
#include "platform/sockets/IcmpEcho.h"

namespace {
std::atomic<int> echoCalls{0};
std::atomic<int> insideEcho{0};
std::atomic<int> releaseEcho{0};

// Gives the address in host byte order, so its low byte is the last number of the text. The parse
// result is not checked: pass valid dotted IPv4.
uint32_t addressOf(const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return ntohl(a.s_addr);
}

// 10.0.0.x answers in x x 100 ms, except 10.0.0.2, which does not answer.
int scriptedEcho(uint32_t address, int) {
    ++echoCalls;
    uint32_t last = address & 0xFF;
    return last == 2 ? 0 : static_cast<int>(last * 100);
}

// The flag goes up before the time is returned, so the worker still has the first result to store
// after the flag is visible.
int stopAfterFirst(uint32_t address, int timeoutMs) {
    pingFinished = 1;  // a screen raising the flag while the first host is measured
    return scriptedEcho(address, timeoutMs);
}

// Holds the worker until the test sets releaseEcho. The 2000 rounds bound the hold, so a failing
// test cannot hang.
int slowEcho(uint32_t, int) {
    ++echoCalls;
    insideEcho = 1;
    for (int i = 0; i < 2000 && !releaseEcho; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    insideEcho = 0;
    return 5;
}

struct HostPingerTest : ::testing::Test {
    void SetUp() override {
        stopPinger();
        // Reset only after the stop, or a worker left from before could still change the counters.
        echoCalls = insideEcho = releaseEcho = 0;
    }
    void TearDown() override {
        // Released before the stop, which waits for the worker; otherwise a held slowEcho would
        // run out its rounds first.
        releaseEcho = 1;
        stopPinger();
        setEchoFunction(nullptr);
    }
    static void hosts(std::initializer_list<const char*> list) {
        int i = 0;
        for (const char* h : list) {
            // The copy below leaves out the terminator, so clearing the slot supplies it and
            // removes a longer earlier text. Each text must be shorter than kPingHostTextSize.
            std::memset(pingHosts[i], 0, kPingHostTextSize);
            std::memcpy(pingHosts[i], h, std::strlen(h));
            ++i;
        }
        pingHostCount = i;
    }
    static bool waitFinished() {
        for (int i = 0; i < 5000 && !pingFinished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pingFinished != 0;
    }
};
}  // namespace

TEST_F(HostPingerTest, APassMeasuresEveryListedHost) {
    setEchoFunction(scriptedEcho);
    hosts({"10.0.0.1", "10.0.0.2", "10.0.0.3", "", "10.0.0.12", "host.example", "10.0.0.256"});
    ASSERT_EQ(startPinger(), 1);
    ASSERT_TRUE(waitFinished());
    struct Row {
        int time;
        int done;
    } rows[] = {{100, 1}, {0, 1}, {300, 1}, {0, 0}, {800, 1}, {0, 1}, {0, 1}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pingTimes[i], rows[i].time) << i;
        EXPECT_EQ(pingDone[i], rows[i].done) << i;
    }
    EXPECT_EQ(echoCalls, 4) << "an empty host is skipped, one that is not dotted IPv4 never pinged";
    EXPECT_EQ(lastEchoTime, 1200) << "the answer as measured; 1200 is stored as 800";
    stopPinger();
    EXPECT_EQ(pingHostCount, 0);
    EXPECT_EQ(pingFinished, 0);
    EXPECT_EQ(pingDone[0], 0);
    EXPECT_EQ(pingHosts[0][0], '\0');
}

TEST_F(HostPingerTest, RaisingFinishedStopsThePass) {
    setEchoFunction(stopAfterFirst);
    hosts({"10.0.0.1", "10.0.0.3", "10.0.0.4"});
    ASSERT_EQ(startPinger(), 1);
    ASSERT_TRUE(waitFinished());
    // The script raised the flag inside the echo, so the wait can end before the first result is
    // stored. The pause also lets an unwanted second echo show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(echoCalls, 1);
    EXPECT_EQ(pingDone[0], 1);
    EXPECT_EQ(pingTimes[0], 100);
    EXPECT_EQ(pingDone[1], 0);
    EXPECT_EQ(pingDone[2], 0);
}

TEST_F(HostPingerTest, StopDuringAPassWaitsForTheWorker) {
    setEchoFunction(slowEcho);
    hosts({"10.0.0.1", "10.0.0.3"});
    ASSERT_EQ(startPinger(), 1);
    // The stop has to land inside an echo; called earlier, it could end the pass before any host
    // was measured.
    for (int i = 0; i < 2000 && !insideEcho; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(insideEcho, 1);
    // Needs its own thread, since stopPinger blocks this one until the echo returns.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        releaseEcho = 1;
    });
    stopPinger();
    EXPECT_EQ(insideEcho, 0) << "stopPinger returned while the worker still measured";
    EXPECT_FALSE(hostPinger.running());
    EXPECT_EQ(echoCalls, 1) << "the raised flag ends the pass before the second host";
    EXPECT_EQ(pingHostCount, 0);
    release.join();
}

TEST(EventsTest, EitherEventEndsTheWaitAndIsReset) {
    PingerEvents events;
    events.signal(PingerEvents::kQuit);
    events.signal(PingerEvents::kStart);
    // Quit was signalled first, so the result follows a fixed precedence and not the order of the
    // signals. The quit stays pending for the next wait.
    EXPECT_EQ(events.waitAny(), PingerEvents::kStart) << "the start is the first of the two";
    EXPECT_EQ(events.waitAny(), PingerEvents::kQuit);
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        events.signal(PingerEvents::kQuit);
    });
    EXPECT_EQ(events.waitAny(), PingerEvents::kQuit);
    later.join();
}

namespace {
// Runs f in a child in a network namespace of its own with its loopback up; the child's
// exit code, 77 when the namespace could not be made.
int inOwnNetwork(int (*f)()) {
    pid_t pid = fork();
    if (pid == 0) {
        // Only the child changes namespace. It leaves by _exit, which skips the exit handlers and
        // stdio buffers copied from the test process.
        if (unshare(CLONE_NEWNET) != 0) _exit(77);
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq ifr{};
        std::strcpy(ifr.ifr_name, "lo");
        if (s < 0 || ioctl(s, SIOCGIFFLAGS, &ifr) != 0) _exit(77);
        // Added to the flags just read, so the interface keeps its others.
        ifr.ifr_flags |= IFF_UP;
        if (ioctl(s, SIOCSIFFLAGS, &ifr) != 0) _exit(77);
        close(s);
        _exit(f());
    }
    int status = 0;
    // -1 covers a failed fork and a child killed by a signal; it cannot be mistaken for an exit
    // code, which is 0 to 255.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Exit codes: 0 answered, 1 no answer, 2 the socket could not be opened, 77 the range could not be
// set.
int datagramEchoInNamespace() {
    // This namespace lets every group use ICMP datagram sockets.
    int fd = open("/proc/sys/net/ipv4/ping_group_range", O_WRONLY);
    if (fd < 0 || write(fd, "0 2147483647", 12) != 12) _exit(77);
    close(fd);
    if (!platform::canOpenIcmpSocket(platform::IcmpSocketKind::datagram)) return 2;
    return platform::icmpEchoBy(platform::IcmpSocketKind::datagram, addressOf("127.0.0.1"), 1000) > 0 ? 0 : 1;
}
}  // namespace

TEST(IcmpEchoTest, DatagramSocketInANamespaceThatAllowsIt) {
    if (geteuid() != 0) GTEST_SKIP() << "making a network namespace needs root";
    int result = inOwnNetwork(datagramEchoInNamespace);
    if (result == 77) GTEST_SKIP() << "no network namespace with its own ping_group_range could be made here";
    EXPECT_EQ(result, 0);
}

TEST(IcmpEchoTest, RawSocketAsRoot) {
    if (!platform::canOpenIcmpSocket(platform::IcmpSocketKind::raw))
        GTEST_SKIP() << "raw ICMP sockets need root or CAP_NET_RAW";
    int rtt = platform::icmpEchoBy(platform::IcmpSocketKind::raw, addressOf("127.0.0.1"), 1000);
    // 0 means no answer, so even a loopback reply faster than a millisecond must count as at least
    // 1.
    EXPECT_GE(rtt, 1);
    EXPECT_LE(rtt, 1000);
    // Nobody answers in a namespace with nothing but its own loopback.
    int silent = inOwnNetwork([] {
        return platform::icmpEchoBy(platform::IcmpSocketKind::raw, addressOf("10.255.0.1"), 200) == 0 ? 0 : 1;
    });
    // CAP_NET_RAW alone opens the raw socket but does not allow a new namespace; 77 then drops
    // just this half.
    if (silent != 77) {
        EXPECT_EQ(silent, 0);
    }
}

TEST(IcmpEchoTest, TheRunUsesTheFirstMethodItMayOpen) {
    EchoMethod m = echoMethod();
    if (platform::canOpenIcmpSocket(platform::IcmpSocketKind::datagram)) {
        EXPECT_EQ(m, EchoMethod::datagram);
    } else if (platform::canOpenIcmpSocket(platform::IcmpSocketKind::raw)) {
        EXPECT_EQ(m, EchoMethod::raw);
    }
    // Clears any scripted echo, so the call below goes out over a real socket.
    setEchoFunction(nullptr);
    if (m == EchoMethod::datagram || m == EchoMethod::raw) {
        // The return value here is 1 for an answer; the measured time is read from lastEchoTime.
        EXPECT_EQ(icmpEcho(addressOf("127.0.0.1"), 1000), 1);
        EXPECT_GE(lastEchoTime, 1);
    }
}
