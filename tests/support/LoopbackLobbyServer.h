#pragma once
#include <string>
#include <thread>

#include "tools/qorvlobby/LobbyServer.h"

// The loopback lobby server on a thread of the test: both listeners on free ports of
// 127.0.0.1, started by the constructor and ended by the destructor. It keeps the newest
// requests it received for the test to read.
class LoopbackLobbyServer {
public:
    // Far more than a game run sends (keepalives come every 30 s), few enough that a test
    // that floods the server holds a few megabytes of them.
    static constexpr size_t kKeptRequests = 10000;

    LoopbackLobbyServer();
    ~LoopbackLobbyServer();
    LoopbackLobbyServer(const LoopbackLobbyServer&) = delete;
    LoopbackLobbyServer& operator=(const LoopbackLobbyServer&) = delete;

    bool listening() const { return listening_; }
    const std::string& error() const { return error_; }
    uint16_t gamePort() const { return server_.gamePort(); }
    uint16_t ladderPort() const { return server_.ladderPort(); }
    lobbyserver::LobbyServer& server() { return server_; }
    lobbyserver::LobbyServer* operator->() { return &server_; }

private:
    lobbyserver::LobbyServer server_;
    bool listening_ = false;
    std::string error_;
    std::thread thread_;
};
