#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/session/SessionWire.h"

// The session transport: one station's links to the others of a session, on ENet. A network
// thread owns the links and the discovery socket, so links stay alive (and a host relays)
// while the main thread is busy; the main thread exchanges messages with it through fixed
// queues. The session is a star: joiners link to the host, which relays every message that is
// not for it, stamped with the sender's id. Guaranteed messages travel reliably on channel 0,
// the others unsequenced on channel 1; a message for all players never returns to its sender.
namespace platform {

// A session found by discovery, and where its answer came from.
struct FoundSession {
    SessionInfo info;
    uint32_t address = 0;
    uint16_t port = 0;
};

// What the main thread takes from the network thread.
struct SessionEvent {
    enum Kind : uint8_t { playerJoined, playerLeft, message };
    Kind kind = message;
    bool guaranteed = false;
    uint32_t player = 0;       // joined, left: that player; message: its sender
    uint32_t playerCount = 0;  // joined: the players of the session with the newcomer
    int size = 0;              // message: its bytes
    // message: unguaranteed messages of the same sender were refused here just before it (a
    // full queue or share), so a gap in its numbering is this station's own, not the link's.
    bool afterLoss = false;
    uint8_t data[kSessionMessageMax] = {};
};

// The providers this platform offers, each with a fixed id and a name.
struct SessionProviderEntry {
    SessionId guid;
    const char* name;
    SessionProvider kind;
};
const SessionProviderEntry* sessionProviders(int& count);

enum class JoinOutcome { joined, full, noSession, timedOut, refused };

// The host's verdict on a message a joiner sent, made on the network thread before the host
// takes or relays it: malformed ones count against the sender, which is dropped after 8.
enum class RelayVerdict { pass, drop, malformed };
using RelayFilter = RelayVerdict (*)(uint32_t sender, const uint8_t* data, int size);

// What one station may send the host in a second of one kind of message; it may spend
// burstSeconds' worth at once. A station past any of its budgets is dropped, however valid its
// messages. Kinds run from 0 to kBudgetKinds - 1.
struct MessageBudget {
    int kind = 0;
    int messagesPerSecond = 0;
    int bytesPerSecond = 0;
    int burstSeconds = 2;
};
inline constexpr int kBudgetKinds = 4;
using RelayBudgetOf = MessageBudget (*)(const uint8_t* data, int size);
// Without a budget of its kind, every message of a station shares this one.
inline constexpr MessageBudget kDefaultBudget{0, 2000, 256 * 1024};

struct SessionCounters {
    uint64_t bytesSent = 0;  // UDP payload bytes of the links (ENet's counters)
    uint64_t bytesReceived = 0;
    uint64_t datagramsSent = 0;
    uint64_t datagramsReceived = 0;
    uint64_t messagesDropped = 0;  // unguaranteed messages refused by a full queue or share
    uint64_t peersDropped = 0;     // joiners dropped for malformed messages, a flood or their gaps
    uint64_t joinsRefused = 0;     // joins refused from the port of a dropped station
    uint64_t joinsWaited = 0;      // joins that waited in line for the session's or their address's bound
    uint64_t answersRefused = 0;   // discovery queries left unanswered by the answer budgets
    uint64_t answersDropped = 0;   // discovery answers not held: their address holds its share, or the session is held from elsewhere
    uint64_t hostsLeft = 0;        // a joiner left its host for what the host made it hold
};

inline constexpr int kDataQueueSize = 2048;
inline constexpr int kSilentPeerMs = 10000;  // a link that hears nothing this long is lost
inline constexpr int kJoinWaitMs = 5000;
// A join the host keeps in line, and says so, waits on past its own wait, up to this in all.
inline constexpr int kJoinLineWaitMs = 30000;
inline constexpr int kMalformedLimit = 8;
// The host's messages from one station that wait for the main thread at most; a guaranteed one
// past it drops the station.
inline constexpr int kLinkQueueLimit = 256;
// What a joiner's host may make it hold: the joins, leaves and guaranteed messages waiting for
// the main thread (an honest host relays a few hundred a second at most, which the main thread
// takes every pass), and the players of the session. Past either the joiner leaves the session.
inline constexpr int kJoinerQueueLimit = 4096;
// Unguaranteed messages of one sender that wait for the main thread at most, at every station:
// past it they are refused, so no sender's flood takes the queue from the others'.
inline constexpr int kSenderQueueShare = kDataQueueSize / kMaxSessionPlayers;

class SessionNetwork {
public:
    // Starts the network thread and the discovery socket; links are made by host or join.
    explicit SessionNetwork(SessionProvider provider);
    ~SessionNetwork();  // links reset at once; call leave first for an orderly end
    SessionNetwork(const SessionNetwork&) = delete;
    SessionNetwork& operator=(const SessionNetwork&) = delete;

    SessionProvider provider() const;

    // Listens on port as the host of the session info describes; the host's own player gets
    // an id. False when a session exists or the port cannot be had.
    bool host(const SessionInfo& info, uint16_t port, const char* playerName, uint32_t& playerId);

    // Links to the host at address:port and asks to join that instance; waits at most waitMs,
    // renewed while the host says the join waits in line, up to kJoinLineWaitMs in all.
    JoinOutcome join(uint32_t address, uint16_t port, const SessionId& application, const SessionId& instance,
                     const char* playerName, uint32_t& playerId, int waitMs = kJoinWaitMs);

    // The local address and port (host order; 0: any) the links of later joins are bound to,
    // for a machine with several addresses.
    void setLocalAddress(uint32_t address, uint16_t port);

    // Sends the discovery query to one address, or (address 0) to every broadcast target.
    // Answers are gathered by the network thread.
    void enumerate(uint32_t address, uint16_t port, const SessionId& application);

    // The answers held, each session once (newest first seen first); one not renewed within
    // 10 s is forgotten. A source (address and port) holds one answer, an address 8.
    std::vector<FoundSession> heldSessions();

    // To one player, or to all others (to 0). False without a session or with a full queue.
    bool send(uint32_t to, bool guaranteed, const void* data, int size);

    // The next event: joins, leaves and guaranteed messages first, in order, then the
    // unguaranteed messages. False when nothing waits; with takeMessages false, also when the
    // next event is a message (it stays queued).
    bool receive(SessionEvent& event, bool takeMessages = true);

    // The host's player id (this station's own when it hosts); 0 without a session.
    uint32_t hostPlayerId();

    // The name a player joined with; false for an id not in the session.
    bool playerName(uint32_t id, char* out, size_t size);
    int playerCount();

    void setRelayFilter(RelayFilter filter);
    void setRelayBudgets(RelayBudgetOf budgetOf);

    // The host drops a joined player whose link fails it (as one that floods): its address
    // waits before it may join again. Does nothing for an id not joined here.
    void dropPlayer(uint32_t id);

    // Ends this station's part: what is queued is sent, then the links close. Waits at most
    // lingerMs for the others to acknowledge.
    void leave(int lingerMs);

    SessionCounters counters();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
