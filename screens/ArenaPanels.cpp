// The arena lobby's player and create panels and their dialogs: input and the per-frame work.
#include <cstring>
#include <string>

#include "engine/Input.h"
#include "net/SessionLayer.h"
#include "screens/ArenaLobby.h"
#include "screens/CustomMapList.h"
#include "screens/CylinderInstances.h"
#include "shell/BlankText.h"
#include "shell/ConfigFile.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "shell/TextEntry.h"

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2, kSoundError = 6;
constexpr int kHangarFromArena = 2;
// Types 0 to 13 are open to every room; 14 can be chosen only with custom maps on.
constexpr int kLastPlainType = 13, kLastType = 14;

ArenaLobbyState& a = arenaLobby;
RoomDraft& d = a.roomDraft;

// Takes capitals A to Z only: 'C' reads entry 2, and a small letter would index far beyond that.
int letter(char c) { return keys.letters[c - 'A']; }

// Panel input counts only in state 2 and while the panel is not busy, so clicks and keys at other
// times do nothing.
bool active() { return arenaPanelState == 2 && !panelBusy; }

// All four edges belong to the rectangle: from 10 to 20 it accepts 11 positions. Where two buttons
// share an edge, the lower index wins, because the searches return their first hit.
bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

int playerButtonAt(int x, int y) {
    for (int i = 0; i < PLAYER_BUTTON_COUNT; ++i)
        if (inside(a.playerRects[i], x, y)) return i;
    return -1;
}

bool createFieldOpen() { return a.titleFieldOpen || a.passwordFieldOpen || a.fragFieldOpen || a.timeFieldOpen; }

bool shiftOrControlHeld() {
    return isKeyDown(keys.leftShift) || isKeyDown(keys.rightShift) || isKeyDown(keys.leftControl) ||
           isKeyDown(keys.rightControl);
}

void copyText(char* to, size_t toSize, const char* from) {
    std::memset(to, 0, toSize);
    std::memcpy(to, from, strnlen(from, toSize - 1));
}

// An empty entry keeps the earlier name. Only the draft changes; saveArenaPlayer makes it
// permanent.
void commitPlayerName() {
    a.nameFieldOpen = 0;
    if (editBuffer[0] != '\0') copyText(a.playerDraft.name, sizeof a.playerDraft.name, editBuffer);
}

// Whichever create field was open takes what was typed.
void commitCreateField() {
    if (a.titleFieldOpen) {
        a.titleFieldOpen = 0;
        // Empty text keeps the old title silently, whereas text that isBlankText rejects also
        // keeps it but plays the error sound.
        if (editBuffer[0] == '\0') return;
        if (isBlankText(editBuffer)) {
            playInterfaceSound(kSoundError);
            return;
        }
        copyText(d.title, sizeof d.title, editBuffer);
    } else if (a.passwordFieldOpen) {
        a.passwordFieldOpen = 0;
        // Unlike the other fields, an empty entry is accepted here and removes the password. The
        // text may fill the whole field with no terminator, so the password has to be handled as a
        // fixed-size field.
        std::memset(d.password, 0, sizeof d.password);
        std::memcpy(d.password, editBuffer, strnlen(editBuffer, sizeof d.password));
        editMasked = 0;
    } else if (a.fragFieldOpen) {
        a.fragFieldOpen = 0;
        if (editBuffer[0] != '\0') d.fragLimit = typedLimit(editBuffer);
    } else if (a.timeFieldOpen) {
        a.timeFieldOpen = 0;
        if (editBuffer[0] != '\0') d.timeLimit = typedLimit(editBuffer);
    }
}

// A result of 1 means the request is out and pollInternetCreate will finish the job. On 0 the game
// is hosted directly over TCP/IP, after whatever notice the failed attempt showed.
void createInternetOrTcp() {
    playInterfaceSound(kSoundSelect);
    if (createInternetGame() == 0) createTcpGame();
}

void cancelCreate() {
    closeProvider();
    leaveArenaPanel();
    playInterfaceSound(kSoundSelect);
}

void lanFailedDialogMouse() {
    if (rightClick) {
        a.lanFailedDialogOpen = 0;
        return;
    }
    if (!leftClick) return;
    // While this dialog is open, createButtonAt answers only for its two buttons, so a click on
    // the panel behind it does nothing.
    const int hit = createButtonAt(menuCursorX, menuCursorY);
    if (hit == CREATE_DIALOG_OK)
        playAlone();
    else if (hit == CREATE_DIALOG_CANCEL)
        a.lanFailedDialogOpen = 0;
}

// A room setting read from the configuration that its screens cannot show is put back.
template <typename T>
void clampRoom(T& maxPlayers, T& gameType, int& frag, int& time) {
    // Values out of range become a default, not the nearest bound: 17 players become 8, and a
    // limit of 251 becomes 30 while 250 stays. It is a template because the draft and the stored
    // room keep their player count and game type in different integer types.
    if (maxPlayers < 0 || maxPlayers > 16) maxPlayers = 8;
    if (frag > 250) frag = 30;
    if (time > 250) time = 30;
    if (gameType < 0 || gameType > kLastType) gameType = 0;
}
}  // namespace

// Leaving the panel without this call leaves playerSettings as they were.
void saveArenaPlayer() {
    copyText(playerSettings.playerName, sizeof playerSettings.playerName, a.playerDraft.name);
    playerSettings.playerColor = a.playerDraft.colour;
    playerSettings.playerCustomize = a.playerDraft.customize;
    saveConfig(dataFolder);
}

// Resets the draft only, so the defaults still have to be saved to take effect.
void resetArenaPlayer() {
    copyText(a.playerDraft.name, sizeof a.playerDraft.name, "PLAYER");
    a.playerDraft.colour = 0;
    a.playerDraft.customize = 0;
}

void playerPanelMouse() {
    if (!active() || a.nameFieldOpen) return;
    if (rightClick) {
        playInterfaceSound(kSoundSelect);
        leaveArenaPanel();
        return;
    }
    if (!leftClick) return;
    switch (playerButtonAt(menuCursorX, menuCursorY)) {
    case PLAYER_NAME_ROW: editPlayerName(); break;
    case PLAYER_HANGAR_ROW: callHook(shellHooks.enterHangar, kHangarFromArena); break;  // it plays the sound
    case PLAYER_SAVE:
        playInterfaceSound(kSoundSelect);
        saveArenaPlayer();
        leaveArenaPanel();
        break;
    case PLAYER_CANCEL:
        playInterfaceSound(kSoundSelect);
        leaveArenaPanel();
        break;
    case PLAYER_DEFAULT:
        playInterfaceSound(kSoundSelect);
        resetArenaPlayer();
        break;
    default: break;
    }
}

void playerPanelKeys() {
    if (!active()) return;
    if (a.nameFieldOpen) {
        // The name is taken once text entry has ended. Returning either way keeps letters typed
        // into the name, such as O or D, from also working as panel commands.
        if (!textEntryActive) commitPlayerName();
        return;
    }
    if (isKeyPressed(keys.escape)) {
        playInterfaceSound(kSoundSelect);
        leaveArenaPanel();
    } else if (isKeyPressed(letter('O'))) {
        playInterfaceSound(kSoundSelect);
        saveArenaPlayer();
        leaveArenaPanel();
    } else if (isKeyPressed(letter('D'))) {
        playInterfaceSound(kSoundSelect);
        resetArenaPlayer();
    } else if (isKeyPressed(letter('C'))) {
        playInterfaceSound(kSoundSelect);
        leaveArenaPanel();
    }
}

// An open LAN dialog hides the panel's own buttons from the search. The second loop depends on the
// order of the button ids: the panel's must all come before CREATE_DIALOG_OK.
int createButtonAt(int x, int y) {
    if (a.lanFailedDialogOpen) {
        for (int i : {CREATE_DIALOG_OK, CREATE_DIALOG_CANCEL})
            if (inside(a.createRects[i], x, y)) return i;
        return -1;
    }
    for (int i = 0; i < CREATE_DIALOG_OK; ++i)
        if (inside(a.createRects[i], x, y)) return i;
    return -1;
}

// Runs through 2, 4 and so on to 16, then starts again at 2. An odd value passes the end as well:
// 15 becomes 17 and then 2.
void stepMaxPlayers() {
    d.maxPlayers += 2;
    if (d.maxPlayers > 16) d.maxPlayers = 2;
}

// Switching custom maps on selects type 14. Switching them off returns 14 to 0, but a type of 13
// or less chosen in the meantime stays.
void toggleRoomCustomMaps() {
    d.customize = d.customize ? 0 : 1;
    if (d.customize)
        d.gameType = kLastType;
    else if (d.gameType > kLastPlainType)
        d.gameType = 0;
}

// Wraps at both ends within the types the room allows: a step back from 0 gives 13, or 14 with
// custom maps. A value already out of range is brought back in as well.
void stepRoomGameType(bool back) {
    const int last = d.customize ? kLastType : kLastPlainType;
    if (back) {
        if (--d.gameType < 0 || d.gameType > last) d.gameType = last;
    } else {
        if (++d.gameType > last || d.gameType < 0) d.gameType = 0;
    }
}

// The map's name serves as both folder and file, so "abc" is looked up as "stage/abc/abc". An
// index outside the map table sets the texture to -1 and is not used to read mapInfo.
void loadMapPreview() {
    const int map = d.map;
    if (map < 0 || map >= mapCount) {
        a.previewTexture = -1;
        return;
    }
    const std::string name = std::string("stage/") + mapInfo[map].name + "/" + mapInfo[map].name;
    a.previewTexture = interfaceTextureIdBy(name.c_str());
}

void updateDialogMouse() {
    if (rightClick) {
        a.updateDialogOpen = 0;
        return;
    }
    if (!leftClick) return;
    // Tests the rectangles directly, because createButtonAt reports the dialog buttons only while
    // the LAN dialog is open.
    if (inside(a.createRects[CREATE_DIALOG_OK], menuCursorX, menuCursorY)) {
        a.updateDialogOpen = 0;
        postQuit(EXIT_PATCH);
    } else if (inside(a.createRects[CREATE_DIALOG_CANCEL], menuCursorX, menuCursorY)) {
        a.updateDialogOpen = 0;
    }
}

void updateDialogKeys() {
    if (isKeyPressed(letter('C'))) {
        a.updateDialogOpen = 0;
    } else if (isKeyPressed(letter('O'))) {
        a.updateDialogOpen = 0;
        postQuit(EXIT_PATCH);
    }
}

// The topmost layer gets the click: first the update dialog, then the custom map list, then the
// LAN dialog, and the panel last. The first two come before the check for an active panel, so they
// still respond when the panel does not.
void createPanelMouse() {
    if (a.updateDialogOpen) {
        updateDialogMouse();
        return;
    }
    if (customMapListOpen) {
        customMapListMouse();
        return;
    }
    if (createFieldOpen() || !active()) return;
    if (a.lanFailedDialogOpen) {
        lanFailedDialogMouse();
        return;
    }
    if (rightClick) {
        playInterfaceSound(kSoundSelect);
        closeProvider();
        leaveArenaPanel();
        return;
    }
    if (!leftClick) return;
    switch (createButtonAt(menuCursorX, menuCursorY)) {
    case CREATE_TITLE: editRoomTitle(); break;
    case CREATE_PASSWORD: editRoomPassword(); break;
    case CREATE_MAP:
        playInterfaceSound(kSoundMove);
        stepArenaMap(1);
        break;
    case CREATE_MAX_PLAYERS: stepMaxPlayers(); break;
    case CREATE_CUSTOM_MAPS: toggleRoomCustomMaps(); break;
    case CREATE_GAME_TYPE: stepRoomGameType(shiftOrControlHeld()); break;
    case CREATE_FRAG_LIMIT: editFragLimit(); break;
    case CREATE_TIME_LIMIT: editTimeLimit(); break;
    case CREATE_LAN:
        // A creation already under way blocks another one, here and in the key handler alike.
        if (!a.createPending) {
            playInterfaceSound(kSoundSelect);
            createLanGame();
        }
        break;
    case CREATE_INTERNET:
        if (!a.createPending) createInternetOrTcp();
        break;
    case CREATE_CANCEL: cancelCreate(); break;
    case CREATE_PREVIEW:
    case CREATE_NEXT_MAP: stepArenaMap(1); break;
    case CREATE_PREVIOUS_MAP: stepArenaMap(-1); break;
    case CREATE_MAP_LIST:
        // The list opens only with custom maps on. stepArenaMap is the counterpart and does
        // nothing in that case.
        if (d.customize) {
            playInterfaceSound(kSoundMove);
            openCustomMapList();
        }
        break;
    default: break;
    }
}

void createPanelKeys() {
    if (a.updateDialogOpen) {
        updateDialogKeys();
        return;
    }
    if (customMapListOpen) {
        customMapListKeys();
        return;
    }
    if (!active()) return;
    // While a field is open, letters belong to its text, so this returns before the command keys
    // are read. Once text entry has ended, the call stores the text and does nothing else.
    if (createFieldOpen()) {
        if (!textEntryActive) commitCreateField();
        return;
    }
    if (a.lanFailedDialogOpen) {
        if (isKeyPressed(letter('C')))
            a.lanFailedDialogOpen = 0;
        else if (isKeyPressed(letter('O')))
            playAlone();
        return;
    }
    if (isKeyPressed(letter('I'))) {
        if (!a.createPending) {
            playInterfaceSound(kSoundSelect);
            createLanGame();
        }
    } else if (isKeyPressed(letter('T'))) {
        if (!a.createPending) createInternetOrTcp();
    } else if (isKeyPressed(letter('C')) || isKeyPressed(keys.escape)) {
        cancelCreate();
    }
}

// The stored room and the draft are both brought into range before drawing, so the panel does not
// show a value it has no text for.
void createPanelFrame() {
    RoomSettings& r = roomSettings;
    // The stored limits are bytes, while clampRoom takes them as int references, so they pass
    // through local copies.
    int frag = r.roomFragLimit, time = r.roomTimeLimit;
    clampRoom(r.maxPlayers, r.roomGameType, frag, time);
    r.roomFragLimit = static_cast<uint8_t>(frag);
    r.roomTimeLimit = static_cast<uint8_t>(time);
    clampRoom(d.maxPlayers, d.gameType, d.fragLimit, d.timeLimit);
    drawCreatePanel();
    // Drawn after the panel so that they appear on top of it, with the update dialog last.
    if (customMapListOpen) drawCustomMapList();
    if (a.lanFailedDialogOpen) drawLanFailedDialog();
    if (a.updateDialogOpen) drawUpdateDialog();
    // Polled after the drawing, so a dialog opened by the server's answer appears from the next
    // frame on.
    if (a.waitingForServer) pollInternetCreate();
}
