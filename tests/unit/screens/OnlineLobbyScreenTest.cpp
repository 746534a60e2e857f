/*
 * Drives the online lobby by calling its page functions directly: hit tests, keys, mouse, camera
 * turn, focus glide and the openers of the text fields. The lobby keeps its state in globals, so
 * the fixture enters the lobby afresh before a test and puts those globals back after it. Entry
 * leaves the menu cylinder flying in, and menu keys count only once it has arrived, so tests that
 * press them run menuPage() first. lobbyPanelState tells where the camera is: 1 while it turns to
 * a page, 2 at rest, 0 while it turns back.
 */
#include <cstring>
#include <string>

#include "net/LobbyClient.h"
#include "screens/CylinderInstances.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobby.h"
#include "screens/OnlineLobbyRanking.h"
#include "shell/KitPanels.h"
#include "shell/MenuView.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace {
// Counts calls of the applyProfileSettings hook, so a test can tell one call from none or two.
int profileApplied = 0;
int hangarOrigin = 0;

class OnlineLobby : public ScreensFixture {
protected:
    // The order matters. The base SetUp assigns an empty ShellHooks, so the hooks set here must
    // come after it. The camera must be placed before onlineLobbyEnter(), because entry builds its
    // page views from it: the entry test finds -450 again in lobbyHomeEye and -550 in
    // lobbyPageTarget. panelBusy is cleared last so that no panel holds the input back.
    void SetUp() override {
        ScreensFixture::SetUp();
        profileApplied = 0;
        hangarOrigin = 0;
        shellHooks.applyProfileSettings = [] { ++profileApplied; };
        shellHooks.enterHangar = [](int origin) { hangarOrigin = origin; };
        setMenuCamera(-450.0f, -550.0f);
        onlineLobbyEnter();
        panelBusy = 0;
    }
    // These globals outlive the fixture object, and the base class does not reset lobbyPage or
    // focusMarker, so a page left open here would reach the next test. Setting nextScreenState to
    // screenState drops a screen change that a test asked for but never ran.
    void TearDown() override {
        lobbyPage = PAGE_LOGIN;
        lobbyPanelState = 2;
        onlineCylinderMoving = 0;
        focusMarker = FocusMarker{};
        setTunnelMode(TUNNEL_IDLE);
        nextScreenState = screenState;
        ScreensFixture::TearDown();
    }
    // The menu page after a login, its cylinder flown in.
    void menuPage() {
        lobbyPage = PAGE_LOBBY_MENU;
        // The limit of 500 frames turns a cylinder that never arrives into a failed assert instead
        // of an endless loop.
        for (int i = 0; i < 500 && onlineCylinderMoving; ++i) lobbyMenuFrame();
        ASSERT_EQ(onlineCylinderMoving, 0);
    }
    // Holds the key down for exactly one call of the key handler. No game tick runs, so the camera
    // and the cylinder stay where they were.
    static void menuKey(int code) {
        press(code);
        onlineLobbyKeys();
        release(code);
    }
};

TEST_F(OnlineLobby, HitTestsIncludeEdgesAndSkipTheEmptyRatioHeader) {
    const Rect& ranking = lobbyPanels.ranking;
    const Rect& login = lobbyPanels.login;
    const Rect& rooms = lobbyPanels.roomList;
    layoutNewAccountPage();
    // Each row calls one page's hit test at a point; -1 means no button, while 0 is a real one, as
    // the join prompt's cancel shows. Edges belong to the button: the login ID field reaches from
    // left + 184 to left + 424, so 425 misses. Room rows are 24 apart: the first ends at top + 94
    // + 22 = 116 and the second starts at 118, so 117 falls between them.
    struct Case {
        const char* what;
        int (*at)(int, int);
        int x, y, expected;
    } cases[] = {
        {"login ID, top-left corner", loginPageButtonAt, login.left + 184, login.top + 80, LOGIN_ID},
        {"login ID, bottom-right corner", loginPageButtonAt, login.left + 424, login.top + 112, LOGIN_ID},
        {"just past the ID field", loginPageButtonAt, login.left + 425, login.top + 112, -1},
        {"new-account button", loginPageButtonAt, login.left + 48 + 320, login.bottom - 24, LOGIN_NEW_ACCOUNT},
        {"ratio header's left edge", rankingPageButtonAt, ranking.left + 334, ranking.top + 90, -1},
        {"inside the ratio header's span", rankingPageButtonAt, ranking.left + 320, ranking.top + 90,
         RANKING_RATING_HEADER},
        {"between rating and kills", rankingPageButtonAt, ranking.left + 330, ranking.top + 90, -1},
        {"kills header's right edge", rankingPageButtonAt, ranking.left + 444, ranking.top + 102, RANKING_KILLS_HEADER},
        {"last room row", roomListPageButtonAt, rooms.left + 16, rooms.top + 94 + 24 * 8 + 22, ROOMS_FIRST_ROW + 8},
        {"refresh button's bottom-left corner", roomListPageButtonAt, rooms.left + 172, rooms.bottom - 18,
         ROOMS_REFRESH},
        {"between two rows", roomListPageButtonAt, rooms.left + 100, rooms.top + 117, -1},
        {"new-account page's unset rectangle: only the origin", newAccountPageButtonAt, 0, 0, NEW_ACCOUNT_UNSET},
        {"next to the origin", newAccountPageButtonAt, 1, 1, -1},
        {"prompt yes", promptButtonAt, 180, 292, PROMPT_YES},
        {"join cancel", joinCancelButtonAt, 380, 280, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.at(c.x, c.y), c.expected) << c.what;
}

TEST_F(OnlineLobby, EntryStartsOnTheLoginPageWithTheFlyInAhead) {
    EXPECT_EQ(GameOrigin, kOnlineLobbyOrigin);
    EXPECT_EQ(lobbyPage, PAGE_LOGIN);
    // The fly-in starts here and ends at -1650, the depth that the menu key test checks.
    EXPECT_FLOAT_EQ(onlineCylinderDepth, -1400.0f);
    EXPECT_EQ(onlineCylinderMoving, 1);
    EXPECT_EQ(loginPageFresh, 1);
    EXPECT_EQ(lastRankingPage, kLastRankingPageNone);
    EXPECT_EQ(ladderAccountState.loggedIn, 0);
    EXPECT_FLOAT_EQ(lobbyPageEye[4][0], -20.0f);
    EXPECT_FLOAT_EQ(lobbyPageTarget[0][1], 55.0f);
    EXPECT_FLOAT_EQ(lobbyPageTarget[2][2], -550.0f) << "the views keep the camera target's depth";
    EXPECT_FLOAT_EQ(lobbyHomeEye[2], -450.0f);
}

TEST_F(OnlineLobby, MenuKeysWaitForTheFlyInThenOpenTheirPages) {
    // The page is set by hand while the cylinder from SetUp is still moving, so the key meets the
    // right page at the wrong time.
    lobbyPage = PAGE_LOBBY_MENU;
    menuKey(letterKey('R'));
    EXPECT_EQ(lobbyPage, PAGE_LOBBY_MENU) << "keys wait until the cylinder has flown in";
    menuPage();
    EXPECT_FLOAT_EQ(onlineCylinderDepth, -1650.0f);

    menuKey(letterKey('R'));
    EXPECT_EQ(lobbyPage, PAGE_RANKING);
    EXPECT_EQ(lobbyPanelState, 1) << "the camera turns to the page";

    // The R key left the ranking page open with the camera turning, so the menu page and the
    // resting state are put back before the next key.
    lobbyPage = PAGE_LOBBY_MENU;
    lobbyPanelState = 2;
    menuKey(letterKey('A'));
    EXPECT_EQ(hangarOrigin, kHangarFromOnlineLobby);
}

TEST_F(OnlineLobby, LeavingLogsOutAndRestoresThePilotsSelection) {
    menuPage();
    // A right click leaves the lobby only when the tunnel has a segment to fly back through; Esc
    // leaves even without one.
    struct Case {
        const char* what;
        int tunnelSegments;
        bool byRightClick;
        bool leaves;
    } cases[] = {
        {"right click without a tunnel", 0, true, false},
        {"right click with a tunnel", 1, true, true},
        {"Esc without a tunnel", 0, false, true},
    };
    for (const Case& c : cases) {
        // Leaving changes the next screen, the tunnel mode, the login flag and the hook count, so
        // each case sets them anew.
        nextScreenState = SCREEN_ONLINE_LOBBY;
        setTunnelMode(TUNNEL_IDLE);
        profileApplied = 0;
        ladderAccountState.loggedIn = 1;
        tunnelSegmentCount = c.tunnelSegments;
        if (c.byRightClick) {
            rightClick = 1;
            onlineLobbyMouse();
            rightClick = 0;
        } else {
            menuKey(kEscape);
        }
        EXPECT_EQ(nextScreenState == SCREEN_MAIN_MENU, c.leaves) << c.what;
        EXPECT_EQ(profileApplied, c.leaves ? 1 : 0) << c.what;
        EXPECT_EQ(ladderAccountState.loggedIn, c.leaves ? 0 : 1) << c.what;
        if (c.leaves) {
            EXPECT_EQ(TunnelMode, TUNNEL_WIDEN_BACK) << c.what;
        }
    }
    tunnelSegmentCount = 0;
}

TEST_F(OnlineLobby, CameraTurnsToThePageAndBackToTheMenu) {
    // Copied before the panel opens, because the camera moves these same globals.
    const float home[3] = {menuCameraTarget[0], menuCameraTarget[1], menuCameraTarget[2]};
    openLobbyPanel(PAGE_ROOMS);
    frameFactor = 30.0f;  // a long frame counts as one
    int frames = 0;
    for (; lobbyPanelState == 1 && frames < 500; ++frames) moveLobbyCamera();
    ASSERT_EQ(lobbyPanelState, 2);
    // Thirty units per call would finish the turn in a few calls if they were taken at face value.
    EXPECT_GT(frames, 20);
    EXPECT_FLOAT_EQ(menuCameraTarget[0], -70.0f);
    EXPECT_FLOAT_EQ(menuCameraPosition[0], 20.0f);
    EXPECT_EQ(panelBusy, 1) << "the panel's opening animation starts";
    EXPECT_EQ(lobbyPage, PAGE_ROOMS);

    // Nothing here plays the panel's opening animation, so its busy flag is cleared by hand; state
    // 0 then sends the camera home.
    panelBusy = 0;
    lobbyPanelState = 0;
    // The frame count runs on from the first loop, which used at most 500, so at least 1000 remain
    // for the way back.
    for (; lobbyPanelState == 0 && frames < 1500; ++frames) moveLobbyCamera();
    EXPECT_EQ(lobbyPage, PAGE_LOBBY_MENU);
    EXPECT_FLOAT_EQ(menuCameraTarget[0], home[0]);
    EXPECT_FLOAT_EQ(menuCameraTarget[2], home[2]);
    EXPECT_FLOAT_EQ(menuAspect, 640.0f / 480.0f);
}

TEST_F(OnlineLobby, TheFocusGlideSlidesTheCursorAndStopsAfterTwentyUnits) {
    menuCursorX = 0;
    menuCursorY = 400;
    setFocusMarker(400, 0);
    glideFocusMarker();
    EXPECT_EQ(menuCursorX, 100) << "a quarter of the way per 60-Hz frame";
    EXPECT_EQ(menuCursorY, 300);
    // The glide call above was the first frame. Twenty more follow: after 20 units the time left
    // is 0, which still glides, and the 21st call takes it below zero.
    int frames = 1;
    while (focusMarker.gliding && frames < 100) {
        glideFocusMarker();
        ++frames;
    }
    EXPECT_EQ(frames, 21) << "the glide stops once its time falls below zero";
    // Once fewer than 4 pixels remain, a quarter of the way truncates to a step of 0, so the
    // cursor stalls just short of 400.
    EXPECT_LT(menuCursorX, 400) << "truncated steps never quite arrive";
    EXPECT_GT(menuCursorX, 390);
    const int stopped = menuCursorX;
    glideFocusMarker();
    EXPECT_EQ(menuCursorX, stopped);
}

TEST_F(OnlineLobby, FieldOpenersPrepareTheEntryForTheirField) {
    std::memcpy(accountForm.name, "abcdefghijklmnopqrstuvwxyz1234", 30);  // full: no terminator
    std::memcpy(accountForm.password, "secret", 7);
    std::memcpy(accountForm.email, "me@example.org", 15);
    struct Case {
        const char* what;
        void (*open)();
        int* flag;
        const char* expected;
        int masked;
        int x, y;
    } cases[] = {
        {"login ID: 16 of the form's 30", editLoginId, &lobbyEditing.loginId, "abcdefghijklmnop", 0,
         lobbyPanels.login.left + 200, lobbyPanels.login.top + 88},
        {"login password on a fresh page: empty", editLoginPassword, &lobbyEditing.loginPassword, "", 1,
         lobbyPanels.login.left + 200, lobbyPanels.login.top + 136},
        {"account e-mail", editEmail, &lobbyEditing.email, "me@example.org", 0, lobbyPanels.account.left + 152,
         lobbyPanels.account.top + 164},
        {"join password: empty", editLadderJoinPassword, &lobbyEditing.joinPassword, "", 0,
         lobbyPanels.roomList.left + 216, lobbyPanels.roomList.top + 208},
    };
    for (const Case& c : cases) {
        // Filled without a terminator, so the expected text can only come from an opener that
        // writes both its characters and the closing zero.
        std::memset(editBuffer, 'x', 64);
        c.open();
        EXPECT_EQ(std::string(editBuffer), c.expected) << c.what;
        EXPECT_EQ(*c.flag, 1) << c.what;
        EXPECT_EQ(editMasked, c.masked) << c.what;
        EXPECT_EQ(editFieldX, c.x) << c.what;
        EXPECT_EQ(editFieldY, c.y) << c.what;
        EXPECT_EQ(textEntryActive, 1) << c.what;
        closeEditField(0);
        textEntryActive = 0;
    }
    // The form held "secret" in the table above too, yet the fresh page opened an empty field;
    // only this flag differs now.
    loginPageFresh = 0;
    editLoginPassword();
    EXPECT_STREQ(editBuffer, "secret") << "later openings preload the form password";
    closeEditField(0);
    textEntryActive = 0;
    editNewAccountField(0);
    // The form name fills its 30 bytes with no terminator, so the length has to be given here.
    EXPECT_EQ(std::string(editBuffer), std::string(accountForm.name, 30)) << "the new-account ID takes all 30";
    closeEditField(0);
    textEntryActive = 0;
}
}  // namespace
