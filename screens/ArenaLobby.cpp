/*
 * Runs the arena lobby screen: a menu page with four choices and three panels that the menu camera
 * turns to. arenaLobbyEnter sets up layout and state; after that the frame, mouse and key handlers
 * dispatch on a.panel. arenaPanelState holds the camera's phase: 1 flying to a panel, 0 flying
 * back, 2 at rest. chooseArenaMenu opens a panel through startPanel, flyArenaCamera ends the
 * flight and raises panelBusy for the opening animation, and leaveArenaPanel starts the way back.
 * Text fields share one entry, set up by openField.
 */
#include "screens/ArenaLobby.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/Input.h"
#include "net/LobbyClient.h"
#include "screens/CustomMapList.h"
#include "screens/CylinderInstances.h"
#include "screens/MenuAnimation.h"
#include "screens/SessionList.h"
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
#include "shell/SettingsRecords.h"
#include "shell/Startup.h"
#include "shell/TextEntry.h"

ArenaLobbyState arenaLobby;
float arenaSavedCameraPosition[3] = {};
float arenaSavedCameraTarget[3] = {};

namespace {
constexpr int kSoundSelect = 0;
constexpr float kMenuDepthStart = -1400.0f, kMenuDepthRest = -1650.0f;

ArenaLobbyState& a = arenaLobby;

int letter(char c) { return keys.letters[c - 'A']; }

// Rows are indexed by the panel number. The create panel looks to the other side, with its target
// at x 70 instead of -70. flyArenaCamera recognises arrival by that distance, so a changed target
// x needs its 69.9 limit changed too.
void setGoals() {
    const float z = a.entryDepth;
    const float eyes[3][3] = {{35, 0, z}, {35, 0, z}, {-35, 0, z}};
    const float targets[3][3] = {{-70, 35, z}, {-70, -35, z}, {70, 35, z}};
    std::memcpy(a.eyeGoal, eyes, sizeof eyes);
    std::memcpy(a.targetGoal, targets, sizeof targets);
}

void layOut() {
    setRect(a.playerPanel, 100, 100, 540, 400);
    setRect(a.joinPanel, 20, 20, 610, 450);
    setRect(a.joiningDialog, 100, 200, 540, 320);
    setRect(a.createPanel, 40, 30, 600, 450);
    setRect(a.dialog, 100, 180, 540, 320);

    // The panels' rectangles in their hit-test order.
    constexpr Rect kPlayerRects[PLAYER_BUTTON_COUNT] = {
        {148, 196, 492, 220}, {148, 221, 492, 245}, {148, 246, 492, 270},
        {150, 320, 250, 352}, {270, 320, 370, 352}, {390, 320, 490, 352},
    };
    // Indexed by CreatePanelButton, so the order must follow that enum. The last two, the dialog
    // buttons, overlap the game type and frag limit rows, so a hit test has to know whether a
    // dialog is open.
    constexpr Rect kCreateRects[CREATE_BUTTON_COUNT] = {
        {104, 77, 463, 99},   {104, 111, 279, 133}, {104, 139, 439, 175}, {104, 179, 279, 201},
        {104, 213, 279, 235}, {104, 247, 375, 269}, {104, 281, 279, 303}, {104, 315, 279, 337},
        {100, 360, 300, 392}, {350, 360, 550, 392}, {100, 400, 300, 432}, {350, 400, 550, 432},
        {450, 110, 578, 238}, {460, 245, 508, 269}, {520, 245, 568, 269}, {450, 275, 578, 303},
        {180, 260, 300, 292}, {340, 260, 460, 292},
    };
    std::copy(std::begin(kPlayerRects), std::end(kPlayerRects), a.playerRects);
    std::copy(std::begin(kCreateRects), std::end(kCreateRects), a.createRects);

    Rect* j = a.joinRects;
    for (int k = 0; k < 3; ++k) setRect(j[JOIN_LAN_SEARCH + k], 55 + 180 * k, 68, 215 + 180 * k, 92);
    for (int k = 0; k < 3; ++k) setRect(j[JOIN_JOIN + k], 110 + 150 * k, 406, 230 + 150 * k, 438);
    // The rows take indices 6 to 14 and JOIN_UP is fixed at 15, so a larger kJoinRows needs new
    // enum values. Row 0 starts at y 138, row 8 at 330.
    for (int r = 0; r < kJoinRows; ++r) setRect(j[JOIN_FIRST_ROW + r], 36, 138 + 24 * r, 536, 160 + 24 * r);
    setRect(j[JOIN_UP], 562, 180, 594, 244);
    setRect(j[JOIN_DOWN], 562, 260, 594, 324);
}

// The opening of a panel: its goals again, the camera on its way, the menu page at rest.
void startPanel(int panel) {
    setGoals();
    a.panel = panel;
    arenaPanelState = 1;
    // flyArenaMenu runs only on the menu page, so an entry flight cut short here is finished at
    // once; otherwise it would go on when the camera returns.
    arenaCylinderMoving = 0;
    arenaCylinderDepth = kMenuDepthRest;
}

// Closes a tenth of the gap per unit of factor: from 0 to -70 with factor 1 it gives -7, then
// -13.3. The steps keep shrinking, so the caller has to stop near the goal and set the exact
// value.
void moveToward(float& value, float goal, float factor) { value += (goal - value) * factor * 0.1f; }

bool menuPageTakesInput() { return !panelBusy && !gameStarting; }

// The cylinder's four choices are hit in order.
int menuChoiceAt(int x, int y) {
    // k is returned as an ArenaMenuChoice, so arenaMenuPolygons must keep that enum's order.
    for (int k = 0; k < 4; ++k)
        if (pointInPolygon(x, y, arenaMenuPolygons[k])) return k;
    return -1;
}

void menuPageMouse() {
    if (!menuPageTakesInput()) return;
    if (leftClick) {
        menuTime = 0.0f;
        const int choice = menuChoiceAt(menuCursorX, menuCursorY);
        if (choice >= 0) {
            chooseArenaMenu(choice);
            return;
        }
    }
    if (rightClick && tunnelSegmentCount > 0) chooseArenaMenu(ARENA_CHOICE_BACK);
}

void menuPageKeys() {
    if (!menuPageTakesInput()) return;
    // One choice per pass: the first pressed key in this chain wins. Escape without tunnel
    // segments chooses nothing, yet still keeps the letters below from being tested.
    if (isKeyPressed(keys.escape)) {
        if (tunnelSegmentCount > 0) chooseArenaMenu(ARENA_CHOICE_BACK);
    } else if (isKeyPressed(letter('C'))) {
        chooseArenaMenu(ARENA_CHOICE_CREATE);
    } else if (isKeyPressed(letter('P'))) {
        chooseArenaMenu(ARENA_CHOICE_PLAYER);
    } else if (isKeyPressed(letter('J'))) {
        chooseArenaMenu(ARENA_CHOICE_JOIN);
    } else if (isKeyPressed(letter('X'))) {
        chooseArenaMenu(ARENA_CHOICE_BACK);
    }
}

const Rect& panelRect() {
    switch (a.panel) {
    case ARENA_PLAYER_PANEL: return a.playerPanel;
    case ARENA_JOIN_PANEL: return a.joinPanel;
    default: return a.createPanel;
    }
}

// Opening a field: the keyboard goes to the entry, which starts with text (or empty).
void openField(int& openFlag, int maxCharacters, const char* text, int x, int y, int masked) {
    releaseKeyboard();
    textEntryActive = 1;
    resetEditBuffer(maxCharacters);
    if (text) {
        // At most maxCharacters are copied, without a terminator, so the bytes after them must
        // already be zero for the strlen below. The bounded length also allows a text that is not
        // terminated.
        const size_t n = strnlen(text, static_cast<size_t>(maxCharacters));
        std::memcpy(editBuffer, text, n);
    }
    inputCooldown = 5;
    editFieldX = x;
    editFieldY = y;
    editLength = static_cast<int>(std::strlen(editBuffer));
    openFlag = 1;
    editMasked = masked;
    openEditField(maxCharacters);
}

// Shared by all decimal calls: a result lasts until the next one, and openField copies it at once.
char numberText[8];
const char* decimal(int value) {
    std::snprintf(numberText, sizeof numberText, "%d", value);
    return numberText;
}
}  // namespace

void arenaLobbyEnter() {
    GameOrigin = kArenaOrigin;
    clearRoomList();
    layOut();
    arenaCylinderDepth = kMenuDepthStart;
    arenaCylinderMoving = 1;
    a.flyInProgress = 0;
    menuTime = 0.0f;
    // setGoals puts every eye and target at this depth, so it must be read first.
    a.entryDepth = menuCameraTarget[2];
    setGoals();
    // The pose at entry is where flyArenaCamera returns to. Its end test waits for a target x
    // within 0.1 of zero, so the entry pose needs its target there.
    std::memcpy(restCameraPosition, menuCameraPosition, sizeof restCameraPosition);
    std::memcpy(restCameraTarget, menuCameraTarget, sizeof restCameraTarget);
    a.updateDialogOpen = a.lanFailedDialogOpen = a.passwordPromptOpen = a.addressEntryOpen = a.joining = 0;
    a.nameFieldOpen = a.titleFieldOpen = a.passwordFieldOpen = a.fragFieldOpen = a.timeFieldOpen = 0;
    a.searching = a.listRequested = a.pinging = a.internetMode = 0;
    a.internetJoinRequest = a.lanJoinRequest = 0;
    a.shownList = LIST_NONE;
    customMapListOpen = 0;
    sessionCount = 0;
    a.selectedSession = a.listScroll = a.cursorRow = 0;
    lobbyHostingState = 0;
    lastHoveredPanel = kNoHoveredPanel;
    arenaPanelState = 2;
    a.panel = ARENA_MENU_PAGE;
}

void flyArenaMenu() {
    if (arenaCylinderMoving) {
        // Covers the 250 units from -1400 to -1650: with frameFactor 1 the depth goes to -1425,
        // then -1447.5. Within 0.1 of the end it snaps to rest, and a step that overshoots passes
        // the same test.
        const float step = (250.0f - a.flyInProgress) * frameFactor * 0.1f;
        a.flyInProgress += step;
        arenaCylinderDepth -= step;
        if (arenaCylinderDepth < -1649.9f) {
            arenaCylinderDepth = kMenuDepthRest;
            arenaCylinderMoving = 0;
        }
    }
    if (gameStarting) {
        setTunnelMode(TUNNEL_FORWARD);
        nextScreenState = SCREEN_IN_GAME;
    }
}

void flyArenaCamera() {
    // After a long frame the flight takes one ordinary step instead of a jump. With the factor at
    // 5 or below, moveToward closes at most half the gap.
    const float f = frameFactor > 5.0f ? 1.0f : frameFactor;
    const int k = a.panel >= 0 && a.panel <= 2 ? a.panel : 0;
    if (arenaPanelState == 1) {
        moveToward(menuCameraPosition[0], a.eyeGoal[k][0], f);
        moveToward(menuCameraPosition[2], a.eyeGoal[k][2], f);
        moveToward(menuCameraTarget[0], a.targetGoal[k][0], f);
        moveToward(menuCameraTarget[1], a.targetGoal[k][1], f);
        // The target's x alone decides the arrival. The copies then make the other axes exact,
        // among them the eye's y, which is not moved on the way.
        if (std::fabs(menuCameraTarget[0]) > 69.9f) {
            std::memcpy(menuCameraPosition, a.eyeGoal[k], sizeof menuCameraPosition);
            std::memcpy(menuCameraTarget, a.targetGoal[k], sizeof menuCameraTarget);
            std::memcpy(arenaSavedCameraPosition, menuCameraPosition, sizeof arenaSavedCameraPosition);
            std::memcpy(arenaSavedCameraTarget, menuCameraTarget, sizeof arenaSavedCameraTarget);
            panelBusy = 1;
            arenaPanelState = 2;
        }
    } else if (arenaPanelState == 0) {
        if (std::fabs(menuCameraTarget[0]) >= 0.1f) {
            for (int i = 0; i < 3; ++i) {
                moveToward(menuCameraPosition[i], restCameraPosition[i], f);
                moveToward(menuCameraTarget[i], restCameraTarget[i], f);
            }
            return;
        }
        std::memcpy(menuCameraPosition, restCameraPosition, sizeof menuCameraPosition);
        std::memcpy(menuCameraTarget, restCameraTarget, sizeof menuCameraTarget);
        arenaPanelState = 2;
        // The panel changes only on arrival, so during the flight back mouse and keys still go to
        // the handlers of the panel being left.
        a.panel = ARENA_MENU_PAGE;
        if (gameStarting)
            startFadeAlpha = 0.0f;
        else
            menuAspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    }
}

void arenaLobbyFrame() {
    if (a.panel == ARENA_MENU_PAGE) {
        flyArenaMenu();
        processMenuTunnel();
        if (gameStarting && arenaPanelState == 2)
            drawStartFade();
        else
            arenaLobbyCylinder();
        return;
    }
    processMenuTunnel();
    flyArenaCamera();
    if (a.panel == ARENA_JOIN_PANEL) {
        joinPanelFrame();
        return;
    }
    arenaLobbyBackdrop();
    // flyArenaCamera may have switched to the menu page in this very frame, so the panel is tested
    // again.
    if (arenaPanelState != 2 || a.panel == ARENA_MENU_PAGE) return;
    const Rect& r = panelRect();
    if (panelBusy) {
        drawPanelOpening(r.left, r.top, r.right, r.bottom);
        return;
    }
    if (a.panel == ARENA_PLAYER_PANEL)
        drawPlayerPanel();
    else
        createPanelFrame();
}

void arenaLobbyMouse() {
    switch (a.panel) {
    case ARENA_MENU_PAGE: menuPageMouse(); break;
    case ARENA_PLAYER_PANEL: playerPanelMouse(); break;
    case ARENA_JOIN_PANEL: joinPanelMouse(); break;
    case ARENA_CREATE_PANEL: createPanelMouse(); break;
    default: break;
    }
}

void arenaLobbyKeys() {
    switch (a.panel) {
    case ARENA_MENU_PAGE: menuPageKeys(); break;
    case ARENA_PLAYER_PANEL: playerPanelKeys(); break;
    case ARENA_JOIN_PANEL: joinPanelKeys(); break;
    case ARENA_CREATE_PANEL: createPanelKeys(); break;
    default: break;
    }
}

void chooseArenaMenu(int choice) {
    playInterfaceSound(kSoundSelect);
    switch (choice) {
    case ARENA_CHOICE_PLAYER: openPlayerPanel(); break;
    case ARENA_CHOICE_JOIN: openJoinPanel(); break;
    case ARENA_CHOICE_CREATE: openCreatePanel(); break;
    case ARENA_CHOICE_BACK:
        setTunnelMode(TUNNEL_WIDEN_BACK);
        nextScreenState = SCREEN_MAIN_MENU;
        break;
    default: break;
    }
}

void openPlayerPanel() {
    std::memcpy(a.playerDraft.name, playerSettings.playerName, sizeof a.playerDraft.name);
    // The whole field is copied, so a name that fills it brings no terminator; this cuts it to 31
    // characters.
    a.playerDraft.name[sizeof a.playerDraft.name - 1] = '\0';
    a.playerDraft.colour = playerSettings.playerColor;
    a.playerDraft.customize = playerSettings.playerCustomize;
    startPanel(ARENA_PLAYER_PANEL);
}

void openJoinPanel() {
    startPanel(ARENA_JOIN_PANEL);
    a.searching = a.listRequested = a.pinging = a.internetMode = 0;
    a.internetJoinRequest = a.lanJoinRequest = 0;
    a.passwordPromptOpen = a.addressEntryOpen = a.joining = a.updateDialogOpen = 0;
    a.rowClickPending = 0;
    a.shownList = LIST_NONE;
    a.processedCount = 0;
    sessionCount = 0;
    a.selectedSession = a.listScroll = a.cursorRow = 0;
    gameRoomIdle = 1;  // the link only lists: no room to close
    lastHoveredPanel = kNoHoveredPanel;
    a.mergeThreshold = 30;
}

void openCreatePanel() {
    loadArenaRoom();
    startPanel(ARENA_CREATE_PANEL);
    lobbyHostingState = 0;
    gameRoomIdle = 0;
    a.waitingForServer = a.lanFailedDialogOpen = a.updateDialogOpen = a.createPending = 0;
    a.titleFieldOpen = a.passwordFieldOpen = a.fragFieldOpen = a.timeFieldOpen = 0;
    loadMapPreview();
    initCustomMapList();
}

void leaveArenaPanel() { arenaPanelState = 0; }

void editPlayerName() { openField(a.nameFieldOpen, 16, a.playerDraft.name, 294, 200, 0); }

void editRoomTitle() { openField(a.titleFieldOpen, 30, a.roomDraft.title, 204, 80, 0); }

// Starts empty, unlike the title. Eight characters fill RoomDraft's password exactly, which leaves
// no terminator there.
void editRoomPassword() { openField(a.passwordFieldOpen, 8, nullptr, 204, 114, 1); }

void editFragLimit() { openField(a.fragFieldOpen, 3, decimal(a.roomDraft.fragLimit), 204, 284, 0); }

void editTimeLimit() { openField(a.timeFieldOpen, 3, decimal(a.roomDraft.timeLimit), 204, 318, 0); }

void editJoinPassword() {
    std::memset(a.joinPasswordDraft, 0, sizeof a.joinPasswordDraft);
    openField(a.passwordPromptOpen, 8, nullptr, 236, 228, 1);
}

void editJoinAddress() { openField(a.addressEntryOpen, 20, nullptr, 236, 228, 0); }

int typedLimit(const char* text) {
    // Text without leading digits gives 0, which stands as a limit, and 12x gives 12. A number
    // beyond the range of long is clamped by strtol and ends as 250.
    const long value = std::strtol(text, nullptr, 10);
    return value > 250 || value < 0 ? 250 : static_cast<int>(value);
}
