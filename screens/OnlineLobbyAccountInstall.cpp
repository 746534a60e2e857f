// The account and room pages hooked into the online lobby screen, the shell and the ladder
// record.
#include <cstring>

#include "net/LadderRecord.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobby.h"
#include "screens/OnlineLobbyRooms.h"
#include "shell/RegistrySettings.h"
#include "shell/ShellHooks.h"
#include "world/Console.h"
#include "world/RankLevel.h"

namespace {
// The lobby's account records follow every report of the ladder totals.
void takeReportedTotals(const LadderRecord& record, float ratio) {
    // One report is written to both records, so the account and the form copy agree on the
    // standing. The name, password and e-mail fields are not touched, and text being typed into
    // the form survives a report.
    for (LadderAccount* a : {&ladderAccount, &accountForm}) {
        a->games = record.games;
        a->kills = record.kills;
        a->deaths = record.deaths;
        a->points = record.points;
        a->level = record.level;
        a->ratio = ratio;
        a->rating = record.rating;
    }
}

// A ladder game names the player after the account.
void setGameNameFromLadder() {
    // Without a console there is no one to name, and the call does nothing.
    if (!console) return;
    char name[sizeof ladderAccountName] = {};
    // The buffer has the size of ladderAccountName and starts zeroed, and the copy stops one byte
    // short, so the name ends in a zero even when the source fills its whole array.
    std::memcpy(name, ladderAccountName, strnlen(ladderAccountName, sizeof name - 1));
    console->setLocalPlayerNameBy(name);
}
}  // namespace

// It assigns pointers and calls none of them, so a second call leaves the same state.
void installLadderPages() {
    LobbyPageHooks& h = lobbyPageHooks;
    h.showLoginPage = showLoginPage;
    h.showAccountPage = showAccountPage;
    h.showRoomListPage = showRoomListPage;
    h.showCreateRoomPage = showCreateRoomPage;
    h.loginPageFrame = loginPageFrame;
    h.loginPageMouse = loginPageMouse;
    h.loginPageKeys = loginPageKeys;
    h.newAccountPageFrame = newAccountPageFrame;
    h.newAccountPageMouse = newAccountPageMouse;
    h.newAccountPageKeys = newAccountPageKeys;
    h.characterPageFrame = characterPageFrame;
    h.characterPageMouse = characterPageMouse;
    h.characterPageKeys = characterPageKeys;
    h.accountPageFrame = accountPageFrame;
    h.accountPageMouse = accountPageMouse;
    h.accountPageKeys = accountPageKeys;
    h.roomListPageFrame = roomListPageFrame;
    h.roomListPageMouse = roomListPageMouse;
    h.roomListPageKeys = roomListPageKeys;
    h.joinCancelMouse = joinCancelMouse;
    h.createRoomPageFrame = createRoomPageFrame;
    h.createRoomPageMouse = createRoomPageMouse;
    h.createRoomPageKeys = createRoomPageKeys;

    // Both lambdas look at ladderAccountState when they are called, so the shell sees the login
    // state of that moment and not that of the installation.
    shellHooks.ladderLoggedIn = [] { return ladderAccountState.loggedIn; };
    shellHooks.clearLadderLoggedIn = [] { ladderAccountState.loggedIn = 0; };
    shellHooks.submitLadderRecord = submitLadderRecord;
    shellHooks.setGameNameFromLadder = setGameNameFromLadder;

    ladderRecordLinks.rankLevel = rankLevelFromPoints;
    // Sent totals come back through takeReportedTotals above.
    ladderRecordLinks.recordSent = takeReportedTotals;
}
