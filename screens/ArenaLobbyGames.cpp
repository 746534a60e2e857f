// Creating arena games: the room draft, the LAN, TCP/IP and Internet hosts, playing alone after
// a failed LAN creation, and the reserved titles that select the hidden maps.
#include <cstdio>
#include <cstring>

#include "engine/Music.h"
#include "net/LobbyClient.h"
#include "net/SessionLayer.h"
#include "screens/ArenaLobby.h"
#include "screens/CustomMapList.h"
#include "screens/CylinderInstances.h"
#include "screens/OpenRoomRecord.h"
#include "shell/ConfigFile.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/Startup.h"
#include "world/GameSettings.h"

namespace {
constexpr int kGameServerUnreachableNotice = 61, kGameServerLinkNotice = 62, kTcpOpenNotice = 63,
              kGameServerNoAnswerNotice = 70;
constexpr int kHostRole = 1;
constexpr int kLanHosting = 1, kServerHosting = 2;
// Values of lobbyReplyResult as pollInternetCreate reads them. createInternetGame sets kWaiting
// before it sends its request, and a different value ends the wait unless the default case resumes
// it.
constexpr int kWaiting = 2, kAccepted = 1, kRefused = 3, kNoAnswer = 4;
constexpr int32_t kFirstVisibleMap = 0;

ArenaLobbyState& a = arenaLobby;
RoomSettings& room = roomSettings;

// The zero fill pads the target and supplies the terminator, while strnlen keeps a source that
// fills its field from being read past fromSize. With toSize 8, "ABCDEFGHIJ" arrives as "ABCDEFG"
// and a final zero. toSize must be at least 1, since toSize - 1 would wrap around at 0.
void copyText(char* to, size_t toSize, const char* from, size_t fromSize) {
    std::memset(to, 0, toSize);
    std::memcpy(to, from, strnlen(from, fromSize < toSize - 1 ? fromSize : toSize - 1));
}

// The game being started takes the configuration's room.
void gameSettingsFromRoom() {
    copyText(gameSettings.title, sizeof gameSettings.title, room.roomTitle, sizeof room.roomTitle);
    gameSettings.map = static_cast<uint8_t>(room.mapIndex);
    gameSettings.useCustomMaps = room.roomCustomize;
    gameSettings.gameType = room.roomGameType;
    gameSettings.fragLimit = room.roomFragLimit;
    gameSettings.timeLimit = room.roomTimeLimit;
}

// Needs an open provider and a room already passed through applyReservedTitle, because the map
// goes out here. Callers read a result of 0 as failure.
int hostRoom() {
    char title[sizeof room.roomTitle];
    copyText(title, sizeof title, room.roomTitle, sizeof room.roomTitle);
    // The map takes the low byte and the custom flag the next bit: map 22 with custom maps gives
    // 22 + 256 = 278. Without the cast to uint8_t a negative index would borrow from the flag;
    // with it, -1 becomes 255.
    const int mapAndCustom = static_cast<uint8_t>(room.mapIndex) + 256 * (room.roomCustomize ? 1 : 0);
    return hostSession(title, playerSettings.playerName, mapAndCustom, room.maxPlayers, room.roomGameType,
                       room.roomFragLimit, room.roomTimeLimit, playerSettings.playerColor);
}

// The session is up: the lobby flies into the game as its host.
void startHostedGame() {
    gameStarting = 1;
    gameStartRole = kHostRole;
    stopMusic();
    arenaPanelState = 0;
    // Runs after openTcpHost has applied a reserved title, so the game gets the same map that
    // hostRoom announced.
    gameSettingsFromRoom();
    a.createPending = 1;
}

// A TCP/IP host that could not be opened: nothing starts, and a room the game server holds
// for it is closed again.
void hostFailed() {
    std::fprintf(stderr, "host: no session could be hosted on port %u\n", static_cast<unsigned>(sessionPort()));
    showNotice(kTcpOpenNotice);
    closeProvider();
    disconnectLobby();
    lobbyHostingState = 0;
    // Cleared because the create panel ignores its LAN and Internet buttons and keys while a
    // creation is pending.
    a.createPending = 0;
    a.waitingForServer = 0;
}

// False covers both a provider that does not open and a session that cannot be hosted. Nothing is
// closed here; the callers pass either case to hostFailed.
bool openTcpHost() {
    if (openProvider(PROVIDER_TCPIP, nullptr) == 0) return false;
    applyReservedTitle();
    return hostRoom() != 0;
}

struct ReservedTitle {
    const char* title;
    int map;
};
// The comparison is case-sensitive, so each Latin title is listed in three spellings; "pELLORIN"
// would match none of them.
const ReservedTitle reservedTitles[] = {
    {"Keepers Lodge", 22},
    {"KEEPERS LODGE", 22},
    {"keepers lodge", 22},
    {"\xb0\xfc\xb8\xae\xc0\xda\xbd\xc7", 22},  // "관리자실"
    {"Engineers Hall", 23},
    {"ENGINEERS HALL", 23},
    {"engineers hall", 23},
    {"\xb1\xe2\xbc\xfa\xc0\xda\xbd\xc7", 23},  // "기술자실"
    {"Pellorin", 24},
    {"PELLORIN", 24},
    {"pellorin", 24},
    {"\xc6\xe7\xb7\xce\xb8\xb0", 24},  // "펠로린"
};
}  // namespace

// The whole title has to match, up to the size of the room's title field. A result of -1 means an
// ordinary title.
int reservedTitleMap(const char* title) {
    for (const ReservedTitle& r : reservedTitles)
        if (std::strncmp(title, r.title, sizeof room.roomTitle) == 0) return r.map;
    return -1;
}

// Changes the map of the stored room and leaves the draft alone, so the create panel goes on
// showing the map the player picked.
void applyReservedTitle() {
    char title[sizeof room.roomTitle];
    copyText(title, sizeof title, room.roomTitle, sizeof room.roomTitle);
    const int map = reservedTitleMap(title);
    if (map >= 0) room.mapIndex = static_cast<int8_t>(map);
}

void loadArenaRoom() {
    // A reserved title may have left a hidden map in the stored room. It is replaced before the
    // draft is filled, so the panel opens on a map that stepArenaMap can reach.
    if (isHiddenMap(room.mapIndex)) room.mapIndex = kFirstVisibleMap;
    // This title counts as unset and becomes one made from the player's name: "Ann" gives "Ann
    // room". At most 31 characters of the name are used, so the result needs 37 bytes with its
    // terminator and fits the buffer.
    if (std::strncmp(room.roomTitle, "QORV ARENA", sizeof room.roomTitle) == 0) {
        char title[64];
        std::snprintf(title, sizeof title, "%.31s room", playerSettings.playerName);
        copyText(room.roomTitle, sizeof room.roomTitle, title, sizeof title);
    }
    RoomDraft& d = a.roomDraft;
    copyText(d.title, sizeof d.title, room.roomTitle, sizeof room.roomTitle);
    d.map = room.mapIndex;
    d.maxPlayers = room.maxPlayers;
    d.customize = room.roomCustomize;
    d.gameType = room.roomGameType;
    d.fragLimit = room.roomFragLimit;
    d.timeLimit = room.roomTimeLimit;
    std::memset(d.password, 0, sizeof d.password);
    d.passwordFlag = 0;
}

// Commits the draft to the stored room and writes the configuration. The hosting code reads only
// the stored room, so this has to run before a session is hosted.
void saveArenaRoom() {
    const RoomDraft& d = a.roomDraft;
    copyText(room.roomTitle, sizeof room.roomTitle, d.title, sizeof d.title);
    room.maxPlayers = static_cast<int8_t>(d.maxPlayers);
    room.mapIndex = static_cast<int8_t>(d.map);
    room.roomGameType = static_cast<int8_t>(d.gameType);
    room.roomCustomize = static_cast<uint8_t>(d.customize ? 1 : 0);
    // The cast keeps only the low byte, so 300 would turn into 44. createPanelFrame replaces draft
    // limits above 250 with 30 whenever it runs.
    room.roomTimeLimit = static_cast<uint8_t>(d.timeLimit);
    room.roomFragLimit = static_cast<uint8_t>(d.fragLimit);
    // Copied as a whole field instead of as a string, because commitCreateField lets a password
    // fill its field without a terminator. An empty first byte marks the room as having no
    // password.
    std::memcpy(room.roomPassword, d.password, sizeof room.roomPassword);
    room.roomPasswordFlag = d.password[0] != '\0' ? 1 : 0;
    saveConfig(dataFolder);
}

void createLanGame() {
    gameStarting = 1;
    // Kept so that a failed attempt can put the role back.
    a.previousStartRole = gameStartRole;
    gameStartRole = kHostRole;
    saveArenaRoom();
    if (openProvider(PROVIDER_IPX, nullptr) != 0) {
        applyReservedTitle();
        if (hostRoom() != 0) {
            stopMusic();
            gameSettingsFromRoom();
            lobbyHostingState = kLanHosting;
            a.createPending = 1;
            arenaPanelState = 0;
            return;
        }
    }
    // Reached when the provider did not open and also when hosting failed. The start flags are
    // taken back, and the dialog leaves the choice between playAlone and returning to the panel.
    a.lanFailedDialogOpen = 1;
    gameStarting = 0;
    gameStartRole = a.previousStartRole;
    closeProvider();
}

// Does not save the draft itself: createInternetOrTcp calls createInternetGame first, and that
// stores the room even when it then fails.
void createTcpGame() {
    lobbyHostingState = kServerHosting;
    if (!openTcpHost()) {
        hostFailed();
        return;
    }
    startHostedGame();
}

int connectGameServer() {
    const int connected = connectLobby(kGameChannel);
    if (connected != 1) {
        showNotice(connected == 2 ? kGameServerNoAnswerNotice : kGameServerUnreachableNotice);
        return 0;
    }
    if (selectLobbyEvents(mainWindow, kGameChannel) == 0) {
        showNotice(kGameServerLinkNotice);
        return 0;
    }
    return 1;
}

// Returns 1 once the request is sent; the session itself is opened later, by pollInternetCreate,
// after the server accepts. A result of 0 makes createInternetOrTcp host over TCP/IP without the
// server.
int createInternetGame() {
    saveArenaRoom();
    if (!connectGameServer()) return 0;
    a.createPending = 1;
    // Has to precede fillOpenRoomRecord, which is given this room and should find the reserved map
    // in it.
    applyReservedTitle();
    GameRoomRecord& r = lobbyBodies.gameRoomOpen;
    r = GameRoomRecord{};
    fillOpenRoomRecord(r, room);
    a.waitingForServer = 1;
    // Set before sending, so that the result of an earlier request is not taken for the answer to
    // this one.
    lobbyReplyResult = kWaiting;
    gameRoomOpenStatus = 0;
    if (sendLobbyRequest(LOBBY_GAME_ROOM_OPEN, kGameChannel) == 0) {
        // Nothing went out, so no answer will come: the game is hosted without the server.
        a.waitingForServer = 0;
        a.createPending = 0;
        disconnectLobby();
        showNotice(kGameServerLinkNotice);
        return 0;
    }
    lobbyHostingState = kServerHosting;
    return 1;
}

// Called by createPanelFrame while waitingForServer is set. Clearing that flag is what stops the
// polling, so each branch that ends the wait does it.
void pollInternetCreate() {
    switch (lobbyReplyResult) {
    case kWaiting: break;
    case kAccepted:
        a.waitingForServer = 0;
        if (!openTcpHost()) {
            hostFailed();
            break;
        }
        startHostedGame();
        break;
    case kRefused:
        disconnectLobby();
        lobbyReplyResult = kWaiting;
        a.updateDialogOpen = 1;
        a.waitingForServer = a.createPending = 0;
        lobbyHostingState = 0;
        break;
    case kNoAnswer:
        disconnectLobby();
        a.waitingForServer = 0;
        lobbyReplyResult = kWaiting;
        a.createPending = 0;
        lobbyHostingState = 0;
        showNotice(kGameServerNoAnswerNotice);
        break;
    default:
        // A notice that brought only part of the answer: the wait goes on.
        if (awaitedRequest == LOBBY_GAME_ROOM_OPEN) {
            lobbyReplyResult = kWaiting;
            break;
        }
        disconnectLobby();
        lobbyReplyResult = kWaiting;
        a.waitingForServer = a.createPending = 0;
        lobbyHostingState = 0;
        break;
    }
}

// Starts as host without opening a session. createLanGame stored the room before its attempt
// failed, so the settings can be taken from there, and the start flags it took back are set again.
void playAlone() {
    gameStarting = 1;
    gameStartRole = kHostRole;
    stopMusic();
    gameSettingsFromRoom();
    arenaPanelState = 0;
    lobbyHostingState = kLanHosting;
    a.lanFailedDialogOpen = 0;
}

// Skips the block of hidden maps in both directions. If they were 22 to 24, a step forward from 21
// would give 25, and a step back from 25 would reach 24 and be moved to 21.
void stepArenaMap(int direction) {
    RoomDraft& d = a.roomDraft;
    if (d.customize) return;
    if (direction <= 0) {
        // The wrap comes before the hidden check because the last map may itself be the last
        // hidden one.
        if (--d.map < 0) d.map = mapCount - 1;
        if (d.map == kLastHiddenMap) d.map = kFirstHiddenMap - 1;
    } else {
        d.map = d.map == kFirstHiddenMap - 1 ? kLastHiddenMap + 1 : d.map + 1;
        if (d.map >= mapCount) d.map = 0;
    }
    loadMapPreview();
}
