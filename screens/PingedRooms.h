#pragma once
#include <cstdint>

#include "net/LobbyRecords.h"
#include "screens/SessionList.h"

// The rooms of a lobby server's list go into the session list as their hosts answer the host
// pinger: the arena lobby merges the game server's rooms, the online lobby the ladder rooms.

// A room record as a list entry with its ping: the title cut to 31 bytes (never inside a
// two-byte character), the host address to 15, the password kept in its 8 bytes.
SessionEntry sessionEntryOfRoom(const GameRoomRecord& room, int32_t ping);
SessionEntry sessionEntryOfRoom(const LadderRoomRecord& room, int32_t ping);

// Every pinged host whose ping is done: a room whose host answered (time above 0) is appended
// and the list sorted; every such host's done flag is cleared and it counts as processed,
// listed or not. Returns the hosts processed. Rooms beyond roomCount or the list's capacity
// are counted but not listed.
int mergePingedRooms(const GameRoomRecord* rooms, int roomCount);
int mergePingedRooms(const LadderRoomRecord* rooms, int roomCount);

// A text cut to at most toSize - 1 bytes without splitting a two-byte character, terminated.
void copyCutText(char* to, int toSize, const char* from, int fromSize);
