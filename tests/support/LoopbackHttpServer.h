#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A small HTTP server on 127.0.0.1 for tests: one connection at a time, every answer closes
// the connection, every wait bounded. Paths without a route get 404.
class LoopbackHttpServer {
public:
    struct Route {
        Route() = default;
        Route(int status, std::string body, long cutAfter = -1, bool sendLength = true)
            : status(status), body(std::move(body)), cutAfter(cutAfter), sendLength(sendLength) {}

        int status = 200;
        std::string body;
        // Send only this many bytes of the body, then close (Content-Length still tells all).
        long cutAfter = -1;
        bool sendLength = true;
        // A "Location" header (for a redirect status).
        std::string location;
        // The body is sent again and again until the client goes away or the server stops.
        bool endless = false;
        // The Content-Length sent instead of the body's own, when 0 or more.
        long long announcedLength = -1;
        // A slow server: each byte of the body sent alone, this many milliseconds apart.
        long trickleMs = 0;
        // A stalled server: this many bytes of the body sent, then nothing until release()
        // (or the client goes away, or kHoldLimit passes), then the rest.
        long holdAfter = -1;
    };
    struct Request {
        std::string method;
        std::string path;
        std::string version;
        std::string head;  // request line and header lines as received
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void route(const std::string& path, Route response);
    int port() const { return port_; }
    std::string baseUrl() const;  // "http://127.0.0.1:PORT/"
    std::vector<Request> requests() const;
    // Body bytes sent so far by endless routes.
    unsigned long long endlessBytesSent() const { return endlessBytes_; }

    // A held answer: whether one waits now, and whether its client went away while it did.
    bool holding() const { return holding_; }
    bool heldClientLeft() const { return heldClientLeft_; }
    // Lets every held answer go on, now and from now on.
    void release() { released_ = true; }
    // Body bytes sent so far by trickling routes.
    unsigned long long trickledBytesSent() const { return trickledBytes_; }
    static constexpr int kHoldLimitSeconds = 30;

private:
    void serve();
    void answer(int fd);
    bool trickle(int fd, const std::string& bytes, long intervalMs);
    bool hold(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long long> endlessBytes_{0};
    std::atomic<unsigned long long> trickledBytes_{0};
    std::atomic<bool> holding_{false};
    std::atomic<bool> heldClientLeft_{false};
    std::atomic<bool> released_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<Request> requests_;
    std::thread thread_;
};
