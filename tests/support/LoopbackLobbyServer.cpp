#include "tests/support/LoopbackLobbyServer.h"

LoopbackLobbyServer::LoopbackLobbyServer() {
    lobbyserver::LobbyServer::Options options;
    options.keptRequests = kKeptRequests;
    listening_ = server_.listen(options, error_);
    if (listening_) thread_ = std::thread([this] { server_.run(); });
}

LoopbackLobbyServer::~LoopbackLobbyServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}
