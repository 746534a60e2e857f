/*
 * Measures round trips on one worker thread that makes a single pass over pingHosts and then ends.
 * start joins an earlier worker, creates a new one and signals it; runPass fills pingTimes and
 * pingDone and signals quit to its own thread. Raising pingFinished stops a pass between two
 * hosts. stop joins the worker before it clears the tables, because the host texts are plain
 * characters that must not change during a pass.
 */
#include "net/HostPinger.h"

#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/sockets/IcmpEcho.h"
#include "net/SessionLayer.h"
#include "platform/session/SessionAddress.h"

char pingHosts[kPingHostCapacity][kPingHostTextSize] = {};
std::atomic<int32_t> pingHostCount{0};
std::atomic<int32_t> pingTimes[kPingHostCapacity] = {};
std::atomic<int32_t> pingDone[kPingHostCapacity] = {};
std::atomic<int32_t> pingFinished{0};
std::atomic<int32_t> lastEchoTime{0};

HostPinger hostPinger;

namespace {
std::atomic<EchoFunction> echoOverride{nullptr};
// The hosts' session port for the probe, read on the main thread when a pass starts.
std::atomic<uint16_t> probePort{kDefaultSessionPort};
}  // namespace

int roundTripBy(EchoMethod method, uint32_t address, int timeoutMs, uint16_t sessionPort) {
    switch (method) {
    case EchoMethod::datagram:
        return platform::icmpEchoBy(platform::IcmpSocketKind::datagram, address, timeoutMs);
    case EchoMethod::raw:
        return platform::icmpEchoBy(platform::IcmpSocketKind::raw, address, timeoutMs);
    case EchoMethod::sessionProbe: {
        char dotted[16];
        platform::formatDottedIpv4(address, dotted);
        return pingSessionHost(dotted, sessionPort, timeoutMs);
    }
    }
    return 0;
}

namespace {
void clearTables() {
    for (int i = 0; i < kPingHostCapacity; ++i) {
        pingDone[i] = 0;
        pingTimes[i] = 0;
    }
    std::memset(pingHosts, 0, sizeof pingHosts);
    pingHostCount = 0;
    pingFinished = 0;
}
}  // namespace

void PingerEvents::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_[kStart] = signalled_[kQuit] = false;
}

void PingerEvents::signal(Event e) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag is set under the lock, so a waiter cannot miss it between its check and its
        // sleep.
        signalled_[e] = true;
    }
    changed_.notify_all();
}

void PingerEvents::reset(Event e) {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_[e] = false;
}

PingerEvents::Event PingerEvents::waitAny() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return signalled_[kStart] || signalled_[kQuit]; });
    // When both are signalled the start is taken and the quit stays set for the next wait, so that
    // wait returns at once.
    Event e = signalled_[kStart] ? kStart : kQuit;
    signalled_[e] = false;
    return e;
}

// Destroying a std::thread that is still joinable would terminate the program.
HostPinger::~HostPinger() { endWorker(); }

int HostPinger::start() {
    if (worker_.joinable()) {
        // Only a pinger that nobody stopped: its pass ends before this one begins.
        endWorker();
        // endWorker raised this flag, and left set it would end the new pass before its first
        // host.
        pingFinished = 0;
    }
    // Clears the quit signal the previous worker may have left; otherwise it could still be
    // pending for the new one.
    events_.clear();
    probePort = sessionPort();
    try {
        worker_ = std::thread(&HostPinger::work, this);
    } catch (const std::system_error&) {
        return 0;
    }
    events_.signal(PingerEvents::kStart);
    return 1;
}

void HostPinger::stop() {
    endWorker();
    clearTables();
}

void HostPinger::endWorker() {
    if (!worker_.joinable()) return;
    // The flag ends the pass after the host in progress, and the quit event wakes a worker that is
    // waiting. The join still has to wait for a running echo to return.
    pingFinished = 1;
    events_.signal(PingerEvents::kQuit);
    worker_.join();
}

void HostPinger::work() {
    while (events_.waitAny() == PingerEvents::kStart) runPass();
}

void HostPinger::runPass() {
    lastEchoTime = 0;
    for (int i = 0; i < pingHostCount && i < kPingHostCapacity && !pingFinished; ++i) {
        const char* host = pingHosts[i];
        // An empty text is skipped without being marked done.
        if (host[0] == '\0') continue;
        pingTimes[i] = 0;
        int32_t time = 0;
        uint32_t address = 0;
        // Only dotted IPv4 is pinged; anything else counts as no answer.
        if (strnlen(host, kPingHostTextSize) < kPingHostTextSize && platform::parseDottedIpv4(host, address) &&
            icmpEcho(address, kPingTimeoutMs)) {
            time = lastEchoTime;
            // Times above 1000 are stored 400 lower: 1200 becomes 800, while 1000 stays.
            if (time > 1000) time -= 400;
        }
        // The time is stored before the done mark, so a screen that sees the mark reads the final
        // time.
        pingTimes[i] = time;
        pingDone[i] = 1;
    }
    pingFinished = 1;
    events_.reset(PingerEvents::kStart);
    // This makes the next wait in work return quit, which ends the thread; it stays joinable until
    // endWorker joins it.
    events_.signal(PingerEvents::kQuit);
}

int startPinger() { return hostPinger.start(); }

void stopPinger() { hostPinger.stop(); }

int icmpEcho(uint32_t address, int timeoutMs) {
    lastEchoTime = 0;
    // One read of the pointer serves both the test and the call, so a change in between cannot
    // lead to a null call.
    EchoFunction echo = echoOverride;
    int roundTrip = echo ? echo(address, timeoutMs) : roundTripBy(echoMethod(), address, timeoutMs, probePort);
    if (roundTrip <= 0) return 0;
    lastEchoTime = roundTrip;
    return 1;
}

EchoMethod echoMethod() {
    // The sockets are tried once, on the first call, and the choice holds for the rest of the run.
    static const EchoMethod method = [] {
        if (platform::canOpenIcmpSocket(platform::IcmpSocketKind::datagram)) return EchoMethod::datagram;
        if (platform::canOpenIcmpSocket(platform::IcmpSocketKind::raw)) return EchoMethod::raw;
        return EchoMethod::sessionProbe;
    }();
    return method;
}

void setEchoFunction(EchoFunction echo) { echoOverride = echo; }
