#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/ConsoleFiles.h"

namespace qorvdata {

// A battle to synthesise as an auto-play file, from a text of "key value" lines (content/replays):
// the file name below AutoPlay, the header's settings, the players and how long it runs.
struct ReplayScript {
    std::string file;
    std::string title;
    int map = 0;
    int gameType = 0;
    int fragLimit = 5;
    int timeLimit = 5;
    int players = 4;      // 1-16, in slots 0 up
    float seconds = 40;   // at most; a frag-limit end comes earlier
    int rate = 20;        // actor states a second
    uint32_t seed = 1;
    float innerRadius = 3000;  // the players' paths lie between these distances of the middle
    float outerRadius = 12000;
    float height = 600;
};

// False with the line's fault in error.
bool parseReplayScript(const std::string& text, ReplayScript& out, std::string& error);

// The header and the records, as the host of such a battle would have recorded them: each
// player's connection, entry, emblem and statuses, actor states along its path at the rate,
// guided shots, hits, kills and respawns, then the host's frag-limit event.
AutoPlayHeader replayHeaderOf(const ReplayScript& script);
std::vector<AutoPlayRecord> synthesiseReplay(const ReplayScript& script);
bool writeReplayFile(const std::string& path, const AutoPlayHeader& header, const std::vector<AutoPlayRecord>& records);

}  // namespace qorvdata
