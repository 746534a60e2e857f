/*
 * Serves both listeners and their client links from one poll loop in run(). Bytes read from a link
 * pass through its LobbyRequestReader to answer(), which queues the reply as chunks with due
 * times, and writeTo() sends them in order. Failed, idle and finished links are closed at the end
 * of a pass. mutex_ guards the links, scripts and state shared with other threads and is free
 * while poll() waits; a byte in a pipe ends that wait when another thread wants something.
 * listen() has to come before run(), which otherwise has no listener to poll.
 */
#include "tools/qorvlobby/LobbyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace lobbyserver {

namespace {
// Reads and accepts a link gets in one pass of the loop, so that a busy one never keeps the
// others waiting.
constexpr int kReadsPerPass = 16;
constexpr int kAcceptsPerPass = 64;

// A steady clock, so that setting the system time neither expires links nor delays replies.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Returns a listening descriptor, or -1 with the reason. It is non-blocking, so accept() can take
// connections until none is left. For port 0 the system picks one, and getsockname reads it back
// into bound.
int openListener(const std::string& address, uint16_t port, uint16_t& bound, std::string& error) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    int one = 1;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t len = sizeof at;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, LobbyServer::kListenBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) != 0) {
        // The message is built before the close, which could change errno.
        error = "port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    bound = ntohs(at.sin_port);
    return fd;
}
}  // namespace

LobbyServer::LobbyServer() {
    int fds[2];
    // Non-blocking at both ends: wake() must not hang on a full pipe, and the loop drains it until
    // a read finds nothing. If this fails the ends stay -1 and listen() refuses.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

// Takes no lock, so run() must have returned and no other thread may still use the server. The
// descriptor given to endOnEof() is not closed here.
LobbyServer::~LobbyServer() {
    for (auto& [id, c] : connections_) ::close(c.fd);
    for (int fd : {gameFd_, ladderFd_, wakeRead_, wakeWrite_})
        if (fd >= 0) ::close(fd);
}

bool LobbyServer::listen(const Options& options, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (wakeRead_ < 0) {
        error = "no wake-up pipe";
        return false;
    }
    idleMs_ = options.idleMs;
    maxQueuedBytes_ = options.maxQueuedBytes;
    keptRequests_ = options.keptRequests;
    acceptPauseMs_ = options.acceptPauseMs;
    gameFd_ = openListener(options.address, options.gamePort, gamePort_, error);
    if (gameFd_ < 0) return false;
    ladderFd_ = openListener(options.address, options.ladderPort, ladderPort_, error);
    return ladderFd_ >= 0;
}

void LobbyServer::wake() {
    if (wakeWrite_ < 0) return;
    char byte = 1;
    // The result may be ignored: a write fails on a full pipe, but then poll() has bytes to wake
    // for anyway.
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
}

// Takes no lock, since a signal handler may have interrupted the very thread that holds mutex_.
// The flag is set before the byte is written, so the woken loop finds it.
void LobbyServer::stop() {
    stopping_ = 1;
    wake();
}

void LobbyServer::script(const Script& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.push_back(s);
}

// The loop must be woken: it asks for no write event and no timeout for a stalled chunk at the
// head of a queue.
void LobbyServer::releaseStalled() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [id, c] : connections_)
            for (Chunk& chunk : c.out) chunk.stalled = false;
    }
    wake();
}

void LobbyServer::closeConnections() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only a request to the loop, which closes the links itself, so that no descriptor is
        // closed while poll() watches it.
        closeAll_ = true;
    }
    wake();
}

std::vector<LobbyServer::Received> LobbyServer::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {received_.begin(), received_.end()};
}

// An estimate from capacities, not sizes, so memory kept after a string shrinks still counts. The
// deques' own blocks and the allocator's overhead are left out.
size_t LobbyServer::heldBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    constexpr size_t kNode = 4 * sizeof(void*);  // a tree node beside its value
    size_t bytes = scripts_.capacity() * sizeof(Script) + state_.heldBytes();
    for (const Received& r : received_) bytes += sizeof r + r.body.capacity();
    for (const auto& [id, c] : connections_) {
        bytes += kNode + sizeof id + sizeof c;
        for (const Chunk& chunk : c.out) bytes += sizeof chunk + chunk.bytes.capacity();
    }
    return bytes;
}

size_t LobbyServer::acceptPauses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return acceptPauses_;
}

size_t LobbyServer::connectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_.size();
}

// f must not call a method of the server that locks: mutex_ is not recursive, and the thread would
// wait for itself.
void LobbyServer::withState(const std::function<void(LobbyServerState&)>& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    f(state_);
}

int LobbyServer::newConnectionId() {
    for (;;) {
        const int id = nextId_;
        nextId_ = id == INT_MAX ? 1 : id + 1;  // ids stay positive: negative ones mean no link
        // After the wrap to 1 an id may still belong to a link that has stayed open, hence the
        // search.
        if (!connections_.count(id)) return id;
    }
}

// Takes waiting connections until there are none, the pass limit is reached or resources run out.
// Those beyond the limit stay in the backlog, and the next poll() reports them again.
void LobbyServer::accept(int listenFd, int channel, int64_t now) {
    for (int taken = 0; taken < kAcceptsPerPass; ++taken) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            switch (errno) {
            case EAGAIN:
#if EWOULDBLOCK != EAGAIN
            case EWOULDBLOCK:
#endif
                return;
            // The one connection failed: the next may be taken.
            case EINTR:
            case ECONNABORTED:
            case EPROTO:
            case ENETDOWN:
            case ENETUNREACH:
            case EHOSTDOWN:
            case EHOSTUNREACH:
            case ENONET:
            case ENOPROTOOPT:
            case EOPNOTSUPP:
                continue;
            default:
                // No descriptor or memory for it (EMFILE, ENFILE, ENOBUFS, ENOMEM, ...): the
                // connection stays in the backlog, and the listeners would wake every pass.
                acceptResumeMs_ = now + acceptPauseMs_;
                ++acceptPauses_;
                return;
            }
        }
        int one = 1;
        // Sends small replies at once instead of holding them back to be joined with later ones.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection& c = connections_[newConnectionId()];
        c.fd = fd;
        c.channel = channel;
        // The idle time starts at the connect. Left at 0, a link could count as idle before its
        // first request.
        c.lastHeardMs = now;
    }
}

// Only marks the link, because callers up the stack still hold a reference to it. With no replies
// left, the end of the pass in run() closes it.
void LobbyServer::dropLink(Connection& c) {
    c.out.clear();
    c.queuedBytes = 0;
    c.closeWhenSent = true;
}

void LobbyServer::answer(int id, Connection& c, const LobbyRequestReader::Request& request) {
    if (keptRequests_ > 0) {
        if (received_.size() >= keptRequests_) received_.pop_front();
        received_.push_back({c.channel, request.type,
                             std::string(reinterpret_cast<const char*>(request.body), request.size)});
    }
    Script how;
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
        if (it->type != request.type) continue;
        // The oldest script for the type wins. It is copied before its count is lowered, since the
        // erase would destroy it; with times at 2 it stays for one more request.
        how = *it;
        if (--it->times <= 0) scripts_.erase(it);
        break;
    }
    // The state handles the request even under noReply; just the reply is thrown away.
    std::string reply = state_.handle(id, request.type, request.body, how.code);
    if (how.noReply) reply.clear();
    int64_t due = nowMs() + how.delayMs;
    const bool plain = how.delayMs == 0 && how.splitAt == 0 && how.stallAfter < 0;
    if (!reply.empty() && plain && !c.out.empty() && !c.out.back().stalled && c.out.back().dueMs <= due) {
        // Behind the replies still unsent: one buffer, not a buffer a reply.
        c.out.back().bytes += reply;
        c.queuedBytes += reply.size();
    } else if (!reply.empty()) {
        // For a reply of 100 bytes, splitAt 30 queues 30 bytes and then 70 that are due
        // splitDelayMs later. stallAfter 30 cuts at the same place but holds the 70 until
        // releaseStalled(), and stallAfter 0 queues a single held chunk of 100.
        size_t first = reply.size();
        if (how.stallAfter >= 0 && static_cast<size_t>(how.stallAfter) < first) first = static_cast<size_t>(how.stallAfter);
        else if (how.splitAt > 0 && how.splitAt < first) first = how.splitAt;
        if (first > 0) c.out.push_back({due, reply.substr(0, first), false});
        if (first < reply.size())
            c.out.push_back({due + (how.stallAfter >= 0 ? 0 : how.splitDelayMs), reply.substr(first), how.stallAfter >= 0});
        c.queuedBytes += reply.size();
    }
    if (how.closeAfter) c.closeWhenSent = true;
    // Delayed and stalled bytes count too. Passing the limit discards the whole queue, this reply
    // included.
    if (c.queuedBytes > maxQueuedBytes_) dropLink(c);
}

// Reads what has arrived, up to the pass limit, and answers each request completed by it. Whatever
// stays in the socket is reported by the next poll().
void LobbyServer::readFrom(int id, Connection& c) {
    unsigned char buffer[4096];
    for (int reads = 0; reads < kReadsPerPass; ++reads) {
        ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // 0 means that the client has ended its side. Replies still queued for it are discarded,
        // as after a real error.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            dropLink(c);
            return;
        }
        if (n < 0) return;
        c.lastHeardMs = nowMs();
        const unsigned char* p = buffer;
        size_t left = static_cast<size_t>(n);
        // One read may hold several requests or a piece of one. feed() takes at least a byte here,
        // as next() follows each finished request and a broken reader leaves the loop.
        while (left > 0) {
            size_t taken = c.reader.feed(p, left);
            p += taken;
            left -= taken;
            if (c.reader.broken()) {  // framing lost: the link cannot be followed
                dropLink(c);
                return;
            }
            if (c.reader.ready()) {
                // answer() reads the body in the reader's own buffer, so next() must wait until it
                // is done.
                answer(id, c, c.reader.request());
                c.reader.next();
                // A client that sends on without reading is let go before its replies pile up.
                if (c.closeWhenSent && c.out.empty()) return;
            }
        }
    }
}

// Sends in queue order: a first chunk that is stalled or not yet due holds back those behind it.
// True also when nothing could be sent, as long as the link itself has not failed.
bool LobbyServer::writeTo(Connection& c, int64_t now) {
    while (!c.out.empty()) {
        Chunk& chunk = c.out.front();
        if (chunk.stalled || chunk.dueMs > now) return true;
        // MSG_NOSIGNAL turns a write to a vanished client into an error, where SIGPIPE would end
        // the process by default.
        ssize_t n = ::send(c.fd, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        chunk.sent += static_cast<size_t>(n);
        c.queuedBytes -= std::min(c.queuedBytes, static_cast<size_t>(n));
        // The socket took just a part. sent remembers where to go on, and the chunk stays first.
        if (chunk.sent < chunk.bytes.size()) return true;
        c.out.pop_front();
    }
    return true;
}

void LobbyServer::close(int id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    ::shutdown(it->second.fd, SHUT_RDWR);
    ::close(it->second.fd);
    // The state is told while the id is still taken, before newConnectionId() could give it to
    // another link.
    state_.connectionClosed(id);
    connections_.erase(it);
    acceptResumeMs_ = 0;  // a descriptor is free again
}

// The wait until the nearest deadline: the listeners' return, a link's idle limit or a first chunk
// falling due. With 200 ms, 900000 ms and 50 ms to go it is 50. Passed deadlines count as 0, the
// result is capped at a minute, and -1 lets poll() wait for an event alone.
int LobbyServer::pollTimeout(int64_t now) const {
    int64_t soonest = -1;
    auto take = [&](int64_t wait) {
        if (wait < 0) wait = 0;
        if (soonest < 0 || wait < soonest) soonest = wait;
    };
    if (acceptResumeMs_ > now) take(acceptResumeMs_ - now);
    for (const auto& [id, c] : connections_) {
        take(c.lastHeardMs + idleMs_ - now);
        if (!c.out.empty() && !c.out.front().stalled) take(c.out.front().dueMs - now);
    }
    return soonest < 0 ? -1 : static_cast<int>(soonest > 60000 ? 60000 : soonest);
}

void LobbyServer::run() {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    while (!stopping_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Done before the list is built, so that no closed descriptor gets into it.
            if (closeAll_) {
                closeAll_ = false;
                while (!connections_.empty()) close(connections_.begin()->first);
            }
            fds.clear();
            ids.clear();
            // Resting listeners are left out (a negative descriptor is ignored).
            const bool accepting = acceptResumeMs_ <= nowMs();
            // The order is fixed, as the code after poll() goes by position: wake-up pipe, game,
            // ladder, end-of-input descriptor, then the links from index 4 on, in step with ids.
            fds.push_back({wakeRead_, POLLIN, 0});
            fds.push_back({accepting ? gameFd_ : -1, POLLIN, 0});
            fds.push_back({accepting ? ladderFd_ : -1, POLLIN, 0});
            fds.push_back({eofFd_, POLLIN, 0});  // a negative descriptor is ignored
            for (const auto& [id, c] : connections_) {
                short events = POLLIN;
                // A socket with room is writable all the time, so asking for this with an empty
                // queue would make poll() return at once.
                if (!c.out.empty() && !c.out.front().stalled) events |= POLLOUT;
                fds.push_back({c.fd, events, 0});
                ids.push_back(id);
            }
        }
        int timeout;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            timeout = pollTimeout(nowMs());
        }
        // A signal is no failure: the pass goes on to the next line, which sees a stop() made by
        // the handler.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (stopping_) break;
        std::lock_guard<std::mutex> lock(mutex_);
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Empties the pipe, so that many wake-ups cost one pass and the next poll() can wait
            // again.
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        if (fds[3].revents) {
            char scratch[256];
            // The bytes themselves are ignored. Only the end, such as a pipe's last writer
            // closing, or a real error leaves the loop.
            ssize_t n = ::read(eofFd_, scratch, sizeof scratch);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
        }
        if ((fds[1].revents & POLLIN) && acceptResumeMs_ <= nowMs()) accept(gameFd_, kGameChannel, nowMs());
        // The time is tested again because the game listener may just have run out of descriptors
        // and set the pause.
        if ((fds[2].revents & POLLIN) && acceptResumeMs_ <= nowMs()) accept(ladderFd_, kLadderChannel, nowMs());
        for (size_t i = 0; i < ids.size(); ++i) {
            // Links accepted in this pass are not in ids and get their first read in the next one.
            auto it = connections_.find(ids[i]);
            if (it == connections_.end()) continue;
            if (fds[4 + i].revents & (POLLIN | POLLHUP | POLLERR)) readFrom(ids[i], it->second);
        }
        const int64_t now = nowMs();
        // Collected first, since close() erases from the map being walked here.
        std::vector<int> closing;
        for (auto& [id, c] : connections_) {
            const bool idle = now - c.lastHeardMs >= idleMs_;
            // Writing is tried whatever poll() reported, so replies made in this pass, or fallen
            // due during the wait, go out without another round.
            if (idle || !writeTo(c, now) || (c.closeWhenSent && c.out.empty())) closing.push_back(id);
        }
        for (int id : closing) close(id);
    }
}

}  // namespace lobbyserver
