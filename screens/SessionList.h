#pragma once
#include <cstdint>

#include "platform/session/SessionWire.h"

struct EnumeratedSession;

// The list of games the lobbies show: LAN sessions found by a search, or the rooms of a lobby
// server's list whose hosts answered a ping, fastest first. Shared by the arena and the online
// lobby; in memory only.
struct SessionEntry {
    platform::SessionId sessionId;  // the session to join (Internet rooms: once found at the host)
    char title[32];                 // terminated
    uint8_t customize;              // 1: the game cycles through its host's custom map set
    uint8_t map;
    uint8_t maxPlayers;
    uint8_t players;
    int32_t ping;  // ms; 0 in a LAN list
    uint8_t gameType;
    uint8_t fragLimit;
    uint8_t timeLimit;  // minutes
    char hostAddress[16];  // dotted IPv4, terminated
    char password[8];      // zero-padded, not terminated when full
    uint8_t passwordFlag;
};

inline constexpr int kSessionListCapacity = 256;
extern SessionEntry sessionList[kSessionListCapacity];
extern int sessionCount;

// Every entry cleared (the count is the caller's).
void clearRoomList();
void swapSessionEntries(int a, int b);
// The first sessionCount entries by ping, fastest first: each entry in turn moves down past
// the entries before it that are strictly slower, at once. Equal pings keep their order.
void sortRoomList();

// Appends an entry when there is room; false when the list is full (the first entries stay).
bool appendSessionEntry(const SessionEntry& entry);

// The texts of an entry that index tables, as the lists draw them: nothing for a map outside
// the map table or a type outside 0-14.
const char* sessionMapName(int map);
const char* sessionTypeLabel(int gameType);

// An enumerated session as a list entry: the name cut to 31 bytes, the map and the custom flag
// from its 16-bit map value, the player count bounded to a byte.
SessionEntry sessionEntryOfFound(const EnumeratedSession& session);

// The texts of one row of a list, as the join panel draws them.
struct SessionRowTexts {
    char title[33];
    char map[20];  // the first 13 characters of the map's name, or the custom map line
    char type[24];
    char players[16];  // "players / maximum"
    char ping[16];     // ms; Internet lists only
};
SessionRowTexts sessionRowTexts(const SessionEntry& entry, const char* customMapText);
