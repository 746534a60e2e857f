#pragma once
#include <cstdint>

#include "shell/InterfaceKit.h"

// The arena lobby (screen 400): network games of the arena kind, hosted on the LAN, over
// TCP/IP or registered with the game server, and joined from a LAN search, the game server's
// list or a typed address. A menu page with the cylinder's four choices and three panels
// (player, join, create) that the menu camera turns to.

enum ArenaPanel {
    ARENA_PLAYER_PANEL = 0,
    ARENA_JOIN_PANEL = 1,
    ARENA_CREATE_PANEL = 2,
    ARENA_MENU_PAGE = 5,
};

enum ArenaMenuChoice { ARENA_CHOICE_PLAYER, ARENA_CHOICE_JOIN, ARENA_CHOICE_CREATE, ARENA_CHOICE_BACK };

inline constexpr int kArenaOrigin = 1;

// Player panel rectangles.
enum PlayerPanelButton {
    PLAYER_NAME_ROW,
    PLAYER_SECOND_ROW,
    PLAYER_HANGAR_ROW,
    PLAYER_SAVE,
    PLAYER_CANCEL,
    PLAYER_DEFAULT,
    PLAYER_BUTTON_COUNT
};

// Create panel rectangles; 16 and 17 are the LAN-failure dialog's buttons.
enum CreatePanelButton {
    CREATE_TITLE,
    CREATE_PASSWORD,
    CREATE_MAP,
    CREATE_MAX_PLAYERS,
    CREATE_CUSTOM_MAPS,
    CREATE_GAME_TYPE,
    CREATE_FRAG_LIMIT,
    CREATE_TIME_LIMIT,
    CREATE_LAN,
    CREATE_INTERNET,
    CREATE_UNUSED,
    CREATE_CANCEL,
    CREATE_PREVIEW,
    CREATE_PREVIOUS_MAP,
    CREATE_NEXT_MAP,
    CREATE_MAP_LIST,
    CREATE_DIALOG_OK,
    CREATE_DIALOG_CANCEL,
    CREATE_BUTTON_COUNT
};

// Join panel rectangles.
enum JoinPanelButton {
    JOIN_LAN_SEARCH,
    JOIN_INTERNET_LIST,
    JOIN_ADDRESS,
    JOIN_JOIN,
    JOIN_STOP,
    JOIN_BACK,
    JOIN_FIRST_ROW,  // 6-14
    JOIN_UP = 15,
    JOIN_DOWN = 16,
    JOIN_BUTTON_COUNT
};
inline constexpr int kJoinRows = 9;

struct PlayerDraft {
    char name[32];
    int colour;
    int customize;
};

// The create panel's copy of the configuration's room.
struct RoomDraft {
    char title[32];
    int map;
    int maxPlayers;
    int customize;
    int gameType;
    int fragLimit;
    int timeLimit;
    char password[8];  // not terminated when full
    int passwordFlag;
};

// Which list the join panel shows.
enum ShownList { LIST_NONE, LIST_LAN, LIST_INTERNET };

struct ArenaLobbyState {
    int panel = ARENA_MENU_PAGE;
    float flyInProgress = 0;
    float entryDepth = 0;  // the menu camera target's depth at entry
    float eyeGoal[3][3] = {};
    float targetGoal[3][3] = {};

    Rect playerPanel{}, joinPanel{}, joiningDialog{}, createPanel{}, dialog{};
    Rect playerRects[PLAYER_BUTTON_COUNT] = {};
    Rect createRects[CREATE_BUTTON_COUNT] = {};
    Rect joinRects[JOIN_BUTTON_COUNT] = {};

    PlayerDraft playerDraft{};
    RoomDraft roomDraft{};

    int updateDialogOpen = 0, lanFailedDialogOpen = 0, passwordPromptOpen = 0, addressEntryOpen = 0, joining = 0;
    int nameFieldOpen = 0, titleFieldOpen = 0, passwordFieldOpen = 0, fragFieldOpen = 0, timeFieldOpen = 0;

    int previewTexture = -1;

    // Creating.
    int createPending = 0;
    int waitingForServer = 0;
    int previousStartRole = 0;

    // The join panel's list.
    int searching = 0;
    float searchCountdown = 0;
    float searchQueryClock = 0;
    int listRequested = 0;
    int pinging = 0;
    float pingClock = 0;
    float mergeThreshold = 30;
    int internetMode = 0;
    int shownList = LIST_NONE;
    int processedCount = 0;
    float blinkCounter = 0;
    int lobbyLinkMarkedOpen = 0;
    int providerMarkedOpen = 0;
    int selectedSession = 0;
    int listScroll = 0;
    int cursorRow = 0;
    int rowClickPending = 0;
    int rowClickRow = -1;
    float doubleClickClock = 0;

    // Joining.
    int joinIndex = 0;
    char typedAddress[24] = {};
    char joinPasswordDraft[9] = {};
    int internetJoinRequest = 0;
    int lanJoinRequest = 0;
};
extern ArenaLobbyState arenaLobby;

// Where the camera stood before the panel that opened the hangar; the hangar flies back to it.
extern float arenaSavedCameraPosition[3];
extern float arenaSavedCameraTarget[3];

// Screen handlers.
void arenaLobbyEnter();
void arenaLobbyFrame();
void arenaLobbyMouse();
void arenaLobbyKeys();

// Camera and panels.
void flyArenaMenu();
void flyArenaCamera();
void openPlayerPanel();
void openJoinPanel();
void openCreatePanel();
void leaveArenaPanel();  // the camera turns back to the menu page
void chooseArenaMenu(int choice);

// Text fields.
void editPlayerName();
void editRoomTitle();
void editRoomPassword();
void editFragLimit();
void editTimeLimit();
void editJoinPassword();
void editJoinAddress();
// A typed limit: 250 when above 250 or negative.
int typedLimit(const char* text);

// Player panel.
void saveArenaPlayer();
void resetArenaPlayer();
void playerPanelMouse();
void playerPanelKeys();
void drawPlayerPanel();

// Create panel and its dialogs.
void createPanelMouse();
void createPanelKeys();
void createPanelFrame();
void drawCreatePanel();
void drawLanFailedDialog();
void drawUpdateDialog();
void updateDialogMouse();
void updateDialogKeys();
void loadMapPreview();
void stepMaxPlayers();
void toggleRoomCustomMaps();
void stepRoomGameType(bool back);
int createButtonAt(int x, int y);

// Join panel.
void joinPanelFrame();
void joinPanelMouse();
void joinPanelKeys();
void joiningDialogMouse();
void drawJoinPanel();
int joinButtonAt(int x, int y);
// The blocking work of the join panel: a search, a list request or a ping pass runs.
bool joinPanelBusy();

// Creating and joining games.
void loadArenaRoom();
void saveArenaRoom();
void createLanGame();
void createTcpGame();
int createInternetGame();
// The game server's link opened and its socket events selected; 0 after the failure's notice.
int connectGameServer();
void pollInternetCreate();
void playAlone();
void stepArenaMap(int direction);
// The hidden map a room title reserves, or -1.
int reservedTitleMap(const char* title);
void applyReservedTitle();
void startLanSearch();
void stepLanSearch();
void fillSessionList();
void showInternetList();
int requestInternetGameList();
void stepInternetList();
void mergeInternetGames();
void stopListing();
void backFromJoinPanel(bool raisePingFinished);
void requestJoin();
void askJoinPassword();
void runJoinRequests();
void joinListedGame(int index);
void joinByAddress(int index);
void cancelJoin();
void arenaLobbyOnJoinTimer();
// The join panel's entry of a typed host address (the game-connect start's join).
void joinTypedAddress(const char* address);
