#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {

constexpr int kPollMs = 50;
constexpr auto kRequestTimeLimit = std::chrono::seconds(5);

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("bind or listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

void LoopbackHttpServer::route(const std::string& path, Route response) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(response);
}

std::string LoopbackHttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::serve() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        answer(fd);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

void LoopbackHttpServer::answer(int fd) {
    std::string head;
    auto deadline = std::chrono::steady_clock::now() + kRequestTimeLimit;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (stop_ || std::chrono::steady_clock::now() > deadline) return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, static_cast<size_t>(n));
        // Not a request line (a TLS hello, say): close at once.
        if (head[0] < 'A' || head[0] > 'Z') return;
    }
    Request request;
    request.head = head.substr(0, head.find("\r\n\r\n"));
    std::string line = head.substr(0, head.find("\r\n"));
    size_t a = line.find(' '), b = line.rfind(' ');
    if (a == std::string::npos || b == a) return;
    request.method = line.substr(0, a);
    request.path = line.substr(a + 1, b - a - 1);
    request.version = line.substr(b + 1);

    Route route;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        auto it = routes_.find(request.path);
        if (it != routes_.end()) {
            route = it->second;
        } else {
            route.status = 404;
            route.body = "<html><body>404 Not Found</body></html>\n";
        }
    }
    std::string reply = "HTTP/1.0 " + std::to_string(route.status) + " " + reason(route.status) + "\r\n";
    if (route.sendLength)
        reply += "Content-Length: " +
                 (route.announcedLength >= 0 ? std::to_string(route.announcedLength) : std::to_string(route.body.size())) +
                 "\r\n";
    if (!route.location.empty()) reply += "Location: " + route.location + "\r\n";
    reply += "Connection: close\r\n\r\n";
    size_t bodyBytes = route.cutAfter >= 0 && static_cast<size_t>(route.cutAfter) < route.body.size()
                           ? static_cast<size_t>(route.cutAfter)
                           : route.body.size();
    if (route.trickleMs > 0 || route.holdAfter >= 0) {
        const size_t before = route.holdAfter >= 0 ? std::min(bodyBytes, static_cast<size_t>(route.holdAfter)) : 0;
        reply.append(route.body, 0, before);
        if (!sendAll(fd, reply.data(), reply.size())) return;
        if (route.holdAfter >= 0 && !hold(fd)) return;
        const std::string rest = route.body.substr(before, bodyBytes - before);
        if (route.trickleMs > 0)
            trickle(fd, rest, route.trickleMs);
        else
            sendAll(fd, rest.data(), rest.size());
        return;
    }
    reply.append(route.body, 0, bodyBytes);
    if (!sendAll(fd, reply.data(), reply.size()) || !route.endless || route.body.empty()) return;
    // Endless: until the client closes (the send fails) or the server stops.
    while (!stop_) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kPollMs) < 0) return;
        if (!(p.revents & POLLOUT)) continue;
        ssize_t n = ::send(fd, route.body.data(), route.body.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return;
        endlessBytes_ += static_cast<unsigned long long>(n);
    }
}

// False when the client went away or the server stops.
bool LoopbackHttpServer::trickle(int fd, const std::string& bytes, long intervalMs) {
    for (char c : bytes) {
        auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
        while (std::chrono::steady_clock::now() < next) {
            if (stop_) return false;
            pollfd p{fd, POLLRDHUP, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long>(intervalMs, kPollMs))) > 0) return false;
        }
        if (!sendAll(fd, &c, 1)) return false;
        ++trickledBytes_;
    }
    return true;
}

// Waits for release(); false when the client went away or the server stops first.
bool LoopbackHttpServer::hold(int fd) {
    holding_ = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(kHoldLimitSeconds);
    bool goOn = false;
    while (!stop_ && std::chrono::steady_clock::now() < limit) {
        if (released_) {
            goOn = true;
            break;
        }
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, kPollMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            heldClientLeft_ = true;
            break;
        }
    }
    // Past the limit the answer goes on, as a server that was only slow.
    if (!stop_ && !heldClientLeft_) goOn = true;
    holding_ = false;
    return goOn;
}
