/*
 * Answers three questions about a lobby request type: which server it goes to, how long its body
 * is and how long one reply record is. The lookups share one constant table and a linear search
 * over it, so they keep no state and can be called in any order. A type without a row yields 0
 * from each lookup, which callers can read as a request that is not sent.
 */
#include "net/LobbyProtocol.h"

#include "net/LobbyRecords.h"
#include "shell/MainWindow.h"

namespace {
// bodySize excludes the 4-byte type that precedes the body. replySize covers one record, so a room
// list with several rooms arrives as several such records.
struct RequestInfo {
    int32_t type;
    int channel;
    size_t bodySize;
    size_t replySize;
};

// A new request type needs a row here as well as its enum value, or the lookups return 0 for it. A
// type must appear once, because the search stops at the first match.
constexpr RequestInfo kRequests[] = {
    {LOBBY_GAME_ROOM_OPEN, kGameChannel, kGameRoomRecordSize, 4},
    {LOBBY_GAME_ROOM_CLOSE, kGameChannel, kGameRoomRecordSize, 0},
    {LOBBY_GAME_ROOM_UPDATE, kGameChannel, kGameRoomRecordSize, 0},
    {LOBBY_GAME_ROOM_LIST, kGameChannel, 4, kGameRoomRecordSize},
    {LOBBY_LOGIN, kLadderChannel, kAccountRecordSize, kAccountReplySize},
    {LOBBY_NEW_ACCOUNT, kLadderChannel, kAccountRecordSize, kAccountReplySize},
    {LOBBY_LADDER_RECORD, kLadderChannel, kLadderRecordSize, 0},
    {LOBBY_LADDER_ROOM_OPEN, kLadderChannel, kLadderRoomRecordSize, 4},
    {LOBBY_LADDER_ROOM_LIST, kLadderChannel, 4, kLadderRoomRecordSize},
    {LOBBY_LADDER_ROOM_UPDATE, kLadderChannel, kLadderRoomRecordSize, 0},
    {LOBBY_RANKING_PAGE, kLadderChannel, kRankingQuerySize, kRankingEntrySize},
    {LOBBY_LADDER_ROOM_CLOSE, kLadderChannel, kLadderRoomRecordSize, 0},
    {LOBBY_GAME_KEEPALIVE, kGameChannel, kAddressTextSize, 0},
    {LOBBY_LADDER_KEEPALIVE, kLadderChannel, kAddressTextSize, 0},
    {LOBBY_LOGOUT, kLadderChannel, kAccountNameSize, 0},
    {LOBBY_MECH_SETUP, kLadderChannel, kMechSetupSize, 0},
    {LOBBY_ACCOUNT_CHANGE, kLadderChannel, kAccountChangeSize, 0},
    {LOBBY_ACCOUNT_QUERY, kLadderChannel, kAccountNameSize, kAccountQueryReplySize},
};

const RequestInfo* find(int32_t type) {
    for (const RequestInfo& r : kRequests)
        if (r.type == type) return &r;
    return nullptr;
}
}  // namespace

int lobbyRequestChannel(int32_t type) {
    const RequestInfo* r = find(type);
    return r ? r->channel : 0;
}

size_t lobbyRequestBodySize(int32_t type) {
    const RequestInfo* r = find(type);
    return r ? r->bodySize : 0;
}

// 0 has two meanings here: type 11 has a row but no reply, while 16 has no row.
size_t lobbyReplyRecordSize(int32_t type) {
    const RequestInfo* r = find(type);
    return r ? r->replySize : 0;
}
