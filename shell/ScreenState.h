#pragma once

// The screen-state machine: which menu screen runs, the menu frame, the notice, the returns
// to the menus and the start and end of a stage.
enum ScreenState {
    SCREEN_LOADING = 100,
    SCREEN_TITLE = 200,
    SCREEN_PROFILE = 210,
    SCREEN_MAIN_MENU = 300,
    SCREEN_ARENA = 400,
    SCREEN_SKIRMISH = 500,
    SCREEN_OPTIONS = 600,
    SCREEN_HANGAR = 700,
    SCREEN_ONLINE_LOBBY = 800,
    SCREEN_MISSIONS = 900,
    SCREEN_IN_GAME = 9999,
};

// A screen's handlers; any may be empty.
struct ScreenHandlers {
    void (*enter)() = nullptr;
    void (*frame)() = nullptr;
    void (*keys)() = nullptr;
    void (*mouse)() = nullptr;
};

// The screens install their handlers at start-up; an unknown state is refused (false).
bool setScreenHandlers(int state, const ScreenHandlers& handlers);
const ScreenHandlers* screenHandlersOf(int state);  // null for states without a table row
void clearScreenHandlers();

extern int screenState;
extern int enteredScreenState;
extern int nextScreenState;
extern float frameFactor;
extern float menuTime;
extern int noticeOpen;
extern char noticeText[80];
extern int launchWarpActive;
extern float launchWarpTime;
extern int playDemo;
extern int stageRunning;
extern float menuAspect;
extern float menuFov;
extern float menuCameraPosition[3];
extern float menuCameraTarget[3];
// The menu camera's rest view, where a screen's camera returns after a panel.
extern float restCameraPosition[3];
extern float restCameraTarget[3];
extern int projectionKind;
extern int cursorHidden;

// Frame-rate counter of the menu frame.
extern double lastFrameClock;
extern double previousFrameClock;
extern double frameRateUpdateClock;
extern int framesCounted;
extern float framesPerSecond;

// The track the menus play, from the title on and after every stage.
inline constexpr const char* menuMusicTrack = "music/menu.mp3";

// Shared with the screens and the lobbies.
extern int GameOrigin;       // 0 none or demo, 1 arena lobby, 2 online lobby, 3 skirmish
extern int GameConnectStep;  // 104 hosting and 105 joining hold the menu input back
// A game was created or joined, or a skirmish stage chosen: the menus take no input and fly
// into the stage. Cleared when a stage ends.
extern int gameStarting;
extern int gameStartRole;  // 1 the network game is entered as its host, 2 as a joining client

// The menu camera on the tunnel's axis: the eye at eyeZ looking at targetZ.
void setMenuCamera(float eyeZ, float targetZ);

// The frame-rate counter and the frame clock start again (the next frame counts as 1.0).
void resetMenuFrameTiming();

void gameTick();
void dispatchTick();
void runMenuFrame();
void enterScreen();
void showNotice(int line);

void returnToMainMenu();
void returnToArenaLobby();
void returnToOnlineLobby();
void returnToStageSelect();
void onGameServerLost();
void onLadderServerLost();

int mapFileExist(int mapIndex);
void startStage();
void endStage();
