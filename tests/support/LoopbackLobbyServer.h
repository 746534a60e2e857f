#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// A lobby server that answers as the loopback server does but for the requests of the types it
// was told to misbehave on. It stands in front of a loopback server on ports of its own and
// passes every request on, so the loopback server keeps its state and the requests for the
// test to read.
class MisbehavingLobbyServer {
public:
    enum class Misbehaviour {
        silent,   // the request goes unanswered; the link answers the others
        garbage,  // from it on, the link hears a stream of bytes that never make a reply
        endless,  // from it on, the link hears whole reply records without end: list items,
                  // or codes that end no wait
    };

    MisbehavingLobbyServer();
    ~MisbehavingLobbyServer();
    MisbehavingLobbyServer(const MisbehavingLobbyServer&) = delete;
    MisbehavingLobbyServer& operator=(const MisbehavingLobbyServer&) = delete;

    bool listening() const { return listening_; }
    const std::string& error() const { return error_; }
    uint16_t gamePort() const { return ports_[0]; }
    uint16_t ladderPort() const { return ports_[1]; }
    LoopbackLobbyServer& behind() { return behind_; }
    lobbyserver::LobbyServer* operator->() { return &behind_.server(); }

    // Requests of the type get the misbehaviour from now on.
    void misbehave(int32_t type, Misbehaviour how);
    // Bytes of misbehaviour sent so far, on every link.
    size_t misbehaved() const { return misbehaved_; }

private:
    struct Link {
        int client = -1;
        int server = -1;
        int channel = 0;
        std::string request;  // the bytes of the request being read
        bool misbehaving = false;
        Misbehaviour how = Misbehaviour::garbage;
        int32_t type = 0;  // of the request misbehaved on
        std::string pending;  // misbehaviour not yet written
    };
    void run();
    void accept(int listener, int channel);
    bool fromClient(Link& link);  // false: the link is over
    bool fromServer(Link& link);
    void misbehaveOn(Link& link);
    static void close(Link& link);

    LoopbackLobbyServer behind_;
    int listeners_[2] = {-1, -1};
    uint16_t ports_[2] = {0, 0};
    bool listening_ = false;
    std::string error_;
    std::mutex lock_;
    std::map<int32_t, Misbehaviour> rules_;
    std::vector<Link> links_;
    std::atomic<size_t> misbehaved_{0};
    std::atomic<bool> stop_{false};
    uint32_t noise_ = 0x9e3779b9u;
    std::thread thread_;
};
