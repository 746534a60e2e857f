#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 for tests: one connection at a time, every answer closes
// the connection, every wait bounded. Paths without a route get 404.
class LoopbackHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        // Send only this many bytes of the body, then close (Content-Length still tells all).
        long cutAfter = -1;
        bool sendLength = true;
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

private:
    void serve();
    void answer(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<Request> requests_;
    std::thread thread_;
};
