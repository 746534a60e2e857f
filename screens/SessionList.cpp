#include "screens/SessionList.h"

#include <cstring>
#include <utility>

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
    const int n = listedCount();
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int i = 0; i + 1 < n; ++i)
            if (sessionList[i + 1].ping < sessionList[i].ping) {
                swapSessionEntries(i, i + 1);
                exchanged = true;
            }
    }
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
