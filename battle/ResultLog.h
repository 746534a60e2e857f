#pragma once
#include <cstddef>

class Console;

// The result log that a game started by the outside launcher leaves in the game folder: the
// game's settings, who this station played as and how the game ended, then one line per
// ranked player in rank order.
inline constexpr const char* kResultLogFile = "qorvwl.log";

// How the game ended, as the log reports it.
enum ResultLogEnd {
    RESULT_LOG_OTHER = 0,         // left a running game, a host ended a game of several, a lost link
    RESULT_LOG_LIMIT = 1,         // a frag or time limit with more than one ranked player
    RESULT_LOG_ALONE_OR_HOST = 2  // a limit with one ranked player at most, or the host's end
};

// The log's state for the one game a launcher start plays.
extern int resultLogPending;  // a result phase began here; the log goes out next frame
extern int resultLogWritten;  // the log of this game was written (at most once)
extern int userEndedGame;     // this station ended the game itself
void clearResultLogState();

// The log's whole text for an end code, at most capacity - 1 bytes and terminated; returns
// its length. Control bytes of the texts it copies become '_' so that no name forges a line.
size_t formatResultLog(const Console& console, int endCode, char* out, size_t capacity);

// Writes the log through the atomic writer; false when it could not be written (the game
// goes on without it).
bool writeResultLog(const Console& console, int endCode);
