// The online lobby's room list and room creation: the ladder server's rooms measured by ping,
// the join of a listed room over TCP/IP and the join timer's answer, the create-room settings
// and the registration and hosting of a ladder room.
#include "screens/OnlineLobbyRooms.h"

#include <cstring>

#include "engine/Music.h"
#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/SessionLayer.h"
#include "net/SessionList.h"
#include "screens/ArenaLobby.h"
#include "screens/CustomMapList.h"
#include "screens/CylinderInstances.h"
#include "screens/LadderAccount.h"
#include "screens/OpenRoomRecord.h"
#include "screens/PingedRooms.h"
#include "screens/SessionList.h"
#include "shell/BlankText.h"
#include "shell/InterfaceSounds.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "world/GameSettings.h"

LadderRoomsState ladderRooms;

namespace {
LadderRoomsState& lr = ladderRooms;
constexpr int kHostRole = 1, kJoinRole = 2;
constexpr int kServerHosting = 2;
constexpr float kClickMarkFrames = 20;
constexpr float kBlinkStart = 1000, kBlinkEnd = 10;
constexpr int kMaxPlayersLimit = 16;

// Gives null for an index outside the current list. Row numbers are kept across frames while the
// list can be emptied, so callers must test the result.
SessionEntry* rowEntry(int index) { return index >= 0 && index < sessionCount ? &sessionList[index] : nullptr; }

void endListing() { lr.roomListing = lr.listStatus = lr.roomPinging = 0; }

void clearJoinCounters() {
    joinTimerTicks = 0;
    joinSessionFound = 0;
    joinTimedOut = 0;
}

// Copies a fixed-size text field that may lack a terminator. The target is zeroed and receives at
// most toSize - 1 characters, so it always ends in a zero; toSize must be at least 1. A full
// 40-byte source copied to a 32-byte target gives 31 characters and the terminator.
void copyTitle(char* to, size_t toSize, const char* from, size_t fromSize) {
    std::memset(to, 0, toSize);
    std::memcpy(to, from, strnlen(from, fromSize < toSize - 1 ? fromSize : toSize - 1));
}

void gameSettingsFromRow(const SessionEntry& e) {
    gameSettings.map = e.map;
    copyTitle(gameSettings.title, sizeof gameSettings.title, e.title, sizeof e.title);
    gameSettings.fragLimit = e.fragLimit;
    gameSettings.gameType = e.gameType;
    gameSettings.timeLimit = e.timeLimit;
    gameSettings.useCustomMaps = e.customize;
}

void gameSettingsFromRegistryRoom() {
    const RoomSettings& r = registryRoomSettings;
    gameSettings.map = static_cast<uint8_t>(r.mapIndex);
    gameSettings.gameType = r.roomGameType;
    gameSettings.useCustomMaps = r.roomCustomize;
    copyTitle(gameSettings.title, sizeof gameSettings.title, r.roomTitle, sizeof r.roomTitle);
    gameSettings.fragLimit = r.roomFragLimit;
    gameSettings.timeLimit = r.roomTimeLimit;
}

// Runs only while listing or pinging: the countdown falls from 1000 and starts over once it is
// below 10.
void stepBlink() {
    if (!lr.roomListing && !lr.roomPinging) return;
    lr.blinkCountdown -= 1.0f * frameFactor;
    if (lr.blinkCountdown < kBlinkEnd) lr.blinkCountdown = kBlinkStart;
}

// The room is up at the ladder server: this machine hosts its session and flies in.
void hostAcceptedRoom() {
    const RoomSettings& r = registryRoomSettings;
    openProvider(PROVIDER_TCPIP, nullptr);
    char title[sizeof r.roomTitle];
    copyTitle(title, sizeof title, r.roomTitle, sizeof r.roomTitle);
    // Packs two settings into one number, the map in the low byte and the custom flag above it:
    // map 12 with custom maps on gives 268. The unsigned cast keeps a negative index from
    // borrowing from the flag.
    const int mapAndCustom = static_cast<uint8_t>(r.mapIndex) + 256 * r.roomCustomize;
    if (hostSession(title, ladderAccountName, mapAndCustom, r.maxPlayers, r.roomGameType, r.roomFragLimit,
                    r.roomTimeLimit, 0) == 0) {
        // The server lists a room nobody hosts: it is closed again, and the account stays in.
        showNotice(kNoticeTcpOpen);
        closeProvider();
        prepareLadderRoomClose();
        sendLobbyRequest(LOBBY_LADDER_ROOM_CLOSE, kLadderChannel);
        ladderRoomIdle = 1;
        lobbyHostingState = 0;
        lr.createPending = 0;
        return;
    }
    gameStarting = 1;
    gameStartRole = kHostRole;
    stopMusic();
    lobbyPanelState = 0;
    // Reads the registry copy, not the page's, because createRoom may have replaced the map there
    // for a reserved title.
    gameSettingsFromRegistryRoom();
    lr.createPending = 1;
}
}  // namespace

void resetRoomListPage() {
    lr.roomListing = lr.roomPinging = lr.listValid = lr.listStatus = 0;
    sessionCount = 0;
    lr.blinkCountdown = 0;
    lr.selected = lr.firstRow = lr.cursorRow = 0;
    lr.roomJoinArmed = 0;
    lr.mergeTimer = 0;
    lr.rowClickMark = 0;
    lr.rowClickTimer = 0;
    // The first merge pass waits for 30 units of frame time; roomListFrame shortens the delay to 5
    // after it.
    lr.mergeDelay = 30;
}

int refreshRoomList() {
    if (lr.roomListing || lr.roomPinging) return 0;
    if (lr.roomJoinArmed) return -1;
    // Emptied before the new request, since mergeLadderRooms takes a positive count as rooms ready
    // to be merged.
    ladderRoomCount = 0;
    lr.pingedHostCount = 0;
    requestRoomList();
    lr.roomListing = 1;
    return 1;
}

int requestRoomList() {
    lobbyReplyResult = kCreateWaiting;
    lr.listStatus = 0;
    lr.roomPinging = 0;
    lr.roomListing = 1;
    ladderRoomListStatus = 0;
    ladderRoomListDone = 0;
    sessionCount = 0;
    lr.listValid = 1;
    lr.selected = lr.firstRow = lr.cursorRow = 0;
    lr.blinkCountdown = kBlinkStart;
    clearRoomList();
    // The query must be in lobbyBodies before the send that follows.
    lobbyBodies.ladderRoomListQuery = kRoomListQuery;
    sendLobbyRequest(LOBBY_LADDER_ROOM_LIST, kLadderChannel);
    lr.mergeDelay = 30;
    return 1;
}

void roomListFrame() {
    if (ladderRoomListDone) {
        ladderRoomListDone = 0;
        lr.listStatus = 1;
        // The result is copied at the moment the reply is noticed, so the switch below works on
        // this list's outcome even if lobbyNoticeKind changes later.
        lr.listResult = lobbyNoticeKind;
    }
    if (lr.roomListing && lr.listStatus) {
        switch (lr.listResult) {
        case kListResultComplete: break;
        case kListResultRefused: lr.roomRefused = 1; break;
        case kListResultNoAnswer: showNotice(kNoticeRoomNoAnswer); break;
        case kListResultFailed: showNotice(kNoticeRoomList); break;
        default: break;
        }
        lr.roomListing = lr.listStatus = 0;
        // Each result moves on to pinging, failures included. When no room came, the next merge
        // pass finds ladderRoomCount at 0 and ends it.
        lr.roomPinging = 1;
    }
    if (lr.roomPinging) {
        lr.mergeTimer += frameFactor;
        // With frameFactor 1 and the timer at 0, the first pass comes on frame 31 and later ones
        // every 6 frames, as the timer must exceed the delay.
        if (lr.mergeTimer > lr.mergeDelay) {
            mergeLadderRooms();
            lr.mergeTimer = 0;
            lr.mergeDelay = 5;
        }
        // roomPinging is tested again because the pass above may just have ended the work.
        // Otherwise one last merge collects the hosts that answered since the previous pass.
        if (lr.roomPinging && pingFinished.load()) {
            mergeLadderRooms();
            endListing();
        }
    }
    stepBlink();
    if (lr.rowClickMark) {
        lr.rowClickTimer += frameFactor;
        // The mark is the double-click window: a second press on the row counts as a double click
        // only within 20 units of frame time.
        if (lr.rowClickTimer > kClickMarkFrames) lr.rowClickMark = 0;
    }
}

void mergeLadderRooms() {
    if (ladderRoomCount <= 0) {
        lr.roomListing = lr.roomPinging = 0;
        return;
    }
    // Adds up over the passes, so the count must be zeroed before a new listing, as
    // refreshRoomList does.
    lr.pingedHostCount += mergePingedRooms(ladderRoomList, ladderRoomCount);
    if (pingFinished.load()) lr.roomListing = lr.roomPinging = 0;
}

void stopRoomList() {
    ladderRoomListStatus = 0;
    ladderRoomListDone = 0;
    lr.blinkCountdown = 1;
    // Pinging can end at once. A listing is instead marked as answered, so the next roomListFrame
    // closes it, passes through pinging and, with pingFinished set, ends that in the same call.
    if (lr.roomPinging)
        lr.roomPinging = lr.roomListing = 0;
    else
        lr.listStatus = 1;
    pingFinished = 1;
}

int closeRoomList() {
    if (lr.roomListing || lr.roomPinging) return 0;
    ladderRoomListStatus = 0;
    ladderRoomListDone = 0;
    lobbyPanelState = 0;
    pingFinished = 1;
    return 1;
}

void moveRoomCursor(int direction) {
    // The cursor moves inside the nine visible rows first and the list scrolls once it is at the
    // edge. With 12 rooms, down from row 8 raises firstRow to 1 and selects room 9; at firstRow 3
    // the next index would be 12, so the cursor stays on room 11.
    if (direction < 0) {
        if (lr.cursorRow > 0)
            --lr.cursorRow;
        else if (lr.firstRow > 0)
            --lr.firstRow;
    } else if (lr.firstRow + lr.cursorRow + 1 < sessionCount) {
        if (lr.cursorRow < kLadderRoomRows - 1)
            ++lr.cursorRow;
        else
            ++lr.firstRow;
    }
    lr.selected = lr.firstRow + lr.cursorRow;
}

int clickRoomRow(int row) {
    if (row < 0 || row >= kLadderRoomRows || lr.firstRow + row >= sessionCount) return 0;
    // The first press has already set selected, which armRoomJoin reads, so the second press only
    // has to arm the join.
    if (row == lr.cursorRow && lr.rowClickMark) {
        lr.rowClickMark = 0;
        const int armed = armRoomJoin();
        if (armed == 0) playInterfaceSound(6);
        return 2;
    }
    playInterfaceSound(0);
    // A visible row is turned into a list index: row 4 with firstRow 3 selects room 7.
    lr.selected = lr.firstRow + row;
    lr.rowClickMark = 1;
    lr.rowClickTimer = 0;
    lr.cursorRow = row;
    return 1;
}

int armRoomJoin() {
    // Refused while merges can still run, because they add to and sort the list, and the selected
    // index could then mean another room.
    if (lr.roomListing || lr.roomPinging || sessionCount <= 0) return 0;
    if (lr.roomJoinArmed) return -1;
    playInterfaceSound(0);
    lr.roomJoinArmed = 1;
    const SessionEntry* e = rowEntry(lr.selected);
    // A missing entry still arms the join; joinRoom then meets the null and shows the notice.
    if (e && e->passwordFlag) lr.roomPasswordPrompt = 1;
    return 1;
}

void runRoomJoin(const char* typed) {
    if (!lr.roomJoinArmed) return;
    if (!lr.roomPasswordPrompt) {
        joinRoom(lr.selected);
        return;
    }
    if (!typed) return;
    // The buffer is zeroed first because the comparison covers the whole field, padding included.
    // A password that fills the field has no terminator, so string functions must not be used on
    // it.
    std::memset(lr.joinPassword, 0, sizeof lr.joinPassword);
    std::memcpy(lr.joinPassword, typed, strnlen(typed, sizeof lr.joinPassword));
    const SessionEntry* e = rowEntry(lr.selected);
    if (!e || std::memcmp(lr.joinPassword, e->password, sizeof lr.joinPassword) != 0) {
        lr.roomJoinArmed = lr.roomPasswordPrompt = 0;
        showNotice(kNoticeRoomPassword);
    } else {
        // Only the prompt is closed here. The join stays armed, and the next call takes the branch
        // without a prompt and starts it.
        lr.roomPasswordPrompt = 0;
    }
    std::memset(lr.joinPassword, 0, sizeof lr.joinPassword);
}

void joinRoom(int row) {
    // Disarmed before anything can fail, so an error is reported once and not again on each frame.
    lr.roomJoinArmed = 0;
    const SessionEntry* e = rowEntry(row);
    if (!e || openProvider(PROVIDER_TCPIP, e->hostAddress) == 0) {
        showNotice(kNoticeTcpOpen);
        closeProvider();
        return;
    }
    // The join is finished by the timer handler, so the row is kept apart from selected, which may
    // move meanwhile.
    lr.joinRow = row;
    if (enumSessions() == 0) {
        showNotice(kNoticeRoomList);
        closeProvider();
        return;
    }
    // A joinTimedOut left from an earlier attempt would make the first tick give up, so the
    // counters are cleared before the timer starts.
    clearJoinCounters();
    lr.joining = 1;
    platform::setTimer(mainWindow, JoinTimer, kJoinTimerPeriod);
}

void onlineLobbyOnJoinTimer() {
    if (joinTimedOut) {
        clearJoinCounters();
        closeProvider();
        showNotice(kNoticeJoinTimedOut);
        lr.joining = 0;
        return;
    }
    SessionEntry* e = rowEntry(lr.joinRow);
    // This stays in place when the row no longer exists, which then gets the same notice as a
    // failed join.
    int result = NET_NO_ENTRY;
    if (e) {
        // The session is joined by the id that the search found, not by one that came with the
        // room list.
        e->sessionId = foundSession.sessionId;
        registryRoomSettings.roomFragLimit = e->fragLimit;
        registryRoomSettings.roomTimeLimit = e->timeLimit;
        result = joinSession(0, &e->sessionId, ladderAccountName, 0);
    }
    if (result == NET_JOINED) {
        stopMusic();
        gameStarting = 1;
        gameStartRole = kJoinRole;
        lobbyPanelState = 0;
        clearJoinCounters();
        lr.joining = 0;
        // The entry cannot be null here, since a missing row leaves the result at NET_NO_ENTRY.
        // The provider stays open on this path because the game needs the joined session.
        gameSettingsFromRow(*e);
        return;
    }
    switch (result) {
    case NET_SESSION_FULL: showNotice(kNoticeRoomFull); break;
    case NET_OPEN_FAILED:
    case NET_NO_ENTRY: showNotice(kNoticeJoinFailed); break;
    case NET_OPEN_TIMEOUT: showNotice(kNoticeJoinTimedOut); break;
    case NET_NO_SESSION: showNotice(kNoticeNoSession); break;
    // Other results end the attempt without a notice; the cleanup below runs for them too.
    default: break;
    }
    closeProvider();
    clearJoinCounters();
    lr.joining = 0;
}

void cancelRoomJoin() {
    clearJoinCounters();
    closeProvider();
    lr.joining = 0;
    platform::killTimer(mainWindow, JoinTimer);
}

void resetCreateRoomPage() {
    loadRoomSettings();
    lr.hostingKind = lr.roomOpenPending = lr.createPending = lr.roomRefused = 0;
    lr.previewReload = 1;
    // Has to follow loadRoomSettings, which copies the stored flag: the page opens with custom
    // maps off whatever was saved.
    onlineRoomSettings.roomCustomize = 0;
}

void loadRoomSettings() {
    RoomSettings& reg = registryRoomSettings;
    // A hidden map is replaced in the registry copy itself, so both copies start from map 0. The
    // password fields are not among those copied below, and the page keeps its own.
    if (isHiddenMap(reg.mapIndex)) reg.mapIndex = 0;
    RoomSettings& r = onlineRoomSettings;
    copyTitle(r.roomTitle, sizeof r.roomTitle, reg.roomTitle, sizeof reg.roomTitle);
    r.mapIndex = reg.mapIndex;
    r.maxPlayers = reg.maxPlayers;
    r.roomCustomize = reg.roomCustomize;
    r.roomGameType = reg.roomGameType;
    r.roomFragLimit = reg.roomFragLimit;
    r.roomTimeLimit = reg.roomTimeLimit;
}

void clampRegistryRoomSettings() {
    RoomSettings& r = registryRoomSettings;
    // Values out of range fall back to a default, not to the nearest bound: 20 players become 8,
    // and a time limit of 75 becomes 30.
    if (r.maxPlayers < 0 || r.maxPlayers > kMaxPlayersLimit) r.maxPlayers = 8;
    if (r.roomFragLimit > 50) r.roomFragLimit = 30;
    if (r.roomTimeLimit > 60) r.roomTimeLimit = 30;
    if (r.roomGameType < 0 || r.roomGameType > 11) r.roomGameType = 0;
}

void cycleRoomMap(int direction) {
    RoomSettings& r = onlineRoomSettings;
    // The map is fixed while custom maps are on.
    if (r.roomCustomize) return;
    int map = r.mapIndex;
    if (direction > 0) {
        ++map;
        // Going up, the hidden block is jumped in one step, and the wrap test comes after it in
        // case the block ends the table.
        if (map == kFirstHiddenMap) map = kLastHiddenMap + 1;
        if (map >= mapCount) map = 0;
    } else {
        --map;
        if (map < 0) map = mapCount - 1;
        // A table that ends inside the hidden maps steps back past them as well.
        if (isHiddenMap(map)) map = kFirstHiddenMap - 1;
    }
    // Catches what the steps above leave out of range: with an empty table, a step back from 0
    // gives -1 and ends at 0.
    if (map < 0 || map >= mapCount || isHiddenMap(map)) map = 0;
    r.mapIndex = static_cast<int8_t>(map);
    lr.previewReload = 1;
}

void cycleRoomMaxPlayers() {
    RoomSettings& r = onlineRoomSettings;
    // Steps by two and wraps to 2: 14 gives 16, then 2. An odd 15 would give 17 and wraps as well.
    r.maxPlayers = static_cast<int8_t>(r.maxPlayers + 2 > kMaxPlayersLimit ? 2 : r.maxPlayers + 2);
}

void cycleRoomGameType(int backward) {
    RoomSettings& r = onlineRoomSettings;
    int type = r.roomGameType + (backward ? -1 : 1);
    // Wraps at both ends, so going back from 0 gives 9 and going on from 9 gives 0.
    if (type < 0) type = 9;
    if (type > 9) type = 0;
    r.roomGameType = static_cast<int8_t>(type);
}

void cycleRoomFragLimit() {
    RoomSettings& r = onlineRoomSettings;
    // Runs from 5 to 50 in fives. A stored 48 would reach 53 and so goes to 5.
    r.roomFragLimit = static_cast<uint8_t>(r.roomFragLimit + 5 > 50 ? 5 : r.roomFragLimit + 5);
}

void cycleRoomTimeLimit() {
    RoomSettings& r = onlineRoomSettings;
    r.roomTimeLimit = static_cast<uint8_t>(r.roomTimeLimit + 5 > 60 ? 5 : r.roomTimeLimit + 5);
}

int takeRoomTitle(const char* text) {
    // An empty entry keeps the old title silently, while one of blanks also plays the refusal
    // sound.
    if (text[0] == '\0') return 0;
    if (isBlankText(text)) {
        playInterfaceSound(6);
        return 0;
    }
    copyTitle(onlineRoomSettings.roomTitle, sizeof onlineRoomSettings.roomTitle, text, strlen(text));
    return 1;
}

void takeRoomPassword(const char* text) {
    char* p = onlineRoomSettings.roomPassword;
    std::memset(p, 0, sizeof onlineRoomSettings.roomPassword);
    // A password as long as the field is stored without a terminator. Empty text leaves the field
    // all zero, which storeRoomSettings turns into a cleared password flag.
    std::memcpy(p, text, strnlen(text, sizeof onlineRoomSettings.roomPassword));
}

void storeRoomSettings() {
    RoomSettings& o = onlineRoomSettings;
    RoomSettings& reg = registryRoomSettings;
    // The flag is derived from the first character at each store, so it cannot disagree with the
    // password. Both copies are then made equal and saved.
    o.roomPasswordFlag = reg.roomPasswordFlag = o.roomPassword[0] != '\0' ? 1 : 0;
    reg = o;
    saveCharacterSettings();
}

void createRoom() {
    storeRoomSettings();
    RoomSettings& reg = registryRoomSettings;
    char title[sizeof reg.roomTitle];
    copyTitle(title, sizeof title, reg.roomTitle, sizeof reg.roomTitle);
    const int reserved = reservedTitleMap(title);
    // A reserved title forces its map in the registry copy only. This comes after the save, so the
    // page's copy keeps the player's choice, and before the record is filled, so the server gets
    // the forced map.
    if (reserved >= 0) reg.mapIndex = static_cast<int8_t>(reserved);

    LadderRoomRecord& body = lobbyBodies.ladderRoomOpen;
    // Resetting the record would wipe the reply code as well, so it is carried across.
    const int32_t keptCode = body.replyCode;
    body = LadderRoomRecord{};
    body.replyCode = keptCode;
    copyTextField(body.hostAccount, sizeof body.hostAccount, ladderAccountName, sizeof ladderAccountName);
    fillOpenRoomRecord(body, reg);

    lr.roomOpenPending = 1;
    // Set before the send, so that an answer left from an earlier request is not taken for this
    // one.
    lobbyReplyResult = kCreateWaiting;
    ladderRoomOpenStatus = 0;
    ladderRoomIdle = 0;
    sendLobbyRequest(LOBBY_LADDER_ROOM_OPEN, kLadderChannel);
    lr.hostingKind = kServerHosting;
    lobbyHostingState = kServerHosting;
}

void watchRoomCreation() {
    lr.createStatus = lobbyReplyResult;
    switch (lr.createStatus) {
    case kCreateWaiting: break;
    case kCreateAccepted:
        lr.roomOpenPending = 0;
        // Each outcome puts the result back to waiting, so it is handled once. Here that happens
        // before hosting starts, because a failed hosting sends a request of its own.
        lobbyReplyResult = kCreateWaiting;
        hostAcceptedRoom();
        break;
    case kCreateRefused:
        lr.roomOpenPending = lr.createPending = 0;
        lr.roomRefused = 1;
        lobbyReplyResult = kCreateWaiting;
        ladderRoomIdle = 1;
        lobbyHostingState = 0;
        break;
    case kCreateNoAnswer:
        lr.roomOpenPending = lr.createPending = 0;
        lobbyReplyResult = kCreateWaiting;
        ladderRoomIdle = 1;
        lobbyHostingState = 0;
        showNotice(kNoticeRoomNoAnswer);
        break;
    default:
        // A notice that brought only part of the answer: the wait goes on.
        if (awaitedRequest == LOBBY_LADDER_ROOM_OPEN) {
            lobbyReplyResult = kCreateWaiting;
            break;
        }
        lr.roomOpenPending = lr.createPending = 0;
        lobbyReplyResult = kCreateWaiting;
        ladderRoomIdle = 1;
        lobbyHostingState = 0;
        break;
    }
    // Read again because the branches above have changed the result since it was copied.
    lr.createStatus = lobbyReplyResult;
}
