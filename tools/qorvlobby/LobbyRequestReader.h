#pragma once
#include <cstddef>
#include <cstdint>

#include "net/LobbyProtocol.h"

namespace lobbyserver {

// Cuts a client's byte stream into requests: a 4-byte type, then the body of that type's
// size. A type that no client sends has no known size, so the stream cannot be followed
// past it: the reader stops there for good.
class LobbyRequestReader {
public:
    struct Request {
        int32_t type = 0;
        size_t size = 0;
        unsigned char body[kLobbyMaxBodySize] = {};
    };

    // Takes bytes up to the end of the next whole request; the count taken.
    size_t feed(const unsigned char* data, size_t size);
    bool ready() const { return ready_; }
    const Request& request() const { return request_; }
    // The request was handled: the next one may begin.
    void next();
    bool broken() const { return broken_; }

private:
    Request request_;
    unsigned char type_[kLobbyTypeSize] = {};
    size_t typeHave_ = 0;
    size_t bodyHave_ = 0;
    bool ready_ = false;
    bool broken_ = false;
};

}  // namespace lobbyserver
