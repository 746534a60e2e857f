#pragma once
#include <cstdint>

#include "platform/session/SessionWire.h"

namespace platform {
class SessionNetwork;
}

// The session layer: providers, hosting, joining and closing the one network session of the
// program. Main thread only.

// Provider kinds.
enum ProviderKind : int { PROVIDER_TCPIP = 0, PROVIDER_IPX = 1, PROVIDER_MODEM = 2, PROVIDER_SERIAL = 3, PROVIDER_NONE = 4 };

// Results of joinSession.
enum NetResult : int {
    NET_JOINED = 500,
    NET_SESSION_FULL = 501,
    NET_OPEN_FAILED = 502,
    NET_NO_ENTRY = 503,
    NET_OPEN_TIMEOUT = 504,
    NET_NO_SESSION = 505,
    NET_PLAYER_FAILED = 506,
    NET_NO_TRANSPORT = 507,
};

// The game's own session id: every station hosts, finds and joins with it.
extern const platform::SessionId kApplicationGuid;

// Session flags of a hosted session (host migration and keep-alive, as the game always set).
inline constexpr uint32_t kSessionFlags = 0x44;

// One provider of the connection table.
struct ProviderConnection {
    platform::SessionId guid;
    int found = 0;          // the enumeration offered this kind
    int providerReady = 0;  // openProvider initialised it
};

extern int providerKind;
extern int providerOpen;
extern int networkActive;
extern int isSessionHost;
extern uint32_t localPlayerDpid;
extern char localAddressText[16];
extern char resolvedAddress[100];
extern ProviderConnection connections[4];
// Where the open provider's enumeration goes: one address (0: broadcast) and port.
extern uint32_t enumerationAddress;
extern uint16_t enumerationPort;

// The open session's transport; null when no provider is open.
platform::SessionNetwork* sessionNetwork();

int initDirectPlay();
int openProvider(int kind, const char* hostAddress);
void closeProvider();
int hostSession(const char* title, const char* playerName, int mapAndCustom, int maxPlayers, int gameType,
                int fragLimit, int timeLimit, int playerValue);
int joinSession(int index, const platform::SessionId* instance, const char* playerName, int playerValue);
void readLocalAddress();
int resolveHost(const char* name);
const char* findSubstring(const char* text, const char* part, int exact);

// The connection table's callback: remembers a provider whose name matches a kind.
void onEnumConnection(const platform::SessionId& guid, const char* name);

// The host's session port: the DWORD "SessionPort" under the server selection, else the default.
inline constexpr uint16_t kDefaultSessionPort = 28817;
uint16_t sessionPort();

// Round trip of the game's discovery query to a host ("ADDRESS" or "ADDRESS:PORT", else
// defaultPort, which a caller reads with sessionPort on the main thread): milliseconds, at
// least 1; 0 when it did not answer within timeoutMs. Safe on any thread.
int pingSessionHost(const char* address, uint16_t defaultPort, int timeoutMs);
