#pragma once
#include <cstdint>
#include <string>
#include <vector>

// IPv4 addresses of the session layer: names resolved, dotted text, this machine's own
// addresses. Addresses are kept as 32-bit numbers, first dotted part in the top byte.
namespace platform {

// The first IPv4 address of a name (getaddrinfo), as dotted text; false when it has none.
bool resolveIpv4(const char* name, char dotted[16]);

// "a.b.c.d" exactly; false for anything else.
bool parseDottedIpv4(const char* text, uint32_t& address);
void formatDottedIpv4(uint32_t address, char dotted[16]);

// "HOST" or "HOST:PORT": the host part and the port (defaultPort without one); false for an
// empty host or a port outside 1-65535.
bool splitHostPort(const char* text, uint16_t defaultPort, std::string& host, uint16_t& port);

// The first interface that is up and not loopback with an IPv4 address; 0 when none.
uint32_t firstInterfaceIpv4();

// Where a LAN query goes: the broadcast address of every interface that is up and can
// broadcast, and this machine itself (127.0.0.1), each once.
std::vector<uint32_t> broadcastTargets();

}  // namespace platform
