/*
 * Runs a game session's networking on a thread of its own and gives the main thread calls that
 * hand work to it. Those calls queue a message or post a command under the lock, then write to an
 * eventfd that ends the thread's poll. Each pass of the loop sends queued messages, runs commands,
 * services the ENet link, reads discovery answers and checks timers. Results come back through
 * promises, a condition variable for joins, or the control and data queues that receive() empties.
 * The link and its peers are touched without the lock, so other threads must leave them alone
 * while the loop runs.
 */
#include "platform/session/SessionNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <future>

#include "platform/session/SessionAddress.h"
#include "platform/session/SessionNetworkState.h"

namespace platform {

namespace {

// An answer not renewed for longer than this is no longer listed, and its session may then be
// taken up from another source.
constexpr auto kAnswerLife = std::chrono::seconds(10);
// Answers held at once, and from one address. A host answers from its own port for its one
// session, so a source (address and port) holds one answer, the newest; a machine hosts a
// few sessions at most. A flood of answers from one or a few addresses then holds a few
// entries, and the other hosts' answers still find room.
constexpr size_t kHeldAnswers = 256;
constexpr size_t kHeldPerAddress = 8;
constexpr int kServiceMs = 5;  // how often the links are serviced while nothing arrives

void initEnetOnce() {
    // Initialization of a function's static runs once even when several threads arrive together,
    // so any number of networks share one ENet start.
    static const bool done = [] { return enet_initialize() == 0; }();
    (void)done;
}

// Returns a non-blocking socket, or -1 on failure, which enumerate and readDiscovery take as no
// discovery at all. Non-blocking matters because readDiscovery reads until the socket has nothing
// left.
int openDiscoverySocket() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // The port is left at zero, so the system picks a free one; hosts answer to the port the query
    // came from.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One discovery answer into the answers held (under the lock).
void holdAnswer(std::vector<HeldAnswer>& held, SessionCounters& counts, const FoundSession& found,
                SessionClock::time_point now) {
    auto fromSource = [&](const HeldAnswer& a) { return a.found.address == found.address && a.found.port == found.port; };
    auto same = std::find_if(held.begin(), held.end(),
                             [&](const HeldAnswer& a) { return a.found.info.instance == found.info.instance; });
    // An expired entry goes before the source check, so a session that moved can be heard again:
    // last heard 11 seconds ago at one address, it is held anew from the next.
    if (same != held.end() && now - same->lastSeen > kAnswerLife) {
        held.erase(same);
        same = held.end();
    }
    if (same != held.end()) {
        // A session answers from where it was first heard while it renews its answer there:
        // another source naming it would take its joins elsewhere.
        if (fromSource(*same)) {
            // Renewed in place, so a repeated answer does not change the order heldSessions gives.
            same->found = found;
            same->lastSeen = now;
        } else {
            ++counts.answersDropped;
        }
        return;
    }
    auto source = std::find_if(held.begin(), held.end(), fromSource);
    if (source != held.end()) {  // the source's next session takes the place of its last
        *source = {found, now, now};
        return;
    }
    auto fromAddress = [&] {
        return static_cast<size_t>(std::count_if(held.begin(), held.end(), [&](const HeldAnswer& a) {
            return a.found.address == found.address;
        }));
    };
    // Expired entries are cleared only when room is short, then both limits are tested again. With
    // eight held from one address a ninth is dropped, unless one of the eight has expired: then
    // seven remain and the new one goes in.
    if (held.size() >= kHeldAnswers || fromAddress() >= kHeldPerAddress)
        std::erase_if(held, [&](const HeldAnswer& a) { return now - a.lastSeen > kAnswerLife; });
    if (held.size() >= kHeldAnswers || fromAddress() >= kHeldPerAddress) {
        ++counts.answersDropped;
        return;
    }
    held.push_back({found, now, now});
}

}  // namespace

SessionNetwork::State::State(SessionProvider p) : provider(p) {}

const SessionProviderEntry* sessionProviders(int& count) {
    // Named so that the game's provider table tells them apart: the first by "TCP", the
    // second by "IPX", which it takes for the LAN kind.
    static const SessionProviderEntry entries[] = {
        {{{0x3a, 0x51, 0x0c, 0x6e, 0x91, 0x2f, 0x4b, 0x07, 0xa8, 0x5d, 0x11, 0xe4, 0x6b, 0x90, 0x02, 0xc1}},
         "Internet TCP/IP session over UDP", SessionProvider::internet},
        {{{0x3a, 0x51, 0x0c, 0x6e, 0x91, 0x2f, 0x4b, 0x07, 0xa8, 0x5d, 0x11, 0xe4, 0x6b, 0x90, 0x02, 0xc2}},
         "LAN session (IPX-style broadcast) over UDP", SessionProvider::lan},
    };
    // Must match the number of entries above; the table is static, so the returned pointer stays
    // valid.
    count = 2;
    return entries;
}

// ---- the main thread's side ----

SessionNetwork::SessionNetwork(SessionProvider provider) : state_(std::make_unique<State>(provider)) {
    initEnetOnce();
    State& s = *state_;
    s.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    s.discoveryFd = openDiscoverySocket();
    // Started last: the loop reads both descriptors without the lock, so they must be set before
    // it runs.
    s.thread = std::thread([&s] { s.run(); });
}

// Stops and joins the thread before anything it uses is freed. Destroying an ENet host sends no
// goodbye to its peers; leave() does that, so call it first if the other side should hear at once.
SessionNetwork::~SessionNetwork() {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.stop = true;
    }
    s.wake();
    if (s.thread.joinable()) s.thread.join();
    if (s.link) enet_host_destroy(s.link);
    if (s.discoveryFd >= 0) ::close(s.discoveryFd);
    if (s.wakeFd >= 0) ::close(s.wakeFd);
}

SessionProvider SessionNetwork::provider() const { return state_->provider; }

bool SessionNetwork::host(const SessionInfo& info, uint16_t port, const char* playerName, uint32_t& playerId) {
    State& s = *state_;
    std::promise<uint32_t> done;
    auto result = done.get_future();
    // The command may capture locals by reference because get() below holds this call until it has
    // run. A player id of 0 reports failure, as when a session is already open or the port cannot
    // be bound.
    s.post([&] { done.set_value(s.startHost(info, port, playerName) ? s.myId : 0); });
    playerId = result.get();
    return playerId != 0;
}

JoinOutcome SessionNetwork::join(uint32_t address, uint16_t port, const SessionId& application,
                                 const SessionId& instance, const char* playerName, uint32_t& playerId,
                                 int waitMs) {
    State& s = *state_;
    JoinRequest request;
    request.application = application;
    request.instance = instance;
    copyBoundedText(request.name, sizeof request.name, playerName);
    {
        std::unique_lock<std::mutex> hold(s.lock);
        // A session still open or a join under way must end first; leave() sets the role to ended.
        if (s.role != LinkRole::none && s.role != LinkRole::ended) return JoinOutcome::refused;
        // Set here rather than on the network thread, so a second join is refused at once and the
        // deadline counts from the call, not from when the command runs.
        s.role = LinkRole::joining;
        s.joinDone = false;
        s.joinStartedAt = SessionClock::now();
        s.joinWaitMs = waitMs;
        s.joinDeadline = s.joinStartedAt + std::chrono::milliseconds(waitMs);
    }
    // Everything is captured by value, since the bounded wait below can end before the command has
    // run.
    s.post([&s, address, port, request] { s.startJoin(address, port, request); });
    std::unique_lock<std::mutex> hold(s.lock);
    // The network thread ends the wait at its own deadline, however the host renews it; this
    // bound only guards against a thread that is gone.
    s.changed.wait_for(hold, std::chrono::milliseconds(std::max(waitMs, kJoinLineWaitMs) + 2000),
                       [&] { return s.joinDone; });
    if (!s.joinDone) {
        s.joinDone = true;
        s.joinResult = JoinOutcome::timedOut;
    }
    // The network thread stores myId before finishJoin marks the join as done under the lock, so
    // the id read here is the one from the welcome.
    playerId = s.joinResult == JoinOutcome::joined ? s.myId : 0;
    return s.joinResult;
}

// Takes effect at the next join, when startJoin binds to it. The address is in host byte order;
// with address and port both zero the system chooses.
void SessionNetwork::setLocalAddress(uint32_t address, uint16_t port) {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    s.localAddress = address;
    s.localPort = port;
}

// Only sends the queries and returns at once; answers are gathered by later passes of the loop and
// read with heldSessions. Addresses are in host byte order, and address 0 means broadcast.
void SessionNetwork::enumerate(uint32_t address, uint16_t port, const SessionId& application) {
    State& s = *state_;
    s.post([&s, address, port, application] {
        if (s.discoveryFd < 0) return;
        // A player who types a host's address means that host, however it hosts: an Internet
        // query to one address asks a LAN host there as well.
        const bool directed = address != 0 && s.provider == SessionProvider::internet;
        // readDiscovery filters answers by these, so a broadcast search has to set them back to
        // zero or it would still accept just the last host asked.
        s.directedAddress = directed ? address : 0;
        s.directedPort = directed ? port : 0;
        if (directed) {
            std::lock_guard<std::mutex> hold(s.lock);
            // Answers left from an earlier search would otherwise be listed beside the one host
            // now asked for.
            std::erase_if(s.held, [&](const HeldAnswer& a) { return a.found.address != address || a.found.port != port; });
        }
        std::vector<SessionProvider> asked = {s.provider};
        if (directed) asked.push_back(SessionProvider::lan);
        std::vector<uint32_t> targets = address ? std::vector<uint32_t>{address} : broadcastTargets();
        // One datagram goes out per provider and target: a directed Internet query sends two to
        // one address, a broadcast over three targets sends three.
        for (SessionProvider provider : asked) {
            DiscoveryQuery query;
            query.provider = provider;
            query.application = application;
            uint8_t bytes[kDiscoveryQuerySize];
            size_t size = writeDiscoveryQuery(query, bytes);
            for (uint32_t target : targets) {
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(target);
                to.sin_port = htons(port);
                ::sendto(s.discoveryFd, bytes, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
        }
    });
}

std::vector<FoundSession> SessionNetwork::heldSessions() {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    auto now = SessionClock::now();
    // Cleared here too, because holdAnswer removes old entries only when it needs the room or
    // hears the same session again.
    std::erase_if(s.held, [&](const HeldAnswer& a) { return now - a.lastSeen > kAnswerLife; });
    std::vector<FoundSession> out;
    // Read from the back, so the entry added last comes first.
    for (auto a = s.held.rbegin(); a != s.held.rend(); ++a) out.push_back(a->found);
    return out;
}

// True means the message is queued, not that it arrived. A recipient of 0 means all the other
// players.
bool SessionNetwork::send(uint32_t to, bool guaranteed, const void* data, int size) {
    State& s = *state_;
    // This limit also bounds the copies into the queue slot here and into the stack buffers of
    // flushOutgoing and relay.
    if (size <= 0 || size > kSessionMessageMax) return false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.role != LinkRole::host && s.role != LinkRole::joined) return false;
        OutgoingMessage* m = s.outgoing.pushSlot();
        if (!m) return false;
        m->to = to;
        m->guaranteed = guaranteed;
        m->size = size;
        std::memcpy(m->data, data, static_cast<size_t>(size));
    }
    s.wake();
    return true;
}

namespace {
// Undoes the count pushMessage made. The entry goes when its count reaches zero, so the list holds
// just the senders that have messages waiting.
void takeQueued(std::vector<std::pair<uint32_t, int>>& queued, uint32_t from) {
    auto at = std::find_if(queued.begin(), queued.end(), [&](const auto& q) { return q.first == from; });
    if (at != queued.end() && --at->second <= 0) queued.erase(at);
}
}  // namespace

// Takes one event, false when there is none to give. The control queue, with joins, departures and
// guaranteed messages in order, comes before the unguaranteed data.
bool SessionNetwork::receive(SessionEvent& event, bool takeMessages) {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.control.empty()) {
        // A message at the front also holds back the joins and departures behind it; skipping over
        // it would let a player's departure overtake what that player sent.
        if (!takeMessages && s.control.front().kind == SessionEvent::message) return false;
        event = s.control.front();
        s.control.pop_front();
        if (event.kind == SessionEvent::message) takeQueued(s.queuedFrom, event.player);
        return true;
    }
    if (s.data.empty() || !takeMessages) return false;
    event = s.data.front();
    s.data.pop();
    takeQueued(s.queuedFrom, event.player);
    return true;
}

uint32_t SessionNetwork::hostPlayerId() {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    // sharedHostId is the copy kept under the lock; the network thread uses hostId without it.
    return s.role == LinkRole::host || s.role == LinkRole::joined ? s.sharedHostId : 0;
}

bool SessionNetwork::playerName(uint32_t id, char* out, size_t size) {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    for (const PlayerEntry& p : s.players)
        if (p.id == id) {
            copyBoundedText(out, size, p.name);
            return true;
        }
    return false;
}

int SessionNetwork::playerCount() {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    return static_cast<int>(s.players.size());
}

// The filter is called on the network thread and outside the lock, so it must not rely on
// main-thread state. With none set, messages pass.
void SessionNetwork::setRelayFilter(RelayFilter filter) {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    s.filter = filter;
}

// Also called on the network thread without the lock. With none set, or when it names a kind out
// of range, the default budget applies.
void SessionNetwork::setRelayBudgets(RelayBudgetOf budgetOf) {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    s.budgetOf = budgetOf;
}

void SessionNetwork::dropPlayer(uint32_t id) {
    State& s = *state_;
    s.post([&s, id] {
        // Tested when the command runs, since the session may have ended after it was posted; an
        // id that has already left is ignored.
        if (s.role != LinkRole::host || !s.link) return;
        if (LinkPeer* p = s.peerById(id)) s.dropPeer(*p);
    });
}

// Blocks until the other side has acknowledged the end or lingerMs has passed, then closes the
// link. The session is over either way, and a new host or join may follow.
void SessionNetwork::leave(int lingerMs) {
    State& s = *state_;
    std::promise<void> done;
    auto result = done.get_future();
    s.post([&] {
        // Messages sent just before leaving are still in the outgoing queue; they must reach the
        // link before it starts to disconnect.
        s.flushOutgoing();
        if (s.link) {
            int open = 0;
            for (ENetPeer* p = s.link->peers; p < s.link->peers + s.link->peerCount; ++p)
                if (p->state != ENET_PEER_STATE_DISCONNECTED) {
                    // Unlike an immediate disconnect, this lets packets already queued for the
                    // peer go out first.
                    enet_peer_disconnect_later(p, 0);
                    ++open;
                }
            auto until = SessionClock::now() + std::chrono::milliseconds(lingerMs);
            ENetEvent event;
            while (open > 0 && SessionClock::now() < until) {
                int r = enet_host_service(s.link, &event, 10);
                if (r < 0) break;
                if (r > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) --open;
                // ENet hands a received packet to the caller, so even one that is ignored here
                // must be destroyed.
                if (r > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        }
        s.closeLink();
        done.set_value();
    });
    result.wait();
}

SessionCounters SessionNetwork::counters() {
    State& s = *state_;
    std::lock_guard<std::mutex> hold(s.lock);
    return s.counts;
}

// ---- the network thread ----

void SessionNetwork::State::wake() {
    // Without an eventfd the work still gets done, at the latest when the poll times out.
    if (wakeFd < 0) return;
    uint64_t one = 1;
    // An eventfd adds writes together, so many wakes before a pass cost one pass, which empties
    // the queues.
    ssize_t n = ::write(wakeFd, &one, sizeof one);
    (void)n;
}

void SessionNetwork::State::post(std::function<void()> command) {
    {
        std::lock_guard<std::mutex> hold(lock);
        commands.push_back(std::move(command));
    }
    wake();
}

void SessionNetwork::State::run() {
    for (;;) {
        pollfd fds[3];
        int n = 0;
        if (wakeFd >= 0) fds[n++] = {wakeFd, POLLIN, 0};
        if (discoveryFd >= 0) fds[n++] = {discoveryFd, POLLIN, 0};
        // The link is looked at anew on each pass, since commands and timers may replace or
        // destroy it. While it exists the poll is short, because ENet's resends and time-outs
        // advance only when it is serviced.
        if (link) fds[n++] = {link->socket, POLLIN, 0};
        ::poll(fds, static_cast<nfds_t>(n), link ? kServiceMs : 100);
        if (wakeFd >= 0) {
            uint64_t count;
            // Emptied before the queues are read: work posted after this raises the eventfd again
            // and the next poll returns at once, so none is left waiting.
            while (::read(wakeFd, &count, sizeof count) > 0) {
            }
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            if (stop) break;
        }
        // Messages and commands wait in separate queues, so a message queued before this point
        // goes out ahead of a command posted earlier.
        flushOutgoing();
        runCommands();
        serviceLink();
        readDiscovery();
        checkTimers();
        takeCounters();
    }
    // Commands still waiting are run so that no caller waits for ever.
    runCommands();
}

void SessionNetwork::State::runCommands() {
    for (;;) {
        std::function<void()> command;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (commands.empty()) return;
            command = std::move(commands.front());
            commands.pop_front();
        }
        // Run without the lock, which commands such as startHost and closeLink take themselves;
        // the mutex is not recursive, so holding it here would deadlock.
        command();
    }
}

// Empties the outgoing queue, locking for one message at a time so the main thread is not held up
// by the sends. A joiner sends everything to the host, which passes it on; the host relays
// directly.
void SessionNetwork::State::flushOutgoing() {
    for (;;) {
        OutgoingMessage m;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (outgoing.empty()) break;
            m = outgoing.front();
            outgoing.pop();
        }
        // With no link the message is discarded, so it cannot turn up in a later session.
        if (!link) continue;
        if (hostPeer) {
            if (role == LinkRole::joined && m.to != myId) {
                uint8_t bytes[kEnvelopeSize + kSessionMessageMax];
                // On the way to the host the envelope names the recipient; in what the host relays
                // it names the sender.
                writeEnvelope(m.to, bytes);
                std::memcpy(bytes + kEnvelopeSize, m.data, static_cast<size_t>(m.size));
                ENetPacket* packet = enet_packet_create(
                    bytes, kEnvelopeSize + static_cast<size_t>(m.size),
                    m.guaranteed ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
                // Guaranteed messages use channel 0 and the others channel 1. ENet takes over the
                // packet only when the send succeeds, so a failed one is destroyed here.
                if (packet && enet_peer_send(hostPeer, m.guaranteed ? 0 : 1, packet) != 0)
                    enet_packet_destroy(packet);
            }
        } else {
            relay(nullptr, m.to, m.guaranteed, m.data, m.size);
        }
    }
    // Sends now what was queued above, without waiting for the link's next service.
    if (link) enet_host_flush(link);
}

void SessionNetwork::State::readDiscovery() {
    if (discoveryFd < 0) return;
    uint8_t bytes[512];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        ssize_t n = ::recvfrom(discoveryFd, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // Ends the loop when nothing is left to read, and on any other socket error.
        if (n < 0) return;
        SessionProvider kind;
        FoundSession found;
        if (!readDiscoveryAnswer(bytes, static_cast<size_t>(n), kind, found.info)) continue;
        // Turned to host byte order, the form enumerate stores the directed address in and join
        // expects.
        found.address = ntohl(from.sin_addr.s_addr);
        found.port = ntohs(from.sin_port);
        // A query to one address asks for the session there and no other: on a machine that
        // hosts several, every answer comes from the same address.
        const bool asked = directedAddress != 0 ? found.address == directedAddress && found.port == directedPort
                                                : kind == provider;
        // A directed search accepts either provider's answer, since enumerate asked for both; a
        // broadcast search accepts its own provider's only.
        if (!asked || found.info.instance.isZero()) continue;
        auto now = SessionClock::now();
        std::lock_guard<std::mutex> hold(lock);
        holdAnswer(held, counts, found, now);
    }
}

void SessionNetwork::State::takeCounters() {
    if (!link) return;
    std::lock_guard<std::mutex> hold(lock);
    counts.bytesSent += link->totalSentData;
    counts.bytesReceived += link->totalReceivedData;
    counts.datagramsSent += link->totalSentPackets;
    counts.datagramsReceived += link->totalReceivedPackets;
    // ENet's totals are reset once added, so nothing is counted twice and its 32-bit counters do
    // not wrap.
    link->totalSentData = link->totalReceivedData = 0;
    link->totalSentPackets = link->totalReceivedPackets = 0;
}

// Frees the link but leaves the role to the caller. It takes the lock through takeCounters, so it
// must not be called with the lock held; without a link it does no harm.
void SessionNetwork::State::dropLink() {
    // Must come before the link is destroyed, or the traffic since the last pass would go
    // uncounted.
    takeCounters();
    if (link) enet_host_destroy(link);
    link = nullptr;
    hostPeer = nullptr;
    // The entries point at peers inside the destroyed link.
    peers.clear();
    linkEnded = false;
}

void SessionNetwork::State::closeLink() {
    dropLink();
    std::lock_guard<std::mutex> hold(lock);
    players.clear();
    lostFrom.clear();
    // A join still waiting is woken with a refusal instead of sitting out its whole wait.
    if (role == LinkRole::joining && !joinDone) {
        joinDone = true;
        joinResult = JoinOutcome::refused;
        changed.notify_all();
    }
    role = LinkRole::ended;
}

// The caller holds the lock. The queue has no bound here; hostReceive and joinerReceive test their
// limits before adding guaranteed messages.
void SessionNetwork::State::pushControl(SessionEvent::Kind kind, uint32_t player, uint32_t count, const char* name) {
    // A player who leaves takes the mark of lost messages along.
    if (kind == SessionEvent::playerLeft) std::erase(lostFrom, player);
    SessionEvent& e = control.emplace_back();
    e.kind = kind;
    e.guaranteed = true;
    e.player = player;
    e.playerCount = count;
    if (name) {
        // A name travels in the event's data, and size is its length without the terminator.
        copyBoundedText(reinterpret_cast<char*>(e.data), kPlayerNameSize, name);
        e.size = static_cast<int>(std::strlen(reinterpret_cast<char*>(e.data)));
    }
}

// The caller holds the lock. Guaranteed messages join the control queue; the others go to the data
// queue and are dropped, with false returned, when the sender is over its share or no slot is
// free.
bool SessionNetwork::State::pushMessage(uint32_t from, bool guaranteed, const uint8_t* payload, int size) {
    SessionEvent* e = nullptr;
    auto queued = std::find_if(queuedFrom.begin(), queuedFrom.end(), [&](const auto& q) { return q.first == from; });
    if (guaranteed) {
        e = &control.emplace_back();
    } else {
        // The count covers guaranteed messages as well, so a sender with many of those waiting
        // gets fewer places here.
        const bool overShare = queued != queuedFrom.end() && queued->second >= kSenderQueueShare;
        e = overShare ? nullptr : data.pushSlot();
        if (!e) {
            ++counts.messagesDropped;
            // One mark per sender is enough, however many messages in a row are lost.
            if (std::find(lostFrom.begin(), lostFrom.end(), from) == lostFrom.end()) lostFrom.push_back(from);
            return false;
        }
    }
    if (queued == queuedFrom.end())
        queuedFrom.emplace_back(from, 1);
    else
        ++queued->second;
    e->kind = SessionEvent::message;
    e->guaranteed = guaranteed;
    e->player = from;
    e->playerCount = 0;
    e->size = size;
    // Tells the receiver of a gap once: if a sender's second message is dropped, the third carries
    // the flag and the fourth does not. A guaranteed message leaves the mark for the next
    // unguaranteed one.
    e->afterLoss = !guaranteed && std::erase(lostFrom, from) > 0;
    std::memcpy(e->data, payload, static_cast<size_t>(size));
    return true;
}

}  // namespace platform

namespace platform {

int SessionNetwork::State::queuedCount(uint32_t from) const {
    for (const auto& q : queuedFrom)
        if (q.first == from) return q.second;
    return 0;
}

// Refills the bucket for the time passed and tells whether one message of this size fits, taking
// nothing. Messages and bytes are limited separately, each up to burstSeconds' worth.
bool RateBucket::has(const MessageBudget& budget, int size, SessionClock::time_point now) {
    const double fullMessages = double(budget.burstSeconds) * budget.messagesPerSecond;
    const double fullBytes = double(budget.burstSeconds) * budget.bytesPerSecond;
    if (!started) {
        // A negative startSeconds starts the bucket full. Otherwise it starts in part: with a
        // burst of 2 seconds at 10 messages a second, a startSeconds of 0.5 gives a quarter of 20,
        // so 5.
        const double part = startSeconds < 0.0 ? 1.0 : std::min(1.0, startSeconds / budget.burstSeconds);
        // The average message the budget allows, such as 100 bytes for 1000 bytes and 10 messages
        // a second. The bucket starts with at least one message and that many bytes, so a small
        // start does not refuse a first message of average size.
        const double messageBytes = budget.messagesPerSecond > 0 ? double(budget.bytesPerSecond) / budget.messagesPerSecond : 0.0;
        messages = std::min(fullMessages, std::max(1.0, fullMessages * part));
        bytes = std::min(fullBytes, std::max(messageBytes, fullBytes * part));
        if (last == SessionClock::time_point{} || last > now) last = now;  // else it fills from then
        started = true;
    }
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    // Half a second at 10 messages a second adds 5, up to the full amount; a time before the last
    // one adds nothing.
    if (seconds > 0.0) {
        messages = std::min(fullMessages, messages + seconds * budget.messagesPerSecond);
        bytes = std::min(fullBytes, bytes + seconds * budget.bytesPerSecond);
    }
    return messages >= 1.0 && bytes >= size;
}

// A refusal takes nothing, yet has() has already moved last to now. mayAnswer relies on that: a
// refused source still counts as heard from lately.
bool RateBucket::spend(const MessageBudget& budget, int size, SessionClock::time_point now) {
    if (!has(budget, size, now)) return false;
    messages -= 1.0;
    bytes -= size;
    return true;
}

}  // namespace platform
