/*
 * Opens a network provider, hosts or joins a session through it and closes it again, with one
 * platform::SessionNetwork at a time. openProvider() has to come first: hostSession() and
 * joinSession() give up without a ready entry in connections and a network object. Both store this
 * station's id in localPlayerDpid and its role in isSessionHost, which closeProvider() reads to
 * decide whether to announce the end. The network object is owned here, and sessionNetwork() lends
 * it out as a plain pointer that is null while no provider is open.
 */
#include "net/SessionLayer.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "net/SessionHooks.h"
#include "net/SessionList.h"
#include "net/SessionMessages.h"
#include "platform/registry/RegistryStore.h"
#include "platform/session/SessionAddress.h"
#include "platform/session/SessionNetwork.h"
#include "platform/session/SessionProbe.h"
#include "shell/RegistrySettings.h"

const platform::SessionId kApplicationGuid = {
    {0x8c, 0x1e, 0x52, 0xd4, 0x37, 0xa9, 0x4f, 0x60, 0xb2, 0x0d, 0x95, 0x7e, 0x43, 0xc8, 0x1f, 0x6a}};

int providerKind = PROVIDER_NONE;
int providerOpen = 0;
int networkActive = 0;
int isSessionHost = 0;
uint32_t localPlayerDpid = 0;
char localAddressText[16] = {};
char resolvedAddress[100] = {};
ProviderConnection connections[4];
uint32_t enumerationAddress = 0;
uint16_t enumerationPort = 0;

void (*onHostedPlayerCountChanged)(int players) = nullptr;
int (*lobbySocketAddress)(char dotted[16]) = nullptr;

namespace {

std::unique_ptr<platform::SessionNetwork> network;
// closeProvider() acts only while this and providerOpen are both set, so a second close does
// nothing.
int sessionLayerInUse = 0;

// How long a closing station waits for the others to take its last messages.
constexpr int kCloseLingerMs = 1000;

struct ProviderName {
    int kind;
    const char* parts[2];
};
// Order counts: onEnumConnection() stops at the first row that matches, so a name with both TCP
// and IPX in it is taken as TCP/IP.
const ProviderName kProviderNames[] = {
    {PROVIDER_TCPIP, {"TCP", nullptr}},
    {PROVIDER_IPX, {"IPX", nullptr}},
    {PROVIDER_MODEM, {"MODEM", "\xb8\xf0\xb5\xa9"}},   // "모뎀"
    {PROVIDER_SERIAL, {"SERIAL", "\xc1\xf7\xb7\xc4"}}, // "직렬"
};

// Modem and serial also run over the internet transport; only IPX gets the LAN one.
platform::SessionProvider transportOf(int kind) {
    return kind == PROVIDER_IPX ? platform::SessionProvider::lan : platform::SessionProvider::internet;
}

// leave() has to come before the reset, since it gives messages already sent, such as the host's
// close message, up to kCloseLingerMs to be taken.
void releaseNetwork() {
    if (network) network->leave(kCloseLingerMs);
    network.reset();
}

}  // namespace

platform::SessionNetwork* sessionNetwork() { return network.get(); }

// Tries part at each position of text, ignoring case when exact is 0: "ipx" in "ABIPX" gives a
// pointer to offset 2. The test of p[i] stops the comparison at the end of text. An empty part
// matches at the start, and a null argument gives null.
const char* findSubstring(const char* text, const char* part, int exact) {
    if (!text || !part) return nullptr;
    size_t n = std::strlen(part);
    for (const char* p = text; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] &&
               (exact ? p[i] == part[i]
                      : std::toupper(static_cast<unsigned char>(p[i])) == std::toupper(static_cast<unsigned char>(part[i]))))
            ++i;
        if (i == n) return p;
    }
    return n == 0 ? text : nullptr;
}

void onEnumConnection(const platform::SessionId& guid, const char* name) {
    std::string upper(name ? name : "");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const ProviderName& p : kProviderNames)
        for (const char* part : p.parts)
            if (part && findSubstring(upper.c_str(), part, 0)) {
                // The kind is used directly as an index, so each kind in the table must be below
                // 4. A later provider of the same kind replaces the guid.
                connections[p.kind].guid = guid;
                connections[p.kind].found = 1;
                return;
            }
}

int initDirectPlay() {
    emptySessionList();
    resetSessionMessages();
    for (ProviderConnection& c : connections) c.found = 0;
    int count = 0;
    const platform::SessionProviderEntry* providers = platform::sessionProviders(count);
    for (int i = 0; i < count; ++i) onEnumConnection(providers[i].guid, providers[i].name);
    return 0;
}

int openProvider(int kind, const char* hostAddress) {
    clearPlayerSlots();
    sessionLayerInUse = 1;
    uint32_t address = 0;
    uint16_t port = sessionPort();
    // The address is resolved before the old provider is closed, so one that fails returns 0 and
    // leaves that provider open. The player slots have been cleared by then.
    if (hostAddress) {
        std::string host;
        if (!platform::splitHostPort(hostAddress, port, host, port) || !resolveHost(host.c_str()) ||
            !platform::parseDottedIpv4(resolvedAddress, address))
            return 0;
    }
    if (providerOpen) closeProvider();
    // Set again because closeProvider() has just cleared it.
    sessionLayerInUse = 1;
    providerKind = kind;
    emptySessionList();
    localPlayerDpid = 0;
    if (kind < PROVIDER_TCPIP || kind > PROVIDER_SERIAL) return 0;
    initDirectPlay();
    releaseNetwork();
    if (!connections[kind].found) {
        connections[kind].providerReady = 0;
        providerOpen = 1;  // so that the close below runs
        closeProvider();
        return 0;
    }
    network = std::make_unique<platform::SessionNetwork>(transportOf(kind));
    // A LAN query is always broadcast; an Internet one goes to the address given, if any.
    enumerationAddress = kind == PROVIDER_IPX ? 0 : address;
    enumerationPort = port;
    connections[kind].providerReady = 1;
    providerOpen = 1;
    // pnPump() and pnReceivePacketData() do nothing while this is 0.
    networkActive = 1;
    return 1;
}

void closeProvider() {
    if (!sessionLayerInUse || !providerOpen) return;
    // The message needs the live network object, so it goes out before releaseNetwork() below.
    if (isSessionHost && network) {
        std::memset(closeMessage + 4, 0, 4);
        closeMessage[4] = 1;
        sendSessionMessage(closeMessage, 0, kControlMessageSize);
    }
    int old = providerKind;
    providerKind = PROVIDER_NONE;
    if (old >= 0 && old < 4) connections[old].providerReady = 0;
    releaseNetwork();
    localPlayerDpid = 0;
    emptySessionList();
    providerOpen = 0;
    networkActive = 0;
    sessionLayerInUse = 0;
}

int hostSession(const char* title, const char* playerName, int mapAndCustom, int maxPlayers, int gameType,
                int fragLimit, int timeLimit, int playerValue) {
    (void)playerValue;  // the callers pass it; the transport has no use for it
    if (providerKind < 0 || providerKind > PROVIDER_SERIAL || !connections[providerKind].providerReady || !network)
        return 0;
    platform::SessionInfo info;
    info.instance = platform::newSessionId();
    info.application = kApplicationGuid;
    info.flags = kSessionFlags;
    info.maxPlayers = static_cast<uint32_t>(maxPlayers);
    platform::copyBoundedText(info.name, sizeof info.name, title);
    info.user[0] = static_cast<uint32_t>(mapAndCustom);
    info.user[1] = static_cast<uint32_t>(gameType);
    // The frag limit takes bits 8 to 15 and the time limit bits 0 to 7: 20 and 15 give 0x140F.
    // Only the low 8 bits of each survive, so 256 is stored as 0.
    info.user[2] = static_cast<uint32_t>((fragLimit & 0xff) << 8 | (timeLimit & 0xff));
    if (providerKind == PROVIDER_TCPIP) {
        readLocalAddress();
        uint32_t self = 0;
        if (platform::parseDottedIpv4(localAddressText, self)) info.user[3] = self;
    }
    uint32_t id = 0;
    // The id, the host role and the player count are written only after host() succeeds, so a
    // failure leaves them as they were.
    if (!network->host(info, sessionPort(), playerName, id)) return 0;
    network->setRelayFilter(checkJoinerMessage);
    network->setRelayBudgets(joinerMessageBudget);
    localPlayerDpid = id;
    isSessionHost = 1;
    hostedPlayerCount = 1;
    takeHostSlot();
    return 1;
}

int joinSession(int index, const platform::SessionId* instance, const char* playerName, int playerValue) {
    (void)playerValue;
    EnumeratedSession* entry = getSessionEntry(index);
    if (!entry) return NET_NO_ENTRY;
    if (entry->currentPlayers == entry->maxPlayers) return NET_SESSION_FULL;
    if (providerKind < 0 || providerKind > PROVIDER_SERIAL || !connections[providerKind].providerReady || !network)
        return NET_NO_TRANSPORT;
    if (!instance) return NET_OPEN_FAILED;
    // The session opened is the one the id names; its host is where that id answered.
    EnumeratedSession* target = entry;
    // With no match, target stays the entry at index. The loop runs to the end of the list, so if
    // an id appears twice the later entry is used.
    for (int i = 0; EnumeratedSession* e = getSessionEntry(i); ++i)
        if (e->sessionId == *instance) target = e;
    uint32_t id = 0;
    switch (network->join(target->linkAddress, target->linkPort, kApplicationGuid, *instance, playerName, id)) {
    case platform::JoinOutcome::joined: break;
    // The list holds what was last heard, so a session that passed the check above can still turn
    // out full here.
    case platform::JoinOutcome::full: return NET_SESSION_FULL;
    case platform::JoinOutcome::noSession: return NET_NO_SESSION;
    case platform::JoinOutcome::timedOut: return NET_OPEN_TIMEOUT;
    case platform::JoinOutcome::refused: return NET_OPEN_FAILED;
    }
    localPlayerDpid = id;
    isSessionHost = 0;
    return NET_JOINED;
}

// Takes the lobby socket's address first, then that of the first interface, then loopback, so the
// text is never left empty for want of a network.
void readLocalAddress() {
    std::memset(localAddressText, 0, sizeof localAddressText);
    char dotted[16] = {};
    if (lobbySocketAddress && lobbySocketAddress(dotted) && dotted[0]) {
        platform::copyBoundedText(localAddressText, sizeof localAddressText, dotted);
        return;
    }
    uint32_t self = platform::firstInterfaceIpv4();
    if (self)
        platform::formatDottedIpv4(self, localAddressText);
    else
        std::strcpy(localAddressText, "127.0.0.1");
}

int resolveHost(const char* name) {
    // Cleared first, so a failed lookup leaves an empty text and not the address of an earlier
    // host.
    std::memset(resolvedAddress, 0, sizeof resolvedAddress);
    char dotted[16];
    if (!platform::resolveIpv4(name, dotted) || !dotted[0]) return 0;
    platform::copyBoundedText(resolvedAddress, sizeof resolvedAddress, dotted);
    return 1;
}

uint16_t sessionPort() {
    platform::RegistryKey key;
    if (platform::openRegistryKey(kSelectServerKey, key) != platform::RegistryStatus::ok) return kDefaultSessionPort;
    unsigned char bytes[4];
    uint32_t size = sizeof bytes;
    uint32_t type = 0;
    if (platform::queryRegistryValue(key, "SessionPort", &type, bytes, &size) != platform::RegistryStatus::ok ||
        type != platform::kRegistryDword || size != 4)
        return kDefaultSessionPort;
    // The value is stored low byte first: bytes 0x90, 0x1F, 0, 0 give 8080. The cast keeps a high
    // top byte from shifting into the sign bit of an int. A result of 0 or above 65535 falls back
    // to the default.
    uint32_t port = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : kDefaultSessionPort;
}

// Uses neither network nor connections, so no provider has to be open.
int pingSessionHost(const char* address, uint16_t defaultPort, int timeoutMs) {
    return platform::probeSessionHost(address, defaultPort, kApplicationGuid, timeoutMs);
}
