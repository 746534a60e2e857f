#pragma once
#include <string>
#include <thread>

#include "tools/qorvlobby/LobbyServer.h"

// The loopback lobby server on a thread of the test: both listeners on free ports of
// 127.0.0.1, started by the constructor and ended by the destructor.
class LoopbackLobbyServer {
public:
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
