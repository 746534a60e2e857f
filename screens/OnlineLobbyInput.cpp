// The online lobby's mouse and key dispatch, its menu page and its text-entry fields.
#include <cstring>

#include "engine/Input.h"
#include "screens/CustomMapList.h"
#include "screens/CylinderInstances.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobby.h"
#include "screens/OnlineLobbyRanking.h"
#include "screens/OnlineLobbyRooms.h"
#include "shell/DefaultKeys.h"
#include "shell/HitPolygons.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/MenuView.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/TextEntry.h"

namespace {
// Routes the lobby's clicks and keys by lobbyPage. The menu page and the new-version prompt are
// handled here, the ranking page and the custom map list by direct calls, and the other pages
// through lobbyPageHooks. The edit functions at the end all go through openField, which loads one
// stored field into the shell's shared edit buffer and raises that field's flag in lobbyEditing.
// The drawing code reads the flag to leave the field's place to the live entry.
constexpr int kSoundSelect = 0;

// Takes capital letters only, as the index is the distance from 'A': 'A' reads entry 0 and 'P'
// entry 15. A lower-case letter would index far beyond that.
int letter(char c) { return keys.letters[c - 'A']; }

// For hooks without arguments. The hangar hook takes one, so chooseLobbyMenu passes it to callHook
// directly.
void runHook(void (*fn)()) { callHook(fn); }

// One opener of the family: the shell's entry prepared for one field.
void openField(int& editingFlag, int limit, const char* text, size_t textSize, int x, int y, int masked) {
    releaseKeyboard();
    textEntryActive = 1;
    resetEditBuffer(limit);
    // The zero fill supplies the terminator: the copy below brings none, and strlen then measures
    // the result. The limit therefore has to stay below the size of editBuffer.
    std::memset(editBuffer, 0, sizeof editBuffer);
    // A null text means that the entry starts empty.
    if (text) {
        // Bounded by the field and by the limit, so an unterminated field is not overread and a
        // long one is cut. With limit 12 and a 20-byte field holding 15 characters, n is 12.
        const size_t n = strnlen(text, textSize < static_cast<size_t>(limit) ? textSize : static_cast<size_t>(limit));
        std::memcpy(editBuffer, text, n);
    }
    editFieldX = x;
    editFieldY = y;
    editLength = static_cast<int>(std::strlen(editBuffer));
    inputCooldown = 5;
    // Raised here but not lowered; this is the flag the pages hand to entryOpen.
    editingFlag = 1;
    editMasked = masked;
    // Comes last, when the text, position, length and mask of the entry are all in place.
    openEditField(limit);
}

// Clicks count only when the cylinder is at rest, the panel is not busy and its state is neither 0
// nor 1.
bool menuTakesClicks() { return !onlineCylinderMoving && lobbyPanelState != 0 && lobbyPanelState != 1 && !panelBusy; }

// The pages whose mouse and key input is dropped while the cylinder is moving. Login, new account
// and character are not among them and keep their input.
bool panelPage(int page) {
    return page == PAGE_ACCOUNT || page == PAGE_ROOMS || page == PAGE_CREATE_ROOM || page == PAGE_RANKING;
}
}  // namespace

// The common end of clicks and keys, so both give the same sound and action. The sound comes
// before the action, which may change the page; an unknown item still sounds but does nothing
// else.
void chooseLobbyMenu(int item) {
    // The hangar's entry plays the select sound itself.
    if (item != LOBBY_ITEM_HANGAR) playInterfaceSound(kSoundSelect);
    switch (item) {
    case LOBBY_ITEM_ACCOUNT: runHook(lobbyPageHooks.showAccountPage); break;
    case LOBBY_ITEM_ROOMS: runHook(lobbyPageHooks.showRoomListPage); break;
    case LOBBY_ITEM_CREATE_ROOM: runHook(lobbyPageHooks.showCreateRoomPage); break;
    case LOBBY_ITEM_HANGAR: callHook(shellHooks.enterHangar, kHangarFromOnlineLobby); break;
    case LOBBY_ITEM_RANKING: showRankingPage(); break;
    case LOBBY_ITEM_LEAVE: leaveOnlineLobby(); break;
    default: break;
    }
}

void lobbyMenuMouse() {
    if (!menuTakesClicks()) return;
    if (leftClick) {
        // The polygon's index is passed on as the menu item, so onlineMenuPolygons must be in the
        // order of the LOBBY_ITEM_ constants. Returning at the first hit keeps overlapping shapes
        // from making two choices.
        for (int k = 0; k < 6; ++k)
            if (pointInPolygon(menuCursorX, menuCursorY, onlineMenuPolygons[k])) {
                chooseLobbyMenu(k);
                return;
            }
    }
    // A right click leaves the lobby, but only while the tunnel has segments.
    if (rightClick && tunnelSegmentCount > 0) chooseLobbyMenu(LOBBY_ITEM_LEAVE);
}

// Only the moving cylinder blocks the keys; the panel checks of menuTakesClicks apply to the mouse
// alone.
void lobbyMenuKeys() {
    if (onlineCylinderMoving) return;
    const struct {
        int key, item;
    } choices[] = {{keys.escape, LOBBY_ITEM_LEAVE},       {letter('P'), LOBBY_ITEM_ACCOUNT},
                   {letter('J'), LOBBY_ITEM_ROOMS},       {letter('C'), LOBBY_ITEM_CREATE_ROOM},
                   {letter('R'), LOBBY_ITEM_RANKING},     {letter('A'), LOBBY_ITEM_HANGAR},
                   {letter('X'), LOBBY_ITEM_LEAVE}};
    // At most one choice is made per call. If several keys are down, the earlier entry wins, so
    // Escape comes before the letters.
    for (const auto& c : choices)
        if (isKeyPressed(c.key)) {
            chooseLobbyMenu(c.item);
            return;
        }
}

// While the prompt is up, its page gets no clicks, and a click outside both buttons changes
// nothing. Yes lowers the prompt and then asks the program to quit with EXIT_PATCH; No only lowers
// it.
void newVersionPromptMouse() {
    if (panelBusy || !leftClick) return;
    switch (promptButtonAt(menuCursorX, menuCursorY)) {
    case PROMPT_YES:
        ladderAccountState.newVersionPrompt = 0;
        postQuit(EXIT_PATCH);
        break;
    case PROMPT_NO: ladderAccountState.newVersionPrompt = 0; break;
    default: break;
    }
}

// Whatever lies over a page takes its clicks: the new-version prompt on login and character, the
// joining box on the room list and the custom map list on room creation. The page's own handler
// runs only without them.
void onlineLobbyMouse() {
    const LobbyPageHooks& h = lobbyPageHooks;
    if (panelPage(lobbyPage) && onlineCylinderMoving) return;
    switch (lobbyPage) {
    case PAGE_LOGIN:
        if (ladderAccountState.newVersionPrompt)
            newVersionPromptMouse();
        else
            runHook(h.loginPageMouse);
        break;
    case PAGE_NEW_ACCOUNT: runHook(h.newAccountPageMouse); break;
    case PAGE_CHARACTER:
        if (ladderAccountState.newVersionPrompt)
            newVersionPromptMouse();
        else
            runHook(h.characterPageMouse);
        break;
    case PAGE_LOBBY_MENU:
        if (!onlineCylinderMoving) lobbyMenuMouse();
        break;
    case PAGE_ACCOUNT: runHook(h.accountPageMouse); break;
    case PAGE_ROOMS: runHook(ladderRooms.joining ? h.joinCancelMouse : h.roomListPageMouse); break;
    case PAGE_CREATE_ROOM:
        if (customMapListOpen)
            customMapListMouse();
        else
            runHook(h.createRoomPageMouse);
        break;
    case PAGE_RANKING: rankingPageMouse(); break;
    default: break;
    }
}

// Of those overlays only the custom map list diverts the keys. The login, character and room-list
// key hooks also run while a prompt or the joining box is showing.
void onlineLobbyKeys() {
    const LobbyPageHooks& h = lobbyPageHooks;
    if (panelPage(lobbyPage) && onlineCylinderMoving) return;
    switch (lobbyPage) {
    case PAGE_LOBBY_MENU: lobbyMenuKeys(); break;
    case PAGE_LOGIN: runHook(h.loginPageKeys); break;
    case PAGE_NEW_ACCOUNT: runHook(h.newAccountPageKeys); break;
    case PAGE_CHARACTER: runHook(h.characterPageKeys); break;
    case PAGE_ACCOUNT: runHook(h.accountPageKeys); break;
    case PAGE_ROOMS: runHook(h.roomListPageKeys); break;
    case PAGE_CREATE_ROOM:
        if (customMapListOpen)
            customMapListKeys();
        else
            runHook(h.createRoomPageKeys);
        break;
    case PAGE_RANKING: rankingPageKeys(); break;
    default: break;
    }
}

void editLoginId() {
    const Rect& p = lobbyPanels.login;
    openField(lobbyEditing.loginId, 16, accountForm.name, sizeof accountForm.name, p.left + 200, p.top + 88, 0);
}

// On a fresh login page the entry starts empty instead of with the stored password, and the typed
// text is masked.
void editLoginPassword() {
    const Rect& p = lobbyPanels.login;
    openField(lobbyEditing.loginPassword, 12, loginPageFresh ? nullptr : accountForm.password,
              sizeof accountForm.password, p.left + 200, p.top + 136, 1);
}

// n is the row from the top: name, password, confirmation, email. Other values are ignored, since
// n indexes both the table and the editing flags. Rows are 48 pixels apart, so n = 2 opens at top
// + 156.
void editNewAccountField(int n) {
    if (n < 0 || n > 3) return;
    const Rect& p = lobbyPanels.newAccount;
    struct Field {
        const char* text;
        size_t size;
        int limit, masked;
    };
    const Field fields[4] = {{accountForm.name, sizeof accountForm.name, 30, 0},
                             {accountForm.password, sizeof accountForm.password, 12, 1},
                             {accountForm.passwordConfirm, sizeof accountForm.passwordConfirm, 12, 1},
                             {accountForm.email, sizeof accountForm.email, 40, 0}};
    const Field& f = fields[n];
    openField(lobbyEditing.newAccount[n], f.limit, f.text, f.size, p.left + 148, p.top + 60 + 48 * n, f.masked);
}

// This and the three account-page functions below open at left + 152 and at heights 80, 108, 136
// and 164, the points where drawAccountPage draws the same fields.
void editOldPassword() {
    const Rect& p = lobbyPanels.account;
    openField(lobbyEditing.oldPassword, 12, ladderAccountState.oldPasswordEntry,
              sizeof ladderAccountState.oldPasswordEntry, p.left + 152, p.top + 80, 1);
}

void editNewPassword() {
    const Rect& p = lobbyPanels.account;
    openField(lobbyEditing.newPassword, 12, accountForm.password, sizeof accountForm.password, p.left + 152,
              p.top + 108, 1);
}

void editPasswordConfirm() {
    const Rect& p = lobbyPanels.account;
    openField(lobbyEditing.passwordConfirm, 12, accountForm.passwordConfirm, sizeof accountForm.passwordConfirm,
              p.left + 152, p.top + 136, 1);
}

// Accepts 50 characters, ten more than the email row of the new-account page.
void editEmail() {
    const Rect& p = lobbyPanels.account;
    openField(lobbyEditing.email, 50, accountForm.email, sizeof accountForm.email, p.left + 152, p.top + 164, 0);
}

void editLadderRoomTitle() {
    const Rect& p = lobbyPanels.createRoom;
    openField(lobbyEditing.roomTitle, 30, onlineRoomSettings.roomTitle, sizeof onlineRoomSettings.roomTitle, p.left + 164,
              p.top + 50, 0);
}

// Passes no text, so the room password is typed afresh each time, masked and up to 8 characters;
// the title above is edited from its present text.
void editLadderRoomPassword() {
    const Rect& p = lobbyPanels.createRoom;
    openField(lobbyEditing.roomPassword, 8, nullptr, 0, p.left + 164, p.top + 84, 1);
}

// Also starts empty, but is not masked, in keeping with the room-list page, which draws this field
// as plain text.
void editLadderJoinPassword() {
    const Rect& p = lobbyPanels.roomList;
    openField(lobbyEditing.joinPassword, 8, nullptr, 0, p.left + 216, p.top + 208, 0);
}
