// The arena lobby's join panel: its frame and input.
#include "engine/Input.h"
#include "net/LobbyClient.h"
#include "net/SessionLayer.h"
#include "screens/ArenaLobby.h"
#include "screens/CylinderInstances.h"
#include "screens/SessionList.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"

namespace {
constexpr int kSoundSelect = 0, kSoundError = 6;
constexpr float kDoubleClickTime = 20;

ArenaLobbyState& a = arenaLobby;

int letter(char c) { return keys.letters[c - 'A']; }

// All four edges count as inside: a rectangle from 260 to 380 also takes x = 380.
bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The selected session is the scroll plus the cursor's row: scroll 3 and row 2 select session 5.
// Code here that moves either one calls this afterwards, or the highlight and the selection would
// part.
void followCursor() { a.selectedSession = a.listScroll + a.cursorRow; }

void stepUp() {
    if (a.cursorRow > 0)
        --a.cursorRow;
    else if (a.listScroll > 0)
        --a.listScroll;
    followCursor();
}

void stepDown() {
    // Also stops on an empty list, where sessionCount - 1 is -1. Otherwise the cursor first goes
    // down to the last visible row, and only then does the list scroll.
    if (a.selectedSession >= sessionCount - 1) return;
    if (a.cursorRow < kJoinRows - 1)
        ++a.cursorRow;
    else
        ++a.listScroll;
    followCursor();
}

void joinButton() {
    if (!joinPanelBusy() && sessionCount > 0) {
        playInterfaceSound(kSoundSelect);
        requestJoin();
    } else {
        playInterfaceSound(kSoundError);
    }
}

// The first click selects the row and arms a double click; a second one on the same row, before
// joinPanelFrame disarms it, joins. A click on another row selects and arms that row instead, and
// rows past the last session are ignored.
void rowClick(int row) {
    if (a.shownList == LIST_NONE || a.listScroll + row >= sessionCount) return;
    if (a.rowClickPending && a.rowClickRow == row) {
        a.rowClickPending = 0;
        joinButton();
        return;
    }
    playInterfaceSound(kSoundSelect);
    a.cursorRow = row;
    followCursor();
    a.rowClickPending = 1;
    a.rowClickRow = row;
    a.doubleClickClock = 0;
}

void leftClickOn(int hit) {
    // Being busy refuses the two searches, Join and Back with the error sound. Stop and the
    // address entry do not look at it, so a running listing can still be ended.
    const bool busy = joinPanelBusy();
    switch (hit) {
    case JOIN_LAN_SEARCH:
    case JOIN_INTERNET_LIST:
        if (busy) {
            playInterfaceSound(kSoundError);
            break;
        }
        playInterfaceSound(kSoundSelect);
        if (hit == JOIN_LAN_SEARCH)
            startLanSearch();
        else
            showInternetList();
        break;
    case JOIN_ADDRESS:
        playInterfaceSound(kSoundSelect);
        editJoinAddress();
        break;
    case JOIN_JOIN: joinButton(); break;
    case JOIN_STOP:
        playInterfaceSound(kSoundSelect);
        stopListing();
        break;
    case JOIN_BACK:
        if (busy) {
            playInterfaceSound(kSoundError);
            break;
        }
        playInterfaceSound(kSoundSelect);
        backFromJoinPanel(true);
        break;
    case JOIN_UP: stepUp(); break;
    case JOIN_DOWN: stepDown(); break;
    default:
        if (hit >= JOIN_FIRST_ROW && hit < JOIN_FIRST_ROW + kJoinRows) rowClick(hit - JOIN_FIRST_ROW);
        break;
    }
}
}  // namespace

int joinButtonAt(int x, int y) {
    for (int i = 0; i < JOIN_BUTTON_COUNT; ++i)
        if (inside(a.joinRects[i], x, y)) return i;
    return -1;
}

void joinPanelFrame() {
    // Runs ahead of the early returns, so an armed click also expires while the panel is not
    // shown. With a frameFactor of 1 it lasts through 20 frames and ends on the 21st.
    if (a.rowClickPending) {
        a.doubleClickClock += frameFactor;
        if (a.doubleClickClock > kDoubleClickTime) a.rowClickPending = 0;
    }
    arenaLobbyBackdrop();
    if (arenaPanelState != 2 || a.panel != ARENA_JOIN_PANEL) return;
    if (panelBusy) {
        drawPanelOpening(a.joinPanel.left, a.joinPanel.top, a.joinPanel.right, a.joinPanel.bottom);
        return;
    }
    if (a.searching) stepLanSearch();
    stepInternetList();
    drawJoinPanel();
    if (a.updateDialogOpen) drawUpdateDialog();
    // Comes after the drawing, so the panel drawn above still shows the state from before these
    // requests.
    runJoinRequests();
}

void joiningDialogMouse() {
    // joiningDialog draws its cancel button in the same rectangle; change both together, or the
    // click misses the button.
    if (leftClick && inside(Rect{260, 280, 380, 312}, menuCursorX, menuCursorY)) cancelJoin();
}

void joinPanelMouse() {
    // Tested before the panel's state, so the dialog takes the mouse alone and nothing beneath it
    // can be clicked.
    if (a.joining) {
        joiningDialogMouse();
        return;
    }
    if (a.updateDialogOpen) {
        updateDialogMouse();
        return;
    }
    if (arenaPanelState != 2 || a.passwordPromptOpen || a.addressEntryOpen || panelBusy) return;
    if (rightClick) {
        // A right click leaves the panel only when no search or list request is under way, as it
        // closes the provider and the lobby link first.
        if (a.searching || a.listRequested) return;
        gameRoomOpenStatus = 0;
        closeProvider();
        disconnectLobby();
        a.lobbyLinkMarkedOpen = a.providerMarkedOpen = 0;
        playInterfaceSound(kSoundSelect);
        leaveArenaPanel();
        return;
    }
    const int hit = joinButtonAt(menuCursorX, menuCursorY);
    if (leftClick) {
        menuTime = 0.0f;
        leftClickOn(hit);
        return;
    }
    // Holding the button over an arrow repeats the step each time menuTime reaches 5. The click
    // itself set menuTime to 0, so the first repeat waits that long too.
    if (leftButtonDown && menuTime >= 5.0f && (hit == JOIN_UP || hit == JOIN_DOWN)) {
        if (hit == JOIN_UP)
            stepUp();
        else
            stepDown();
        menuTime = 0.0f;
    }
}

void joinPanelKeys() {
    if (a.updateDialogOpen) {
        updateDialogKeys();
        return;
    }
    if (a.addressEntryOpen || arenaPanelState != 2 || a.passwordPromptOpen || panelBusy) return;
    if (a.joining) {
        // The return below keeps the same press of C from also reaching the branch that goes back
        // from the panel.
        if (isKeyPressed(letter('C'))) cancelJoin();
        return;
    }
    // Up wins when both are held. A fresh press steps at once and a held key repeats at menuTime
    // 5; while either is down, the keys further below are not read.
    const bool up = isKeyDown(keys.up) != 0, down = isKeyDown(keys.down) != 0;
    if (up || down) {
        const bool pressed = isKeyPressed(up ? keys.up : keys.down) != 0;
        if (pressed || menuTime >= 5.0f) {
            if (up)
                stepUp();
            else
                stepDown();
            menuTime = 0.0f;
        }
        return;
    }
    const bool busy = joinPanelBusy();
    // One key acts per frame, the first in this chain. Escape, S and P work while busy; the others
    // need the panel idle.
    if (isKeyPressed(letter('J')) || isKeyPressed(keys.enter)) {
        if (!busy && sessionCount > 0) requestJoin();
    } else if (isKeyPressed(keys.escape)) {
        backFromJoinPanel(false);
    } else if (isKeyPressed(letter('S'))) {
        playInterfaceSound(kSoundSelect);
        stopListing();
    } else if (isKeyPressed(letter('C'))) {
        if (!busy) {
            playInterfaceSound(kSoundSelect);
            backFromJoinPanel(false);
        }
    } else if (isKeyPressed(letter('I'))) {
        if (!busy) {
            playInterfaceSound(kSoundSelect);
            startLanSearch();
        }
    } else if (isKeyPressed(letter('T'))) {
        if (!busy) {
            playInterfaceSound(kSoundSelect);
            showInternetList();
        }
    } else if (isKeyPressed(letter('P'))) {
        playInterfaceSound(kSoundSelect);
        editJoinAddress();
    }
}
