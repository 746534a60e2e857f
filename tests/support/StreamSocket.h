#pragma once
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstddef>
#include <string>

// Whole writes and reads on a connected stream socket, for clients that tests and benchmarks
// drive by hand.

// False when the peer closed or the send failed before all of it went.
inline bool sendAll(int fd, const std::string& data) {
    for (size_t at = 0; at < data.size();) {
        const ssize_t n = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly n bytes (kept in into when given); false when the peer closed first or a minute
// went by without a byte.
inline bool readExactly(int fd, size_t n, std::string* into = nullptr) {
    timeval wait{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[65536];
    while (n > 0) {
        const ssize_t got = ::recv(fd, buffer, std::min(n, sizeof buffer), 0);
        if (got <= 0) return false;
        if (into) into->append(buffer, static_cast<size_t>(got));
        n -= static_cast<size_t>(got);
    }
    return true;
}
