#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/session/SessionNetwork.h"

// A UDP port that nothing on 127.0.0.1 uses right now.
inline uint16_t freeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

inline constexpr uint32_t kLoopbackAddress = 0x7F000001;

// Hosts on port, or on another free port when another program took that one meanwhile.
inline bool hostOnFreePort(platform::SessionNetwork& station, const platform::SessionInfo& info, uint16_t& port,
                           const char* name, uint32_t& id) {
    for (int attempt = 0; attempt < 10; ++attempt, port = freeUdpPort())
        if (station.host(info, port, name, id)) return true;
    return false;
}

// Polls until the condition holds; false when the bound (only a guard for a busy machine)
// runs out first.
template <typename F>
bool waitUntil(F condition, int ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The next event of a station within the bound.
inline bool nextEvent(platform::SessionNetwork& station, platform::SessionEvent& event, int ms = 5000) {
    return waitUntil([&] { return station.receive(event); }, ms);
}

inline platform::SessionInfo testSessionInfo(const platform::SessionId& application, uint32_t maxPlayers) {
    platform::SessionInfo info;
    info.instance = platform::newSessionId();
    info.application = application;
    info.maxPlayers = maxPlayers;
    info.user[0] = 0x0103;
    platform::copyBoundedText(info.name, sizeof info.name, "room");
    return info;
}
