#pragma once
// The lobby server tests' own server: one on a thread of the test with the options it is
// given, and plain clients of it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tools/qorvlobby/LobbyServer.h"

inline int lobbyClientSocket(int receiveBuffer = 0) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    return fd;
}

inline bool connectLobbyClient(int fd, uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    return fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
}

struct RunningLobbyServer {
    lobbyserver::LobbyServer server;
    std::thread thread;
    explicit RunningLobbyServer(const lobbyserver::LobbyServer::Options& options) {
        std::string error;
        if (server.listen(options, error)) thread = std::thread([this] { server.run(); });
    }
    ~RunningLobbyServer() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    // A client linked to the game server, or -1.
    int connect(int receiveBuffer = 0) const {
        int fd = lobbyClientSocket(receiveBuffer);
        if (fd >= 0 && !connectLobbyClient(fd, server.gamePort())) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
};

// Polls the condition until it holds; false when the time (a bound for a busy machine) ran out.
template <typename F>
bool within(double seconds, F condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
