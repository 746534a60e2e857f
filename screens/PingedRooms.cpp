/*
 * Converts room records of either server into session entries and merges them into the shared list
 * as pings finish. The ping slots and the rooms share one index, so the rooms passed in must be in
 * the order in which their hosts were handed to the pinger.
 */
#include "screens/PingedRooms.h"

#include <algorithm>
#include <cstring>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "shell/EditControl.h"

namespace {
template <typename Record>
SessionEntry entryOf(const Record& room, int32_t ping) {
    SessionEntry e{};
    copyCutText(e.title, sizeof e.title, room.title, sizeof room.title);
    e.customize = room.customMaps;
    e.map = room.map;
    e.gameType = room.gameType;
    e.maxPlayers = room.maxPlayers;
    e.players = room.players;
    e.fragLimit = room.fragLimit;
    e.timeLimit = room.timeLimit;
    e.ping = ping;
    e.passwordFlag = room.passwordFlag;
    std::memcpy(e.password, room.password, sizeof e.password);
    copyCutText(e.hostAddress, sizeof e.hostAddress, room.hostAddress, sizeof room.hostAddress);
    return e;
}

template <typename Record>
int merge(const Record* rooms, int roomCount) {
    const int listed = std::clamp(roomCount, 0, kLobbyListCapacity);
    const int hosts = std::clamp(static_cast<int>(pingHostCount.load()), 0, kPingHostCapacity);
    int processed = 0;
    for (int i = 0; i < hosts; ++i) {
        if (pingDone[i].load() == 0) continue;
        const int32_t time = pingTimes[i].load();
        // The sort runs only after a successful append, so a full list is left as it is. A time of
        // 0 or less lists nothing, yet the slot still counts as processed.
        if (time > 0 && i < listed && appendSessionEntry(entryOf(rooms[i], time))) sortRoomList();
        // Cleared only after the time was read; the next call then skips this slot, so a room is
        // not listed twice.
        pingDone[i] = 0;
        ++processed;
    }
    return processed;
}
}  // namespace

void copyCutText(char* to, int toSize, const char* from, int fromSize) {
    if (toSize <= 0) return;
    std::memset(to, 0, static_cast<size_t>(toSize));
    const int end = static_cast<int>(strnlen(from, static_cast<size_t>(fromSize < 0 ? 0 : fromSize)));
    int n = 0;
    while (n < end) {
        const int c = gameCharLength(from, n, end);
        // One byte stays free for the terminator. With toSize 32 and n at 30, a two-byte character
        // would need 32 of the 31 usable bytes, so the cut falls at 30.
        if (n + c > toSize - 1) break;
        n += c;
    }
    std::memcpy(to, from, static_cast<size_t>(n));
}

SessionEntry sessionEntryOfRoom(const GameRoomRecord& room, int32_t ping) { return entryOf(room, ping); }
SessionEntry sessionEntryOfRoom(const LadderRoomRecord& room, int32_t ping) { return entryOf(room, ping); }

int mergePingedRooms(const GameRoomRecord* rooms, int roomCount) { return merge(rooms, roomCount); }
int mergePingedRooms(const LadderRoomRecord* rooms, int roomCount) { return merge(rooms, roomCount); }
