// Finding and joining arena games: the LAN search, the game server's list measured by ping,
// the joins of a listed game or a typed address, the password of an Internet game and the join
// timer's answer.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Music.h"
#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/SessionLayer.h"
#include "net/SessionList.h"
#include "screens/ArenaLobby.h"
#include "screens/CylinderInstances.h"
#include "screens/PingedRooms.h"
#include "screens/SessionList.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/TextEntry.h"
#include "world/GameSettings.h"

namespace {
constexpr int kWrongPasswordNotice = 39, kLanJoinFailedNotice = 53, kLanFullNotice = 54,
              kTcpOpenNotice = 63, kListFailedNotice = 64, kAddressNotFoundNotice = 66, kAddressFullNotice = 67,
              kAddressTimedOutNotice = 68, kAddressNoSessionNotice = 69, kGameServerNoAnswerNotice = 70;
constexpr int kJoinRole = 2;
// Stands in for a row number when the address was typed. It must stay above any real row, since
// joinByAddress and the join timer's answer tell the two cases apart by it.
constexpr int kTypedAddressIndex = 99999;
// Both are measured in steps of frameFactor. A search of 150 with a query every 5 asks about 30
// times.
constexpr float kSearchFrames = 150, kSearchQueryInterval = 5;
// Values of lobbyNoticeKind that stepInternetList reads once roomListDone is 1. stopListing sets
// kListStopped, which ends the request without a notice.
constexpr int kListStopped = -1, kListFailed = 0, kListComplete = 1, kListRefused = 3, kListNoAnswer = 4;

ArenaLobbyState& a = arenaLobby;

// Gives null for a row outside the current list, which callers have to check. The pointer leads
// into sessionList itself, so it should not be kept across a refill or a sort.
SessionEntry* listedEntry(int index) { return index >= 0 && index < sessionCount ? &sessionList[index] : nullptr; }

void gameSettingsFromEntry(const SessionEntry& e) {
    std::memset(gameSettings.title, 0, sizeof gameSettings.title);
    std::memcpy(gameSettings.title, e.title, strnlen(e.title, sizeof gameSettings.title - 1));
    gameSettings.map = e.map;
    gameSettings.useCustomMaps = e.customize;
    gameSettings.gameType = e.gameType;
    gameSettings.fragLimit = e.fragLimit;
    gameSettings.timeLimit = e.timeLimit;
}

// Writes the joined game's limits over the stored room and the create panel's draft alike. The
// configuration file is not saved here.
void takeEntryLimits(const SessionEntry& e) {
    roomSettings.roomFragLimit = e.fragLimit;
    roomSettings.roomTimeLimit = e.timeLimit;
    a.roomDraft.fragLimit = e.fragLimit;
    a.roomDraft.timeLimit = e.timeLimit;
}

void joinedGame(const SessionEntry& e) {
    stopMusic();
    gameSettingsFromEntry(e);
    arenaPanelState = 0;
    a.joining = 0;
    gameStarting = 1;
    gameStartRole = kJoinRole;
}

// Clears pinging too, so a caller that moves on to the ping phase has to set that flag afterwards.
void endListRequest() {
    a.listRequested = 0;
    roomListDone = 0;
    a.pinging = 0;
}

// Counts down by frameFactor and restarts at 1000 once below 10. With a factor of 1 that takes 991
// steps.
void stepBlink() {
    a.blinkCounter -= frameFactor;
    if (a.blinkCounter < 10) a.blinkCounter = 1000;
}

// Why a join by address failed, for whoever started the game without its menus (the notice
// says it on screen); the address is the one asked, its port included.
void reportJoinFailure(const char* address, const char* why) {
    std::fprintf(stderr, "join %s:%u: %s\n", resolvedAddress[0] ? resolvedAddress : address,
                 static_cast<unsigned>(enumerationPort), why);
    std::fflush(stderr);
}

const char* joinFailure(int result) {
    switch (result) {
    case NET_SESSION_FULL: return "the session is full";
    case NET_OPEN_FAILED: return "the host refused the join";
    case NET_NO_ENTRY: return "the session is no longer listed";
    case NET_OPEN_TIMEOUT: return "the host did not answer the join in time";
    case NET_NO_SESSION: return "the host no longer holds the session it announced";
    default: return "the session layer could not join";
    }
}

// For joins by address, where the session is named by the id just found there and not by a row, so
// the index is passed as 0.
int joinAs(const platform::SessionId& id) {
    return joinSession(0, &id, playerSettings.playerName, playerSettings.playerColor);
}
}  // namespace

bool joinPanelBusy() { return a.searching || a.listRequested || a.pinging; }

void startLanSearch() {
    if (a.lobbyLinkMarkedOpen) {
        a.lobbyLinkMarkedOpen = 0;
        disconnectLobby();
    }
    // A provider left from an earlier search or join is closed before the IPX one is opened.
    if (a.providerMarkedOpen) closeProvider();
    gameRoomCount = 0;
    openProvider(PROVIDER_IPX, nullptr);
    a.processedCount = 0;
    a.searching = 1;
    a.searchCountdown = kSearchFrames;
    // Starting at the full interval makes the first stepLanSearch send a query at once instead of
    // waiting for 5 more.
    a.searchQueryClock = kSearchQueryInterval;
    sessionCount = 0;
    a.internetMode = 0;
    a.providerMarkedOpen = 1;
}

void stepLanSearch() {
    // Each enumeration here sends a query datagram, so the search asks a few times a second
    // instead of with every call.
    a.searchQueryClock += frameFactor;
    if (a.searchQueryClock >= kSearchQueryInterval) {
        a.searchQueryClock = 0;
        enumSessions();
    }
    a.searchCountdown -= frameFactor;
    // One last enumeration, then the list is built in a single pass. Until this moment the panel
    // has no rows, because startLanSearch emptied the list.
    if (a.searchCountdown <= 0) {
        enumSessions();
        fillSessionList();
        a.searching = 0;
    }
}

// Rebuilds the list from what the session layer found, up to the list's capacity. A missing entry
// is skipped, so the list may end up shorter than the number found, and processedCount is
// therefore taken from sessionCount after the loop.
void fillSessionList() {
    clearRoomList();
    sessionCount = 0;
    const int found = std::min(getSessionCount(), kSessionListCapacity);
    for (int i = 0; i < found; ++i)
        if (const EnumeratedSession* s = getSessionEntry(i)) appendSessionEntry(sessionEntryOfFound(*s));
    a.processedCount = sessionCount;
    a.shownList = LIST_LAN;
    a.selectedSession = a.listScroll = a.cursorRow = 0;
    sortRoomList();
}

void showInternetList() {
    // Cleared first, so that requestInternetGameList makes a new connection instead of reusing the
    // link dropped on the next line.
    a.lobbyLinkMarkedOpen = 0;
    disconnectLobby();
    closeProvider();
    gameRoomCount = 0;
    if (requestInternetGameList() == 1) {
        a.listRequested = 1;
        a.lobbyLinkMarkedOpen = 1;
        a.providerMarkedOpen = 0;
    }
}

// A link already marked open is reused; otherwise a new one is made, and connectGameServer shows
// its own notice on failure. Returns 1 once the list has been asked for. The rows come later,
// through stepInternetList.
int requestInternetGameList() {
    if (!a.lobbyLinkMarkedOpen) {
        disconnectLobby();
        if (!connectGameServer()) return 0;
    }
    a.lobbyLinkMarkedOpen = 1;
    a.internetMode = 1;
    a.waitingForServer = 1;
    lobbyReplyResult = 2;
    // The flags of the previous request are reset before sending. A roomListDone left at 1 would
    // make stepInternetList end the new request at once.
    roomListDone = 0;
    a.pinging = 0;
    a.listRequested = 1;
    lobbyNoticeKind = 0;
    a.processedCount = 0;
    gameRoomOpenStatus = 0;
    sessionCount = 0;
    a.shownList = LIST_INTERNET;
    a.selectedSession = a.listScroll = a.cursorRow = 0;
    a.blinkCounter = 1000;
    lobbyBodies.gameRoomListQuery = kRoomListQuery;
    a.joining = 0;
    // The first merge waits until pingClock passes 30; stepInternetList then lowers the threshold
    // to 5, so later ones follow more quickly.
    a.mergeThreshold = 30;
    if (sendLobbyRequest(LOBBY_GAME_ROOM_LIST, kGameChannel) == 0) {
        // Nothing went out, so no list will come.
        a.listRequested = 0;
        showNotice(kListFailedNotice);
        return 0;
    }
    return 1;
}

// Works in two phases: waiting for the server's list, then merging rooms as their pings come back.
// When the list is complete, the second phase already begins in the same call.
void stepInternetList() {
    if (a.listRequested) {
        if (roomListDone == 1) {
            switch (lobbyNoticeKind) {
            case kListFailed:
                showNotice(kListFailedNotice);
                endListRequest();
                break;
            case kListComplete:
                endListRequest();
                // Must follow endListRequest, which would clear it again.
                a.pinging = 1;
                a.pingClock = 0;
                break;
            case kListRefused:
                endListRequest();
                a.updateDialogOpen = 1;
                break;
            case kListNoAnswer:
                showNotice(kGameServerNoAnswerNotice);
                endListRequest();
                break;
            case kListStopped:
            default: endListRequest(); break;
            }
        }
        stepBlink();
    }
    if (a.pinging) {
        a.pingClock += frameFactor;
        if (a.pingClock > a.mergeThreshold) {
            mergeInternetGames();
            a.pingClock = 0;
            a.mergeThreshold = 5;
        }
        stepBlink();
        // The merge above may already have ended the phase, hence the second look at pinging. If
        // it has not, this last merge takes in the results that came since the previous one.
        if (a.pinging && pingFinished.load()) {
            mergeInternetGames();
            endListRequest();
        }
    }
}

// An empty room list has nothing to measure, so the request ends at once. Otherwise the count of
// processed rooms grows by what each merge reports.
void mergeInternetGames() {
    if (gameRoomCount <= 0) {
        endListRequest();
        return;
    }
    a.processedCount += mergePingedRooms(gameRoomList, gameRoomCount);
    if (pingFinished.load()) endListRequest();
}

// Poses as a finished answer of the kind kListStopped, so a request still waiting ends quietly in
// the next stepInternetList. A ping phase is ended here directly, because that step does not look
// at the notice kind while pinging.
void stopListing() {
    gameRoomOpenStatus = 0;
    a.blinkCounter = 1;
    roomListDone = 1;
    lobbyNoticeKind = kListStopped;
    a.lobbyLinkMarkedOpen = 0;
    closeProvider();
    disconnectLobby();
    if (a.pinging) endListRequest();
    pingFinished = 1;
}

// Leaves the panel altogether, where stopListing stays on it. The caller decides whether the
// pinging is also flagged as finished.
void backFromJoinPanel(bool raisePingFinished) {
    gameRoomOpenStatus = 0;
    a.blinkCounter = 1;
    roomListDone = 1;
    closeProvider();
    disconnectLobby();
    a.lobbyLinkMarkedOpen = a.providerMarkedOpen = 0;
    arenaPanelState = 0;
    if (raisePingFinished) pingFinished = 1;
}

// Only records the wish to join; runJoinRequests carries it out. An Internet game with a password
// opens its prompt first, while a LAN game is not asked for one.
void requestJoin() {
    if (a.shownList == LIST_INTERNET) {
        a.internetJoinRequest = 1;
        askJoinPassword();
    } else if (a.shownList == LIST_LAN) {
        a.lanJoinRequest = 1;
    }
}

void askJoinPassword() {
    const SessionEntry* e = listedEntry(a.selectedSession);
    if (e && e->passwordFlag) {
        editJoinPassword();
    }
}

// Meant to be called repeatedly, as it looks at whether text entry has ended and acts only then.
// While an Internet join is pending, typed addresses and LAN joins wait.
void runJoinRequests() {
    if (!a.internetJoinRequest) {
        // An open address field with no active text entry means the typing is over. An empty
        // result is dropped without a notice.
        if (a.addressEntryOpen && !textEntryActive) {
            a.addressEntryOpen = 0;
            std::memset(a.typedAddress, 0, sizeof a.typedAddress);
            std::memcpy(a.typedAddress, editBuffer, strnlen(editBuffer, sizeof a.typedAddress - 1));
            if (a.typedAddress[0] != '\0') joinByAddress(kTypedAddressIndex);
        }
        if (a.lanJoinRequest) joinListedGame(a.selectedSession);
        return;
    }
    if (a.passwordPromptOpen) {
        if (textEntryActive) return;
        std::memset(a.joinPasswordDraft, 0, sizeof a.joinPasswordDraft);
        std::memcpy(a.joinPasswordDraft, editBuffer, strnlen(editBuffer, sizeof a.joinPasswordDraft - 1));
        a.passwordPromptOpen = 0;
        editMasked = 0;
        // Both are compared as the 8-byte fields they travel in.
        char typed[8] = {};
        std::memcpy(typed, a.joinPasswordDraft, strnlen(a.joinPasswordDraft, sizeof typed));
        const SessionEntry* e = listedEntry(a.selectedSession);
        // A wrong password, or a row that is gone, withdraws the request. A right one leaves it
        // set with the prompt closed, so the next call goes past this block to joinByAddress.
        if (!e || std::memcmp(typed, e->password, sizeof typed) != 0) {
            a.internetJoinRequest = 0;
            showNotice(kWrongPasswordNotice);
        }
        std::memset(a.joinPasswordDraft, 0, sizeof a.joinPasswordDraft);
        return;
    }
    joinByAddress(a.selectedSession);
}

void joinListedGame(int index) {
    // Withdrawn before the attempt, or runJoinRequests would repeat a failed join on its next
    // call.
    a.internetJoinRequest = a.lanJoinRequest = 0;
    SessionEntry* e = listedEntry(index);
    if (!e) return;
    takeEntryLimits(*e);
    const int result = joinSession(index, &e->sessionId, playerSettings.playerName, playerSettings.playerColor);
    if (result == NET_JOINED)
        joinedGame(*e);
    else
        showNotice(result == NET_SESSION_FULL ? kLanFullNotice : kLanJoinFailedNotice);
}

// Only starts the join: it opens TCP/IP on the address, sends the first query and sets the timer.
// The session is joined in arenaLobbyOnJoinTimer.
void joinByAddress(int index) {
    a.internetJoinRequest = a.lanJoinRequest = 0;
    if (a.providerMarkedOpen) closeProvider();
    const SessionEntry* e = index == kTypedAddressIndex ? nullptr : listedEntry(index);
    if (index != kTypedAddressIndex && !e) return;
    const char* address = e ? e->hostAddress : a.typedAddress;
    if (openProvider(PROVIDER_TCPIP, address) == 0) {
        std::fprintf(stderr, "join %s: TCP/IP cannot be opened for this address\n", address);
        std::fflush(stderr);
        showNotice(kTcpOpenNotice);
        closeProvider();
        return;
    }
    a.providerMarkedOpen = 1;
    a.joinIndex = index;
    enumSessions();
    // The timer's state is reset before the timer is set, so a timeout or a session found in an
    // earlier attempt cannot count for this one.
    joinTimerTicks = 0;
    a.joining = 1;
    joinTimedOut = 0;
    joinSessionFound = 0;
    platform::setTimer(mainWindow, JoinTimer, kJoinTimerPeriod);
}

void cancelJoin() {
    joinTimerTicks = 0;
    joinTimedOut = 0;
    closeProvider();
    a.joining = 0;
    platform::killTimer(mainWindow, JoinTimer);
}

// The text is copied into typedAddress because joinByAddress reads it from there when given
// kTypedAddressIndex. An address too long for the field is cut, and an empty one starts nothing.
void joinTypedAddress(const char* address) {
    std::memset(a.typedAddress, 0, sizeof a.typedAddress);
    std::memcpy(a.typedAddress, address, strnlen(address, sizeof a.typedAddress - 1));
    if (a.typedAddress[0] != '\0') joinByAddress(kTypedAddressIndex);
}

// Settles the attempt begun by joinByAddress: either the searches ran out, or foundSession holds
// the host's session and is joined now. Failures are reported on stderr and, for the results named
// in the switch, with a notice.
void arenaLobbyOnJoinTimer() {
    const char* address = a.joinIndex == kTypedAddressIndex ? a.typedAddress : "";
    if (joinTimedOut) {
        char why[64];
        std::snprintf(why, sizeof why, "no session answered in %d searches", joinTimerTicks);
        reportJoinFailure(address, why);
        joinTimerTicks = 0;
        joinTimedOut = 0;
        closeProvider();
        showNotice(kAddressTimedOutNotice);
    } else {
        SessionEntry joined{};
        // Stays in place when the listed row no longer exists. No join is tried then, and the
        // player gets the notice for an address that was not found.
        int result = NET_NO_ENTRY;
        if (a.joinIndex == kTypedAddressIndex) {
            // The address for the error report was picked at the top from this index, so it may be
            // reset only after that.
            a.joinIndex = 0;
            joined = sessionEntryOfFound(foundSession);
            result = joinAs(joined.sessionId);
        } else if (SessionEntry* e = listedEntry(a.joinIndex)) {
            // The row takes the id of the session found at the host's address, and the join uses
            // that one.
            e->sessionId = foundSession.sessionId;
            takeEntryLimits(*e);
            joined = *e;
            result = joinAs(joined.sessionId);
        }
        if (result == NET_JOINED) {
            stopMusic();
            gameStarting = 1;
            gameStartRole = kJoinRole;
            arenaPanelState = 0;
            gameSettingsFromEntry(joined);
            // The lobby link is dropped after a successful join, but the provider stays open,
            // unlike in the failure branch.
            disconnectLobby();
        } else {
            reportJoinFailure(address, joinFailure(result));
            switch (result) {
            case NET_SESSION_FULL: showNotice(kAddressFullNotice); break;
            case NET_OPEN_FAILED:
            case NET_NO_ENTRY: showNotice(kAddressNotFoundNotice); break;
            case NET_OPEN_TIMEOUT: showNotice(kAddressTimedOutNotice); break;
            case NET_NO_SESSION: showNotice(kAddressNoSessionNotice); break;
            default: break;
            }
            closeProvider();
        }
    }
    joinTimerTicks = 0;
    joinSessionFound = 0;
    a.joining = 0;
}
