/*
 * Turns IPv4 addresses from text, name lookups and the machine's interface list into numbers, and
 * back into text. Each address read from a system structure goes through ntohl at once, so the
 * shifts, masks and comparisons here work on host-order values with the first dotted part on top.
 * The lists that getaddrinfo and getifaddrs allocate are freed in the function that asked for
 * them, after the wanted values have been copied out.
 */
#include "platform/session/SessionAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
constexpr uint32_t kLoopback = 0x7F000001;
}

bool resolveIpv4(const char* name, char dotted[16]) {
    // Emptied first, so a failed lookup leaves an empty string.
    dotted[0] = 0;
    if (!name || !*name) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        formatDottedIpv4(ntohl(in->sin_addr.s_addr), dotted);
        ok = true;
    }
    freeaddrinfo(found);
    return ok;
}

// The result is written only after the whole text has passed, so a failure leaves address
// untouched.
bool parseDottedIpv4(const char* text, uint32_t& address) {
    if (!text) return false;
    uint32_t value = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (*p < '0' || *p > '9') return false;
        unsigned n = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            n = n * 10 + static_cast<unsigned>(*p++ - '0');
            // Checked after each digit, so n cannot overflow: "256" fails on its value and "0001"
            // on its fourth digit, while "010" passes as decimal 10.
            if (++digits > 3 || n > 255) return false;
        }
        value = value << 8 | n;
        if (part < 3 && *p++ != '.') return false;
    }
    if (*p) return false;
    address = value;
    return true;
}

void formatDottedIpv4(uint32_t address, char dotted[16]) {
    std::snprintf(dotted, 16, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                  address & 255);
}

bool splitHostPort(const char* text, uint16_t defaultPort, std::string& host, uint16_t& port) {
    if (!text) return false;
    std::string all(text);
    // The last colon splits, so "a:b:80" gives host "a:b" and port 80.
    size_t colon = all.rfind(':');
    port = defaultPort;
    if (colon != std::string::npos) {
        std::string digits = all.substr(colon + 1);
        // strtol would accept signs and leading spaces, so only digits are let through; at most
        // five keeps the value within a long. "host:" is refused for its empty port.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        long v = std::strtol(digits.c_str(), nullptr, 10);
        if (v < 1 || v > 65535) return false;
        port = static_cast<uint16_t>(v);
        all.resize(colon);
    }
    // The port test catches a defaultPort of 0 when the text names none.
    if (all.empty() || port == 0) return false;
    host = all;
    return true;
}

uint32_t firstInterfaceIpv4() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    uint32_t found = 0;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        // Drops the whole 127.x.x.x range, even on an interface not flagged as loopback. The first
        // accepted address ends the loop, since found is then nonzero.
        if (a != 0 && (a >> 24) != 127) found = a;
    }
    freeifaddrs(list);
    return found;
}

std::vector<uint32_t> broadcastTargets() {
    std::vector<uint32_t> targets;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST)) continue;
            uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
            auto add = [&](uint32_t b) {
                // Two interfaces on one subnet yield the same broadcast address, which is kept
                // once.
                if (b && b != a && std::find(targets.begin(), targets.end(), b) == targets.end()) targets.push_back(b);
            };
            // The subnet's own broadcast address, and the one configured if it differs (an
            // address set without one reports the address itself).
            if (i->ifa_netmask) {
                uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
                if (mask != 0xFFFFFFFF) add(a | ~mask);
            }
            if (i->ifa_broadaddr && i->ifa_broadaddr->sa_family == AF_INET)
                add(ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr));
        }
        freeifaddrs(list);
    }
    // Added outside the branch, so the list has this entry even when the interfaces cannot be
    // read.
    targets.push_back(kLoopback);
    return targets;
}

}  // namespace platform
