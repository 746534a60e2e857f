#pragma once
#include <cstddef>
#include <cstdint>

// The requests of the two lobby servers: a 4-byte type, then the type's fixed-size body.
enum LobbyRequestType : int32_t {
    LOBBY_GAME_ROOM_OPEN = 10,
    LOBBY_GAME_ROOM_CLOSE = 11,
    LOBBY_GAME_ROOM_UPDATE = 12,
    LOBBY_GAME_ROOM_LIST = 13,
    LOBBY_LOGIN = 14,
    LOBBY_NEW_ACCOUNT = 15,
    LOBBY_LADDER_RECORD = 17,
    LOBBY_LADDER_ROOM_OPEN = 18,
    LOBBY_LADDER_ROOM_LIST = 19,
    LOBBY_LADDER_ROOM_UPDATE = 20,
    LOBBY_RANKING_PAGE = 21,
    LOBBY_LADDER_ROOM_CLOSE = 22,
    LOBBY_GAME_KEEPALIVE = 23,
    LOBBY_LADDER_KEEPALIVE = 24,
    LOBBY_LOGOUT = 25,
    LOBBY_MECH_SETUP = 27,
    LOBBY_ACCOUNT_CHANGE = 28,
    LOBBY_ACCOUNT_QUERY = 29,
};

inline constexpr size_t kLobbyTypeSize = 4;
// The longest body and the longest reply record.
inline constexpr size_t kLobbyMaxBodySize = 267;
inline constexpr size_t kLobbyMaxReplySize = 267;

// The 4-byte body of both room-list requests (bytes 01 00 18 00).
inline constexpr int32_t kRoomListQuery = 1572865;

// The lobby server a request type goes to (the game server 100, the ladder server 101), 0 for
// a type that is never sent.
int lobbyRequestChannel(int32_t type);
// The body size of a request type, 0 for a type that is never sent.
size_t lobbyRequestBodySize(int32_t type);
// The size of one reply record the client reads for a request type, 0 when none is read.
size_t lobbyReplyRecordSize(int32_t type);
