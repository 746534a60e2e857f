#pragma once
#include <cstdint>

#include "engine/RealColor.h"
#include "shell/InterfaceKit.h"

// The online lobby (screen 800): ladder play on the ladder server. A menu cylinder of six
// items and seven panel pages: login, new account and character switch directly; account,
// rooms, create room and ranking open with a camera turn (lobbyPanelState, declared with the
// cylinders) and close back to the menu page.

enum LobbyPage {
    PAGE_ACCOUNT = 0,
    PAGE_ROOMS = 1,
    PAGE_CREATE_ROOM = 2,
    PAGE_HANGAR_ITEM = 3,  // the cylinder's hangar item; no page of its own
    PAGE_RANKING = 4,
    PAGE_LOGIN = 66,
    PAGE_NEW_ACCOUNT = 77,
    PAGE_CHARACTER = 88,
    PAGE_LOBBY_MENU = 99,
};

enum LobbyMenuItem {
    LOBBY_ITEM_ACCOUNT,
    LOBBY_ITEM_ROOMS,
    LOBBY_ITEM_CREATE_ROOM,
    LOBBY_ITEM_HANGAR,
    LOBBY_ITEM_RANKING,
    LOBBY_ITEM_LEAVE,
};

inline constexpr int kOnlineLobbyOrigin = 2;  // GameOrigin
inline constexpr int kHangarFromOnlineLobby = 3;

// Control indexes (the hit tests' answers).
enum LoginControl { LOGIN_ID, LOGIN_PASSWORD, LOGIN_BUTTON, LOGIN_BACK, LOGIN_NEW_ACCOUNT, LOGIN_CONTROL_COUNT };
enum NewAccountControl {
    NEW_ACCOUNT_ID,
    NEW_ACCOUNT_PASSWORD,
    NEW_ACCOUNT_CONFIRM,
    NEW_ACCOUNT_EMAIL,
    NEW_ACCOUNT_OK,
    NEW_ACCOUNT_CANCEL,
    NEW_ACCOUNT_UNSET,  // tested, never laid out (it holds the origin alone); no action
    NEW_ACCOUNT_CONTROL_COUNT
};
enum CharacterControl { CHARACTER_OK, CHARACTER_BACK, CHARACTER_CONTROL_COUNT };
enum AccountControl {
    ACCOUNT_OLD_PASSWORD,
    ACCOUNT_NEW_PASSWORD,
    ACCOUNT_CONFIRM,
    ACCOUNT_EMAIL,
    ACCOUNT_OK,
    ACCOUNT_CANCEL,
    ACCOUNT_CONTROL_COUNT
};
enum RoomListControl {
    ROOMS_JOIN,
    ROOMS_REFRESH,
    ROOMS_STOP,
    ROOMS_CLOSE,
    ROOMS_FIRST_ROW,  // 4-12
    ROOMS_UP = 13,
    ROOMS_DOWN = 14,
    ROOMS_CONTROL_COUNT
};
inline constexpr int kLobbyRoomRows = 9;
enum CreateRoomControl {
    CREATE_ROOM_TITLE,
    CREATE_ROOM_PASSWORD,
    CREATE_ROOM_MAP,
    CREATE_ROOM_MAX_PLAYERS,
    CREATE_ROOM_PLAYERS,
    CREATE_ROOM_GAME_TYPE,
    CREATE_ROOM_FRAG_LIMIT,
    CREATE_ROOM_TIME_LIMIT,
    CREATE_ROOM_CREATE,
    CREATE_ROOM_CANCEL,
    CREATE_ROOM_PREVIEW,
    CREATE_ROOM_PREVIOUS_MAP,
    CREATE_ROOM_NEXT_MAP,
    CREATE_ROOM_MAP_LIST,
    CREATE_ROOM_CONTROL_COUNT
};
enum RankingControl {
    RANKING_PREVIOUS,
    RANKING_NEXT,
    RANKING_TAB,
    RANKING_CANCEL,
    RANKING_CLOSE,
    RANKING_RATING_HEADER,
    RANKING_RATIO_HEADER,  // empty: left of it lies right of its right edge
    RANKING_KILLS_HEADER,
    RANKING_POINTS_HEADER,
    RANKING_CONTROL_COUNT
};
enum PromptControl { PROMPT_YES, PROMPT_NO, PROMPT_CONTROL_COUNT };

struct LobbyPanels {
    Rect login, newAccount, character, account, roomList, createRoom, ranking;
};
extern LobbyPanels lobbyPanels;

// Control rectangles, filled by the layout functions from the panels.
extern Rect promptRects[PROMPT_CONTROL_COUNT];
extern Rect loginRects[LOGIN_CONTROL_COUNT];
extern Rect newAccountRects[NEW_ACCOUNT_CONTROL_COUNT];
extern Rect characterRects[CHARACTER_CONTROL_COUNT];
extern Rect accountRects[ACCOUNT_CONTROL_COUNT];
extern Rect roomListRects[ROOMS_CONTROL_COUNT];
extern Rect joinCancelRect;
extern Rect createRoomRects[CREATE_ROOM_CONTROL_COUNT];
extern Rect rankingRects[RANKING_CONTROL_COUNT];

extern int lobbyPage;
extern int loginPageFresh;  // the login page's first frame preloads the ID and opens the password

// The cursor glides onto a button that the focus moved to.
struct FocusMarker {
    int x = 0, y = 0;
    int gliding = 0;
    float glideTime = 0;
};
extern FocusMarker focusMarker;

// One editing flag per text field: its text entry is open (or ended and not yet taken).
struct LobbyEditing {
    int loginId = 0, loginPassword = 0;
    int newAccount[4] = {};  // ID, password, confirmation, e-mail
    int oldPassword = 0, newPassword = 0, passwordConfirm = 0, email = 0;
    int roomTitle = 0, roomPassword = 0, joinPassword = 0;
};
extern LobbyEditing lobbyEditing;

// Camera views of pages 0 to 4 and the menu page's home view.
extern float lobbyPageEye[5][3];
extern float lobbyPageTarget[5][3];
extern float lobbyHomeEye[3];
extern float lobbyHomeTarget[3];
extern float lobbyFlyIn;  // the menu cylinder's distance flown in

extern RealColor lobbyColourA, lobbyColourB;
extern int ladderPreviewTexture;  // the create-room page's map preview

// The account and room pages' handlers, filled as their pages are installed; an empty entry
// is skipped.
struct LobbyPageHooks {
    void (*showLoginPage)() = nullptr;
    void (*showAccountPage)() = nullptr;
    void (*showRoomListPage)() = nullptr;
    void (*showCreateRoomPage)() = nullptr;
    void (*loginPageFrame)() = nullptr;
    void (*loginPageMouse)() = nullptr;
    void (*loginPageKeys)() = nullptr;
    void (*newAccountPageFrame)() = nullptr;
    void (*newAccountPageMouse)() = nullptr;
    void (*newAccountPageKeys)() = nullptr;
    void (*characterPageFrame)() = nullptr;
    void (*characterPageMouse)() = nullptr;
    void (*characterPageKeys)() = nullptr;
    void (*accountPageFrame)() = nullptr;
    void (*accountPageMouse)() = nullptr;
    void (*accountPageKeys)() = nullptr;
    void (*roomListPageFrame)() = nullptr;
    void (*roomListPageMouse)() = nullptr;
    void (*roomListPageKeys)() = nullptr;
    void (*joinCancelMouse)() = nullptr;
    void (*createRoomPageFrame)() = nullptr;
    void (*createRoomPageMouse)() = nullptr;
    void (*createRoomPageKeys)() = nullptr;
};
extern LobbyPageHooks lobbyPageHooks;

// Screen handlers.
void onlineLobbyEnter();
void onlineLobbyResume();  // the hangar's return: views again, the account wait cleared
void onlineLobbyFrame();
void onlineLobbyMouse();
void onlineLobbyKeys();

// Layouts (from the panels) and hit tests (first index whose rectangle holds the point, edges
// included, else -1).
void layoutPromptButtons();
void layoutLoginPage();
void layoutNewAccountPage();
void layoutCharacterPage();
void layoutAccountPage();
void layoutRoomListPage();
void layoutJoinCancelButton();
void layoutCreateRoomPage();
void layoutRankingPage();
int promptButtonAt(int x, int y);
int loginPageButtonAt(int x, int y);
int newAccountPageButtonAt(int x, int y);
int characterPageButtonAt(int x, int y);
int accountPageButtonAt(int x, int y);
int roomListPageButtonAt(int x, int y);
int joinCancelButtonAt(int x, int y);
int createRoomPageButtonAt(int x, int y);
int rankingPageButtonAt(int x, int y);

void moveLobbyCamera();
void lobbyMenuFrame();
void lobbyMenuMouse();
void lobbyMenuKeys();
void chooseLobbyMenu(int item);
void newVersionPromptMouse();
void leaveOnlineLobby();
// Starts the page's camera turn (pages 0, 1, 2 and 4).
void openLobbyPanel(int page);
// The start of a panel page's frame: the backdrop, and the panel's opening animation while it
// runs. 1 when the page goes on with its logic and drawing, 0 while it moves, closes or opens.
int beginLobbyPanelFrame(const Rect& panel);
// The focus moved to a button: the cursor glides to (x, y) for 20 frame units.
void setFocusMarker(int x, int y);
void glideFocusMarker();

// Text-entry openers.
void editLoginId();
void editLoginPassword();
void editNewAccountField(int n);
void editOldPassword();
void editNewPassword();
void editPasswordConfirm();
void editEmail();
void editLadderRoomTitle();
void editLadderRoomPassword();
void editLadderJoinPassword();

// Drawing of the pages.
void drawLoginPage();
void drawNewVersionPrompt();
void drawNewAccountPage();
void drawCharacterPage();
void drawAccountPage();
void drawRoomListPage();
void drawCreateRoomPage();
void drawLadderMapPreview();
void loadLadderMapPreview();
void drawRankingPage();
void drawLaunchFade();  // startFadeAlpha (screens/StartFade.h)
// The level badge (1-20) and the lock icon from the lower rows of "iftex/english8".
void drawLevelBadge(int level, int x, int y);
void drawLockIcon(int x, int y);

// Screen 800's handlers and the shell's hooks into the lobby.
void installOnlineLobby();
