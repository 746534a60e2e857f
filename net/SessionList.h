#pragma once
#include <cstdint>

#include "platform/session/SessionWire.h"

namespace platform {
struct FoundSession;
}

// The sessions an enumeration found, as the lobbies list them.
struct EnumeratedSession {
    platform::SessionId sessionId;    // the session's instance id: what joinSession is given
    platform::SessionId application;
    uint16_t mapAndCustom = 0;        // map in the low byte, custom-map-list flag in the high
    uint8_t maxPlayers = 0;
    uint8_t gameType = 0;
    uint8_t fragLimit = 0;
    uint8_t timeLimit = 0;
    int32_t currentPlayers = 0;
    char name[70] = {};
    char hostAddress[16] = {};        // dotted, TCP/IP only; empty otherwise
    // Where its host answered: where a join goes.
    uint32_t linkAddress = 0;
    uint16_t linkPort = 0;
};

inline constexpr int kSessionListSize = 200;
// Sessions listed from one answering address at most; its further ones are dropped.
inline constexpr int kListedPerAddress = 8;

// The session kept by the join timer for the lobby that waits for it.
extern EnumeratedSession foundSession;

// Starts or refreshes the enumeration and lists what the answers so far hold; 1 started (or
// nothing to do for modem and serial), 0 on failure.
int enumSessions();
// One answer of a series (null ends it): true to go on. A zero instance id is skipped; one
// already listed ends the series (the list is complete again); a full list, or an address with
// its kListedPerAddress listed, drops the rest.
bool onEnumSession(const platform::FoundSession* found);

int getSessionCount();
EnumeratedSession* getSessionEntry(int index);
void emptySessionList();
