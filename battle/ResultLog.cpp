#include "battle/ResultLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/GamePath.h"
#include "world/Console.h"
#include "world/GameSettings.h"

int resultLogPending = 0;
int resultLogWritten = 0;
int userEndedGame = 0;

void clearResultLogState() { resultLogPending = resultLogWritten = userEndedGame = 0; }

namespace {
constexpr size_t kTextMax = 64;  // the longest text a line copies (an actor's name)

// A copy of a text of at most its field's size with every control byte as '_'; Korean bytes
// (0x80 and up) stay as they are.
template <size_t N>
void copyPrintable(char (&out)[kTextMax + 1], const char (&field)[N]) {
    static_assert(N <= kTextMax);
    const size_t length = strnlen(field, N);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        out[i] = c < 0x20 || c == 0x7F ? '_' : static_cast<char>(c);
    }
    out[length] = '\0';
}

// The launcher reads team names only for the plain team rules of the game settings; every other
// type (PLATOON, a custom map list) logs no team, whatever the stage plays.
bool logsTeams(int gameType) { return gameType >= 1 && gameType <= 11 && gameType % 2 == 1; }

const char* teamTextOf(int team) {
    if (!logsTeams(gameSettings.gameType)) return "NOTEAM";
    if (team == 0) return "RED";
    if (team == 1) return "BLUE";
    return "NOTEAM";
}

// Appends a formatted piece; a piece that does not fit is cut at the buffer's end.
__attribute__((format(printf, 4, 5))) void append(char* out, size_t capacity, size_t& used, const char* format,
                                                  ...) {
    if (used + 1 >= capacity) return;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out + used, capacity - used, format, args);
    va_end(args);
    if (n > 0) used += static_cast<size_t>(n) < capacity - used ? static_cast<size_t>(n) : capacity - used - 1;
}
}  // namespace

size_t formatResultLog(const Console& console, int endCode, char* out, size_t capacity) {
    if (capacity == 0) return 0;
    out[0] = '\0';
    size_t used = 0;
    char title[kTextMax + 1];
    char myId[kTextMax + 1];
    copyPrintable(title, gameSettings.title);
    copyPrintable(myId, console.localPlayerName);
    append(out, capacity, used, "GameTitle %s\nMapNo %d\nFragLimit %d\nTimeLimit %d\nMyID %s\nGameEnd %d\n", title,
           gameSettings.map, gameSettings.fragLimit, gameSettings.timeLimit, myId, endCode);
    const int ranked = console.numOfRankedPlayer < Stage::kPlayerCount ? console.numOfRankedPlayer : Stage::kPlayerCount;
    for (int r = 0; r < ranked; ++r) {
        const int p = console.rankOrder[r];
        if (p < 0 || p >= Stage::kPlayerCount) continue;
        const Actor& a = console.stage.actorPool[p];
        char name[kTextMax + 1];
        copyPrintable(name, a.name);
        append(out, capacity, used, "ID:%s Team:%s PlayTime:%d Kill:%d Death:%d\n", name, teamTextOf(a.team),
               a.playSeconds, a.frags, a.deaths);
    }
    return used;
}

bool writeResultLog(const Console& console, int endCode) {
    char text[4096];
    const size_t length = formatResultLog(console, endCode, text, sizeof text);
    return platform::writeFileAtomically(kResultLogFile, text, length);
}
