#pragma once
#include <cstddef>
#include <cstdint>

#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"
#include "shell/ShellHooks.h"

namespace platform {
struct Window;
}

// The client of the two lobby servers: the game server (channel 100) lists and registers
// Internet games, the ladder server (channel 101) keeps accounts, ladder rooms, rankings
// and the players' ladder records. At most one link is open at a time. Requests go out
// whole; the reply of the one awaited request is assembled across the socket notifications
// while frames go on, and its results land in the status words and lists below.

inline constexpr int kLobbyListCapacity = 256;
inline constexpr int kRankingListCapacity = 10;
inline constexpr int kServerNameSize = 50;
inline constexpr int kLobbyConnectTimeoutMs = 5000;
inline constexpr int kLobbyReplyTimeoutMs = 3000;
inline constexpr int kLobbyCloseWaitMs = 1000;

// lobbyLinkKind after a connect.
inline constexpr int kLobbyLinkGameServer = 200;
inline constexpr int kLobbyLinkLadderServer = 201;

// Status words.
inline constexpr int kRoomOpenAccepted = 102;
inline constexpr int kRoomOpenRefused = 103;
inline constexpr int kGameServerFailed = 41;
inline constexpr int kLadderServerFailed = 40;
inline constexpr int kRoomListComplete = 202;
inline constexpr int kRoomListEnded = 203;

// The chosen server of the link being prepared.
extern char serverAddress[kServerNameSize];
extern uint32_t serverPort;

extern int lobbyLinkKind;       // 200, 201, or 0 after a disconnect
extern int lobbyLinkBusy;       // a connect started and no orderly disconnect ran since
extern int awaitedRequest;      // the request whose reply is expected, 0 none
extern int gameRoomIdle;        // the lobby screens: 0 while a room is (being) registered
extern int ladderRoomIdle;      //   on that server; gates the close records and updates
extern int lobbyHostingState;   // 2 while hosting a room registered with a lobby server

extern int gameRoomOpenStatus;    // 10: 102, 103, 41
extern int ladderRoomOpenStatus;  // 18: 102, 103, 40
extern int loginStatus;           // 14: 31, 32, 33, 34, 40, 42
extern int newAccountStatus;      // 15: 30, 33, 40, 42
extern int gameRoomListStatus;    // 13: 202, 203, 41
extern int ladderRoomListStatus;  // 19: 202, 40
extern int rankingComplete;       // 21: 1 once the page is complete
extern int accountQueryComplete;  // 29: 1 once a reply with a non-zero first byte came
// 21 and 29: 1 when no whole reply came within its time; a request with a reply clears both.
extern int rankingTimedOut;
extern int accountQueryTimedOut;

// The request bodies, filled by the screens between a link's preparation and its close.
struct LobbyBodies {
    GameRoomRecord gameRoomOpen;
    GameRoomRecord gameRoomUpdate;
    GameRoomRecord gameRoomClose;
    LadderRoomRecord ladderRoomOpen;
    LadderRoomRecord ladderRoomUpdate;
    LadderRoomRecord ladderRoomClose;
    AccountRecord account;  // 14 and 15
    LadderRecord ladderRecord;
    int32_t gameRoomListQuery;
    int32_t ladderRoomListQuery;
    RankingQuery rankingQuery;
    char gameKeepAlive[kAddressTextSize];
    char ladderKeepAlive[kAddressTextSize];
    char logoutName[kAccountNameSize];
    char accountQueryName[kAccountNameSize];
    MechSetup mechSetup;
    AccountChange accountChange;
};
extern LobbyBodies lobbyBodies;
extern int lobbyBodiesReady;  // from a link's preparation to its close; no request goes out without

// The lists the replies fill, each with the count the screens reset before they ask.
extern GameRoomRecord gameRoomList[kLobbyListCapacity];
extern int gameRoomCount;
extern LadderRoomRecord ladderRoomList[kLobbyListCapacity];
extern int ladderRoomCount;
extern RankingEntry rankingList[kRankingListCapacity];
extern int rankingCount;

// The reply buffers: the account reply of 14 and 15, the account query reply of 29.
extern AccountReply accountReply;
extern AccountQueryReply accountQueryReply;

void prepareLobbyLink(int channel);
// 1 connected, 2 refused by the server, 0 failed.
int connectLobby(int channel);
// Socket notices of the channel's link to window (1034 or 1036): 0 when that fails for an
// open link, else 1.
int selectLobbyEvents(platform::Window* window, int channel);
// Sends the request whole on its server's link: the body's size, or 0 when nothing went out.
int sendLobbyRequest(int type, int channel);
// A notice that data arrived on the channel's link: reads what is there for the awaited reply.
void onLobbySocketMessage(int channel);
// The status words of the channel's server as the window procedure hands them on.
LobbyStatuses lobbyStatusesOf(int channel);
// Orderly leave of both links: the close record of a room still registered, a wait for it
// to go out, then the close.
void disconnectLobby();
// Immediate close of both links after the server closed one; raises the session's end.
void dropLobbyLinks();
// Each pass of the main loop: queued sends go on; a reply out of time gets its notice.
void pollLobbyLinks();
// The program ends: no game-room close record and no wait at the disconnect.
void lobbyLinksEndWithProgram();
// The ladder close record names the current ladder room's host and address.
void prepareLadderRoomClose();
int lobbyLinkOpen(int channel);
int ladderLinkOpen();
void clearLobbyHosting();
// The host's player count changed (a join or a leave): the registered room is reported.
void reportLobbyPlayerCount(int players);
// This end's address on the open lobby link, dotted; false without a link.
bool lobbyLinkLocalAddress(char out[kAddressTextSize]);
