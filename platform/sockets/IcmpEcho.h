#pragma once
#include <cstdint>

namespace platform {

// ICMP echo without the privileges of the whole program: the unprivileged ICMP datagram
// socket where the system allows it to this user (net.ipv4.ping_group_range), else a raw
// ICMP socket, which needs root or CAP_NET_RAW.
enum class IcmpSocketKind { datagram, raw };

// Whether this process may open that kind of socket now.
bool canOpenIcmpSocket(IcmpSocketKind kind);

// One echo request without data to address (the first dotted part in the top byte) and its reply within
// timeoutMs: the round trip in milliseconds (at least 1), 0 when no reply came in time, -1
// when the socket could not be opened.
int icmpEchoBy(IcmpSocketKind kind, uint32_t address, int timeoutMs);

}  // namespace platform
