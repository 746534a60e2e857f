// The online lobby's account pages: login (66), new account (77), character (88) and the
// account page (0): their frames, mouse and keys. The screen draws the first three after their
// frames; the account page draws itself.
#include <cstring>

#include "engine/Input.h"
#include "net/LobbyClient.h"
#include "screens/CylinderInstances.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobby.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"

namespace {
// Sound numbers for playInterfaceSound: the first answers accepted clicks and keys, the second a
// refused account update.
constexpr int kSoundSelect = 0, kSoundError = 6;
// The values of editExitKey that the pages act on: forward goes to the next field or button,
// backward to the previous one. With another value the account and login pages open no further
// field.
constexpr int kForward = 20, kBackward = 10;
constexpr int kTunnelBack = 4;

// The login, new-account and character handlers talk to each other through this shared state:
// mouse and keys raise requests in it, and the frame functions carry them out.
LadderAccountState& st = ladderAccountState;

// The login page's button with the input focus (1 login, 2 back, 3 new account), and the
// new-account page's (1 OK, 2 cancel) with its active field (-1 none).
struct AccountPagesFocus {
    // 0 means that no button has the focus; loginTab then does nothing.
    int loginButton = 0;
    int newAccountButton = 0;
    // While this is 0 to 3 and no entry is open, newAccountPageFrame opens that field again, so it
    // must be -1 for a button to keep the focus.
    int activeField = -1;
    // Set by showNewAccountPage and taken by the page's first frame, which opens the ID field.
    int newAccountFresh = 0;
};
AccountPagesFocus focus;

// Takes capital letters: 'C' gives index 2, 'O' gives 14.
int letter(char c) { return keys.letters[c - 'A']; }
bool pressed(int key) { return isKeyPressed(key) != 0; }
bool shiftHeld() { return isKeyDown(keys.leftShift) || isKeyDown(keys.rightShift); }

// An open text entry ends with its text kept in editBuffer.
void closeOpenEntry() {
    // With no entry open there is nothing to end, so callers need not check first.
    if (!textEntryActive) return;
    destroyEditField();
    closeEditField(1);
}

// Drops the editing flags without storing editBuffer. Text worth keeping has to be taken before
// this, because afterwards nothing tells which field it belonged to.
void clearEntryState() {
    lobbyEditing = LobbyEditing{};
    editMasked = 0;
    textEntryActive = 0;
}

// The field's size comes from its array type, so this works on real arrays and not on pointers;
// storeNewAccountField passes the size by hand for that reason.
template <size_t N>
void takeBuffer(char (&field)[N]) {
    copyTextField(field, N, editBuffer, strnlen(editBuffer, sizeof editBuffer));
}

// The end of the entry's direction: what Enter, Tab or Shift+Tab left, taken once.
int takeDirection() {
    const int d = editExitKey;
    // Cleared at once, so that a direction left by one field cannot move the focus again when the
    // next field ends.
    editExitKey = 0;
    return d;
}

// Ends an open entry without storing its text, puts the lobby back on its menu page and drops the
// connection. cancelLogin is not called here; loginPageKeys does that itself when a login is under
// way.
void backToMainMenu() {
    closeOpenEntry();
    setTunnelMode(kTunnelBack);
    editMasked = 0;
    textEntryActive = 0;
    lobbyPage = PAGE_LOBBY_MENU;
    nextScreenState = SCREEN_MAIN_MENU;
    disconnectLobby();
}

// Login page.
void requestLogin() {
    // A second click or key while a login is under way is ignored.
    if (st.loginInProgress) return;
    playInterfaceSound(kSoundSelect);
    // Nothing is sent here. loginRequested is picked up by loginPageFrame, while loginInProgress
    // holds back the mouse and all keys but Escape from now on.
    st.loginRequested = st.loginInProgress = 1;
}

void loginBack() {
    playInterfaceSound(kSoundSelect);
    backToMainMenu();
}

// The editing flag tells which field editBuffer belongs to. It is still set when the entry has
// ended but was not yet taken, so this works for both an open and a just ended field, and does
// nothing when neither flag is set.
void commitLoginField() {
    closeOpenEntry();
    if (lobbyEditing.loginId) {
        takeBuffer(accountForm.name);
        lobbyEditing.loginId = 0;
    } else if (lobbyEditing.loginPassword) {
        takeBuffer(accountForm.password);
        editMasked = 0;
        lobbyEditing.loginPassword = 0;
    }
}

void focusLoginButton(int button) {
    const Rect& p = lobbyPanels.login;
    focus.loginButton = button;
    // The buttons stand 160 apart: 1, 2 and 3 put the marker at 98, 258 and 418 from the panel's
    // left edge.
    setFocusMarker(p.left + 98 + 160 * (button - 1), p.bottom - 48);
}

void takeEndedLoginField() {
    // The editing flag is also set during typing; the text is final once the entry is no longer
    // active.
    if (textEntryActive) return;
    const Rect& p = lobbyPanels.login;
    if (lobbyEditing.loginId) {
        // Taken before the next field opens, because both fields are typed into the same
        // editBuffer.
        takeBuffer(accountForm.name);
        lobbyEditing.loginId = 0;
        const int d = takeDirection();
        if (d == kForward) {
            editLoginPassword();
        } else if (d == kBackward) {
            // Going back from the first field wraps round to the last button, new account.
            focusLoginButton(3);
        }
    } else if (lobbyEditing.loginPassword) {
        takeBuffer(accountForm.password);
        editMasked = 0;
        lobbyEditing.loginPassword = 0;
        const int d = takeDirection();
        if (d == kForward) {
            focusLoginButton(1);
        } else if (d == kBackward) {
            editLoginId();
            setFocusMarker(p.left + 384, p.top + 136);
        }
    }
}

// Moves the focus among the buttons while no field is open. Forward runs 1, 2, 3 and then the ID
// field; backward runs 3, 2, 1 and then the password field. Together with takeEndedLoginField this
// makes one ring of two fields and three buttons.
void loginTab(bool backward) {
    const Rect& p = lobbyPanels.login;
    const int b = focus.loginButton;
    if (b == 0) return;
    if (!backward) {
        if (b < 3) {
            focusLoginButton(b + 1);
        } else {
            // The button gives up the focus before a field opens, so that field and button are not
            // both current.
            focus.loginButton = 0;
            editLoginId();
            setFocusMarker(p.left + 384, p.top + 136);
        }
    } else if (b > 1) {
        focusLoginButton(b - 1);
    } else {
        focus.loginButton = 0;
        editLoginPassword();
        setFocusMarker(p.left + 384, p.top + 136);
    }
}

// The newer-version prompt's keys (login and character page): true while it is open.
bool newVersionPromptKeys() {
    if (!st.newVersionPrompt) return false;
    if (pressed(letter('C'))) {
        st.newVersionPrompt = 0;
    } else if (pressed(letter('O'))) {
        st.newVersionPrompt = 0;
        postQuit(EXIT_PATCH);
    }
    // The prompt swallows every key while it is open, also in the call that closes it; otherwise
    // the same C would go on to the login page and leave for the main menu.
    return true;
}

// New-account page.
char* newAccountField(int n, size_t& size) {
    // Gives the field and its capacity for numbers 0 to 3, in the order of lobbyEditing.newAccount
    // and of the first four NewAccountControl values. Any other number falls to the e-mail field,
    // so callers must keep to the range.
    LadderAccount& f = accountForm;
    switch (n) {
    case 0: size = sizeof f.name; return f.name;
    case 1: size = sizeof f.password; return f.password;
    case 2: size = sizeof f.passwordConfirm; return f.passwordConfirm;
    default: size = sizeof f.email; return f.email;
    }
}

void storeNewAccountField(int n) {
    size_t size = 0;
    char* field = newAccountField(n, size);
    copyTextField(field, size, editBuffer, strnlen(editBuffer, sizeof editBuffer));
}

// Stores the typed text in the active field before the focus goes elsewhere. With activeField at
// -1 a button has the focus, editBuffer belongs to no field and nothing is stored.
void commitNewAccountField() {
    closeOpenEntry();
    if (focus.activeField >= 0) storeNewAccountField(focus.activeField);
    for (int& e : lobbyEditing.newAccount) e = 0;
    editMasked = 0;
}

// Takes the field still being typed first, so the check sees the latest text. A notice number
// other than 0 keeps the page, and the field at fault becomes the active one; newAccountPageFrame
// opens it when the notice is gone. With 0 the character page follows, and the account is sent
// from there.
void checkNewAccountForm() {
    commitNewAccountField();
    textEntryActive = 0;
    // The entry was ended by OK and not by Tab, so no direction may be left for the next field.
    editExitKey = 0;
    int field = 0;
    const int notice = checkNewAccountFields(&field);
    if (notice) {
        showNotice(notice);
        focus.activeField = field;
        focus.newAccountButton = 0;
        return;
    }
    showCharacterPage();
}

void focusNewAccountButton(int button, int markerY) {
    const Rect& p = lobbyPanels.newAccount;
    focus.newAccountButton = button;
    // Without this the next frame would open the old field again and take the focus from the
    // button.
    focus.activeField = -1;
    setFocusMarker(p.left + (button == 1 ? 170 : 370), p.bottom - markerY);
}

// Its caller has made sure that no entry is active, so a flag still set marks a field that has
// ended and waits to be stored. Here activeField is merely chosen; the caller opens it in the same
// frame.
void takeEndedNewAccountField() {
    int n = -1;
    for (int i = 0; i < 4; ++i)
        if (lobbyEditing.newAccount[i]) n = i;
    if (n < 0) return;
    lobbyEditing.newAccount[n] = 0;
    editMasked = 0;
    storeNewAccountField(n);
    const int d = takeDirection();
    if (d == kForward) {
        // Forward from fields 0, 1 and 2 goes to 1, 2 and 3, and from the e-mail field to OK.
        // Backward from the ID field goes to Cancel.
        if (n < 3)
            focus.activeField = n + 1;
        else
            focusNewAccountButton(1, 44);
    } else if (d == kBackward) {
        if (n > 0)
            focus.activeField = n - 1;
        else
            focusNewAccountButton(2, 44);
    } else {
        focus.activeField = n;  // Esc: the emptied field opens again
    }
}

// Account page.
void closeAccountPage() {
    playInterfaceSound(kSoundSelect);
    // Mouse and keys of this page require state 2, so they stop reacting at once.
    lobbyPanelState = 0;
}

// When the update is refused the page stays open with its entries, so the player can correct them.
void accountOk() {
    if (sendAccountUpdate() == 0) {
        showNotice(kNoticeAccountRefused);
        playInterfaceSound(kSoundError);
        return;
    }
    closeAccountPage();
}

void takeEndedAccountField() {
    if (textEntryActive) return;
    LobbyEditing& e = lobbyEditing;
    // Checked before the direction is taken, so editExitKey is not used up when no field of this
    // page has ended.
    if (!(e.oldPassword || e.newPassword || e.passwordConfirm || e.email)) return;
    const int d = takeDirection();
    // Cleared before the next field opens, so it cannot undo masking that the opener sets.
    editMasked = 0;
    // Each branch clears its flag and stores its text before opening a neighbour, since the fields
    // share editBuffer. The chain is old password, new password, confirmation, e-mail, and it does
    // not wrap: backward from the first and forward from the last open nothing.
    if (e.oldPassword) {
        e.oldPassword = 0;
        takeBuffer(st.oldPasswordEntry);
        if (d == kForward) editNewPassword();
    } else if (e.newPassword) {
        e.newPassword = 0;
        takeBuffer(accountForm.password);
        if (d == kBackward) editOldPassword();
        if (d == kForward) editPasswordConfirm();
    } else if (e.passwordConfirm) {
        e.passwordConfirm = 0;
        takeBuffer(accountForm.passwordConfirm);
        if (d == kBackward) editNewPassword();
        if (d == kForward) editEmail();
    } else {
        e.email = 0;
        takeBuffer(accountForm.email);
        if (d == kBackward) editPasswordConfirm();
    }
}
}  // namespace

// The password starts empty on each visit, while the name is filled in again from
// ladderAccountName. Opening the password field is left to the first frame through loginPageFresh.
void showLoginPage() {
    clearEntryState();
    focus.loginButton = 0;
    std::memset(accountForm.name, 0, sizeof accountForm.name);
    std::memset(accountForm.password, 0, sizeof accountForm.password);
    lobbyPage = PAGE_LOGIN;
    copyTextField(accountForm.name, sizeof accountForm.name, ladderAccountName, sizeof ladderAccountName);
    loginPageFresh = 1;
}

// Works through its stages in a fixed order, one per call: first frame, requested login, awaited
// reply, ordinary editing. After a click on the login button, one call stores the typed field and
// sends, and later calls poll for the reply until it is accepted or the waiting ends.
void loginPageFrame() {
    if (loginPageFresh) {
        backupLadderAccount();
        editLoginPassword();
        loginPageFresh = 0;
        return;
    }
    if (st.loginRequested) {
        st.loginRequested = 0;
        // The order matters: the open field is stored while its flag still names it, then the
        // flags are dropped, then the complete form is sent.
        commitLoginField();
        clearEntryState();
        sendLogin();
        return;
    }
    if (st.loginWaiting) {
        // The reply is not polled while a text entry is open.
        if (!textEntryActive && pollLoginReply() == LoginAction::Accepted) lobbyPage = PAGE_LOBBY_MENU;
        return;
    }
    takeEndedLoginField();
}

void loginPageMouse() {
    // One login at a time: clicks are dropped from the request until the reply has been dealt
    // with.
    if (st.loginInProgress || st.loginWaiting || rightClick || !leftClick) return;
    switch (loginPageButtonAt(menuCursorX, menuCursorY)) {
    case LOGIN_ID:
        // The field left behind is stored before the new one takes over editBuffer.
        commitLoginField();
        editLoginId();
        break;
    case LOGIN_PASSWORD:
        commitLoginField();
        editLoginPassword();
        break;
    case LOGIN_BUTTON:
        st.newVersionPrompt = 0;
        requestLogin();
        break;
    case LOGIN_BACK: loginBack(); break;
    case LOGIN_NEW_ACCOUNT: showNewAccountPage(); break;
    default: break;
    }
}

void loginPageKeys() {
    if (newVersionPromptKeys()) return;
    if (st.loginInProgress || st.loginWaiting) {
        // During a login Escape is the one key that counts. It gives up the attempt and goes to
        // the main menu, and the marker's glide is stopped so that it does not go on there.
        if (!pressed(keys.escape)) return;
        cancelLogin();
        closeOpenEntry();
        clearEntryState();
        focusMarker.gliding = 0;
        setTunnelMode(kTunnelBack);
        lobbyPage = PAGE_LOBBY_MENU;
        nextScreenState = SCREEN_MAIN_MENU;
        disconnectLobby();
        return;
    }
    // While a field is open the letters are text, so I, C and N must not act as shortcuts.
    if (textEntryActive) return;
    if (pressed(keys.enter)) {
        // Enter presses the button under the cursor. As setFocusMarker glides the cursor onto the
        // focused button, Tab followed by Enter works without the mouse.
        switch (loginPageButtonAt(menuCursorX, menuCursorY)) {
        case LOGIN_BUTTON: requestLogin(); break;
        case LOGIN_BACK: loginBack(); break;
        case LOGIN_NEW_ACCOUNT: showNewAccountPage(); break;
        default: break;
        }
    } else if (pressed(letter('I'))) {
        requestLogin();
    } else if (pressed(letter('C'))) {
        loginBack();
    } else if (pressed(letter('N'))) {
        showNewAccountPage();
    } else if (pressed(keys.tab)) {
        loginTab(shiftHeld());
    }
}

// Starts with an empty form each time. The panel rectangle must be set before the layout, which
// derives the control rectangles from it. panelBusy holds the mouse until drawPanelOpening has
// finished.
void showNewAccountPage() {
    lobbyPanels.newAccount = Rect{30, 50, 610, 430};
    layoutNewAccountPage();
    LadderAccount& f = accountForm;
    std::memset(f.name, 0, sizeof f.name);
    std::memset(f.password, 0, sizeof f.password);
    std::memset(f.passwordConfirm, 0, sizeof f.passwordConfirm);
    std::memset(f.email, 0, sizeof f.email);
    lobbyPage = PAGE_NEW_ACCOUNT;
    panelBusy = 1;
    clearEntryState();
    focus.activeField = -1;
    focus.newAccountButton = 0;
    focus.newAccountFresh = 1;
    st.newVersionPrompt = 0;
}

void newAccountPageFrame() {
    if (focus.newAccountFresh) {
        focus.newAccountFresh = 0;
        focus.activeField = 0;
        editNewAccountField(0);
        return;
    }
    if (noticeOpen || textEntryActive) return;
    takeEndedNewAccountField();
    // Runs after the ended field was taken, so Tab in the ID field stores the ID, makes field 1
    // active and opens the password field in one frame.
    if (focus.activeField >= 0 && !textEntryActive) editNewAccountField(focus.activeField);
}

void newAccountPageMouse() {
    if (panelBusy) return;
    if (rightClick) {
        playInterfaceSound(kSoundSelect);
        showLoginPage();
        return;
    }
    if (!leftClick) return;
    const int hit = newAccountPageButtonAt(menuCursorX, menuCursorY);
    // The first four control values equal the field numbers 0 to 3, so the hit is used as the
    // field index directly.
    if (hit >= NEW_ACCOUNT_ID && hit <= NEW_ACCOUNT_EMAIL) {
        // Must come before activeField changes, or the typed text would be stored in the field
        // just clicked.
        commitNewAccountField();
        focus.activeField = hit;
        editNewAccountField(hit);
    } else if (hit == NEW_ACCOUNT_OK) {
        playInterfaceSound(kSoundSelect);
        checkNewAccountForm();
    } else if (hit == NEW_ACCOUNT_CANCEL) {
        playInterfaceSound(kSoundSelect);
        showLoginPage();
    }
}

void newAccountPageKeys() {
    if (textEntryActive) return;
    // Without Enter the hit is -1 and matches no control, which leaves the letter shortcuts and
    // Tab.
    const int hit = pressed(keys.enter) ? newAccountPageButtonAt(menuCursorX, menuCursorY) : -1;
    if (hit == NEW_ACCOUNT_OK || pressed(letter('O'))) {
        playInterfaceSound(kSoundSelect);
        checkNewAccountForm();
    } else if (hit == NEW_ACCOUNT_CANCEL || pressed(letter('C'))) {
        playInterfaceSound(kSoundSelect);
        showLoginPage();
    } else if (pressed(keys.tab)) {
        const Rect& p = lobbyPanels.newAccount;
        const bool backward = shiftHeld();
        // Tab from OK goes to Cancel, and from Cancel to the ID field; Shift+Tab from Cancel goes
        // to OK, and from OK to the e-mail field. Setting activeField is enough here, because the
        // page's frame opens the field.
        if (!backward && focus.newAccountButton == 1) {
            focusNewAccountButton(2, 48);
        } else if (!backward && focus.newAccountButton == 2) {
            focus.newAccountButton = 0;
            focus.activeField = 0;
            setFocusMarker(p.left + 348, p.top + 68);
        } else if (backward && focus.newAccountButton == 2) {
            focusNewAccountButton(1, 48);
        } else if (backward && focus.newAccountButton == 1) {
            focus.newAccountButton = 0;
            focus.activeField = 3;
            setFocusMarker(p.left + 348, p.top + 212);
        }
    }
}

void showCharacterPage() {
    lobbyPanels.character = Rect{80, 120, 560, 360};
    layoutCharacterPage();
    lobbyPage = PAGE_CHARACTER;
    panelBusy = 1;
    clearEntryState();
    // 0 is no choice, 1 is OK and 2 is back. Mouse and keys set it, and characterPageFrame acts on
    // it once and clears it, so a choice left from an earlier visit must not remain.
    st.characterChoice = 0;
}

void characterPageFrame() {
    if (st.characterChoice == 1) {
        sendNewAccount();
    } else if (st.characterChoice == 2) {
        // Switches the page without calling showNewAccountPage, which would empty the form; the
        // fields keep what was typed.
        lobbyPage = PAGE_NEW_ACCOUNT;
    }
    st.characterChoice = 0;
    if (st.newAccountWaiting && pollNewAccountReply() == LoginAction::Accepted) {
        lobbyPage = PAGE_LOBBY_MENU;
        // The menu has no panel: an opening cut short by a quick O would hold its clicks.
        panelBusy = 0;
    }
}

void characterPageMouse() {
    // No clicks during the opening or while the new account's reply is awaited, so the account is
    // not sent twice.
    if (!leftClick || panelBusy || st.newAccountWaiting) return;
    const int hit = characterPageButtonAt(menuCursorX, menuCursorY);
    if (hit == CHARACTER_OK || hit == CHARACTER_BACK) {
        playInterfaceSound(kSoundSelect);
        st.characterChoice = hit == CHARACTER_OK ? 1 : 2;
    }
}

void characterPageKeys() {
    if (newVersionPromptKeys() || st.newAccountWaiting) return;
    if (pressed(letter('O'))) {
        playInterfaceSound(kSoundSelect);
        st.characterChoice = 1;
    } else if (pressed(letter('C'))) {
        playInterfaceSound(kSoundSelect);
        st.characterChoice = 2;
    }
}

// Empties the three password fields and starts the account query. accountPageFrame takes the
// reply; until then the page accepts no input apart from Escape.
void showAccountPage() {
    std::memset(accountForm.password, 0, sizeof accountForm.password);
    std::memset(accountForm.passwordConfirm, 0, sizeof accountForm.passwordConfirm);
    std::memset(st.oldPasswordEntry, 0, sizeof st.oldPasswordEntry);
    openLobbyPanel(PAGE_ACCOUNT);
    lobbyEditing = LobbyEditing{};
    sendAccountQuery();
}

void accountPageFrame() {
    // While the panel moves, opens or closes, replies and ended fields are left for a later frame.
    if (!beginLobbyPanelFrame(lobbyPanels.account)) return;
    // Looked at before the timeout, so a reply that is already there is applied first.
    if (st.accountWaiting && (accountReplyDone || accountQueryComplete)) applyAccountReply();
    // No reply within its time: the page is shown with the standing it had.
    if (st.accountWaiting && accountQueryTimedOut) {
        accountQueryTimedOut = 0;
        st.accountWaiting = 0;
        showNotice(kNoticeNoAnswer);
    }
    if (!st.accountWaiting) takeEndedAccountField();
    drawAccountPage();
}

void accountPageMouse() {
    // With a field open the mouse does nothing here; the entry has to end by key before another
    // control can be clicked.
    if (lobbyPanelState != 2 || st.accountWaiting || panelBusy || textEntryActive) return;
    if (rightClick) {
        closeAccountPage();
        return;
    }
    if (!leftClick) return;
    switch (accountPageButtonAt(menuCursorX, menuCursorY)) {
    case ACCOUNT_OLD_PASSWORD: editOldPassword(); break;
    case ACCOUNT_NEW_PASSWORD: editNewPassword(); break;
    case ACCOUNT_CONFIRM: editPasswordConfirm(); break;
    case ACCOUNT_EMAIL: editEmail(); break;
    case ACCOUNT_OK: accountOk(); break;
    case ACCOUNT_CANCEL: closeAccountPage(); break;
    default: break;
    }
}

void accountPageKeys() {
    if (textEntryActive || lobbyPanelState != 2) return;
    if (st.accountWaiting) {
        // Lets the player leave although no reply has come.
        if (pressed(keys.escape)) closeAccountPage();
        return;
    }
    if (pressed(letter('O'))) {
        accountOk();
    } else if (pressed(letter('C')) || pressed(keys.escape)) {
        closeAccountPage();
    }
}
