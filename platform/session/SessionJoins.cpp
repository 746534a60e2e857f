// The host's joins: the line that joins wait in, the bounds that let them in, and the bars a
// dropped station leaves on its port and address.
#include <algorithm>
#include <cstring>

#include "platform/session/SessionNetworkState.h"

namespace platform {

namespace {

// Joins wait in line until the session and their address each have one left: eight at once,
// then two a second for the session, and a whole session's at once, then one a second, for each
// address, so that many addresses buy no more joins than a few. None is refused for these
// bounds. The line is shared between addresses: the joins of an address whose stations stayed
// go first, in the order they came, and an address whose station left or was dropped soon after
// it got in goes behind the others, behind them all once more after each such stay, so that
// addresses that join and leave on and on take turns among themselves and an honest joiner
// comes next. A join in line is told so once a second and waits on (the fifteen joiners of a
// full session all get in within four seconds, inside their own wait).
// A station dropped for what it sent leaves its port refused for a while, twice as long for each
// drop that follows the one before within a minute; drops from several ports of one address make
// the address's joins wait a moment after each, so that a station behind the same address still
// gets in.
constexpr MessageBudget kJoinsPerAddress{0, 1, 1, kMaxSessionPlayers};
constexpr MessageBudget kSessionJoins{0, 2, 2, 4};
// A stay shorter than this marks its address: fifteen stations that each stay longer cannot
// come and go faster than the session's joins.
constexpr auto kShortStay = std::chrono::seconds(10);
constexpr auto kInLineNotice = std::chrono::seconds(1);
constexpr auto kDropWait = std::chrono::seconds(5);
constexpr auto kLongestDropWait = std::chrono::seconds(60);
constexpr auto kDropMemory = std::chrono::seconds(60);
constexpr int kPortsBeforeHold = 3;
constexpr auto kAddressHold = std::chrono::seconds(1);
constexpr size_t kJoinSources = 256;
// A newly joined station starts with this much of each of its budgets, not their whole burst:
// a station that floods at once and is dropped has sent little, however often it comes back.
// An honest station sends a few records at its start, and its budgets fill at their rates.
constexpr double kNewcomerSeconds = 0.05;

}  // namespace

bool JoinSource::barsAnything(SessionClock::time_point now) const {
    if (heldUntil > now) return true;
    for (const DroppedPort& p : ports)
        if (p.drops > 0 && (p.barredUntil > now || now - p.lastDrop < kDropMemory)) return true;
    return false;
}

JoinSource& SessionNetwork::State::joinSourceOf(uint32_t address, SessionClock::time_point now) {
    auto at = std::find_if(joinSources.begin(), joinSources.end(), [&](const JoinSource& j) { return j.host == address; });
    if (at == joinSources.end()) {
        if (joinSources.size() < kJoinSources) {
            at = joinSources.emplace(joinSources.end());
        } else {  // the address heard from longest ago makes room, one that bars a port last
            at = std::min_element(joinSources.begin(), joinSources.end(), [&](const JoinSource& a, const JoinSource& b) {
                const bool aBars = a.barsAnything(now), bBars = b.barsAnything(now);
                return aBars != bBars ? bBars : a.lastSeen < b.lastSeen;
            });
            *at = JoinSource{};
        }
        at->host = address;
    }
    at->lastSeen = now;
    return *at;
}

void SessionNetwork::State::hostJoin(LinkPeer& from, const JoinRequest& join) {
    const auto now = SessionClock::now();
    JoinRefusal why = JoinRefusal::refused;
    bool refuse = true;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!(join.application == info.application)) {
            why = JoinRefusal::refused;
        } else if (!(join.instance == info.instance)) {
            why = JoinRefusal::otherInstance;
        } else if (players.size() >= std::min<size_t>(info.maxPlayers, kMaxSessionPlayers)) {
            why = JoinRefusal::full;
        } else {
            const JoinSource& source = joinSourceOf(from.peer->address.host, now);
            const bool barred = std::any_of(std::begin(source.ports), std::end(source.ports), [&](const DroppedPort& p) {
                return p.drops > 0 && p.port == from.peer->address.port && now < p.barredUntil;
            });
            if (barred)
                ++counts.joinsRefused;
            else
                refuse = false;
        }
    }
    if (refuse) {
        refuseJoin(from, why);
        return;
    }
    from.waiting = true;
    from.request = join;
    from.line = ++joinLine;
    admitWaiting();
}

void SessionNetwork::State::refuseJoin(LinkPeer& from, JoinRefusal why) {
    uint8_t bytes[kRefusalSize];
    sendLinkBytes(from.peer, bytes, writeRefusal(why, bytes));
    enet_peer_disconnect_later(from.peer, 0);
    from = LinkPeer{};
}

void SessionNetwork::State::admitWaiting() {
    const auto now = SessionClock::now();
    struct Waiting {
        LinkPeer* peer;
        JoinSource* source;
    };
    std::vector<Waiting> line;
    for (LinkPeer& p : peers)
        if (p.peer && p.waiting) line.push_back({&p, nullptr});
    if (line.empty()) return;
    // The sources are looked up first: a lookup may make room in the table, and so move records.
    for (Waiting& w : line) joinSourceOf(w.peer->peer->address.host, now);
    for (Waiting& w : line) {
        auto at = std::find_if(joinSources.begin(), joinSources.end(),
                               [&](const JoinSource& j) { return j.host == w.peer->peer->address.host; });
        if (at != joinSources.end()) w.source = &*at;
    }
    std::erase_if(line, [](const Waiting& w) { return !w.source; });  // waits for the next round
    std::sort(line.begin(), line.end(), [](const Waiting& a, const Waiting& b) {
        return a.source->lastShortStay != b.source->lastShortStay ? a.source->lastShortStay < b.source->lastShortStay
                                                                  : a.peer->line < b.peer->line;
    });
    bool sessionOpen = true;
    for (Waiting& w : line) {
        LinkPeer& p = *w.peer;
        bool full;
        {
            std::lock_guard<std::mutex> hold(lock);
            full = players.size() >= std::min<size_t>(info.maxPlayers, kMaxSessionPlayers);
        }
        if (full) {
            refuseJoin(p, JoinRefusal::full);
            continue;
        }
        sessionOpen = sessionOpen && sessionJoins.has(kSessionJoins, 0, now);
        if (sessionOpen && now >= w.source->heldUntil && w.source->joins.spend(kJoinsPerAddress, 0, now)) {
            sessionJoins.spend(kSessionJoins, 0, now);
            admit(p);
            continue;
        }
        if (!p.waitCounted) {
            p.waitCounted = true;
            std::lock_guard<std::mutex> hold(lock);
            ++counts.joinsWaited;
        }
        if (p.toldInLineAt == SessionClock::time_point{} || now - p.toldInLineAt >= kInLineNotice) tellInLine(p, now);
    }
}

void SessionNetwork::State::tellInLine(LinkPeer& from, SessionClock::time_point now) {
    uint8_t bytes[kInLineSize];
    sendLinkBytes(from.peer, bytes, writeInLine(bytes));
    from.toldInLineAt = now;
}

void SessionNetwork::State::stayEnded(const LinkPeer& from) {
    const auto now = SessionClock::now();
    if (!from.peer || now - from.joinedAt >= kShortStay) return;
    joinSourceOf(from.peer->address.host, now).lastShortStay = now;
}

void SessionNetwork::State::admit(LinkPeer& from) {
    std::unique_lock<std::mutex> hold(lock);
    uint32_t id = 0;
    while (id == 0 || std::any_of(players.begin(), players.end(), [&](const PlayerEntry& p) { return p.id == id; }))
        id = randomPlayerId();
    PlayerEntry entry;
    entry.id = id;
    copyBoundedText(entry.name, sizeof entry.name, from.request.name);
    players.push_back(entry);
    uint32_t count = static_cast<uint32_t>(players.size());
    info.currentPlayers = count;
    Welcome welcome;
    welcome.yourId = id;
    welcome.hostId = myId;
    welcome.count = static_cast<int>(players.size());
    std::copy(players.begin(), players.end(), welcome.players);
    pushControl(SessionEvent::playerJoined, id, count, entry.name);
    hold.unlock();

    uint8_t bytes[kWelcomeMaxSize];
    sendLinkBytes(from.peer, bytes, writeWelcome(welcome, bytes));
    uint8_t announce[kPlayerJoinedSize];
    size_t size = writePlayerJoined(entry, count, announce);
    for (LinkPeer& p : peers)
        if (p.joined) sendLinkBytes(p.peer, announce, size);
    from.joined = true;
    from.waiting = false;
    from.id = id;
    std::memcpy(from.name, entry.name, sizeof from.name);
    const auto now = SessionClock::now();
    from.joinedAt = now;
    for (int kind = 0; kind < kBudgetKinds; ++kind) {
        from.spent[kind].startSeconds = kNewcomerSeconds;
        from.spent[kind].last = now;
    }
}

void SessionNetwork::State::barPortOf(const ENetPeer& peer) {
    auto now = SessionClock::now();
    JoinSource& source = joinSourceOf(peer.address.host, now);
    // Its port's record, else the one dropped longest ago makes room.
    DroppedPort* port = std::find_if(std::begin(source.ports), std::end(source.ports),
                                     [&](const DroppedPort& p) { return p.drops > 0 && p.port == peer.address.port; });
    if (port == std::end(source.ports)) {
        port = std::min_element(std::begin(source.ports), std::end(source.ports),
                                [](const DroppedPort& a, const DroppedPort& b) { return a.lastDrop < b.lastDrop; });
        *port = DroppedPort{};
        port->port = peer.address.port;
    }
    port->drops = port->drops > 0 && now - port->lastDrop < kDropMemory ? port->drops + 1 : 1;
    port->lastDrop = now;
    auto wait = kDropWait;
    for (int i = 1; i < port->drops && wait < kLongestDropWait; ++i) wait *= 2;
    port->barredUntil = std::max(port->barredUntil, now + std::min<SessionClock::duration>(wait, kLongestDropWait));
    const auto droppedLately = std::count_if(std::begin(source.ports), std::end(source.ports), [&](const DroppedPort& p) {
        return p.drops > 0 && now - p.lastDrop < kDropMemory;
    });
    if (droppedLately >= kPortsBeforeHold) source.heldUntil = now + kAddressHold;
}

}  // namespace platform
