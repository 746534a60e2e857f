/*
 * Runs the main menu: a frame draws the tunnel, the cylinder, the demo list when it is open and
 * the start fade, while the mouse and key handlers turn input into a choice. Both handlers go
 * through chooseMainMenu, where a choice either sets a tunnel mode and the next screen or hands
 * over to another screen's entry. Input is first checked against inputHeld and then goes to the
 * demo list if that is open, so the menu under it does not react. mainMenuEnter puts back the
 * cylinder's start depth and the idle clock that the frames then advance.
 */
#include "screens/MainMenu.h"

#include "engine/Input.h"
#include "net/LobbyClient.h"
#include "screens/CylinderInstances.h"
#include "screens/DemoList.h"
#include "screens/StageSelect.h"
#include "screens/StartFade.h"
#include "shell/DefaultKeys.h"
#include "shell/HitPolygons.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"

namespace {
constexpr int kSoundSelect = 0, kSoundError = 6;
constexpr int kLadderUnreachableNotice = 41, kLadderNoAnswerNotice = 42;

// c must be a capital from A to Z, since its distance from 'A' is the index: 'K' reads
// letters[10].
int letter(char c) { return keys.letters[c - 'A']; }

void flyTo(int mode, int screen) {
    setTunnelMode(mode);
    nextScreenState = screen;
}

// A screen one tunnel segment deeper.
void flyDeeper(int screen) {
    playInterfaceSound(kSoundSelect);
    menuTime = 0.0f;
    flyTo(TUNNEL_WIDEN_FORWARD, screen);
    tunnelShortStep = 0;
}

void openOnlineLobby() {
    playInterfaceSound(kSoundSelect);
    // Result 1 alone is not enough: the event selection for the window must succeed too, and its
    // failure gives the same notice as a failed connection. Only result 2 has a notice of its own.
    // The flight is set last, so after a failure the menu simply stays.
    const int result = connectLobby(kLadderChannel);
    if (result != 1 || !selectLobbyEvents(mainWindow, kLadderChannel)) {
        playInterfaceSound(kSoundError);
        showNotice(result == 2 ? kLadderNoAnswerNotice : kLadderUnreachableNotice);
        return;
    }
    flyTo(TUNNEL_WIDEN_FORWARD, SCREEN_ONLINE_LOBBY);
    tunnelShortStep = 0;
}

// Demo play, a starting game and an opening window take no input.
bool inputHeld() { return launchWarpActive || gameStarting || panelBusy; }
}  // namespace

void mainMenuEnter() {
    // Short of the rest depth of -550, so that flyIn has a distance to cover.
    mainMenuCylinderDepth = -300.0f;
    tunnelPlateSize3 = 10.0f;
    tunnelPlateSize2 = 48.0f;
    tunnelPlateRate3 = 0.2f;
    tunnelPlateRate2 = -0.2f;
    menuTime = 0.0f;
    mainMenuIdleTime = 0.0f;
    hintBlinkStep = 0.05f;
    hintBlink = 0.0f;
    closeAutoplayList();
    GameOrigin = 0;
    // A demo warp left over from a stage that has ended would start it again.
    launchWarpActive = 0;
}

void mainMenuFrame() {
    processMenuTunnel();
    mainMenuCylinder();
    if (demoListOpen) {
        if (panelBusy)
            drawPanelOpening(demoWindowRect.left, demoWindowRect.top, demoWindowRect.right, demoWindowRect.bottom);
        else
            drawAutoplayList();
    }
    // Set again on each frame while the game starts; the fade is drawn last so that it lies over
    // the menu.
    if (gameStarting) {
        setTunnelMode(TUNNEL_FORWARD);
        nextScreenState = SCREEN_IN_GAME;
        drawStartFade();
    }
}

void chooseMainMenu(int choice) {
    switch (choice) {
    case MAIN_SINGLE_PLAY:
        playInterfaceSound(kSoundSelect);
        stageSelectScreenEnter();
        tunnelShortStep = 0;
        break;
    case MAIN_ARENA:
        flyDeeper(SCREEN_ARENA);
        break;
    case MAIN_ONLINE_LOBBY:
        openOnlineLobby();
        break;
    case MAIN_OPTIONS:
        flyDeeper(SCREEN_OPTIONS);
        break;
    case MAIN_HANGAR:
        // The hangar plays the select sound as it opens.
        menuTime = 0.0f;
        callHook(shellHooks.enterHangar, kHangarFromMainMenu);
        tunnelShortStep = 0;
        break;
    case MAIN_PILOTS:
        playInterfaceSound(kSoundSelect);
        backToPilots(true);
        break;
    default:
        break;
    }
}

void backToPilots(bool saveFirst) {
    menuTime = 0.0f;
    setTunnelMode(TUNNEL_WIDEN_BACK);
    tunnelShortStep = 1;
    nextScreenState = SCREEN_PROFILE;
    if (saveFirst) callHook(shellHooks.saveProfile);
}

void mainMenuMouse() {
    if (inputHeld()) return;
    if (demoListOpen) {
        autoplayListMouse();
        return;
    }
    // A left click that hits no panel falls through to the right-click test below.
    if (leftClick) {
        menuTime = 0.0f;
        for (int k = 0; k < 6; ++k)
            if (pointInPolygon(menuCursorX, menuCursorY, mainMenuPolygons[k])) {
                chooseMainMenu(k);
                return;
            }
    }
    if (rightClick && tunnelSegmentCount > 0) backToPilots(true);
}

void mainMenuKeys() {
    if (inputHeld()) return;
    if (demoListOpen) {
        autoplayListKeys();
        return;
    }
    // In the order of MainMenuChoice, because the index is passed on as the choice: M is index 1,
    // MAIN_ARENA. mainMenuPolygons has to keep the same order.
    const int choiceKeys[6] = {letter('K'), letter('M'), letter('L'), letter('S'), letter('A'), letter('X')};
    for (int k = 0; k < 6; ++k)
        if (isKeyPressed(choiceKeys[k])) {
            chooseMainMenu(k);
            return;
        }
    // Esc goes back without saving the profile, and does nothing when there is no tunnel segment
    // to fly back through.
    if (isKeyPressed(keys.escape)) {
        if (tunnelSegmentCount > 0) backToPilots(false);
        return;
    }
    if (isKeyPressed(keys.function[0])) openAutoplayList();
}
