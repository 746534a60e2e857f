/*
 * Runs one outgoing TCP connection over a non-blocking socket, with a 4096-byte queue for output
 * the kernel will not take yet. connect waits for the handshake under a deadline; send tries to
 * empty the queue before writing new bytes, and what remains waits for a later send or flush. A
 * hard send error sets failed_, after which send and flush refuse until the link is closed or
 * connected again, while receive can still hand over bytes that arrived.
 */
#include "platform/sockets/TcpLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/session/SessionAddress.h"

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

// Cuts to whole milliseconds, so less than one left counts as 0.
int msLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace

TcpLink::~TcpLink() { close(); }

TcpLink::ConnectResult TcpLink::connect(uint32_t address, uint16_t port, int timeoutMs) {
    close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return kConnectFailed;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    int error = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
            // Stands if poll runs out or fails; a finished attempt overwrites it.
            error = ETIMEDOUT;
            for (;;) {
                pollfd p{fd, POLLOUT, 0};
                int n = ::poll(&p, 1, msLeft(end));
                if (n < 0 && errno == EINTR) continue;
                if (n > 0) {
                    socklen_t len = sizeof error;
                    // A failed connect also makes the socket writable, so SO_ERROR tells the
                    // outcome: 0 for connected, otherwise the reason.
                    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
                }
                break;
            }
        }
    }
    if (error != 0) {
        ::close(fd);
        return error == ECONNREFUSED ? kConnectRefused : kConnectFailed;
    }
    // Stored only on success, so a failed attempt leaves the link closed.
    fd_ = fd;
    failed_ = false;
    queued_ = 0;
    return kConnected;
}

bool TcpLink::send(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    if (!flush()) return false;
    // Whatever the socket does not take must fit the queue, so a request is never cut.
    if (size > kQueueSize - queued_) return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t taken = 0;
    // Writes directly only while nothing is queued, since new bytes would otherwise overtake the
    // queued ones.
    while (queued_ == 0 && taken < size) {
        ssize_t n = ::send(fd_, bytes + taken, size - taken, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            taken += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            failed_ = true;
            return false;
        }
    }
    // Fits because the whole size was checked against the free space: with 96 bytes queued, at
    // most 4000 more are accepted.
    std::memcpy(queue_ + queued_, bytes + taken, size - taken);
    queued_ += size - taken;
    return true;
}

bool TcpLink::flush() {
    if (fd_ < 0 || failed_) return false;
    size_t sent = 0;
    while (sent < queued_) {
        ssize_t n = ::send(fd_, queue_ + sent, queued_ - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full socket is no failure: flush returns true and the rest stays queued, so queued()
        // tells whether it emptied.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        failed_ = true;
        return false;
    }
    if (sent > 0) {
        // Moves the rest to the front: after 30 of 100 bytes went out, 70 shift down over
        // overlapping memory, hence memmove.
        std::memmove(queue_, queue_ + sent, queued_ - sent);
        queued_ -= sent;
    }
    return true;
}

bool TcpLink::flushFor(int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        if (!flush()) return false;
        if (queued_ == 0) return true;
        int left = msLeft(end);
        // Time running out and a failed link both give false; a timeout of 0 still gets one flush.
        if (left == 0) return false;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, left) < 0 && errno != EINTR) return false;
    }
}

long TcpLink::receive(void* out, size_t size) {
    if (fd_ < 0) return -1;
    // Answered here because recv with no room could return 0, which below means that the far side
    // closed.
    if (size == 0) return 0;
    for (;;) {
        ssize_t n = ::recv(fd_, out, size, MSG_DONTWAIT);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

size_t TcpLink::discardArrived() {
    size_t dropped = 0;
    unsigned char scratch[1024];
    for (;;) {
        long n = receive(scratch, sizeof scratch);
        if (n <= 0) return dropped;
        dropped += static_cast<size_t>(n);
    }
}

bool TcpLink::localAddress(char out[16]) const {
    if (fd_ < 0) return false;
    sockaddr_in me{};
    socklen_t len = sizeof me;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&me), &len) != 0 || me.sin_family != AF_INET) return false;
    formatDottedIpv4(ntohl(me.sin_addr.s_addr), out);
    return true;
}

void TcpLink::close() {
    if (fd_ < 0) return;
    // One attempt without waiting; what the socket does not take is dropped when queued_ is reset,
    // so call flushFor first when the last bytes matter.
    if (!failed_) flush();
    discardArrived();
    ::shutdown(fd_, SHUT_WR);
    ::close(fd_);
    fd_ = -1;
    failed_ = false;
    queued_ = 0;
}

}  // namespace platform
