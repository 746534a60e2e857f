/*
 * Runs the online lobby screen: its entry, layout, hit tests, camera flights and frame dispatch.
 * onlineLobbyEnter sets the panel rectangles, and the layout functions derive from them the
 * control rectangles that the hit tests search. onlineLobbyFrame picks the work by lobbyPage,
 * while lobbyPanelState tells whether the camera flies to a page (1), flies home (0) or rests (2).
 * Pages can plug their own frame functions in through lobbyPageHooks.
 */
#include "screens/OnlineLobby.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "net/LobbyClient.h"
#include "platform/window/SystemLocale.h"
#include "screens/CylinderInstances.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobbyRooms.h"
#include "net/LadderCharacter.h"
#include "screens/OnlineLobbyRanking.h"
#include "screens/SessionList.h"
#include "screens/StartFade.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"

LobbyPanels lobbyPanels{};
Rect promptRects[PROMPT_CONTROL_COUNT] = {};
Rect loginRects[LOGIN_CONTROL_COUNT] = {};
Rect newAccountRects[NEW_ACCOUNT_CONTROL_COUNT] = {};
Rect characterRects[CHARACTER_CONTROL_COUNT] = {};
Rect accountRects[ACCOUNT_CONTROL_COUNT] = {};
Rect roomListRects[ROOMS_CONTROL_COUNT] = {};
Rect joinCancelRect{};
Rect createRoomRects[CREATE_ROOM_CONTROL_COUNT] = {};
Rect rankingRects[RANKING_CONTROL_COUNT] = {};

int lobbyPage = PAGE_LOGIN;
int loginPageFresh = 0;
FocusMarker focusMarker;
LobbyEditing lobbyEditing;
// Camera views for pages 0 to 4, indexed by lobbyPage; setPageViews fills them together with the
// home view.
float lobbyPageEye[5][3] = {};
float lobbyPageTarget[5][3] = {};
float lobbyHomeEye[3] = {};
float lobbyHomeTarget[3] = {};
// Distance the menu cylinder has covered on its way in, easing from 0 towards 250.
float lobbyFlyIn = 0;
RealColor lobbyColourA{0, 1, 1, 1}, lobbyColourB{0.3f, 0.7f, 0.7f, 1};
int ladderPreviewTexture = -1;
LobbyPageHooks lobbyPageHooks;

namespace {
constexpr float kMenuDepthStart = -1400.0f, kMenuDepthRest = -1650.0f;
constexpr int kLogoutWaitMs = 500;
constexpr size_t kLadderPartIndexes = 5;  // head, chest, arms, legs, booster

// All four edges count as inside, so rectangles that share an edge both hold it; firstHit then
// settles for the lower index.
bool holds(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

int firstHit(const Rect* rects, int count, int x, int y) {
    for (int k = 0; k < count; ++k)
        if (holds(rects[k], x, y)) return k;
    return -1;
}

// Takes the present camera as home and its target depth as the depth of each page view, so it must
// run while the camera rests at home. Called in mid-flight, it would make that passing position
// the place to return to. Pages 0 to 2 look towards x -70, pages 3 and 4 towards x 70.
void setPageViews() {
    const float z = menuCameraTarget[2];
    const float eyes[5][3] = {{20, -10, z}, {20, 0, z}, {20, 10, z}, {-20, -10, z}, {-20, 0, z}};
    const float targets[5][3] = {{-70, 55, z}, {-70, 0, z}, {-70, -55, z}, {70, 55, z}, {70, 0, z}};
    std::memcpy(lobbyPageEye, eyes, sizeof eyes);
    std::memcpy(lobbyPageTarget, targets, sizeof targets);
    std::memcpy(lobbyHomeEye, menuCameraPosition, sizeof lobbyHomeEye);
    std::memcpy(lobbyHomeTarget, menuCameraTarget, sizeof lobbyHomeTarget);
}

// Covers a tenth of the remaining distance at factor 1, so the value slows down near the goal and
// callers need a threshold to end the move.
void moveToward(float& value, float goal, float factor) { value += (goal - value) * factor * 0.1f; }
}  // namespace

void layoutPromptButtons() {
    setRect(promptRects[PROMPT_YES], 180, 260, 300, 292);
    setRect(promptRects[PROMPT_NO], 340, 260, 460, 292);
}

// Like the other panel layouts, this reads the panel rectangle, so the panel must be set first.
// With the left edge at 50 the three buttons start at x 98, 258 and 418. The loops rely on the
// enumerators of a row being consecutive.
void layoutLoginPage() {
    const Rect& p = lobbyPanels.login;
    setRect(loginRects[LOGIN_ID], p.left + 184, p.top + 80, p.left + 424, p.top + 112);
    setRect(loginRects[LOGIN_PASSWORD], p.left + 184, p.top + 128, p.left + 424, p.top + 160);
    for (int i = 0; i < 3; ++i)
        setRect(loginRects[LOGIN_BUTTON + i], p.left + 48 + 160 * i, p.bottom - 64, p.left + 168 + 160 * i,
                p.bottom - 24);
}

// onlineLobbyEnter neither sets this panel nor calls this function; the panel must be filled in
// before the call.
void layoutNewAccountPage() {
    const Rect& p = lobbyPanels.newAccount;
    for (int i = 0; i < 4; ++i)
        setRect(newAccountRects[NEW_ACCOUNT_ID + i], p.left + 48, p.top + 48 + 48 * i, p.left + 528,
                p.top + 88 + 48 * i);
    for (int i = 0; i < 2; ++i)
        setRect(newAccountRects[NEW_ACCOUNT_OK + i], p.left + 90 + 200 * i, p.bottom - 64, p.left + 250 + 200 * i,
                p.bottom - 32);
}

// As with the new account page, the panel is not set on entry and has to be in place before this
// runs.
void layoutCharacterPage() {
    const Rect& p = lobbyPanels.character;
    for (int i = 0; i < 2; ++i)
        setRect(characterRects[CHARACTER_OK + i], p.left + 100 + 180 * i, p.bottom - 64, p.left + 220 + 180 * i,
                p.bottom - 32);
}

void layoutAccountPage() {
    const Rect& p = lobbyPanels.account;
    // Rows are 22 high at a pitch of 28: with the panel top at 30 they start at y 112, 140, 168
    // and 196.
    for (int i = 0; i < 4; ++i)
        setRect(accountRects[ACCOUNT_OLD_PASSWORD + i], p.left + 132, p.top + 82 + 28 * i, p.right - 48,
                p.top + 104 + 28 * i);
    for (int i = 0; i < 2; ++i)
        setRect(accountRects[ACCOUNT_OK + i], p.left + 125 + 160 * i, p.bottom - 48, p.left + 245 + 160 * i,
                p.bottom - 16);
}

void layoutRoomListPage() {
    const Rect& p = lobbyPanels.roomList;
    for (int i = 0; i < 4; ++i)
        setRect(roomListRects[ROOMS_JOIN + i], p.left + 32 + 140 * i, p.bottom - 50, p.left + 152 + 140 * i,
                p.bottom - 18);
    // With the panel top at 40, row 0 spans y 134 to 156 and row 1 starts at 158. As edges count
    // as inside, just y 157 belongs to neither.
    for (int r = 0; r < kLobbyRoomRows; ++r)
        setRect(roomListRects[ROOMS_FIRST_ROW + r], p.left + 16, p.top + 94 + 24 * r, p.left + 516,
                p.top + 116 + 24 * r);
    setRect(roomListRects[ROOMS_UP], p.left + 550, p.top + 110, p.left + 582, p.top + 174);
    setRect(roomListRects[ROOMS_DOWN], p.left + 550, p.top + 190, p.left + 582, p.top + 254);
}

void layoutJoinCancelButton() { setRect(joinCancelRect, 260, 280, 380, 312); }

// The fields hang on the left edge and the map preview with its buttons on the right edge, so a
// change of panel width moves the two groups apart. The preview is a square of 128 by 128.
void layoutCreateRoomPage() {
    const Rect& p = lobbyPanels.createRoom;
    const int L = p.left, T = p.top, R = p.right, B = p.bottom;
    Rect* c = createRoomRects;
    setRect(c[CREATE_ROOM_TITLE], L + 64, T + 47, L + 423, T + 69);
    setRect(c[CREATE_ROOM_PASSWORD], L + 64, T + 81, L + 239, T + 103);
    setRect(c[CREATE_ROOM_MAP], L + 64, T + 109, L + 399, T + 145);
    setRect(c[CREATE_ROOM_MAX_PLAYERS], L + 64, T + 149, L + 239, T + 171);
    setRect(c[CREATE_ROOM_PLAYERS], L + 64, T + 183, L + 239, T + 205);
    setRect(c[CREATE_ROOM_GAME_TYPE], L + 64, T + 217, L + 335, T + 239);
    setRect(c[CREATE_ROOM_FRAG_LIMIT], L + 64, T + 251, L + 239, T + 273);
    setRect(c[CREATE_ROOM_TIME_LIMIT], L + 64, T + 285, L + 239, T + 307);
    for (int i = 0; i < 2; ++i)
        setRect(c[CREATE_ROOM_CREATE + i], L + 100 + 200 * i, B - 64, L + 260 + 200 * i, B - 32);
    setRect(c[CREATE_ROOM_PREVIEW], R - 150, T + 80, R - 22, T + 208);
    setRect(c[CREATE_ROOM_PREVIOUS_MAP], R - 140, T + 215, R - 92, T + 239);
    setRect(c[CREATE_ROOM_NEXT_MAP], R - 80, T + 215, R - 32, T + 239);
    setRect(c[CREATE_ROOM_MAP_LIST], R - 150, T + 245, R - 22, T + 273);
}

void layoutRankingPage() {
    const Rect& p = lobbyPanels.ranking;
    const int L = p.left, T = p.top, R = p.right, B = p.bottom;
    Rect* k = rankingRects;
    setRect(k[RANKING_PREVIOUS], L + 178, T + 38, L + 230, T + 62);
    setRect(k[RANKING_NEXT], L + 324, T + 38, L + 376, T + 62);
    setRect(k[RANKING_TAB], R - 120, T + 36, R - 20, T + 64);
    for (int i = 0; i < 2; ++i) setRect(k[RANKING_CANCEL + i], L + 125 + 200 * i, B - 48, L + 285 + 200 * i, B - 16);
    setRect(k[RANKING_RATING_HEADER], L + 274, T + 80, L + 324, T + 102);
    // Its left edge lies right of its right edge, so no point is inside.
    setRect(k[RANKING_RATIO_HEADER], L + 334, T + 80, L + 304, T + 102);
    setRect(k[RANKING_KILLS_HEADER], L + 394, T + 80, L + 444, T + 102);
    setRect(k[RANKING_POINTS_HEADER], L + 524, T + 80, L + 574, T + 102);
}

// The hit tests return the control's enumerator, since the rectangles are stored under it, or -1
// when the point is on none. The join cancel test has a single rectangle and gives 0 or -1.
int promptButtonAt(int x, int y) { return firstHit(promptRects, PROMPT_CONTROL_COUNT, x, y); }
int loginPageButtonAt(int x, int y) { return firstHit(loginRects, LOGIN_CONTROL_COUNT, x, y); }
int newAccountPageButtonAt(int x, int y) { return firstHit(newAccountRects, NEW_ACCOUNT_CONTROL_COUNT, x, y); }
int characterPageButtonAt(int x, int y) { return firstHit(characterRects, CHARACTER_CONTROL_COUNT, x, y); }
int accountPageButtonAt(int x, int y) { return firstHit(accountRects, ACCOUNT_CONTROL_COUNT, x, y); }
int roomListPageButtonAt(int x, int y) { return firstHit(roomListRects, ROOMS_CONTROL_COUNT, x, y); }
int joinCancelButtonAt(int x, int y) { return firstHit(&joinCancelRect, 1, x, y); }
int createRoomPageButtonAt(int x, int y) { return firstHit(createRoomRects, CREATE_ROOM_CONTROL_COUNT, x, y); }
int rankingPageButtonAt(int x, int y) { return firstHit(rankingRects, RANKING_CONTROL_COUNT, x, y); }

// Resets the visit to the login page with nobody logged in. The panels come before the layouts,
// which read them.
void onlineLobbyEnter() {
    GameOrigin = kOnlineLobbyOrigin;
    clearRoomList();
    sessionCount = 0;

    onlineCylinderDepth = kMenuDepthStart;
    onlineCylinderMoving = 1;
    lobbyFlyIn = 0;
    lobbyPanelState = 2;
    lobbyPage = PAGE_LOGIN;
    lobbyHostingState = 0;
    ladderRooms.roomOpenPending = ladderRooms.createPending = 0;

    setRect(lobbyPanels.login, 50, 110, 590, 370);
    setRect(lobbyPanels.account, 60, 30, 580, 450);
    setRect(lobbyPanels.roomList, 20, 40, 620, 440);
    setRect(lobbyPanels.createRoom, 40, 30, 600, 450);
    setRect(lobbyPanels.ranking, 16, 30, 616, 440);
    layoutPromptButtons();
    layoutLoginPage();
    layoutAccountPage();
    layoutRoomListPage();
    layoutJoinCancelButton();
    layoutCreateRoomPage();
    layoutRankingPage();

    ladderRooms.createStatus = kCreateWaiting;
    lobbyColourA = {0, 1, 1, 1};
    lobbyColourB = {0.3f, 0.7f, 0.7f, 1};
    // The camera has not yet flown anywhere on this visit, so its present place can serve as home.
    setPageViews();

    std::memset(ladderAccount.email, 0, sizeof ladderAccount.email);
    std::memset(ladderAccount.password, 0, sizeof ladderAccount.password);
    // Clears just the first five bytes of the loadout, one per part index. The wiping precedes
    // backupLadderAccount so that the backup is made from the blank account.
    std::memset(ladderAccount.loadout, 0, kLadderPartIndexes);
    backupLadderAccount();
    loginPageFresh = 1;

    LadderAccountState& a = ladderAccountState;
    a.loginRequested = a.loginInProgress = a.loginWaiting = a.newAccountWaiting = 0;
    a.accountWaiting = a.accountReplyArrived = 0;
    a.loggedIn = 0;
    a.newVersionPrompt = 0;
    lobbyEditing = LobbyEditing{};
    editMasked = 0;
    focusMarker = FocusMarker{};
    lastRankingPage = kLastRankingPageNone;
}

// Takes the camera views anew and drops a pending account wait, but leaves the page, panels and
// login state as they were.
void onlineLobbyResume() {
    setPageViews();
    ladderAccountState.accountWaiting = 0;
}

// One step of the camera flight; at state 2 it does nothing. Easing alone would never quite
// arrive, so each flight ends by copying the exact view once the target's x is close enough.
void moveLobbyCamera() {
    // A factor above 5 is replaced by 1, so a long stall gives a small step rather than a jump: 5
    // covers half the remaining way, 6 only a tenth.
    const float f = frameFactor > 5.0f ? 1.0f : frameFactor;
    // Pages without a view of their own use view 0, which keeps the index inside the five entries.
    const int k = lobbyPage >= 0 && lobbyPage <= 4 ? lobbyPage : 0;
    if (lobbyPanelState == 1) {
        for (int i = 0; i < 3; ++i) moveToward(menuCameraPosition[i], lobbyPageEye[k][i], f);
        moveToward(menuCameraTarget[0], lobbyPageTarget[k][0], f);
        moveToward(menuCameraTarget[1], lobbyPageTarget[k][1], f);
        // The page targets lie at x -70 or 70, hence the absolute value. From x 0 at factor 1 the
        // remaining distance falls below 0.1 after 63 steps.
        if (std::fabs(menuCameraTarget[0]) > 69.9f) {
            std::memcpy(menuCameraPosition, lobbyPageEye[k], sizeof menuCameraPosition);
            std::memcpy(menuCameraTarget, lobbyPageTarget[k], sizeof menuCameraTarget);
            lobbyPanelState = 2;
            // Starts the panel's opening: beginLobbyPanelFrame holds back the contents while this
            // is set.
            panelBusy = 1;
        }
    } else if (lobbyPanelState == 0) {
        for (int i = 0; i < 3; ++i) {
            menuCameraPosition[i] -= (menuCameraPosition[i] - lobbyHomeEye[i]) * f * 0.1f;
            menuCameraTarget[i] -= (menuCameraTarget[i] - lobbyHomeTarget[i]) * f * 0.1f;
        }
        // This test works only for a home view whose target x is near 0; with another home the
        // flight would not end here.
        if (std::fabs(menuCameraTarget[0]) < 0.1f) {
            std::memcpy(menuCameraPosition, lobbyHomeEye, sizeof menuCameraPosition);
            std::memcpy(menuCameraTarget, lobbyHomeTarget, sizeof menuCameraTarget);
            lobbyPanelState = 2;
            // The page changes only on arrival, so the page left behind keeps getting its frames
            // during the flight home.
            lobbyPage = PAGE_LOBBY_MENU;
            // For a game start the fade begins at zero, as onlineLobbyFrame draws it from now on;
            // otherwise the menu's aspect ratio is set from the window size.
            if (gameStarting)
                startFadeAlpha = 0.0f;
            else
                menuAspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
        }
    }
}

// Only starts the flight; moveLobbyCamera carries it out in the following frames and then opens
// the panel.
void openLobbyPanel(int page) {
    lobbyPage = page;
    lobbyPanelState = 1;
}

void lobbyMenuFrame() {
    if (onlineCylinderMoving) {
        // The depth falls by the same steps as lobbyFlyIn rises, and -1400 less 250 is the resting
        // depth of -1650. At factor 1 the first steps are 25 and 22.5, giving -1425 and -1447.5.
        const float step = (250.0f - lobbyFlyIn) * frameFactor * 0.1f;
        lobbyFlyIn += step;
        if (onlineCylinderDepth > -1649.9f) {
            onlineCylinderDepth -= step;
        } else {
            onlineCylinderMoving = 0;
            onlineCylinderDepth = kMenuDepthRest;
        }
    }
    if (gameStarting) {
        setTunnelMode(TUNNEL_FORWARD);
        nextScreenState = SCREEN_IN_GAME;
    }
}

void setFocusMarker(int x, int y) {
    focusMarker.x = x;
    focusMarker.y = y;
    focusMarker.glideTime = 20.0f;
    focusMarker.gliding = 1;
}

// Pulls the menu cursor a quarter of the way to the marker at factor 1: a gap of 100 moves it 25.
// Truncation stops it up to 3 pixels short, so the glide ends by time and not by arrival, after 21
// frames at that factor.
void glideFocusMarker() {
    if (!focusMarker.gliding) return;
    menuCursorX += static_cast<int>(std::trunc(static_cast<float>(focusMarker.x - menuCursorX) * frameFactor * 0.25f));
    menuCursorY += static_cast<int>(std::trunc(static_cast<float>(focusMarker.y - menuCursorY) * frameFactor * 0.25f));
    focusMarker.glideTime -= frameFactor;
    if (focusMarker.glideTime < 0.0f) focusMarker.gliding = 0;
}

void leaveOnlineLobby() {
    std::memset(lobbyBodies.logoutName, 0, sizeof lobbyBodies.logoutName);
    // The smaller of the two sizes bounds the copy, so it neither reads past the account name nor
    // writes past the request field.
    std::memcpy(lobbyBodies.logoutName, ladderAccountName,
                std::min(sizeof lobbyBodies.logoutName, sizeof ladderAccountName));
    sendLobbyRequest(LOBBY_LOGOUT, kLadderChannel);
    // Gives the logout request time to go out before disconnectLobby closes the link. The wait
    // blocks the calling thread for half a second.
    platform::waitMilliseconds(kLogoutWaitMs);
    setTunnelMode(TUNNEL_WIDEN_BACK);
    nextScreenState = SCREEN_MAIN_MENU;
    disconnectLobby();
    ladderAccountState.loggedIn = 0;
    callHook(shellHooks.applyProfileSettings);
}

// Draws the backdrop in every case and returns 1 only when the page may draw its contents: the
// camera rests, a panel page is chosen and the opening is over. Callers must stop at 0.
int beginLobbyPanelFrame(const Rect& panel) {
    onlineLobbyBackdrop();
    if (lobbyPanelState != 2 || lobbyPage == PAGE_LOBBY_MENU) return 0;
    if (panelBusy) {
        drawPanelOpening(panel.left, panel.top, panel.right, panel.bottom);
        return 0;
    }
    return 1;
}

namespace {
void runHook(void (*fn)()) { callHook(fn); }

const Rect& panelOfPage(int page) {
    switch (page) {
    case PAGE_ACCOUNT: return lobbyPanels.account;
    case PAGE_ROOMS: return lobbyPanels.roomList;
    case PAGE_CREATE_ROOM: return lobbyPanels.createRoom;
    default: return lobbyPanels.ranking;
    }
}
}  // namespace

void onlineLobbyFrame() {
    // Comes first so that the page's work in this frame already sees the moved cursor.
    glideFocusMarker();
    const LobbyPageHooks& h = lobbyPageHooks;
    switch (lobbyPage) {
    case PAGE_ACCOUNT:
    case PAGE_ROOMS:
    case PAGE_CREATE_ROOM:
    case PAGE_RANKING: {
        // moveLobbyCamera may set lobbyPage to the menu when the flight home ends; the copy lets
        // this frame finish with the page it began.
        const int page = lobbyPage;
        if (page == PAGE_RANKING) sendWantedRankingRequest();
        processMenuTunnel();
        moveLobbyCamera();
        if (page == PAGE_RANKING) {
            rankingPageFrame();
        } else {
            void (*frame)() = page == PAGE_ACCOUNT ? h.accountPageFrame
                              : page == PAGE_ROOMS ? h.roomListPageFrame
                                                   : h.createRoomPageFrame;
            // A page without a hook still gets its backdrop and opening, only no contents. The
            // hook of these pages does the drawing, unlike on the login, new account and character
            // pages, where it runs ahead of a drawing function called here.
            if (frame)
                frame();
            else
                beginLobbyPanelFrame(panelOfPage(page));
        }
        break;
    }
    case PAGE_LOGIN:
        runHook(h.loginPageFrame);
        processMenuTunnel();
        drawLoginPage();
        break;
    case PAGE_NEW_ACCOUNT:
        runHook(h.newAccountPageFrame);
        processMenuTunnel();
        drawNewAccountPage();
        break;
    case PAGE_CHARACTER:
        runHook(h.characterPageFrame);
        processMenuTunnel();
        drawCharacterPage();
        break;
    default:
        lobbyMenuFrame();
        processMenuTunnel();
        // While the camera still flies home the cylinder stays on screen; the launch fade takes
        // over once the flight is done.
        if (gameStarting && lobbyPanelState == 2)
            drawLaunchFade();
        else
            onlineLobbyCylinder();
        break;
    }
}

void installOnlineLobby() {
    setScreenHandlers(SCREEN_ONLINE_LOBBY, {onlineLobbyEnter, onlineLobbyFrame, onlineLobbyKeys, onlineLobbyMouse});
    // Sets the page at once, without the camera flight that openLobbyPanel starts.
    shellHooks.setOnlineLobbyPage = [](int page) { lobbyPage = page; };
    // A return from a ladder game or the loss of the ladder link: nothing of the visit waits on.
    shellHooks.clearOnlineLobbyFlags = [] {
        ladderRooms.joining = ladderRooms.roomJoinArmed = 0;
        ladderRooms.roomOpenPending = ladderRooms.createPending = 0;
        lobbyEditing = LobbyEditing{};
    };
    // The level is read at each call, so the caller gets the present character's value and not the
    // one at installation.
    shellHooks.onlineCharacterLevel = [] { return static_cast<int>(ladderCharacter.level); };
    shellHooks.onlineLobbyOnJoinTimer = onlineLobbyOnJoinTimer;
}
