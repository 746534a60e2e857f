#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The host pinger: a worker thread that pings the hosts of the newest room list one after
// another and leaves each round trip in tables the lobby screens read while they draw.
// The tables are shared without a lock: each value is one 32-bit word, and the host texts
// are written by the main thread only while no worker runs.

inline constexpr int kPingHostCapacity = 256;
inline constexpr int kPingHostTextSize = 20;
inline constexpr int kPingTimeoutMs = 1000;

extern char pingHosts[kPingHostCapacity][kPingHostTextSize];  // dotted IPv4, by list index
extern std::atomic<int32_t> pingHostCount;
extern std::atomic<int32_t> pingTimes[kPingHostCapacity];  // ms; 0 no answer
extern std::atomic<int32_t> pingDone[kPingHostCapacity];
extern std::atomic<int32_t> pingFinished;  // the pass ended; a screen may raise it to stop the pass
extern std::atomic<int32_t> lastEchoTime;

// Two auto-reset events waited on together, as one wait for either of them.
class PingerEvents {
public:
    enum Event { kStart = 0, kQuit = 1 };
    void clear();  // both unsignalled, as newly created
    void signal(Event e);
    void reset(Event e);
    // The signalled event (the start first when both are), which is reset by the wait.
    Event waitAny();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_[2] = {false, false};
};

class HostPinger {
public:
    ~HostPinger();
    // Creates the events and the worker and signals the start: 1, or 0 when the worker
    // could not be created.
    int start();
    // Ends a running pass and the worker, waits for it, then clears the tables.
    void stop();
    bool running() const { return worker_.joinable(); }

private:
    void work();
    void runPass();
    void endWorker();

    PingerEvents events_;
    std::thread worker_;
};

extern HostPinger hostPinger;

int startPinger();
void stopPinger();

// One echo to address (the first dotted part in the top byte) within timeoutMs: non-zero on an answer, whose
// round trip (at least 1 ms) is then in lastEchoTime.
int icmpEcho(uint32_t address, int timeoutMs);

// How this run measures a round trip: the first that it may use of an ICMP datagram socket,
// a raw ICMP socket, or a query of the host's game session.
enum class EchoMethod { datagram, raw, sessionProbe };
EchoMethod echoMethod();
// One round trip by a method (the probe asks the host's session port): ms, 0 for none.
int roundTripBy(EchoMethod method, uint32_t address, int timeoutMs, uint16_t sessionPort);

// The measure of one round trip in ms (0: no answer). Tests put their own; null restores
// the method of this run.
using EchoFunction = int (*)(uint32_t address, int timeoutMs);
void setEchoFunction(EchoFunction echo);
