#pragma once
#include <cstdint>

#include "net/LobbyRecords.h"

// The online lobby's two ways into a ladder game: the room list (the ladder server's rooms
// whose hosts answer a ping, sorted by ping, joined over TCP/IP) and the room creation
// (registered with the ladder server, then hosted).

inline constexpr int kLadderRoomRows = 9;  // visible rows of the list

// Values of listResult, from the shell's lobbyNoticeKind.
inline constexpr int kListResultFailed = 0, kListResultComplete = 1, kListResultRefused = 3,
                     kListResultNoAnswer = 4;
// Values of createStatus, from the shell's lobbyReplyResult.
inline constexpr int kCreateIdle = 0, kCreateAccepted = 1, kCreateWaiting = 2, kCreateRefused = 3,
                     kCreateNoAnswer = 4;

struct LadderRoomsState {
    // Room list.
    int firstRow = 0;
    int cursorRow = 0;  // 0 to 8
    int selected = 0;   // firstRow + cursorRow
    int roomListing = 0;
    int roomPinging = 0;
    int listValid = 0;
    int listStatus = 0;
    int listResult = 0;
    int pingedHostCount = 0;
    float mergeTimer = 0;
    float mergeDelay = 30;
    float blinkCountdown = 0;
    int rowClickMark = 0;
    float rowClickTimer = 0;
    int roomJoinArmed = 0;
    int roomPasswordPrompt = 0;
    char joinPassword[kRoomPasswordSize] = {};
    int joining = 0;
    int joinRow = 0;

    // Creation.
    int roomOpenPending = 0;
    int createStatus = kCreateWaiting;
    int createPending = 0;
    int hostingKind = 0;
    int roomRefused = 0;
    int previewReload = 0;
};
extern LadderRoomsState ladderRooms;

// Notices of the room pages.
inline constexpr int kNoticeRoomPassword = 39;
inline constexpr int kNoticeRoomNoAnswer = 42;
inline constexpr int kNoticeTcpOpen = 63;
inline constexpr int kNoticeRoomList = 64;
inline constexpr int kNoticeJoinFailed = 66;
inline constexpr int kNoticeRoomFull = 67;
inline constexpr int kNoticeJoinTimedOut = 68;
inline constexpr int kNoticeNoSession = 69;

// Room list. The page's opening state (no request is sent).
void resetRoomListPage();
// Refresh: 0 refused (sound 6: listing or pinging), -1 ignored (a join is armed), 1 asked.
int refreshRoomList();
// Request 19 with the list state started over; always 1.
int requestRoomList();
// Per frame: the list's end, the merge passes while pinging, the blink and the click mark.
void roomListFrame();
// The pinged hosts' rooms into the session list (sorted); ends listing and pinging when the
// server sent no room or the pinger is done.
void mergeLadderRooms();
// Stop and close. closeRoomList: 0 refused while listing or pinging, 1 closed.
void stopRoomList();
int closeRoomList();
// Cursor moves of the arrows and keys: direction -1 up, +1 down; the list scrolls at the ends.
void moveRoomCursor(int direction);
// A left press on visible row r: 2 a double click (join asked), 1 selected, 0 no room there.
int clickRoomRow(int row);
// Join: 0 refused (listing, pinging, empty list), -1 ignored (armed), 1 armed. A room with a
// password opens the prompt (roomPasswordPrompt; the screen opens its text entry).
int armRoomJoin();
// Per frame while armed: the join, or the typed password checked when the prompt's entry ended
// (typed is the entry's text, null while it is still open).
void runRoomJoin(const char* typed);
void joinRoom(int row);
void onlineLobbyOnJoinTimer();
void cancelRoomJoin();

// Create-room page.
void resetCreateRoomPage();
void loadRoomSettings();
// The per-frame bounds of registryRoomSettings.
void clampRegistryRoomSettings();
void cycleRoomMap(int direction);
void cycleRoomMaxPlayers();
void cycleRoomGameType(int backward);
void cycleRoomFragLimit();
void cycleRoomTimeLimit();
// The title entry's text: 0 kept the old title (empty or blank: blank plays sound 6).
int takeRoomTitle(const char* text);
void takeRoomPassword(const char* text);
void storeRoomSettings();
void createRoom();
void watchRoomCreation();

// The room-list and create-room pages: opening, per-frame logic (which draws the page), mouse
// and keys.
void showRoomListPage();
void roomListPageFrame();
void roomListPageMouse();
void roomListPageKeys();
void joinCancelMouse();
void showCreateRoomPage();
void createRoomPageFrame();
void createRoomPageMouse();
void createRoomPageKeys();
