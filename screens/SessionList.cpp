#include "screens/SessionList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "net/SessionList.h"
#include "screens/PingedRooms.h"
#include "shell/MapInfo.h"
#include "shell/ShortLabels.h"

SessionEntry sessionList[kSessionListCapacity] = {};
int sessionCount = 0;

namespace {
int listedCount() { return sessionCount < 0 ? 0 : sessionCount > kSessionListCapacity ? kSessionListCapacity : sessionCount; }
}  // namespace

void clearRoomList() {
    for (SessionEntry& e : sessionList) e = SessionEntry{};
}

void swapSessionEntries(int a, int b) {
    if (a < 0 || b < 0 || a >= kSessionListCapacity || b >= kSessionListCapacity) return;
    std::swap(sessionList[a], sessionList[b]);
}

void sortRoomList() {
    // Neighbours swap only when the later one is strictly faster, so equal pings keep their
    // order, as in repeated passes until none swaps; each entry moves down as far as it must at
    // once. The list is sorted before each ping is appended: one entry moves, not whole passes.
    const int n = listedCount();
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && sessionList[j].ping < sessionList[j - 1].ping; --j) swapSessionEntries(j - 1, j);
}

bool appendSessionEntry(const SessionEntry& entry) {
    if (sessionCount < 0) sessionCount = 0;
    if (sessionCount >= kSessionListCapacity) return false;
    sessionList[sessionCount++] = entry;
    return true;
}

const char* sessionMapName(int map) { return map >= 0 && map < mapCount ? mapInfo[map].name : ""; }

const char* sessionTypeLabel(int gameType) {
    return gameType >= 0 && gameType < kGameTypeLabelCount ? gameTypeLabels[gameType] : "";
}

SessionEntry sessionEntryOfFound(const EnumeratedSession& s) {
    SessionEntry e{};
    e.sessionId = s.sessionId;
    copyCutText(e.title, sizeof e.title, s.name, sizeof s.name);
    e.customize = static_cast<uint8_t>(s.mapAndCustom >> 8);
    e.map = static_cast<uint8_t>(s.mapAndCustom & 0xFF);
    e.maxPlayers = s.maxPlayers;
    e.players = static_cast<uint8_t>(std::clamp(s.currentPlayers, 0, 255));
    e.gameType = s.gameType;
    e.fragLimit = s.fragLimit;
    e.timeLimit = s.timeLimit;
    e.ping = 0;
    copyCutText(e.hostAddress, sizeof e.hostAddress, s.hostAddress, sizeof s.hostAddress);
    return e;
}

SessionRowTexts sessionRowTexts(const SessionEntry& e, const char* customMapText) {
    SessionRowTexts t{};
    // The first 32 bytes, never half of a two-byte character.
    copyCutText(t.title, sizeof t.title, e.title, sizeof e.title);
    if (e.customize)
        std::snprintf(t.map, sizeof t.map, "%s", customMapText ? customMapText : "");
    else
        std::snprintf(t.map, sizeof t.map, "%.13s", sessionMapName(e.map));
    std::snprintf(t.type, sizeof t.type, "%s", sessionTypeLabel(e.gameType));
    std::snprintf(t.players, sizeof t.players, "%d / %d", e.players, e.maxPlayers);
    std::snprintf(t.ping, sizeof t.ping, "%d", static_cast<int>(e.ping));
    return t;
}
