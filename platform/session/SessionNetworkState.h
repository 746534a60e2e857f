#pragma once
// The network thread's side of SessionNetwork; only platform/session includes it.
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/session/SessionNetwork.h"

namespace platform {

using SessionClock = std::chrono::steady_clock;

// A fixed ring of records; when full, the newest is refused.
template <typename T>
class FixedRing {
public:
    explicit FixedRing(int capacity) : items_(static_cast<size_t>(capacity)) {}
    bool full() const { return count_ == items_.size(); }
    bool empty() const { return count_ == 0; }
    T* pushSlot() {
        if (full()) return nullptr;
        T* slot = &items_[(head_ + count_) % items_.size()];
        ++count_;
        return slot;
    }
    T& front() { return items_[head_]; }
    void pop() {
        head_ = (head_ + 1) % items_.size();
        --count_;
    }

private:
    std::vector<T> items_;
    size_t head_ = 0;
    size_t count_ = 0;
};

struct OutgoingMessage {
    uint32_t to = 0;
    bool guaranteed = false;
    int size = 0;
    uint8_t data[kSessionMessageMax] = {};
};

// What is left of one budget: it fills at the budget's rate up to its burst's worth, which it
// starts with unless told to start with less.
struct RateBucket {
    double messages = 0.0;
    double bytes = 0.0;
    SessionClock::time_point last{};
    bool started = false;
    // The seconds' worth it starts with (at least one message; < 0 the burst), filling from last
    // when that is set before its first use.
    double startSeconds = -1.0;
    // Spends one message of size bytes; false, spending nothing, when the budget has not that left.
    bool spend(const MessageBudget& budget, int size, SessionClock::time_point now);
    // Whether it has one message of size bytes left, spending nothing.
    bool has(const MessageBudget& budget, int size, SessionClock::time_point now);
};

struct LinkPeer {
    ENetPeer* peer = nullptr;
    uint32_t id = 0;  // 0 until joined
    bool joined = false;
    // Its join request waits in line (line: its place) for the join bounds.
    bool waiting = false;
    bool waitCounted = false;
    uint64_t line = 0;
    JoinRequest request;
    int malformed = 0;
    SessionClock::time_point since;
    SessionClock::time_point joinedAt{};
    SessionClock::time_point toldInLineAt{};  // its last notice that it waits in line
    char name[kPlayerNameSize] = {};
    RateBucket spent[kBudgetKinds + 1];  // each kind's, and the last for every datagram
};

// The discovery answers one source (an address and port, or an address for all its ports)
// has left.
struct AnswerSource {
    uint32_t host = 0;
    uint16_t port = 0;
    RateBucket left;
};

// A port of an address whose station was dropped for what it sent: it waits before it may join
// again, twice as long for each drop that follows the one before within a minute.
struct DroppedPort {
    uint16_t port = 0;
    SessionClock::time_point barredUntil{};
    SessionClock::time_point lastDrop{};
    int drops = 0;  // in a row, each no longer than kDropMemory after the one before
};
inline constexpr size_t kDroppedPortsKept = 8;

// What the host keeps of one address its joiners come from: how many joins it may still make
// at once, its dropped ports, and until when its joins wait after drops from several of them.
struct JoinSource {
    uint32_t host = 0;  // IPv4, network order
    RateBucket joins;
    DroppedPort ports[kDroppedPortsKept];
    SessionClock::time_point heldUntil{};
    SessionClock::time_point lastSeen{};
    // When a station of it last left or was dropped soon after it got in (never: the epoch): its
    // waiting joins go behind those of addresses whose stations stayed.
    SessionClock::time_point lastShortStay{};
    bool barsAnything(SessionClock::time_point now) const;
};

struct HeldAnswer {
    FoundSession found;
    SessionClock::time_point firstSeen;
    SessionClock::time_point lastSeen;
};

enum class LinkRole { none, host, joining, joined, ended };

// A datagram of the link protocol, sent reliably on channel 0.
void sendLinkBytes(ENetPeer* peer, const uint8_t* bytes, size_t size);

struct SessionNetwork::State {
    explicit State(SessionProvider p);

    const SessionProvider provider;

    // Shared with the main thread, under lock.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<SessionEvent> control;
    FixedRing<SessionEvent> data{kDataQueueSize};
    FixedRing<OutgoingMessage> outgoing{kDataQueueSize};
    std::deque<std::function<void()>> commands;
    std::vector<HeldAnswer> held;
    std::vector<PlayerEntry> players;  // everyone in the session, this station too
    SessionCounters counts;
    RelayFilter filter = nullptr;
    RelayBudgetOf budgetOf = nullptr;
    std::vector<std::pair<uint32_t, int>> queuedFrom;  // messages waiting, by sender
    std::vector<uint32_t> lostFrom;  // senders whose last unguaranteed message was refused here
    std::atomic<LinkRole> role{LinkRole::none};
    JoinOutcome joinResult = JoinOutcome::timedOut;
    bool joinDone = false;
    bool stop = false;
    uint32_t sharedHostId = 0;  // hostId, for the main thread

    // The network thread's own.
    std::thread thread;
    int wakeFd = -1;
    int discoveryFd = -1;
    // Where an Internet query to one address last went (0 for none): only answers from there,
    // that port included, are taken.
    uint32_t localAddress = 0;  // a join's link binds to it (host order, 0 any), under lock
    uint16_t localPort = 0;
    uint32_t directedAddress = 0;
    uint16_t directedPort = 0;
    ENetHost* link = nullptr;
    ENetPeer* hostPeer = nullptr;  // a joiner's link to its host
    SessionInfo info;              // the host's session
    uint32_t myId = 0;
    uint32_t hostId = 0;
    char myName[kPlayerNameSize] = {};
    std::vector<LinkPeer> peers;  // host: one per ENet peer slot
    std::vector<SessionClock::time_point> slotBusySince;  // host: when each slot was taken
    std::vector<AnswerSource> answerSources;    // by address and port
    std::vector<AnswerSource> answerAddresses;  // by address, for all its ports
    RateBucket answersLeft;  // discovery answers to all sources together
    std::vector<JoinSource> joinSources;
    RateBucket sessionJoins;  // joins of the whole session, from every address
    uint64_t joinLine = 0;    // the place the next waiting join takes
    SessionClock::time_point joinDeadline;  // under lock
    SessionClock::time_point joinStartedAt;  // under lock
    int joinWaitMs = kJoinWaitMs;            // under lock
    bool toldInLine = false;                 // the host has this join in line
    bool linkEnded = false;                 // the link ends after the event being handled
    JoinRequest pendingJoin;
    bool joinSent = false;  // the join request went out on the connected link
    SessionClock::time_point joinSentAt;

    void run();
    void wake();
    void post(std::function<void()> command);
    void runCommands();
    void flushOutgoing();
    void serviceLink();
    void readDiscovery();
    void checkTimers();
    void takeCounters();
    void dropLink();   // the links' end on this side; the session state stays
    void closeLink();  // and this station leaves the session

    // Host.
    bool startHost(const SessionInfo& info, uint16_t port, const char* name);
    void hostEvent(ENetEvent& event);
    void hostReceive(LinkPeer& from, ENetEvent& event);
    void hostJoin(LinkPeer& from, const JoinRequest& join);  // into the line, or refused
    void admitWaiting();                                      // the waiting joins the bounds let in
    void admit(LinkPeer& from);
    void tellInLine(LinkPeer& from, SessionClock::time_point now);
    void stayEnded(const LinkPeer& from);  // a joined station's link ends: a short stay counts
    void refuseJoin(LinkPeer& from, JoinRefusal why);
    void hostLost(LinkPeer& from);
    void relay(const LinkPeer* from, uint32_t to, bool guaranteed, const uint8_t* payload, int size);
    void countMalformed(LinkPeer& from);
    void dropPeer(LinkPeer& from);  // for what it sent: its port is refused for a while
    void barPortOf(const ENetPeer& peer);
    JoinSource& joinSourceOf(uint32_t address, SessionClock::time_point now);
    void clearHalfOpen();
    bool mayAnswer(const ENetAddress& source);
    bool answerQuery(const uint8_t* data, size_t size, const ENetAddress& from, int socket);
    LinkPeer* peerOf(ENetPeer* peer);
    LinkPeer* peerById(uint32_t id);

    // Joiner.
    void startJoin(uint32_t address, uint16_t port, const JoinRequest& join);
    void joinerEvent(ENetEvent& event);
    void joinerReceive(ENetEvent& event);
    void finishJoin(JoinOutcome outcome);
    void hostGone();

    // Queues to the main thread (lock held by the caller).
    void pushControl(SessionEvent::Kind kind, uint32_t player, uint32_t count, const char* name);
    // False when an unguaranteed message was refused: its sender's share or the queue is full.
    bool pushMessage(uint32_t from, bool guaranteed, const uint8_t* payload, int size);
    int queuedCount(uint32_t from) const;
};

}  // namespace platform
