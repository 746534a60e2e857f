// The account and room pages driven through their handlers as the online lobby screen calls
// them, with the screen's openers, layouts and hit tests.
#include <cstring>
#include <string>

#include "net/LobbyClient.h"
#include "screens/CylinderInstances.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobby.h"
#include "screens/OnlineLobbyRooms.h"
#include "screens/SessionList.h"
#include "shell/KitPanels.h"
#include "shell/MenuView.h"
#include "shell/RegistrySettings.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace {

// Zero-fills the whole field and then copies at most N bytes, N being taken from the array type.
// Text of N bytes or more fills the field to its end and leaves no terminator, so whoever reads
// the field must go by its size.
template <size_t N>
void put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Puts each test on the online lobby screen with the account name "ace" and a registry file in its
// own temporary directory. The tests then call page openers, page frames and key handlers directly
// and read the result from the globals these share.
class LadderPages : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        ::setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
        resetLadderAccounts();
        lobbyBodies = LobbyBodies{};
        std::memset(ladderAccountName, 0, sizeof ladderAccountName);
        std::strcpy(ladderAccountName, "ace");
        // The name goes straight into the global, not through the registry file, and is set before
        // the lobby is entered, so the login page finds it to preload.
        setMenuCamera(-450.0f, -550.0f);
        onlineLobbyEnter();
        // Cleared after the lobby is entered; a test that opens the new account page clears it
        // again before driving that page.
        panelBusy = 0;
    }
    void TearDown() override {
        // The pages keep their state in globals that outlive a test. An entry left open or a focus
        // left gliding would carry over into the next test, so they are put back before the base
        // fixture goes down.
        destroyEditField();
        textEntryActive = 0;
        lobbyPage = PAGE_LOGIN;
        lobbyPanelState = 2;
        onlineCylinderMoving = 0;
        focusMarker = FocusMarker{};
        ::unsetenv("QORV_REGISTRY");
        ScreensFixture::TearDown();
    }
    // The open text entry ends with this text: Enter or Tab forward (20), Shift+Tab back (10),
    // Esc (0, the text emptied).
    static void endEntry(const char* text, int direction) {
        // A failed ASSERT returns from this helper only: the failure is recorded, but the calling
        // test runs on.
        ASSERT_EQ(textEntryActive, 1) << "an entry is open";
        // The text is written into the edit buffer directly, without typed characters. The page
        // takes it over in its next frame, which is why the tests call the page's frame after this
        // helper.
        std::snprintf(editBuffer, sizeof editBuffer, "%s", text);
        destroyEditField();
        if (direction == 0) {
            closeEditField(0);
        } else {
            closeEditField(1);
            // Set after the field is closed, so the direction stands whatever the closing call
            // leaves there. The next page frame goes by it to choose the field or button that
            // follows.
            editExitKey = direction;
        }
    }
    // Plays one key press through a page's key handler. The handler runs once with the key down
    // and once with it up; the second run lets it see the release, so that the same key pressed
    // again, as with the repeated Tabs, counts as a new press.
    static void pageKey(void (*keys)(), int code, bool shift = false) {
        if (shift) press(kLeftShift);
        press(code);
        keys();
        release(code);
        if (shift) release(kLeftShift);
        keys();  // a frame with the key up, as the next frames are
    }
    // Text left over from a notice that has been closed is not looked at, so one comparison tells
    // both whether a notice is open and which line it shows.
    static std::string notice() { return noticeOpen ? std::string(noticeText) : std::string("none"); }
    TempDir dir;
};

TEST_F(LadderPages, TheLoginPageTakesItsFieldsAndRefusesAForbiddenPassword) {
    showLoginPage();
    EXPECT_EQ(std::string(accountForm.name), "ace") << "the registry's ID is preloaded";
    loginPageFrame();
    ASSERT_EQ(lobbyEditing.loginPassword, 1) << "the first frame opens the password";
    EXPECT_EQ(std::string(accountForm.name), "ace") << "and keeps the registry's ID";
    EXPECT_STREQ(editBuffer, "") << "not preloaded on the first frame";
    endEntry("p,w", 20);
    loginPageFrame();
    EXPECT_EQ(std::string(accountForm.password), "p,w");
    EXPECT_EQ(editMasked, 0);
    EXPECT_EQ(focusMarker.gliding, 1) << "the focus glides to the login button";
    EXPECT_EQ(focusMarker.x, lobbyPanels.login.left + 98);
    // The key raises the progress flag and no more; the request is checked and sent by the frame
    // that follows.
    pageKey(loginPageKeys, letterKey('I'));
    EXPECT_EQ(ladderAccountState.loginInProgress, 1);
    loginPageFrame();
    EXPECT_EQ(notice(), "T347");
    EXPECT_EQ(ladderAccountState.loginInProgress, 0);
    EXPECT_EQ(ladderAccountState.loginWaiting, 0);

    // Tab from the last button wraps to the ID field.
    noticeOpen = 0;
    pageKey(loginPageKeys, keys.tab);
    pageKey(loginPageKeys, keys.tab);
    // The focus is told by its x position: it stood at 98 from the panel's left edge on the login
    // button, and two Tabs have taken it to 418.
    EXPECT_EQ(focusMarker.x, lobbyPanels.login.left + 418);
    pageKey(loginPageKeys, keys.tab);
    EXPECT_EQ(lobbyEditing.loginId, 1);
    EXPECT_EQ(textEntryActive, 1);
    // Esc inside the entry empties the field.
    endEntry("", 0);
    // The frame copies the emptied buffer over the preloaded "ace", so the form's name starts with
    // a zero byte.
    loginPageFrame();
    EXPECT_EQ(accountForm.name[0], '\0');
}

// While a reply is awaited the page takes no letter keys. Esc drops both login flags and leaves
// the lobby for the main menu, so no later frame goes on waiting.
TEST_F(LadderPages, EscWhileTheLoginIsAwaitedCancelsToTheMainMenu) {
    showLoginPage();
    loginPageFrame();
    endEntry("pw", 20);
    loginPageFrame();
    pageKey(loginPageKeys, letterKey('I'));
    loginPageFrame();  // sent (no link: nothing goes out) and waiting
    ASSERT_EQ(ladderAccountState.loginWaiting, 1);
    pageKey(loginPageKeys, letterKey('C'));
    EXPECT_EQ(ladderAccountState.loginWaiting, 1) << "only Esc while waiting";
    pageKey(loginPageKeys, keys.escape);
    EXPECT_EQ(ladderAccountState.loginWaiting, 0);
    EXPECT_EQ(ladderAccountState.loginInProgress, 0);
    EXPECT_EQ(lobbyPage, PAGE_LOBBY_MENU);
    EXPECT_EQ(nextScreenState, SCREEN_MAIN_MENU);
}

// The fields are numbered 0 for the ID, 1 for the password, 2 for its confirmation and 3 for the
// e-mail. Each forward exit opens the next one, and what was typed is judged only at OK, so the
// blank ID gets through the whole form first.
TEST_F(LadderPages, TheNewAccountFormReopensTheFieldThatFailed) {
    showNewAccountPage();
    panelBusy = 0;
    newAccountPageFrame();
    ASSERT_EQ(lobbyEditing.newAccount[0], 1);
    endEntry("   ", 20);
    newAccountPageFrame();
    ASSERT_EQ(lobbyEditing.newAccount[1], 1) << "forward to the password";
    endEntry("pw", 20);
    newAccountPageFrame();
    endEntry("pw", 20);
    newAccountPageFrame();
    ASSERT_EQ(lobbyEditing.newAccount[3], 1);
    endEntry("", 20);
    newAccountPageFrame();
    EXPECT_EQ(textEntryActive, 0) << "past the e-mail the focus is on OK";
    pageKey(newAccountPageKeys, letterKey('O'));
    // The form is checked inside the key handler, so the notice is up without a frame in between.
    // The frame that runs once the notice is closed reopens the failed field.
    EXPECT_EQ(notice(), "T36") << "a blank ID";
    noticeOpen = 0;
    newAccountPageFrame();
    EXPECT_EQ(lobbyEditing.newAccount[0], 1) << "the ID opens again";

    // Shift+Tab from the ID leaves no field open and the cursor on cancel; Enter goes back.
    endEntry("bee", 10);
    newAccountPageFrame();
    EXPECT_EQ(textEntryActive, 0);
    EXPECT_EQ(focusMarker.x, lobbyPanels.newAccount.left + 370);
    // No frame runs before Enter is pressed, so the cursor is placed by hand on the cancel button,
    // measured from the panel's left and bottom edges.
    menuCursorX = lobbyPanels.newAccount.left + 300;
    menuCursorY = lobbyPanels.newAccount.bottom - 40;
    pageKey(newAccountPageKeys, keys.enter);
    EXPECT_EQ(lobbyPage, PAGE_LOGIN);
}

// OK on the form only turns to the character page. The request is prepared by that page's own OK
// and the frame after it, so going back in between costs nothing that was typed.
TEST_F(LadderPages, ACompleteFormLeadsToTheCharacterPageAndItsRequest) {
    showNewAccountPage();
    panelBusy = 0;
    newAccountPageFrame();
    for (const char* text : {"bee", "beepw", "beepw", "bee@x"}) {
        endEntry(text, 20);
        newAccountPageFrame();
    }
    pageKey(newAccountPageKeys, letterKey('O'));
    ASSERT_EQ(lobbyPage, PAGE_CHARACTER) << notice();
    panelBusy = 0;
    pageKey(characterPageKeys, letterKey('C'));
    characterPageFrame();
    EXPECT_EQ(lobbyPage, PAGE_NEW_ACCOUNT) << "back keeps the form";
    EXPECT_EQ(std::string(accountForm.name), "bee");
    // The page is set directly: the form is still filled, and typing it again would test nothing
    // new.
    lobbyPage = PAGE_CHARACTER;
    pageKey(characterPageKeys, letterKey('O'));
    characterPageFrame();
    EXPECT_EQ(ladderAccountState.newAccountWaiting, 1);
    EXPECT_EQ(std::string(lobbyBodies.account.name, 3), "bee");
    // Entry 6 of the default loadout is 17, the 0x11 in the eleven default bytes, which shows that
    // the defaults went into the request.
    EXPECT_EQ(lobbyBodies.account.loadout[6], 17);
}

TEST_F(LadderPages, TheAccountPageRefusesAForbiddenPasswordWithNoticeFive) {
    // The change is compared with the password held in the account, so one is put there; no login
    // has run to fill it.
    put(ladderAccount.password, "old");
    showAccountPage();
    EXPECT_EQ(lobbyPage, PAGE_ACCOUNT);
    EXPECT_EQ(ladderAccountState.accountWaiting, 1);
    EXPECT_EQ(std::string(lobbyBodies.accountQueryName), "ace");
    // No server answers the query here, so the wait is ended by hand and the panel set to 2, its
    // open state, before any key is tried.
    ladderAccountState.accountWaiting = 0;
    lobbyPanelState = 2;
    put(ladderAccountState.oldPasswordEntry, "old");
    put(accountForm.password, "n,w");
    put(accountForm.passwordConfirm, "n,w");
    pageKey(accountPageKeys, letterKey('O'));
    EXPECT_EQ(notice(), "T5");
    EXPECT_EQ(lobbyPanelState, 2) << "the page stays open";
    noticeOpen = 0;
    put(accountForm.password, "new");
    put(accountForm.passwordConfirm, "new");
    pageKey(accountPageKeys, letterKey('O'));
    EXPECT_EQ(notice(), "none");
    EXPECT_EQ(lobbyPanelState, 0) << "accepted: the page closes";
}

TEST_F(LadderPages, TheRoomListRefusesAJoinWithoutRoomsAndAsksARoomsPassword) {
    showRoomListPage();
    EXPECT_EQ(lobbyPage, PAGE_ROOMS);
    lobbyPanelState = 2;
    pageKey(roomListPageKeys, letterKey('J'));
    EXPECT_EQ(ladderRooms.roomJoinArmed, 0);
    SessionEntry e{};
    std::strcpy(e.title, "locked");
    e.passwordFlag = 1;
    // Six bytes go in without a terminator; the rest of the field is zero because the entry was
    // value-initialized.
    std::memcpy(e.password, "secret", 6);
    appendSessionEntry(e);
    pageKey(roomListPageKeys, letterKey('J'));
    EXPECT_EQ(ladderRooms.roomJoinArmed, 1);
    EXPECT_EQ(ladderRooms.roomPasswordPrompt, 1);
    EXPECT_EQ(lobbyEditing.joinPassword, 1) << "the password entry opens";
    endEntry("wrong", 20);
    roomListPageFrame();
    EXPECT_EQ(notice(), "T39");
    EXPECT_EQ(ladderRooms.roomJoinArmed, 0);
    pageKey(roomListPageKeys, keys.escape);
    EXPECT_EQ(lobbyPanelState, 0);
}

TEST_F(LadderPages, TheCreatePageKeepsItsTitleOnABlankEntryAndCreatesByO) {
    std::strcpy(registryRoomSettings.roomTitle, "Old title");
    registryRoomSettings.mapIndex = 23;
    registryRoomSettings.maxPlayers = 8;
    showCreateRoomPage();
    EXPECT_EQ(lobbyPage, PAGE_CREATE_ROOM);
    // The stored map 23 is replaced when the page opens, so the page starts from map 0 and not
    // from the registry's value.
    EXPECT_EQ(onlineRoomSettings.mapIndex, 0) << "a hidden map opens as map 0";
    lobbyPanelState = 2;
    editLadderRoomTitle();
    endEntry("   ", 20);
    createRoomPageFrame();
    EXPECT_STREQ(onlineRoomSettings.roomTitle, "Old title");
    editLadderRoomTitle();
    endEntry("KEEPERS LODGE", 20);
    createRoomPageFrame();
    EXPECT_STREQ(onlineRoomSettings.roomTitle, "KEEPERS LODGE");
    pageKey(createRoomPageKeys, letterKey('O'));
    EXPECT_EQ(ladderRooms.roomOpenPending, 1);
    // The page opened with map 0 and no map was picked since, yet 22 goes out: the title just
    // typed decides the map of the request.
    EXPECT_EQ(lobbyBodies.ladderRoomOpen.map, 22);
    pageKey(createRoomPageKeys, letterKey('C'));
    // C does not close the page while the opening is pending, so the panel keeps its open state 2.
    EXPECT_EQ(lobbyPanelState, 2) << "busy while the room is being opened";
}

}  // namespace
