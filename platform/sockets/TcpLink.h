#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// One client TCP link that never blocks the game for long: the connect is bounded, sends
// that the socket cannot take at once wait in a small queue, and reads take only what has
// arrived.
class TcpLink {
public:
    static constexpr size_t kQueueSize = 4096;

    enum ConnectResult { kConnectFailed = 0, kConnected = 1, kConnectRefused = 2 };

    TcpLink() = default;
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // Connects to address:port (the first dotted part in the top byte) within timeoutMs. Refused when
    // the far side answers that nothing listens; failed for every other reason (no route,
    // no answer in time, no socket). A link that is open is closed first.
    ConnectResult connect(uint32_t address, uint16_t port, int timeoutMs);
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // All of the bytes or none: what the socket does not take now waits in the queue. False
    // (nothing sent) when the link is closed or the bytes do not fit what is left of the queue.
    bool send(const void* data, size_t size);
    // Hands queued bytes to the socket as far as it takes them; false when the link failed.
    bool flush();
    // Keeps flushing until the queue is empty or timeoutMs has passed; true when emptied.
    bool flushFor(int timeoutMs);
    size_t queued() const { return queued_; }

    // What has arrived, at most size bytes: the count, 0 when nothing waits now, -1 when
    // the far side closed the link or it failed.
    long receive(void* out, size_t size);
    // Reads and forgets what has arrived; the count dropped.
    size_t discardArrived();

    // This end's address as dotted text; false when the link is closed.
    bool localAddress(char out[16]) const;

    // Orderly end: unread input is read away first (so the close is not a reset that could
    // lose what was sent), then sending is shut down and the socket closed.
    void close();

private:
    int fd_ = -1;
    bool failed_ = false;
    size_t queued_ = 0;
    unsigned char queue_[kQueueSize];
};

}  // namespace platform
