/*
 * Pages through a ladder ranking held on the server, ten rows at a time. A change of page or
 * column sets requestWanted, which sendWantedRankingRequest turns into one lobby request, marking
 * it with rankingPending. rankingPageFrame then waits for the reply, fills the rows and records
 * their tab and page as saved, or returns to the saved ones on a timeout. While a request is
 * pending, cancelling is the one action that mouse and keys accept.
 */
#include "screens/OnlineLobbyRanking.h"

#include <cstring>

#include "net/LobbyClient.h"
#include "screens/CylinderInstances.h"
#include "screens/OnlineLobby.h"
#include "shell/DefaultKeys.h"
#include "engine/Input.h"
#include "shell/InterfaceSounds.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"

RankingRow rankingRows[kRankingRows];
int rankingTab = 0;
int rankingPage = 0;
int lastRankingPage = kLastRankingPageNone;
int rankingPending = 0;
RankingPageState rankingState;

namespace {
constexpr int kSoundSelect = 0;
constexpr float kCarriedValueStart = 10000000.0f, kCarriedValueEmpty = 1000000.0f;
constexpr float kBlinkStart = 1000.0f, kBlinkRate = 1.0f;
constexpr int kRankingNoAnswerNotice = 42;

RankingPageState& s = rankingState;
// The first request goes out once the panel's opening animation has ended.
int firstRequestDue = 0;

void clearRows() {
    for (RankingRow& row : rankingRows) row = RankingRow{};
}

float sortValue(const RankingRow& row, int tab) {
    switch (tab) {
    case 0: return row.rating;
    case 1: return static_cast<float>(row.kills);
    case 2: return static_cast<float>(row.points);
    default: return row.ratio;
    }
}

// A new page or column: the rows go until its reply comes.
void wantRequest() {
    // rankingRows itself is left untouched here, so a cancel or a timeout can bring the old rows
    // back just by setting rowsValid again.
    s.requestWanted = 1;
    s.rowsValid = 0;
    rankingPageDone = 0;
    rankingComplete = 0;
    rankingCount = 0;
}

void closeRankingPage() {
    playInterfaceSound(kSoundSelect);
    lobbyPanelState = 0;
}

void cancelRankingRequest() {
    playInterfaceSound(kSoundSelect);
    s.rowsValid = 1;
    // With this cleared, the frame no longer reads rankingPageDone; a reply that still arrives is
    // dropped when wantRequest clears the flag.
    rankingPending = 0;
    rankingPageDone = 0;
    rankingTab = s.savedTab;
    rankingPage = s.savedPage;
}

// Takes an uppercase letter only, since the offset from 'A' is the index: 'C' reads entry 2.
int letter(char c) { return keys.letters[c - 'A']; }
}  // namespace

int rankingKindOfTab(int tab) {
    switch (tab) {
    case 0: return 37;
    case 1: return 35;
    case 2: return 38;
    default: return 0;
    }
}

void showRankingPage() {
    clearRows();
    rankingPage = 0;
    s.requestWanted = 0;
    rankingPageDone = 0;
    rankingPending = 0;
    s.rowsValid = 0;
    rankingComplete = 0;
    rankingCount = 0;
    s.savedPage = 0;
    rankingTab = 0;
    s.savedTab = 0;
    s.carriedPlace = 0;
    openLobbyPanel(PAGE_RANKING);
    s.carriedValue = kCarriedValueStart;
    lastRankingPage = kLastRankingPageNone;
    firstRequestDue = 1;
}

void sendWantedRankingRequest() {
    if (!s.requestWanted) return;
    // Cleared before the tab test, so a wish is used up once. Tab 3 has no request kind and leaves
    // here without setting rankingPending, which no reply would ever clear.
    s.requestWanted = 0;
    if (rankingTab == 3) return;
    lobbyBodies.rankingQuery.kind = rankingKindOfTab(rankingTab);
    // Ranks count from 1 and pages from 0, so page 3 asks from rank 31.
    lobbyBodies.rankingQuery.firstRank = rankingPage * 10 + 1;
    sendLobbyRequest(LOBBY_RANKING_PAGE, kLadderChannel);
    s.blink = kBlinkStart;
    rankingPending = 1;
}

void fillRankingRows() {
    clearRows();
    // The count comes from the reply and is bounded before it indexes the rows: -1 gives none, 14
    // gives ten.
    const int entries = rankingCount < 0 ? 0 : rankingCount > kRankingRows ? kRankingRows : rankingCount;
    int filled = 0;
    for (int i = 0; i < entries; ++i) {
        const RankingEntry& e = rankingList[i];
        // The first empty name ends the page, so the filled rows are contiguous from row 0 and
        // filled - 1 is the last of them.
        if (e.name[0] == '\0') break;
        RankingRow& row = rankingRows[i];
        row.place = i + 1 + rankingPage * 10;
        std::memcpy(row.name, e.name, sizeof row.name);
        row.points = e.points;
        row.games = e.games;
        row.kills = e.kills;
        row.deaths = e.deaths;
        row.ratio = e.ratio;
        row.level = e.level;
        row.rating = e.rating;
        const float value = sortValue(row, rankingTab);
        const float previousValue = i == 0 ? s.carriedValue : sortValue(rankingRows[i - 1], rankingTab);
        // A tie copies the place above it: values 50, 40, 40, 30 on page 0 get places 1, 2, 2, 4.
        // Row 0 compares with the carried value instead, so a first row on page 1 that equals a
        // carried ninth place shows 9, not 11.
        if (value == previousValue) row.place = i == 0 ? s.carriedPlace : rankingRows[i - 1].place;
        ++filled;
    }
    if (filled > 0) {
        s.carriedValue = sortValue(rankingRows[filled - 1], rankingTab);
        s.carriedPlace = rankingRows[filled - 1].place;
    } else {
        s.carriedValue = kCarriedValueEmpty;
    }
    // A short page marks the end. If the ranking holds exactly 20 entries, pages 0 and 1 are full
    // and the empty page 2 becomes the last.
    if (filled < kRankingRows) lastRankingPage = rankingPage;
}

void previousRankingPage() {
    if (rankingPage <= 0) return;
    s.savedPage = rankingPage;
    --rankingPage;
    wantRequest();
}

void nextRankingPage() {
    // Until a short page has been seen lastRankingPage is 999, so the limit of 99 is the one that
    // stops paging.
    if (rankingPage >= lastRankingPage || rankingPage >= kRankingMaxPage) return;
    s.savedPage = rankingPage;
    ++rankingPage;
    wantRequest();
}

void nextRankingTab() {
    s.savedTab = rankingTab;
    // Values of different columns cannot tie, so the carried pair goes back to its starting state
    // before the tab changes.
    s.carriedPlace = 0;
    s.carriedValue = kCarriedValueStart;
    rankingTab = (rankingTab + 1) % 3;
    wantRequest();
}

void sortRankingBy(int tab) {
    s.savedTab = rankingTab;
    rankingTab = tab;
    wantRequest();
}

void rankingPageFrame() {
    if (!beginLobbyPanelFrame(lobbyPanels.ranking)) return;
    if (firstRequestDue) {
        firstRequestDue = 0;
        s.requestWanted = 1;
    }
    if (rankingPending) {
        // The reply is handled before the timeout and clears rankingPending, so when both fall in
        // one frame the new rows stay.
        if (rankingPageDone) {
            fillRankingRows();
            rankingPending = 0;
            s.rowsValid = 1;
            rankingPageDone = 0;
            s.savedTab = rankingTab;
            s.savedPage = rankingPage;
        }
        // No whole page within its time: the rows shown before come back, as after a cancel.
        if (rankingPending && rankingTimedOut) {
            rankingTimedOut = 0;
            s.rowsValid = 1;
            rankingPending = 0;
            rankingTab = s.savedTab;
            rankingPage = s.savedPage;
            showNotice(kRankingNoAnswerNotice);
        }
        s.blink -= kBlinkRate * frameFactor;
        if (s.blink < 0.0f) s.blink = kBlinkStart;
    }
    drawRankingPage();
}

void rankingPageMouse() {
    if (lobbyPanelState != 2 || panelBusy) return;
    if (rightClick && !rankingPending) {
        lobbyPanelState = 0;
        return;
    }
    if (!leftClick) return;
    const int control = rankingPageButtonAt(menuCursorX, menuCursorY);
    // Tested ahead of the pending check below, which would otherwise swallow the one button that
    // works during a request.
    if (control == RANKING_CANCEL) {
        if (rankingPending) cancelRankingRequest();
        return;
    }
    if (rankingPending) return;
    switch (control) {
    case RANKING_PREVIOUS: playInterfaceSound(kSoundSelect); previousRankingPage(); break;
    case RANKING_NEXT: playInterfaceSound(kSoundSelect); nextRankingPage(); break;
    case RANKING_TAB: playInterfaceSound(kSoundSelect); nextRankingTab(); break;
    case RANKING_RATING_HEADER: playInterfaceSound(kSoundSelect); sortRankingBy(0); break;
    case RANKING_KILLS_HEADER: playInterfaceSound(kSoundSelect); sortRankingBy(1); break;
    case RANKING_POINTS_HEADER: playInterfaceSound(kSoundSelect); sortRankingBy(2); break;
    case RANKING_CLOSE: closeRankingPage(); break;
    default: break;
    }
}

void rankingPageKeys() {
    if (rankingPending) {
        if (isKeyPressed(letter('S'))) cancelRankingRequest();
        return;
    }
    if (isKeyPressed(letter('C'))) {
        rankingPending = 0;
        s.rowsValid = 0;
        rankingPageDone = 0;
        closeRankingPage();
    } else if (isKeyPressed(keys.escape)) {
        closeRankingPage();
    }
}
