// The rooms of a game server's list and the sessions of a LAN search as the arena lobby lists
// them: byte 0 counts the pinged hosts, then for each a ping time (2 bytes) and its done flag;
// the rest is room records and enumerated sessions. Any input leaves the list within its
// capacity, sorted by ping, with every text terminated within its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/LobbyRecords.h"
#include "net/SessionList.h"
#include "screens/ArenaLobby.h"
#include "screens/PingedRooms.h"
#include "screens/SessionList.h"
#include "shell/MapInfo.h"

namespace {
void check() {
    if (sessionCount < 0 || sessionCount > kSessionListCapacity) std::abort();
    for (int i = 0; i < sessionCount; ++i) {
        const SessionEntry& e = sessionList[i];
        if (strnlen(e.title, sizeof e.title) >= sizeof e.title) std::abort();
        if (strnlen(e.hostAddress, sizeof e.hostAddress) >= sizeof e.hostAddress) std::abort();
        if (i > 0 && sessionList[i - 1].ping > e.ping) std::abort();
        const SessionRowTexts t = sessionRowTexts(e, "CUSTOM");
        if (strnlen(t.title, sizeof t.title) >= sizeof t.title || strnlen(t.map, sizeof t.map) >= sizeof t.map)
            std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    mapCount = 3;
    for (int m = 0; m < mapCount; ++m) std::strcpy(mapInfo[m].name, "Dunes");
    const int hosts = data[0] % (kPingHostCapacity + 1);
    size_t at = 1;
    pingHostCount = hosts;
    pingFinished = 0;
    for (int i = 0; i < hosts; ++i) {
        if (at + 3 <= size) {
            pingTimes[i] = static_cast<int16_t>(data[at] | data[at + 1] << 8);
            pingDone[i] = data[at + 2] & 1;
            at += 3;
        } else {
            pingTimes[i] = 0;
            pingDone[i] = 1;
        }
    }
    gameRoomCount = 0;
    while (at + kGameRoomRecordSize <= size && gameRoomCount < kLobbyListCapacity && gameRoomCount < hosts) {
        readGameRoomRecord(data + at, gameRoomList[gameRoomCount++]);
        at += kGameRoomRecordSize;
    }
    // A hostile count: more rooms said than read.
    if (at < size && (data[at] & 1)) gameRoomCount = kLobbyListCapacity + 5;
    clearRoomList();
    sessionCount = 0;
    arenaLobby.processedCount = 0;
    arenaLobby.pinging = 1;
    mergeInternetGames();
    check();
    for (int i = 0; i < hosts; ++i) pingDone[i] = 1;
    pingFinished = 1;
    mergeInternetGames();
    check();

    // The rest as enumerated sessions, each a run of its fields' bytes.
    EnumeratedSession s{};
    while (at + 8 + sizeof s.name + sizeof s.hostAddress <= size) {
        s.mapAndCustom = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        s.maxPlayers = data[at + 2];
        s.gameType = data[at + 3];
        s.currentPlayers = static_cast<int8_t>(data[at + 4]) * 1000;
        s.fragLimit = data[at + 5];
        s.timeLimit = data[at + 6];
        at += 8;
        std::memcpy(s.name, data + at, sizeof s.name);
        at += sizeof s.name;
        std::memcpy(s.hostAddress, data + at, sizeof s.hostAddress);
        at += sizeof s.hostAddress;
        appendSessionEntry(sessionEntryOfFound(s));
    }
    sortRoomList();
    check();
    pingHostCount = 0;
    gameRoomCount = 0;
    return 0;
}
