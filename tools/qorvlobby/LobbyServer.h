#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/qorvlobby/LobbyRequestReader.h"
#include "tools/qorvlobby/LobbyServerState.h"

namespace lobbyserver {

// Both lobby servers on two listening ports of one address: the game server (channel 100)
// and the ladder server (channel 101), speaking the whole protocol over a poll loop. Tests
// script how it answers (codes, delays, a reply in two parts, a stall, a close) and read
// the request bodies it received, when they ask it to keep them. Every call but run() may
// come from another thread.
class LobbyServer {
public:
    static constexpr int kGameChannel = 100;
    static constexpr int kLadderChannel = 101;

    // A burst of this many connects waits for the server to take them.
    static constexpr int kListenBacklog = 512;

    struct Options {
        std::string address = "127.0.0.1";
        uint16_t gamePort = 0;    // 0: a free port
        uint16_t ladderPort = 0;
        // A link that sends nothing this long is closed: the game's keepalives come every 30 s
        // (ladder) and 60 s (a hosted game), its ladder report in a battle every 300 s, and a
        // player rarely waits longer in a lobby page before asking anything.
        int idleMs = 900000;
        // A client whose unsent replies pass this has stopped reading and is dropped: the
        // largest reply, a full room list, is about 31 KB.
        size_t maxQueuedBytes = 256 * 1024;
        // The newest requests kept for received(), the oldest let go first: none unless a
        // test reads them, so that a client's requests never pile up in a running server.
        size_t keptRequests = 0;
        // When accepting fails for want of descriptors (or memory), the listeners rest this
        // long, or until a link of this server closes, instead of failing on every pass.
        int acceptPauseMs = 200;
    };

    // How the next answer to a request type goes out.
    struct Script {
        int32_t type = 0;
        int32_t code = LobbyServerState::kOwnCode;  // the reply code instead of the server's own
        int delayMs = 0;         // before the first byte
        size_t splitAt = 0;      // non-zero: this many bytes first, the rest splitDelayMs later
        int splitDelayMs = 0;
        long stallAfter = -1;    // only this many bytes go out until releaseStalled()
        bool noReply = false;
        bool closeAfter = false;  // the server closes the link once the answer went out
        int times = 1;            // how many requests of the type it applies to
    };

    struct Received {
        int channel;
        int32_t type;
        std::string body;
    };

    LobbyServer();
    ~LobbyServer();
    LobbyServer(const LobbyServer&) = delete;
    LobbyServer& operator=(const LobbyServer&) = delete;

    // Opens both listeners; false with the reason.
    bool listen(const Options& options, std::string& error);
    uint16_t gamePort() const { return gamePort_; }
    uint16_t ladderPort() const { return ladderPort_; }

    // Serves until stop(), or until endOnEof's descriptor reads its end.
    void run();
    // Safe from a signal handler.
    void stop();
    void endOnEof(int fd) { eofFd_ = fd; }

    void script(const Script& s);
    void releaseStalled();
    // Closes every client link, as a server going away does.
    void closeConnections();
    // The kept requests, oldest first.
    std::vector<Received> received() const;
    size_t connectionCount() const;
    // About how many bytes the server holds: kept requests, scripts, links with their unsent
    // replies, and the state. Flat while clients come, ask and go.
    size_t heldBytes() const;
    // How many times accepting failed and the listeners rested.
    size_t acceptPauses() const;
    // Runs f on the state under the server's lock.
    void withState(const std::function<void(LobbyServerState&)>& f);

private:
    struct Chunk {
        int64_t dueMs;
        std::string bytes;
        bool stalled;
        size_t sent = 0;  // bytes already written
    };
    struct Connection {
        int fd;
        int channel;
        LobbyRequestReader reader;
        std::deque<Chunk> out;
        size_t queuedBytes = 0;
        int64_t lastHeardMs = 0;
        bool closeWhenSent = false;
    };

    void accept(int listenFd, int channel, int64_t now);
    int newConnectionId();
    void readFrom(int id, Connection& c);
    void answer(int id, Connection& c, const LobbyRequestReader::Request& request);
    bool writeTo(Connection& c, int64_t now);  // false: the link failed
    void close(int id);
    int pollTimeout(int64_t now) const;
    void wake();
    // Empties the link's replies and closes it once the loop comes round.
    static void dropLink(Connection& c);

    mutable std::mutex mutex_;
    LobbyServerState state_;
    std::vector<Script> scripts_;
    std::deque<Received> received_;
    std::map<int, Connection> connections_;
    int nextId_ = 1;
    int gameFd_ = -1;
    int ladderFd_ = -1;
    uint16_t gamePort_ = 0;
    uint16_t ladderPort_ = 0;
    int idleMs_ = Options{}.idleMs;
    size_t maxQueuedBytes_ = Options{}.maxQueuedBytes;
    size_t keptRequests_ = Options{}.keptRequests;
    int acceptPauseMs_ = Options{}.acceptPauseMs;
    int64_t acceptResumeMs_ = 0;  // the listeners rest until then
    size_t acceptPauses_ = 0;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int eofFd_ = -1;
    std::atomic<int> stopping_{0};
    bool closeAll_ = false;
};

}  // namespace lobbyserver
