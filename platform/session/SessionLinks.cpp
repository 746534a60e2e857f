// The links of a session on the network thread: the host's side (joins, relay, drops and the
// discovery answers on its own socket) and the joiner's side.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/session/SessionNetworkState.h"

namespace platform {

namespace {

// Room for refusals and joins in line beside 15 joiners: many addresses that join again and
// again each hold a slot or two, and the slots are shared between addresses when they run short.
constexpr size_t kHostPeerSlots = 128;
constexpr size_t kMaxPacket = 2048;
constexpr size_t kMaxWaitingData = 256 * 1024;
// Events taken from the links per service pass: past them the thread sends what is due, runs
// its timers and comes back, so no flood keeps it from the other links.
constexpr int kEventsPerService = 1024;
// Every datagram of a joined link, whatever its kind.
constexpr MessageBudget kLinkBudget{kBudgetKinds, 4000, 512 * 1024};
// Slots kept free for new joiners: past them links that have not joined within a handshake's
// time make room, so a burst of half-open connects cannot hold the slots.
constexpr size_t kSpareSlots = 8;
constexpr auto kHandshakeTime = std::chrono::milliseconds(250);
constexpr int kLinksGivenTime = 4;  // links of one address that have not joined, given it
// Discovery answers to one source (address and port: stations of one machine each ask from a
// socket of their own), and to all together, a second. The addresses heard from lately share
// all the answers equally, so the fresh ports of one address take no other address's part.
constexpr MessageBudget kAnswersPerSource{0, 5, 5 * static_cast<int>(kDiscoveryAnswerSize)};
constexpr MessageBudget kAnswersAll{0, 200, 200 * static_cast<int>(kDiscoveryAnswerSize)};
constexpr size_t kAnswerSources = 64;
constexpr auto kHeardLately = std::chrono::seconds(1);
// ENet starts a link's round-trip estimate at half a second and doubles the resend wait after
// each loss, so on a lossy link the handshake and the join request got only three or four
// tries before the join's time-out. Sessions run on LANs and near hosts: each link starts its
// estimate low, and ENet raises it from its measurements where the link is slower.
constexpr enet_uint32 kStartRoundTripMs = 50;
// A host takes no data on a link until it has the acknowledgement of its handshake, so the join
// request that carries it is refused, and ENet's resends of it back off. The joiner repeats the
// request at this pace until it is answered; the host ignores the repeats once it has joined.
constexpr auto kJoinRepeat = std::chrono::milliseconds(250);

// ENet doubles a reliable command's resend wait after every loss and ends the link once a
// command has gone unanswered for the link's time-out. Where half the round trips fail, a
// doubling wait gives a command seven or eight tries in those ten seconds, and ENet's own pings
// (sent whenever the other side was quiet for half a second) then end a link within a minute;
// the handshake (the connect request, and the host's answer, which only the joiner's
// acknowledgement ends) had three or four tries. The waits go no higher than this, so only a
// link that hears nothing for its whole time-out ends. A host's half-open link ends at the
// join's time-out; a joiner's join ends at its own deadline.
constexpr enet_uint32 kMaxResendWaitMs = 200;

void startRoundTripLow(ENetPeer* peer) {
    if (peer->roundTripTime <= kStartRoundTripMs) return;
    peer->roundTripTime = kStartRoundTripMs;
    peer->roundTripTimeVariance = 0;
}

void capResendWaits(ENetPeer* peer) {
    for (ENetListIterator at = enet_list_begin(&peer->sentReliableCommands);
         at != enet_list_end(&peer->sentReliableCommands); at = enet_list_next(at)) {
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(at);
        if (command->roundTripTimeout > kMaxResendWaitMs) command->roundTripTimeout = kMaxResendWaitMs;
    }
}

thread_local SessionNetwork::State* servicing = nullptr;

// The host is trusted with the game, never with this station's memory: a host past what it may
// make a joiner hold is left, and the session ends here as when the host goes.
void leaveHost(SessionNetwork::State& s, const char* why) {
    std::fprintf(stderr, "session: %s; this station leaves it\n", why);
    {
        std::lock_guard<std::mutex> hold(s.lock);
        ++s.counts.hostsLeft;
    }
    s.hostGone();
    enet_peer_disconnect_now(s.hostPeer, 0);
    s.linkEnded = true;
}

int ENET_CALLBACK interceptDiscovery(ENetHost* host, ENetEvent*) {
    if (!servicing) return 0;
    return servicing->answerQuery(host->receivedData, host->receivedDataLength, host->receivedAddress,
                                  host->socket)
               ? 1
               : 0;
}

void configurePeer(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, kSilentPeerMs, kSilentPeerMs);
    // The game measures its link by the gaps it sees: the transport never holds records back.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
}


ENetHost* createLink(const ENetAddress* bind, size_t peerSlots) {
    ENetHost* link = enet_host_create(bind, peerSlots, 2, 0, 0);
    if (!link) return nullptr;
    link->maximumPacketSize = kMaxPacket;
    link->maximumWaitingData = kMaxWaitingData;
    return link;
}

}  // namespace

void sendLinkBytes(ENetPeer* peer, const uint8_t* bytes, size_t size) {
    ENetPacket* packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

void SessionNetwork::State::serviceLink() {
    if (!link) return;
    // A free peer slot, which the next connect request takes, starts low too (ENet puts a slot
    // back to its defaults when a link ends); the other links' resends are kept frequent.
    for (size_t i = 0; i < link->peerCount; ++i) {
        ENetPeer& peer = link->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED) {
            startRoundTripLow(&peer);
            continue;
        }
        if (peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) enet_peer_timeout(&peer, 0, kJoinWaitMs, kJoinWaitMs);
        capResendWaits(&peer);
    }
    servicing = this;
    ENetEvent event;
    for (int taken = 0; taken < kEventsPerService && link && enet_host_service(link, &event, 0) > 0; ++taken) {
        if (hostPeer)
            joinerEvent(event);
        else
            hostEvent(event);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        // A link whose join failed or whose host is gone ends at once, before the main thread
        // can start the next join.
        if (linkEnded) dropLink();
    }
    servicing = nullptr;
    if (link && !hostPeer && role == LinkRole::host) clearHalfOpen();
    if (link) enet_host_flush(link);
}

void SessionNetwork::State::clearHalfOpen() {
    auto now = SessionClock::now();
    slotBusySince.resize(link->peerCount);
    size_t free = 0;
    for (size_t i = 0; i < link->peerCount; ++i) {
        if (link->peers[i].state == ENET_PEER_STATE_DISCONNECTED) {
            slotBusySince[i] = {};
            ++free;
        } else if (slotBusySince[i] == SessionClock::time_point{}) {
            slotBusySince[i] = now;
        }
    }
    if (free >= kSpareSlots) return;
    // The slots each address holds with links that have not joined (its joined players' slots
    // are no share of the free ones).
    std::vector<std::pair<uint32_t, int>> held;
    auto heldBy = [&](uint32_t address) -> int& {
        auto at = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == address; });
        return at != held.end() ? at->second : held.emplace_back(address, 0).second;
    };
    for (size_t i = 0; i < link->peerCount; ++i)
        if (link->peers[i].state != ENET_PEER_STATE_DISCONNECTED && !peers[i].joined) ++heldBy(link->peers[i].address.host);
    auto shortStayOf = [&](uint32_t address) {
        auto at = std::find_if(joinSources.begin(), joinSources.end(), [&](const JoinSource& j) { return j.host == address; });
        return at != joinSources.end() ? at->lastShortStay : SessionClock::time_point{};
    };
    // The address holding most gives up a link first: of its links, one that never asked to
    // join, the oldest, before its joins in line, the one that would come in last. A link is
    // given its handshake's time unless its address holds more than a few.
    auto cutsBefore = [&](size_t a, size_t b) {
        const uint32_t aHost = link->peers[a].address.host, bHost = link->peers[b].address.host;
        const int aHeld = heldBy(aHost), bHeld = heldBy(bHost);
        if (aHeld != bHeld) return aHeld > bHeld;
        if (peers[a].waiting != peers[b].waiting) return !peers[a].waiting;
        if (!peers[a].waiting) return slotBusySince[a] < slotBusySince[b];
        const auto aStay = shortStayOf(aHost), bStay = shortStayOf(bHost);
        return aStay != bStay ? aStay > bStay : peers[a].line > peers[b].line;
    };
    while (free < kSpareSlots) {
        size_t cut = link->peerCount;
        for (size_t i = 0; i < link->peerCount; ++i) {
            if (link->peers[i].state == ENET_PEER_STATE_DISCONNECTED || peers[i].joined) continue;
            if (now - slotBusySince[i] < kHandshakeTime && heldBy(link->peers[i].address.host) <= kLinksGivenTime) continue;
            if (cut == link->peerCount || cutsBefore(i, cut)) cut = i;
        }
        if (cut == link->peerCount) return;
        --heldBy(link->peers[cut].address.host);
        enet_peer_disconnect_now(&link->peers[cut], 0);
        peers[cut] = LinkPeer{};
        slotBusySince[cut] = {};
        ++free;
    }
}

void SessionNetwork::State::checkTimers() {
    auto now = SessionClock::now();
    bool late;
    {
        std::lock_guard<std::mutex> hold(lock);
        late = role == LinkRole::joining && link && now >= joinDeadline;
    }
    if (late) {
        finishJoin(JoinOutcome::timedOut);
        // The host hears the join go, so neither its line nor, should the welcome be on its
        // way, its session keeps a station that is gone.
        if (hostPeer) enet_peer_disconnect_now(hostPeer, 0);
        dropLink();
    }
    if (role == LinkRole::joining && link && hostPeer && joinSent && !toldInLine && now - joinSentAt >= kJoinRepeat) {
        uint8_t bytes[kJoinSize];
        sendLinkBytes(hostPeer, bytes, writeJoin(pendingJoin, bytes));
        joinSentAt = now;
    }
    if (role == LinkRole::host) {
        // A link that has not asked to join ends at a join's wait; a join in line, at the
        // longest a joiner waits on.
        for (LinkPeer& p : peers)
            if (p.peer && !p.joined &&
                now - p.since > std::chrono::milliseconds(p.waiting ? kJoinLineWaitMs : kJoinWaitMs)) {
                enet_peer_disconnect_now(p.peer, 0);
                p = LinkPeer{};
            }
        if (link) admitWaiting();
    }
}

// ---- host ----

bool SessionNetwork::State::startHost(const SessionInfo& hosted, uint16_t port, const char* name) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (role != LinkRole::none && role != LinkRole::ended) return false;
    }
    ENetAddress bind{};
    bind.host = ENET_HOST_ANY;
    bind.port = port;
    link = createLink(&bind, kHostPeerSlots);
    if (!link) return false;
    link->intercept = interceptDiscovery;
    peers.assign(link->peerCount, LinkPeer{});
    info = hosted;
    myId = randomPlayerId();
    hostId = myId;
    copyBoundedText(myName, sizeof myName, name);
    info.currentPlayers = 1;
    std::lock_guard<std::mutex> hold(lock);
    players.clear();
    PlayerEntry self;
    self.id = myId;
    copyBoundedText(self.name, sizeof self.name, name);
    players.push_back(self);
    sharedHostId = myId;
    role = LinkRole::host;
    return true;
}

bool SessionNetwork::State::answerQuery(const uint8_t* bytes, size_t size, const ENetAddress& from, int socket) {
    // Discovery datagrams all start so; no datagram of an ENet link to this host can.
    if (size < 3 || std::memcmp(bytes, "QRV", 3) != 0) return false;
    DiscoveryQuery query;
    if (role != LinkRole::host || !readDiscoveryQuery(bytes, size, query) || query.provider != provider ||
        !(query.application == info.application) || !mayAnswer(from))
        return true;
    uint8_t answer[kDiscoveryAnswerSize];
    ENetBuffer buffer;
    buffer.data = answer;
    buffer.dataLength = writeDiscoveryAnswer(provider, info, answer);
    enet_socket_send(socket, &from, &buffer, 1);
    return true;
}

bool SessionNetwork::State::mayAnswer(const ENetAddress& source) {
    auto now = SessionClock::now();
    const int size = static_cast<int>(kDiscoveryAnswerSize);
    auto refuse = [this] {
        std::lock_guard<std::mutex> hold(lock);
        ++counts.answersRefused;
        return false;
    };
    auto at = std::find_if(answerSources.begin(), answerSources.end(),
                           [&](const AnswerSource& a) { return a.host == source.host && a.port == source.port; });
    if (at == answerSources.end()) {
        if (answerSources.size() < kAnswerSources) {
            at = answerSources.emplace(answerSources.end());
        } else {  // the source heard from longest ago makes room
            at = std::min_element(answerSources.begin(), answerSources.end(),
                                  [](const AnswerSource& a, const AnswerSource& b) { return a.left.last < b.left.last; });
            *at = AnswerSource{};
        }
        at->host = source.host;
        at->port = source.port;
    }
    if (!at->left.spend(kAnswersPerSource, size, now)) return refuse();

    AnswerSource* address = nullptr;
    int heard = 0;
    for (AnswerSource& a : answerAddresses) {
        if (a.host == source.host) address = &a;
        if (a.left.started && now - a.left.last < kHeardLately) ++heard;
    }
    if (!address) {
        if (answerAddresses.size() < kAnswerSources) {
            address = &answerAddresses.emplace_back();
        } else {
            // Only an address that has not asked lately makes room: a crowd of fresh addresses
            // waits, and the ones already answered keep their part.
            auto idle = std::min_element(answerAddresses.begin(), answerAddresses.end(),
                                         [](const AnswerSource& a, const AnswerSource& b) { return a.left.last < b.left.last; });
            if (now - idle->left.last < kHeardLately) return refuse();
            *idle = AnswerSource{};
            address = &*idle;
        }
        address->host = source.host;
    }
    if (!(address->left.started && now - address->left.last < kHeardLately)) ++heard;
    const int part = std::max(1, kAnswersAll.messagesPerSecond / heard);
    if (!address->left.spend({0, part, part * size}, size, now)) return refuse();
    return answersLeft.spend(kAnswersAll, size, now) || refuse();
}

LinkPeer* SessionNetwork::State::peerOf(ENetPeer* peer) {
    if (!link || peer < link->peers || peer >= link->peers + link->peerCount) return nullptr;
    return &peers[static_cast<size_t>(peer - link->peers)];
}

LinkPeer* SessionNetwork::State::peerById(uint32_t id) {
    for (LinkPeer& p : peers)
        if (p.joined && p.id == id) return &p;
    return nullptr;
}

void SessionNetwork::State::hostEvent(ENetEvent& event) {
    LinkPeer* from = peerOf(event.peer);
    if (!from) return;
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (event.data != kLinkConnectWord) {
            enet_peer_disconnect_now(event.peer, 0);
            *from = LinkPeer{};
            return;
        }
        configurePeer(event.peer);
        *from = LinkPeer{};
        from->peer = event.peer;
        from->since = SessionClock::now();
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        if (from->peer) hostReceive(*from, event);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        hostLost(*from);
        break;
    default:
        break;
    }
}

void SessionNetwork::State::hostReceive(LinkPeer& from, ENetEvent& event) {
    LinkDatagram d;
    bool ok = readLinkDatagram(event.packet->data, event.packet->dataLength, d);
    if (!from.joined) {
        if (ok && d.kind == LinkKind::join) {
            if (!from.waiting) hostJoin(from, d.join);  // a repeat of a join in line changes nothing
        } else {  // a link that does not start with a join is not one of ours
            enet_peer_disconnect_now(from.peer, 0);
            from = LinkPeer{};
        }
        return;
    }
    auto now = SessionClock::now();
    if (!from.spent[kBudgetKinds].spend(kLinkBudget, static_cast<int>(event.packet->dataLength), now)) {
        dropPeer(from);
        return;
    }
    if (ok && d.kind == LinkKind::join) return;  // a repeat of the join already taken
    if (!ok || d.kind != LinkKind::message) {
        countMalformed(from);
        return;
    }
    RelayFilter check;
    RelayBudgetOf budgetOf;
    {
        std::lock_guard<std::mutex> hold(lock);
        check = filter;
        budgetOf = this->budgetOf;
    }
    MessageBudget budget = budgetOf ? budgetOf(d.payload, d.payloadSize) : kDefaultBudget;
    if (budget.kind < 0 || budget.kind >= kBudgetKinds) budget = kDefaultBudget;
    if (!from.spent[budget.kind].spend(budget, d.payloadSize, now)) {
        dropPeer(from);
        return;
    }
    RelayVerdict verdict = check ? check(from.id, d.payload, d.payloadSize) : RelayVerdict::pass;
    if (verdict == RelayVerdict::malformed) countMalformed(from);
    if (verdict != RelayVerdict::pass) return;
    const bool guaranteed = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
    // The host's main thread takes it: one station's share is bounded. Past it a guaranteed
    // message drops the station; an unguaranteed one is refused here only, and the others
    // still get it from the relay.
    if (guaranteed && (d.id == 0 || d.id == myId)) {
        std::unique_lock<std::mutex> hold(lock);
        if (queuedCount(from.id) >= kLinkQueueLimit) {
            hold.unlock();
            dropPeer(from);
            return;
        }
    }
    relay(&from, d.id, guaranteed, d.payload, d.payloadSize);
}

void SessionNetwork::State::hostLost(LinkPeer& from) {
    if (from.joined) {
        stayEnded(from);
        uint32_t id = from.id;
        uint32_t count;
        {
            std::lock_guard<std::mutex> hold(lock);
            std::erase_if(players, [&](const PlayerEntry& p) { return p.id == id; });
            count = static_cast<uint32_t>(players.size());
            info.currentPlayers = count;
            pushControl(SessionEvent::playerLeft, id, count, nullptr);
        }
        from = LinkPeer{};
        uint8_t bytes[kPlayerLeftSize];
        size_t size = writePlayerLeft(id, bytes);
        for (LinkPeer& p : peers)
            if (p.joined) sendLinkBytes(p.peer, bytes, size);
    }
    from = LinkPeer{};
}

void SessionNetwork::State::countMalformed(LinkPeer& from) {
    if (++from.malformed < kMalformedLimit) return;
    dropPeer(from);
}

void SessionNetwork::State::dropPeer(LinkPeer& from) {
    {
        std::lock_guard<std::mutex> hold(lock);
        ++counts.peersDropped;
    }
    ENetPeer* peer = from.peer;
    if (peer) barPortOf(*peer);
    hostLost(from);
    if (peer) enet_peer_disconnect_now(peer, 0);
}

void SessionNetwork::State::relay(const LinkPeer* from, uint32_t to, bool guaranteed, const uint8_t* payload,
                                  int size) {
    uint32_t sender = from ? from->id : myId;
    if (to == myId) {
        if (from) {
            std::lock_guard<std::mutex> hold(lock);
            pushMessage(sender, guaranteed, payload, size);
        }
        return;
    }
    LinkPeer* only = nullptr;
    if (to != 0) {
        only = peerById(to);
        if (!only || only == from) return;
    } else if (from) {
        std::lock_guard<std::mutex> hold(lock);
        pushMessage(sender, guaranteed, payload, size);
    }
    uint8_t bytes[kEnvelopeSize + kSessionMessageMax];
    writeEnvelope(sender, bytes);
    std::memcpy(bytes + kEnvelopeSize, payload, static_cast<size_t>(size));
    ENetPacket* packet =
        enet_packet_create(bytes, kEnvelopeSize + static_cast<size_t>(size),
                           guaranteed ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (!packet) return;
    for (LinkPeer& p : peers)
        if (p.joined && &p != from && (!only || &p == only)) enet_peer_send(p.peer, guaranteed ? 0 : 1, packet);
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

// ---- joiner ----

void SessionNetwork::State::startJoin(uint32_t address, uint16_t port, const JoinRequest& join) {
    if (link) dropLink();
    ENetAddress local{};
    {
        std::lock_guard<std::mutex> hold(lock);
        local.host = htonl(localAddress);
        local.port = localPort;
    }
    link = createLink(local.host || local.port ? &local : nullptr, 1);
    ENetAddress to{};
    to.host = htonl(address);
    to.port = port;
    hostPeer = link ? enet_host_connect(link, &to, 2, kLinkConnectWord) : nullptr;
    if (!hostPeer) {
        finishJoin(JoinOutcome::refused);
        dropLink();
        return;
    }
    link->intercept = interceptDiscovery;  // a joiner answers no query, but swallows them
    enet_peer_timeout(hostPeer, 0, kSilentPeerMs, kSilentPeerMs);
    startRoundTripLow(hostPeer);  // before the connect request is first sent
    pendingJoin = join;
    joinSent = false;
    toldInLine = false;
    copyBoundedText(myName, sizeof myName, join.name);
}

void SessionNetwork::State::finishJoin(JoinOutcome outcome) {
    std::lock_guard<std::mutex> hold(lock);
    if (role != LinkRole::joining) return;
    joinDone = true;
    joinResult = outcome;
    role = outcome == JoinOutcome::joined ? LinkRole::joined : LinkRole::ended;
    changed.notify_all();
}

void SessionNetwork::State::joinerEvent(ENetEvent& event) {
    if (event.peer != hostPeer) return;
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
        configurePeer(hostPeer);
        uint8_t bytes[kJoinSize];
        sendLinkBytes(hostPeer, bytes, writeJoin(pendingJoin, bytes));
        joinSent = true;
        joinSentAt = SessionClock::now();
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
        joinerReceive(event);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (role == LinkRole::joining)
            finishJoin(JoinOutcome::refused);
        else
            hostGone();
        linkEnded = true;
        break;
    default:
        break;
    }
}

void SessionNetwork::State::joinerReceive(ENetEvent& event) {
    LinkDatagram d;
    if (!readLinkDatagram(event.packet->data, event.packet->dataLength, d)) return;
    std::unique_lock<std::mutex> hold(lock);
    bool joining = role == LinkRole::joining;
    if (joining) {
        hold.unlock();
        if (d.kind == LinkKind::refusal) {
            finishJoin(d.refusal == JoinRefusal::full            ? JoinOutcome::full
                       : d.refusal == JoinRefusal::otherInstance ? JoinOutcome::noSession
                                                                 : JoinOutcome::refused);
            enet_peer_disconnect_now(hostPeer, 0);
            linkEnded = true;
        } else if (d.kind == LinkKind::inLine) {
            // The host has the join and lets it in when its turn comes: the wait goes on, a
            // whole join's wait from each notice (the host sends one a second).
            toldInLine = true;
            std::lock_guard<std::mutex> again(lock);
            const auto now = SessionClock::now();
            const auto longest = joinStartedAt + std::chrono::milliseconds(std::max(joinWaitMs, kJoinLineWaitMs));
            const auto renewed = now + std::chrono::milliseconds(std::max(joinWaitMs, kJoinWaitMs));
            joinDeadline = std::max(joinDeadline, std::min(renewed, longest));
        } else if (d.kind == LinkKind::welcome) {
            myId = d.welcome.yourId;
            hostId = d.welcome.hostId;
            {
                std::lock_guard<std::mutex> again(lock);
                players.assign(d.welcome.players, d.welcome.players + d.welcome.count);
                sharedHostId = hostId;
            }
            finishJoin(JoinOutcome::joined);
        }
        return;
    }
    if (role != LinkRole::joined) return;
    const bool guaranteed = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
    const bool queued = d.kind == LinkKind::playerJoined || d.kind == LinkKind::playerLeft ||
                        (d.kind == LinkKind::message && guaranteed);
    if (queued && control.size() >= static_cast<size_t>(kJoinerQueueLimit)) {
        hold.unlock();
        char why[96];
        std::snprintf(why, sizeof why, "the host sent more than %d messages that wait to be taken", kJoinerQueueLimit);
        leaveHost(*this, why);
        return;
    }
    switch (d.kind) {
    case LinkKind::message:
        pushMessage(d.id, guaranteed, d.payload, d.payloadSize);
        break;
    case LinkKind::playerJoined:
        if (d.id != myId && std::none_of(players.begin(), players.end(), [&](const PlayerEntry& p) { return p.id == d.id; })) {
            if (players.size() >= static_cast<size_t>(kMaxSessionPlayers)) {
                hold.unlock();
                leaveHost(*this, "the host announced more players than a session holds");
                return;
            }
            PlayerEntry entry;
            entry.id = d.id;
            std::memcpy(entry.name, d.name, sizeof entry.name);
            players.push_back(entry);
            pushControl(SessionEvent::playerJoined, d.id, d.playerCount, d.name);
        }
        break;
    case LinkKind::playerLeft:
        if (d.id != hostId && d.id != myId &&
            std::erase_if(players, [&](const PlayerEntry& p) { return p.id == d.id; }) > 0)
            pushControl(SessionEvent::playerLeft, d.id, static_cast<uint32_t>(players.size()), nullptr);
        break;
    default:
        break;
    }
}

void SessionNetwork::State::hostGone() {
    std::lock_guard<std::mutex> hold(lock);
    // Without the host there is no session: every other player leaves, the host last.
    for (const PlayerEntry& p : players)
        if (p.id != myId && p.id != hostId) pushControl(SessionEvent::playerLeft, p.id, 0, nullptr);
    if (hostId) pushControl(SessionEvent::playerLeft, hostId, 0, nullptr);
    players.clear();
    role = LinkRole::ended;
}

}  // namespace platform
