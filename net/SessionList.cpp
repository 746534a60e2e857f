/*
 * Keeps a fixed table of the sessions that answered an enumeration and serves it by position.
 * enumSessions starts the enumeration and feeds the answers held to onEnumSession until that
 * returns false; each accepted one is stored as a converted copy in the first free entry. Entries
 * pile up over repeated calls, so a fresh list needs emptySessionList first.
 */
#include "net/SessionList.h"

#include <cstring>
#include <memory>
#include <vector>

#include "net/SessionLayer.h"
#include "platform/session/SessionAddress.h"
#include "platform/session/SessionNetwork.h"

EnumeratedSession foundSession;

namespace {

std::unique_ptr<EnumeratedSession> sessionList[kSessionListSize];

EnumeratedSession fromFound(const platform::FoundSession& found) {
    const platform::SessionInfo& info = found.info;
    EnumeratedSession e;
    e.sessionId = info.instance;
    e.application = info.application;
    e.mapAndCustom = static_cast<uint16_t>(info.user[0]);
    e.maxPlayers = static_cast<uint8_t>(info.maxPlayers);
    e.gameType = static_cast<uint8_t>(info.user[1]);
    // One word carries both limits: 0x140A gives a frag limit of 20 and a time limit of 10.
    e.fragLimit = static_cast<uint8_t>(info.user[2] >> 8);
    e.timeLimit = static_cast<uint8_t>(info.user[2]);
    e.currentPlayers = static_cast<int32_t>(info.currentPlayers);
    platform::copyBoundedText(e.name, sizeof e.name, info.name);
    if (providerKind == PROVIDER_TCPIP) platform::formatDottedIpv4(info.user[3], e.hostAddress);
    e.linkAddress = found.address;
    e.linkPort = found.port;
    return e;
}

}  // namespace

bool onEnumSession(const platform::FoundSession* found) {
    if (!found) return false;
    if (found->info.instance.isZero()) return true;
    int fromAddress = 0;
    for (const auto& entry : sessionList) {
        // Looked for before the share test below, so a known session ends the series even when its
        // address has its share.
        if (entry && entry->sessionId == found->info.instance) return false;
        if (entry && entry->linkAddress == found->address) ++fromAddress;
    }
    // Entries stay until the list is emptied, while the answers held come and go: an address
    // that answers for ever new sessions fills its share and no more.
    if (fromAddress >= kListedPerAddress) return true;
    for (auto& entry : sessionList)
        if (!entry) {
            entry = std::make_unique<EnumeratedSession>(fromFound(*found));
            return true;
        }
    return true;  // the list is full: this one is dropped
}

int enumSessions() {
    platform::SessionNetwork* network = sessionNetwork();
    // The range test comes first: PROVIDER_NONE is 4, one past the end of connections.
    if (providerKind < 0 || providerKind > PROVIDER_SERIAL || !connections[providerKind].providerReady || !network)
        return 0;
    if (providerKind == PROVIDER_MODEM || providerKind == PROVIDER_SERIAL) return 1;
    network->enumerate(enumerationAddress, enumerationPort, kApplicationGuid);
    std::vector<platform::FoundSession> held = network->heldSessions();
    for (const platform::FoundSession& found : held)
        if (!onEnumSession(&found)) break;
    onEnumSession(nullptr);
    return 1;
}

int getSessionCount() {
    int count = 0;
    for (const auto& entry : sessionList)
        if (entry) ++count;
    return count;
}

EnumeratedSession* getSessionEntry(int index) {
    if (index < 0) return nullptr;
    // Only filled entries count down the index. The pointer stays the list's own and dangles after
    // emptySessionList, which a CLOSE message from the host also calls.
    for (const auto& entry : sessionList)
        if (entry && index-- == 0) return entry.get();
    return nullptr;
}

void emptySessionList() {
    for (auto& entry : sessionList) entry.reset();
}
