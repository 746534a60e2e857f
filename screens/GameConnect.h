#pragma once
#include <cstdint>
#include <string_view>

// The game-connect start: the outside launcher starts the game with "-net" (host the game of
// the game-connect file qorvwl.dat) or "X -ip ADDRESS" (join ADDRESS). After the pilot and the
// hangar, the hangar calls startGameConnect, which hosts or joins as the arena lobby does,
// without input.

enum GameType {
    GAME_DEATH_MATCH,
    GAME_TEAM_DEATH_MATCH,
    GAME_SUDDEN_DEATH,
    GAME_TEAM_SUDDEN_DEATH,
    GAME_SHOTGUN_ARENA,
    GAME_TEAM_SHOTGUN_ARENA,
    GAME_IONCANNON_ARENA,
    GAME_TEAM_IONCANNON_ARENA,
    GAME_ROCKET_ARENA,
    GAME_TEAM_ROCKET_ARENA,
    GAME_GLADIATOR,
    GAME_TEAM_GLADIATOR,
    GAME_KING_OF_THE_HILL,
    GAME_PLATOON,
    GAME_ADVANCED,  // each map of the custom map set with its own type
};

// The values of the game-connect file, zero at start and never cleared.
struct GameConnectValues {
    char gamename[32];  // terminated
    char password[8];   // not terminated when full
    int32_t map;
    int32_t maxplayer;
    int32_t gametype;
    int32_t fraglimit;
    int32_t timelimit;
    int32_t secret;
};
extern GameConnectValues gameConnectValues;

inline constexpr const char* kGameConnectFile = "qorvwl.dat";
inline constexpr int kGameConnectPieceSize = 79;  // characters a line is read in
inline constexpr int kConnectHosting = 104, kConnectJoining = 105;
inline constexpr int kTypedAddressLength = 23;

// The file's text into the values (what it does not name stays as it was).
void parseGameConnectText(std::string_view text, GameConnectValues& values);
// 1 when the file opens (even when it holds nothing), 0 when it does not.
int readGameConnectFile(const char* path);

// The values as the room settings take them: a maximum outside 2-16 is 8, a limit outside
// 0-250 is 30, a type outside 0-13 is 0 and a map outside the map table 0.
void gameConnectRoomSettings();

// The arena lobby's part of the start, filled by the arena lobby when it is installed.
struct GameConnectArena {
    void (*enter)() = nullptr;          // the lobby's entry (origin 1)
    void (*openJoinPanel)() = nullptr;
    void (*createTcpGame)() = nullptr;  // hosts with the room settings
    void (*joinByAddress)(const char* address) = nullptr;
};
extern GameConnectArena gameConnectArena;

void startGameConnect();
