/*
 * Runs the menus and hands over to a stage and back. gameTick calls dispatchTick, which runs
 * either a menu frame or one step of the stage, depending on screenState. A difference between
 * screenState and enteredScreenState is what triggers enterScreen, so the return functions decide
 * whether a screen's enter handler runs by setting or leaving enteredScreenState. startStage and
 * endStage choose their path by GameOrigin and playDemo, which the returns overwrite, so both must
 * be read first. Work belonging to higher modules goes through shellHooks.
 */
#include "shell/ScreenState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/Input.h"
#include "engine/Music.h"
#include "platform/base/GamePath.h"
#include "shell/CharacterProfiles.h"
#include "shell/Clock.h"
#include "shell/CommandLine.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/RegistrySettings.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "shell/TextTable.h"

ShellHooks shellHooks;

int screenState = SCREEN_LOADING;
// 0 is no screen's number, so the first menu frame enters the loading screen.
int enteredScreenState = 0;
int nextScreenState = 0;
// Length of the last menu frame in sixtieths of a second; each menu frame works it out at its end
// for the next one.
float frameFactor = 1.0f;
float menuTime = 0.0f;
int noticeOpen = 0;
char noticeText[80] = {};
int launchWarpActive = 0;
float launchWarpTime = 0.0f;
int playDemo = 0;
int stageRunning = 0;
float menuAspect = 640.0f / 480.0f;
float menuFov = 45.0f;  // set before the first projection is made
float menuCameraPosition[3] = {0.0f, 0.0f, 500.0f};
float menuCameraTarget[3] = {0.0f, 0.0f, 400.0f};
float restCameraPosition[3] = {0.0f, 0.0f, 500.0f};
float restCameraTarget[3] = {0.0f, 0.0f, 400.0f};
int projectionKind = 0;
int cursorHidden = 0;

double lastFrameClock = 0.0;
double previousFrameClock = 0.0;
double frameRateUpdateClock = 0.0;
int framesCounted = 0;
float framesPerSecond = 0.0f;

int GameOrigin = 0;
int GameConnectStep = 0;
int gameStarting = 0;
int gameStartRole = 0;

namespace {
constexpr int kMissingStageNotice = 6;
constexpr int kLobbyLadderRoomClose = 22;
constexpr int kTopLevel = 20;

// Whether the menu frame has measured a frame yet: the first one always counts as 1.0.
bool frameClockStarted = false;

struct StateRow {
    int state;
    ScreenHandlers handlers;
};
// SCREEN_IN_GAME has no row, so handlers for it are refused and screenHandlersOf gives null for
// it.
StateRow stateTable[] = {
    {SCREEN_LOADING, {}},     {SCREEN_TITLE, {}},   {SCREEN_PROFILE, {}},      {SCREEN_MAIN_MENU, {}},
    {SCREEN_ARENA, {}},       {SCREEN_SKIRMISH, {}}, {SCREEN_OPTIONS, {}},      {SCREEN_HANGAR, {}},
    {SCREEN_ONLINE_LOBBY, {}}, {SCREEN_MISSIONS, {}},
};

StateRow* rowOf(int state) {
    for (StateRow& row : stateTable)
        if (row.state == state) return &row;
    return nullptr;
}

// The Console's network role: 0 for the game's host (or a player alone), 1 for a joiner.
int networkRoleOfStart() { return gameStartRole == 1 ? 0 : 1; }

// A failed load ends the program here, so startStage can go on as if the profiles are present.
void reloadCharacterProfiles() {
    if (!loadCharacterProfiles(dataFolder, language)) std::exit(-1);
}

// Every return to the menus starts so: an open text entry ends and the network game is left.
void leaveForMenus(int origin, bool keepLadderLink) {
    textEntryActive = 0;
    callHook(shellHooks.resetKeyInput);
    createKeyboard();
    callHook(shellHooks.setLongTunnelSegment, 0);
    gameStarting = 0;
    GameOrigin = origin;
    callHook(shellHooks.closeProvider);
    // Only returnToOnlineLobby keeps the link; the other returns drop it after the provider is
    // closed.
    if (!keepLadderLink) callHook(shellHooks.disconnectLobby);
    callHook(shellHooks.clearHostingAndSlots);
}

// And ends so: a fresh tunnel, flown into from the camera at eyeZ.
void flyIntoMenus(int rebuild, float eyeZ, float targetZ, int mode, int shortSegment) {
    callHook(shellHooks.resetTunnel, rebuild);
    // The camera must be set before startTunnel, which is handed the camera arrays as its starting
    // view.
    setMenuCamera(eyeZ, targetZ);
    callHook(shellHooks.startTunnel, mode, static_cast<const float*>(menuCameraPosition),
             static_cast<const float*>(menuCameraTarget), shortSegment);
    // Cleared on every return, which is why endStage looks at playDemo before it calls one.
    playDemo = 0;
    menuTime = 0.0f;
    launchWarpTime = 0.0f;
}
}  // namespace

bool setScreenHandlers(int state, const ScreenHandlers& handlers) {
    StateRow* row = rowOf(state);
    if (!row) return false;
    row->handlers = handlers;
    return true;
}

// The pointer leads into the table itself, so later calls of setScreenHandlers or
// clearScreenHandlers show through it.
const ScreenHandlers* screenHandlersOf(int state) {
    StateRow* row = rowOf(state);
    return row ? &row->handlers : nullptr;
}

void clearScreenHandlers() {
    for (StateRow& row : stateTable) row.handlers = {};
}

void setMenuCamera(float eyeZ, float targetZ) {
    menuCameraPosition[0] = menuCameraPosition[1] = 0.0f;
    menuCameraPosition[2] = eyeZ;
    menuCameraTarget[0] = menuCameraTarget[1] = 0.0f;
    menuCameraTarget[2] = targetZ;
}

void resetMenuFrameTiming() {
    frameClockStarted = false;
    framesCounted = 0;
    framesPerSecond = 0.0f;
    frameRateUpdateClock = previousFrameClock = lastFrameClock = 0.0;
}

void gameTick() {
    loopMusic();
    // Counts in sixtieths of a second: a cooldown of 10 lasts five ticks at a frameFactor of 2.
    if (inputCooldown > 0.0f) inputCooldown -= frameFactor;
    dispatchTick();
}

void dispatchTick() {
    if (screenState != SCREEN_IN_GAME) {
        runMenuFrame();
        return;
    }
    if (enteredScreenState != SCREEN_IN_GAME) {
        enterScreen();
        // A stage that could not start has already sent the game back to the menus.
        if (screenState != SCREEN_IN_GAME) return;
    }
    // While text is being typed, neither the menu mouse nor the keyboard is polled for the stage.
    if (!textEntryActive) {
        callHook(shellHooks.pollMenuMouse);
        acquireKeyboard();
    }
    // A result of 0 means the stage is over; endStage then picks the next screen, which starts
    // with the next tick.
    if (askHook(shellHooks.processMode) == 0) endStage();
}

void enterScreen() {
    if (screenState == SCREEN_IN_GAME) {
        startStage();
    } else {
        if (screenState == SCREEN_MAIN_MENU) callHook(shellHooks.setShortTunnelSegment, 1);
        if (const ScreenHandlers* h = screenHandlersOf(screenState)) callHook(h->enter);
    }
    // Read after the calls above: if startStage or an enter handler changed screenState, the new
    // screen counts as entered and its own enter handler is not run.
    enteredScreenState = screenState;
}

void runMenuFrame() {
    menuTime += frameFactor;
    // Keeps the float small enough to register short steps; near 1000000 neighbouring values are
    // already 0.0625 apart.
    if (menuTime > 1000000.0f) menuTime = 100.0f;
    if (screenState != enteredScreenState) enterScreen();
    // A game-connect start walking into the lobby takes no input.
    if (GameConnectStep != 104 && GameConnectStep != 105) {
        callHook(shellHooks.dispatchMouseInput);
        callHook(shellHooks.handleMenuKeys);
    }
    if (screenState == SCREEN_MAIN_MENU && launchWarpActive && !noticeOpen) {
        // At a frameFactor of 1 the aspect shrinks from 1.33 to its floor of 0.01 in about 27
        // frames. The floor keeps it positive, as a projection needs. An open notice pauses the
        // whole warp.
        menuAspect -= 0.05f * frameFactor;
        menuCameraPosition[2] += 10.0f;  // per frame, not scaled
        launchWarpTime += frameFactor;
        if (menuAspect < 0.01f) menuAspect = 0.01f;
        // 100 units are about 1.7 seconds. The demo stage itself starts on the next tick, when
        // dispatchTick sees the new state.
        if (launchWarpTime >= 100.0f) {
            screenState = nextScreenState = SCREEN_IN_GAME;
            playDemo = 1;
            menuTime = 0.0f;
        }
    }
    clearMenuFrame();
    // Looked up again because input or the warp may have changed screenState; after the warp there
    // is no row and so no screen is drawn.
    if (const ScreenHandlers* h = screenHandlersOf(screenState)) callHook(h->frame);
    if (noticeOpen) callHook(shellHooks.drawNoticeBox);
    if (textEntryActive) callHook(shellHooks.drawEditField);
    qgl::glLoadIdentity();
    if (screenState != SCREEN_IN_GAME && !cursorHidden) callHook(shellHooks.drawMouseCursor);
    qgl::glDisable(qgl::GL_BLEND);
    qgl::presentFrame();

    double now = readClock();
    lastFrameClock = now;
    if (videoSettings.viewFps) {
        ++framesCounted;
        double passed = now - frameRateUpdateClock;
        // The rate is an average over at least one second: 30 frames in 1.2 seconds give 25.
        if (passed >= 1.0) {
            framesPerSecond = static_cast<float>(framesCounted / passed);
            framesCounted = 0;
            frameRateUpdateClock = now;
        }
    }
    // A frame of 1/60 second gives 1.0 and one of 1/30 gives 2.0.
    frameFactor = static_cast<float>(60.0 * (now - previousFrameClock));
    // More than 20 means a frame longer than a third of a second, such as a load; it counts as 1.0
    // so that animations do not jump.
    if (!frameClockStarted || frameFactor > 20.0f) frameFactor = 1.0f;
    frameClockStarted = true;
    previousFrameClock = now;
}

void showNotice(int line) {
    noticeOpen = 1;
    std::memset(noticeText, 0, sizeof noticeText);
    const char* text = line >= 0 && line < kTextTableLines ? textTable[line] : nullptr;
    if (text) {
        // Cut to the box, never between the two bytes of a Korean character.
        size_t n = 0;
        while (text[n] && n < sizeof noticeText - 1) {
            bool pair = static_cast<unsigned char>(text[n]) >= 0xA1 && text[n + 1] != '\0';
            // The text may fill 79 bytes: with 78 used, a two-byte character would need 80 and is
            // left out whole. The cleared buffer supplies the closing zero.
            if (pair && n + 2 > sizeof noticeText - 1) break;
            n += pair ? 2 : 1;
        }
        std::memcpy(noticeText, text, n);
    }
    // Drops a game-connect start, which also gives the menus their input back so that the notice
    // can be closed.
    GameConnectStep = 0;
}

void returnToMainMenu() {
    leaveForMenus(0, false);
    // enteredScreenState is left alone, so coming from another screen the main menu's enter
    // handler runs on the next menu frame.
    screenState = nextScreenState = SCREEN_MAIN_MENU;
    flyIntoMenus(0, 500.0f, 400.0f, 2, 1);
    callHook(shellHooks.clearEditMask);
}

void returnToArenaLobby() {
    leaveForMenus(0, false);
    nextScreenState = SCREEN_ARENA;
    // The main menu runs during the flight but is marked as entered, so its enter handler and
    // short tunnel segment are skipped; the arena is named only as the next screen.
    screenState = enteredScreenState = SCREEN_MAIN_MENU;
    flyIntoMenus(1, -450.0f, -550.0f, 2, 0);
}

void returnToOnlineLobby() {
    leaveForMenus(2, true);
    callHook(shellHooks.setOnlineLobbyPage, 99);
    // Marked as entered, so the lobby's enter handler does not run; the page and flags are set
    // through hooks instead.
    screenState = nextScreenState = enteredScreenState = SCREEN_ONLINE_LOBBY;
    flyIntoMenus(1, -450.0f, -550.0f, 2, 0);
    callHook(shellHooks.clearOnlineLobbyFlags);
}

void returnToStageSelect() {
    leaveForMenus(0, false);
    screenState = nextScreenState = SCREEN_SKIRMISH;
    flyIntoMenus(1, -450.0f, -550.0f, 0, 0);
}

namespace {
// Out of a network game back to its lobby: a host ends its session and its ladder room, and
// a ladder game that was played reports its record.
void returnFromNetworkGame(bool played) {
    if (GameOrigin == 1) {
        // The announcement has to go out before the return, because leaveForMenus closes the
        // provider.
        if (askHook(shellHooks.hostsSession)) callHook(shellHooks.announceSessionEnd);
        returnToArenaLobby();
        return;
    }
    if (askHook(shellHooks.hostsSession)) {
        callHook(shellHooks.announceSessionEnd);
        callHook(shellHooks.prepareLadderRoomClose);
        callHook(shellHooks.sendLobbyRequest, kLobbyLadderRoomClose, kLadderChannel);
    }
    // Without a ladder link there is no lobby to go back to and no record can be sent, so the
    // player lands in the main menu.
    if (askHook(shellHooks.ladderLinkOpen)) {
        if (played) callHook(shellHooks.submitLadderRecord);
        returnToOnlineLobby();
    } else {
        returnToMainMenu();
    }
}
}  // namespace

void onGameServerLost() {
    // The old tunnel is freed before the return resets and starts a new one.
    callHook(shellHooks.freeTunnelNodes);
    returnToArenaLobby();
    screenState = SCREEN_MAIN_MENU;
}

void onLadderServerLost() {
    callHook(shellHooks.freeTunnelNodes);
    returnToMainMenu();
    callHook(shellHooks.clearOnlineLobbyFlags);
    screenState = SCREEN_MAIN_MENU;
}

// Returns 1 only if the map's file can really be opened; an index outside the table or a name
// shorter than two characters gives 0.
int mapFileExist(int mapIndex) {
    const char* name = mapIndex >= 0 && mapIndex < mapCount ? mapInfo[mapIndex].name : nullptr;
    if (!name || std::strlen(name) < 2) return 0;
    FILE* f = platform::openGameFile(std::string("map/") + name + ".bfd", "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

void startStage() {
    callHook(shellHooks.freeTunnelNodes);
    stageRunning = 1;
    // Sets the real window shape again, since the launch warp may have squeezed the aspect to
    // almost nothing.
    menuAspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    // The display window adopts the game's window; without one it would open a window of its own.
    if (void* window = platform::nativeWindow(mainWindow))
        glWindowInit("Qorv Console", screenWidth, screenHeight, videoSettings.colorDepth, 16, 0, window, nullptr);
    if (playDemo) {
        GameOrigin = 0;
        // The first argument is the network role, 0 for a lone player; the second tells the kinds
        // of play apart: 3 demo, 1 network game, 0 skirmish. A demo skips the map check below.
        callHook(shellHooks.startPlayBy, 0, 3);
        return;
    }
    int map = askHook(shellHooks.currentMapIndex);
    if (!mapFileExist(map)) {
        // Back to the screen the game came from, so the notice can be closed there.
        switch (GameOrigin) {
        case 1:
        case 2:
            // As after a played battle: the flight back to the lobby lets go of the start.
            returnFromNetworkGame(false);
            break;
        case 3: {
            // As after a played stage: the flight into the game has freed the tunnel and left
            // the start raised, which would hold every key and click of the menus for good.
            returnToStageSelect();
            // This runs inside enterScreen, which will mark the skirmish screen as entered on
            // return, so its enter handler has to be called by hand.
            if (const ScreenHandlers* h = screenHandlersOf(SCREEN_SKIRMISH)) callHook(h->enter);
            break;
        }
        default: screenState = SCREEN_MAIN_MENU; break;
        }
        stageRunning = 0;
        // Comes after the return, so the notice opens over the screen that was chosen.
        showNotice(kMissingStageNotice);
        return;
    }
    switch (GameOrigin) {
    case 1:
        callHook(shellHooks.wrapHangarPartIndexes);
        reloadCharacterProfiles();
        callHook(shellHooks.setGameNameFromPlayer);
        callHook(shellHooks.wrapPartIndexes);
        callHook(shellHooks.startPlayBy, networkRoleOfStart(), 1);
        break;
    case 2: {
        // At level 20 both wraps are skipped. Below it they run in the reverse order of the arena
        // case: part indexes before the profiles are reloaded, hangar part indexes after.
        bool topLevel = askHook(shellHooks.onlineCharacterLevel) == kTopLevel;
        if (!topLevel) callHook(shellHooks.wrapPartIndexes);
        reloadCharacterProfiles();
        callHook(shellHooks.setGameNameFromLadder);
        if (!topLevel) callHook(shellHooks.wrapHangarPartIndexes);
        callHook(shellHooks.startPlayBy, networkRoleOfStart(), 1);
        break;
    }
    case 3:
        callHook(shellHooks.setGameNameFromPilot);
        callHook(shellHooks.startPlayBy, 0, 0);
        break;
    default:
        break;
    }
    callHook(shellHooks.setStageNameBy, map >= 0 && map < mapCount ? static_cast<const char*>(mapInfo[map].name) : "");
}

void endStage() {
    stageRunning = 0;
    if (quickLaunchMode) {
        postQuit(EXIT_QUIT);
        screenState = -1;  // no screen runs until the window closes
        return;
    }
    // Sends a finished demo to the main menu through the default case, whatever origin was set
    // before.
    if (playDemo) GameOrigin = 0;
    switch (GameOrigin) {
    case 1:
    case 2:
        returnFromNetworkGame(true);
        playMusicBy(menuMusicTrack);
        break;
    case 3: {
        int progress = askHook(shellHooks.skirmishProgress);
        // Progress 15 is the last stage: it is raised to 16 and saved before the program quits
        // with the ending's exit code, without a return to the menus.
        if (progress == 15) {
            callHook(shellHooks.setSkirmishProgress, 16);
            callHook(shellHooks.saveProfile);
            writeEndMode(1);
            stopMusic();
            postQuit(EXIT_ENDING);
        } else {
            // From 16 on the ending has been reached earlier, so a replayed stage still reports 1
            // but goes back to the stage selection.
            writeEndMode(progress >= 16 ? 1 : 0);
            callHook(shellHooks.saveProfile);
            returnToStageSelect();
            playMusicBy(menuMusicTrack);
        }
        break;
    }
    default:
        returnToMainMenu();
        playMusicBy(menuMusicTrack);
        break;
    }
    // Asked last, so that the notice opens on top of the screen returned to.
    if (askHook(shellHooks.takeMissingStageFlag)) showNotice(kMissingStageNotice);
}
