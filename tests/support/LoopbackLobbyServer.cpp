/*
 * Runs a lobby server on a thread of the test and, for tests of bad servers, a proxy in front of
 * it. The proxy pairs each client connection with one of its own to the server behind and copies
 * bytes both ways on a single thread. A complete request whose type has a rule turns its link:
 * from then on the client hears made-up bytes in paced chunks, while its requests still reach the
 * server behind. The test thread sets the rules under a mutex.
 */
#include "tests/support/LoopbackLobbyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"

// Listening comes before the thread, so the ports and any error are settled when the constructor
// returns. After a failed listen no thread is started.
LoopbackLobbyServer::LoopbackLobbyServer() {
    lobbyserver::LobbyServer::Options options;
    options.keptRequests = kKeptRequests;
    listening_ = server_.listen(options, error_);
    if (listening_) thread_ = std::thread([this] { server_.run(); });
}

LoopbackLobbyServer::~LoopbackLobbyServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

// ---- the misbehaving front ----


namespace {
// Misbehaviour goes out a little at a time, as a slow or broken server's would.
constexpr size_t kMisbehaviourChunk = 512;
constexpr int kPaceMs = 5;

int listenOnLoopback(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // sin_port stays 0, so bind picks a free port and getsockname reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

int connectLoopback(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Low byte first: 77 becomes 4D 00 00 00. The record must hold at least 4 bytes from at on.
void storeCode(std::string& record, size_t at, int32_t code) {
    for (int i = 0; i < 4; ++i) record[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(code) >> (8 * i));
}

// A listed room of an endless list, the n-th.
template <typename Record>
std::string endlessRoom(uint32_t n) {
    Record r{};
    r.kind = kRoomKindOpen;
    std::snprintf(r.title, sizeof r.title, "endless %u", n);
    std::snprintf(r.hostAddress, sizeof r.hostAddress, "127.0.0.1");
    r.maxPlayers = 8;
    r.players = 1;
    unsigned char bytes[kLobbyMaxReplySize] = {};
    writeRecord(r, bytes);
    return std::string(reinterpret_cast<char*>(bytes), kRecordSize<Record>);
}

// One record of a reply that never ends the wait for it: an item of a list (code 0), an
// account reply with a code no page knows, an account query reply that is not there.
std::string endlessRecord(int32_t type, uint32_t n) {
    // misbehaveOn appends these until a chunk is full, so each case must give at least one byte or
    // that loop would not end.
    switch (type) {
    case LOBBY_GAME_ROOM_LIST: return endlessRoom<GameRoomRecord>(n);
    case LOBBY_LADDER_ROOM_LIST: return endlessRoom<LadderRoomRecord>(n);
    case LOBBY_RANKING_PAGE: {
        RankingEntry r{};
        std::snprintf(r.name, sizeof r.name, "endless%u", n);
        unsigned char bytes[kLobbyMaxReplySize] = {};
        writeRankingEntry(r, bytes);
        return std::string(reinterpret_cast<char*>(bytes), kRankingEntrySize);
    }
    case LOBBY_ACCOUNT_QUERY:  // its first byte 0: no reply yet
        return std::string(kAccountQueryReplySize, '\0');
    default: {  // room-open, login, new account: a code that none of them knows
        std::string record(lobbyReplyRecordSize(type), '\0');
        storeCode(record, 0, 77);
        return record;
    }
    }
}
}  // namespace

MisbehavingLobbyServer::MisbehavingLobbyServer() {
    if (!behind_.listening()) {
        error_ = behind_.error();
        return;
    }
    for (int i = 0; i < 2; ++i) {
        listeners_[i] = listenOnLoopback(ports_[i]);
        if (listeners_[i] < 0) {
            error_ = std::string("front: ") + std::strerror(errno);
            return;
        }
    }
    listening_ = true;
    thread_ = std::thread([this] { run(); });
}

MisbehavingLobbyServer::~MisbehavingLobbyServer() {
    // The thread must be gone before the links and listeners it polls are closed; it sees stop_
    // within about one poll.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (Link& link : links_) close(link);
    for (int fd : listeners_)
        if (fd >= 0) ::close(fd);
}

void MisbehavingLobbyServer::misbehave(int32_t type, Misbehaviour how) {
    if (how == Misbehaviour::silent) {  // the server behind leaves it unanswered; the link goes on
        lobbyserver::LobbyServer::Script s;
        s.type = type;
        s.noReply = true;
        s.times = 1 << 30;
        behind_->script(s);
        return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    rules_[type] = how;
}

void MisbehavingLobbyServer::close(Link& link) {
    if (link.client >= 0) ::close(link.client);
    if (link.server >= 0) ::close(link.server);
    link.client = link.server = -1;
}

void MisbehavingLobbyServer::accept(int listener, int channel) {
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = connectLoopback(channel == lobbyserver::LobbyServer::kGameChannel ? behind_.gamePort() : behind_.ladderPort());
    if (server < 0) {
        ::close(client);
        return;
    }
    Link link;
    link.client = client;
    link.server = server;
    link.channel = channel;
    links_.push_back(std::move(link));
}

bool MisbehavingLobbyServer::fromClient(Link& link) {
    char buffer[4096];
    const ssize_t n = ::recv(link.client, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // Forwarded before it is looked at, so the server behind also receives the requests misbehaved
    // on. MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that could end the
    // test.
    if (::send(link.server, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) return false;
    // Each whole request: its type says whether the link misbehaves from it on.
    link.request.append(buffer, static_cast<size_t>(n));
    // One read may bring several requests or part of one. With a whole size of 24 and 30 bytes
    // held, 24 are cut off and the other 6 wait for more, unless they are a whole request
    // themselves.
    while (link.request.size() >= kLobbyTypeSize) {
        int32_t type = 0;
        for (int i = 0; i < 4; ++i) type |= static_cast<int32_t>(static_cast<uint8_t>(link.request[static_cast<size_t>(i)])) << (8 * i);
        const size_t whole = kLobbyTypeSize + lobbyRequestBodySize(type);
        if (link.request.size() < whole) break;
        link.request.erase(0, whole);
        if (link.misbehaving) continue;
        std::lock_guard<std::mutex> hold(lock_);
        auto rule = rules_.find(type);
        if (rule == rules_.end()) continue;
        link.misbehaving = true;
        link.how = rule->second;
        link.type = type;
    }
    return true;
}

// Reading goes on after the link has turned, or the server behind would fill its socket with
// answers nobody takes. fromClient runs first on the same thread, so the answer to the turning
// request is dropped too.
bool MisbehavingLobbyServer::fromServer(Link& link) {
    char buffer[4096];
    const ssize_t n = ::recv(link.server, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // Once misbehaving, the loopback server's answers go nowhere.
    if (!link.misbehaving && ::send(link.client, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) return false;
    return true;
}

void MisbehavingLobbyServer::misbehaveOn(Link& link) {
    if (!link.misbehaving) return;
    if (link.pending.empty()) {
        if (link.how == Misbehaviour::garbage) {
            link.pending.resize(kMisbehaviourChunk);
            for (char& c : link.pending) {
                // A linear congruential step modulo 2^32; the top byte is used because the low
                // bits of such a generator repeat quickly.
                noise_ = noise_ * 1664525u + 1013904223u;
                c = static_cast<char>(noise_ >> 24);
            }
        } else {
            // Whole records only, so a chunk may pass 512 bytes: with 100-byte records the first
            // holds numbers 0 to 5, and once its 600 bytes are out the next starts at 600.
            for (uint32_t i = 0; link.pending.size() < kMisbehaviourChunk; ++i)
                link.pending += endlessRecord(link.type, static_cast<uint32_t>(misbehaved_ + i));
        }
    }
    // A client that does not read must not hold up the other links. What was not taken stays in
    // pending, so records continue unbroken across sends.
    const ssize_t n = ::send(link.client, link.pending.data(), link.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
        link.pending.erase(0, static_cast<size_t>(n));
        misbehaved_ += static_cast<size_t>(n);
    }
}

void MisbehavingLobbyServer::run() {
    auto nextPace = std::chrono::steady_clock::now();
    while (!stop_) {
        // After the two listeners, link k has its client at 2 + 2k and its server at 3 + 2k.
        std::vector<pollfd> fds = {{listeners_[0], POLLIN, 0}, {listeners_[1], POLLIN, 0}};
        for (const Link& link : links_) {
            fds.push_back({link.client, POLLIN, 0});
            fds.push_back({link.server, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), kPaceMs);
        if (fds[0].revents & POLLIN) accept(listeners_[0], lobbyserver::LobbyServer::kGameChannel);
        if (fds[1].revents & POLLIN) accept(listeners_[1], lobbyserver::LobbyServer::kLadderChannel);
        // Links accepted just now have no entry in fds and wait for the next turn: with two polled
        // links i takes 0 and 2, and the bound stops it at 4.
        for (size_t i = 0; i + 2 < fds.size() && i / 2 < links_.size(); i += 2) {
            Link& link = links_[i / 2];
            bool open = true;
            if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) open = fromClient(link);
            if (open && (fds[i + 3].revents & (POLLIN | POLLHUP | POLLERR))) open = fromServer(link);
            if (!open) close(link);
        }
        if (std::chrono::steady_clock::now() >= nextPace) {
            // Advanced by the step and not set to now, so a late turn is made up for by the next
            // ones.
            nextPace += std::chrono::milliseconds(kPaceMs);
            for (Link& link : links_)
                if (link.client >= 0) misbehaveOn(link);
        }
        // Only after the loops, since links_ must keep the order fds was built in.
        std::erase_if(links_, [](const Link& link) { return link.client < 0; });
    }
}
