#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "net/LobbyProtocol.h"

// Assembles the reply records of the awaited request from the bytes that arrive on a link,
// across as many notifications as they take, and acts on each whole record. The whole reply (a
// list through its end record) has 3000 ms from the request: a server that says nothing, sends
// what makes no reply, or a list without end is given up then, with the request's time-out
// status, and what is still to come of a record begun is skipped when it arrives, so the next
// reply starts on its own first byte.
class LobbyReplyReader {
public:
    // Forgets a reply in progress and anything still to skip (a link opened or closed).
    void reset();
    // A request with a reply went out at nowMs: the rest of a reply in progress is skipped.
    void requestSent(uint64_t nowMs);
    // Bytes that arrived on the channel's link, at nowMs.
    void consume(int channel, const unsigned char* data, size_t size, uint64_t nowMs);
    // A reply is awaited and its time has run out. On the fixed clock of a scripted run the
    // time must have run out by the wall clock as well: the server's time is real.
    bool timedOut(uint64_t nowMs) const;
    // Gives the awaited reply up: its time-out status, the rest of a record begun skipped.
    void timeOut();

    bool inProgress() const { return started_; }
    int channel() const { return channel_; }
    size_t skipping() const { return skip_; }
    size_t dropped() const { return dropped_; }  // bytes read with nothing awaited

private:
    unsigned char record_[kLobbyMaxReplySize] = {};
    size_t have_ = 0;
    size_t need_ = 0;
    bool started_ = false;
    int channel_ = 0;
    uint64_t sentMs_ = 0;
    std::chrono::steady_clock::time_point sentReal_{};
    size_t skip_ = 0;
    size_t dropped_ = 0;
};

extern LobbyReplyReader lobbyReplyReader;

// Acts on one whole reply record of the awaited request.
void applyLobbyReply(int type, const unsigned char* record);
