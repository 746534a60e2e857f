/*
 * Measures the round trip to one host with a single UDP query. The address text becomes an IPv4
 * number, writeDiscoveryQuery fills the datagram, and a loop under one deadline reads until
 * readDiscoveryAnswer accepts an answer for the wanted application. Failures on the way return 0,
 * the same value as silence.
 */
#include "platform/session/SessionProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/session/SessionAddress.h"

namespace platform {

int probeSessionHost(const char* address, uint16_t defaultPort, const SessionId& application, int timeoutMs,
                     SessionProvider provider) {
    std::string host;
    uint16_t port = 0;
    char dotted[16];
    uint32_t target = 0;
    if (!splitHostPort(address, defaultPort, host, port)) return 0;
    // A dotted address skips the lookup; a name is resolved to dotted text and parsed, so both
    // routes end in the same host-order number.
    if (!parseDottedIpv4(host.c_str(), target)) {
        if (!resolveIpv4(host.c_str(), dotted) || !parseDottedIpv4(dotted, target)) return 0;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(target);
    to.sin_port = htons(port);
    // A connected socket takes answers from that address only.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return 0;
    }
    DiscoveryQuery query;
    query.provider = provider;
    query.application = application;
    uint8_t bytes[kDiscoveryAnswerSize];
    size_t size = writeDiscoveryQuery(query, bytes);
    auto start = std::chrono::steady_clock::now();
    auto until = start + std::chrono::milliseconds(timeoutMs);
    int result = 0;
    if (::send(fd, bytes, size, 0) == static_cast<ssize_t>(size)) {
        for (;;) {
            // Recomputed on each pass so that stray datagrams cannot stretch the wait: with 500 ms
            // allowed and one at 200 ms, the next poll gets about 300.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            // The spare byte exposes oversized datagrams: one of 200 bytes is cut to 139 and fails
            // the exact size check, where a 138-byte buffer would make it look whole.
            uint8_t answer[kDiscoveryAnswerSize + 1];
            ssize_t n = ::recv(fd, answer, sizeof answer, 0);
            if (n < 0) {
                if (errno == ECONNREFUSED) break;  // nothing listens there
                continue;
            }
            SessionProvider kind;
            SessionInfo info;
            if (!readDiscoveryAnswer(answer, static_cast<size_t>(n), kind, info) || !(info.application == application))
                continue;
            auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // An answer in under a millisecond counts as 1, since 0 means none.
            result = took.count() < 1 ? 1 : static_cast<int>(took.count());
            break;
        }
    }
    ::close(fd);
    return result;
}

}  // namespace platform
