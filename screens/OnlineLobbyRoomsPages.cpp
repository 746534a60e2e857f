// The online lobby's room-list page (1) and create-room page (2): frames, mouse and keys.
#include <cstring>

#include "engine/Input.h"
#include "net/LobbyClient.h"
#include "screens/CustomMapList.h"
#include "screens/CylinderInstances.h"
#include "screens/OnlineLobby.h"
#include "screens/OnlineLobbyRooms.h"
#include "screens/SessionList.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2, kSoundError = 6;
// Both the mouse and the key handler compare menuTime with this before a held arrow steps again,
// and both set menuTime back to 0 after a step, so they share one repeat clock.
constexpr float kRepeatFrames = 5;

LadderRoomsState& lr = ladderRooms;

int letter(char c) { return keys.letters[c - 'A']; }
bool pressed(int key) { return isKeyPressed(key) != 0; }

void closeRoomPage() {
    playInterfaceSound(kSoundSelect);
    ladderRoomListDone = 0;
    lobbyPanelState = 0;
}

// Result 0 from armRoomJoin is a refusal and only sounds the error. Result 1 with a password
// prompt opens the password edit. A join without a prompt needs nothing more here, because
// roomListPageFrame finds roomJoinArmed set and runs it.
void askJoin() {
    const int armed = armRoomJoin();
    if (armed == 0) {
        playInterfaceSound(kSoundError);
        return;
    }
    if (armed == 1 && lr.roomPasswordPrompt) editLadderJoinPassword();
}

// Any result other than 0 or 1 passes without a sound.
void refresh() {
    const int asked = refreshRoomList();
    if (asked == 0) {
        playInterfaceSound(kSoundError);
    } else if (asked == 1) {
        playInterfaceSound(kSoundSelect);
    }
}

void stop() {
    playInterfaceSound(kSoundSelect);
    stopRoomList();
}

void closeList() {
    if (closeRoomList() == 0) {
        playInterfaceSound(kSoundError);
        return;
    }
    playInterfaceSound(kSoundSelect);
}

// A press while an earlier create is still pending is dropped without a sound, so createRoom is
// not called twice for one room.
void createButton() {
    if (lr.createPending) return;
    playInterfaceSound(kSoundSelect);
    createRoom();
}

void cancelCreate() {
    playInterfaceSound(kSoundSelect);
    lobbyPanelState = 0;
}

// Gate shared by the page's mouse and keys: the panel is fully open and no room is being opened.
// While roomOpenPending is set the page takes no input, not even a cancel, and createRoomPageFrame
// keeps calling watchRoomCreation.
bool createPageIdle() { return lobbyPanelState == 2 && !panelBusy && !lr.roomOpenPending; }
}  // namespace

void showRoomListPage() {
    openLobbyPanel(PAGE_ROOMS);
    resetRoomListPage();
}

void roomListPageFrame() {
    if (!beginLobbyPanelFrame(lobbyPanels.roomList)) return;
    roomListFrame();
    if (lr.roomJoinArmed) {
        if (!lr.roomPasswordPrompt) {
            // A null password stands for a room that asked for none.
            runRoomJoin(nullptr);
        } else if (!textEntryActive && lobbyEditing.joinPassword) {
            // The password edit has ended: text entry is off but its flag is still set. Clearing
            // the flag before the join makes this branch run once per edit.
            lobbyEditing.joinPassword = 0;
            runRoomJoin(editBuffer);
        }
    }
    drawRoomListPage();
}

void roomListPageMouse() {
    if (lobbyPanelState != 2 || panelBusy || textEntryActive) return;
    if (rightClick) {
        // While the room list is still arriving, a right press is swallowed and the page stays
        // open.
        if (!lr.roomListing) closeRoomPage();
        return;
    }
    const int hit = roomListPageButtonAt(menuCursorX, menuCursorY);
    if (leftClick) {
        // The hold time counts from the press, so the first repeat of a held arrow waits the full
        // kRepeatFrames.
        menuTime = 0.0f;
        switch (hit) {
        case ROOMS_JOIN: askJoin(); break;
        case ROOMS_REFRESH: refresh(); break;
        case ROOMS_STOP: stop(); break;
        case ROOMS_CLOSE: closeList(); break;
        case ROOMS_UP: moveRoomCursor(-1); break;
        case ROOMS_DOWN: moveRoomCursor(1); break;
        default:
            // Rows follow the buttons in the hit numbering, so a hit of ROOMS_FIRST_ROW + 3 is row
            // 3. The password edit opens only if the click armed a join that needs a password and
            // no such edit is already under way; an armed join without a prompt is left to
            // roomListPageFrame.
            if (hit >= ROOMS_FIRST_ROW && hit < ROOMS_FIRST_ROW + kLadderRoomRows &&
                clickRoomRow(hit - ROOMS_FIRST_ROW) == 2 && lr.roomJoinArmed && lr.roomPasswordPrompt &&
                !lobbyEditing.joinPassword)
                editLadderJoinPassword();
            break;
        }
        return;
    }
    // A held arrow repeats.
    if (leftButtonDown && menuTime >= kRepeatFrames && (hit == ROOMS_UP || hit == ROOMS_DOWN)) {
        moveRoomCursor(hit == ROOMS_UP ? -1 : 1);
        menuTime = 0.0f;
    }
}

void roomListPageKeys() {
    // While a join runs, C is the one key that counts, and it cancels the join. This comes before
    // the other checks, so Escape cannot close the page under a running join.
    if (lr.joining) {
        if (pressed(letter('C'))) {
            playInterfaceSound(kSoundSelect);
            cancelRoomJoin();
        }
        return;
    }
    if (textEntryActive) return;
    // Tested before the panel state below, so Escape works even while the panel is still opening.
    if (pressed(keys.escape)) {
        closeRoomPage();
        return;
    }
    if (lobbyPanelState != 2 || panelBusy) return;
    const bool up = isKeyDown(keys.up) != 0, down = isKeyDown(keys.down) != 0;
    if (up || down) {
        // A fresh press moves at once, while a held key waits for kRepeatFrames. With both arrows
        // held, up wins.
        if (pressed(up ? keys.up : keys.down) || menuTime >= kRepeatFrames) {
            playInterfaceSound(kSoundMove);
            moveRoomCursor(up ? -1 : 1);
            menuTime = 0.0f;
        }
        // A held arrow ends the handling here, so J, R, S, C and Enter are not read in that frame.
        return;
    }
    if (pressed(letter('J')) || pressed(keys.enter)) {
        askJoin();
    } else if (pressed(letter('R'))) {
        refresh();
    } else if (pressed(letter('S'))) {
        stop();
    } else if (pressed(letter('C'))) {
        closeList();
    }
}

void joinCancelMouse() {
    if (lobbyPanelState != 2 || panelBusy || !leftClick) return;
    // The result is an index, not a truth value: 0 is the cancel button, and anything else is a
    // miss.
    if (joinCancelButtonAt(menuCursorX, menuCursorY) != 0) return;
    menuTime = 0.0f;
    playInterfaceSound(kSoundSelect);
    cancelRoomJoin();
}

void showCreateRoomPage() {
    openLobbyPanel(PAGE_CREATE_ROOM);
    resetCreateRoomPage();
    // A flag left over from an earlier visit would make createRoomPageFrame take whatever
    // editBuffer holds as a finished title or password.
    lobbyEditing.roomTitle = lobbyEditing.roomPassword = 0;
    initCustomMapList();
}

void createRoomPageFrame() {
    if (!beginLobbyPanelFrame(lobbyPanels.createRoom)) return;
    clampRegistryRoomSettings();
    // Text entry being off while an edit flag is set means that edit has just ended. The flag is
    // cleared first, so the text is taken once, and the flag tells which field it belongs to.
    if (!textEntryActive) {
        if (lobbyEditing.roomTitle) {
            lobbyEditing.roomTitle = 0;
            takeRoomTitle(editBuffer);
        } else if (lobbyEditing.roomPassword) {
            lobbyEditing.roomPassword = 0;
            takeRoomPassword(editBuffer);
            // Masking belongs to the password edit alone; left on, it would carry over into the
            // next text entry.
            editMasked = 0;
        }
    }
    drawCreateRoomPage();
    if (customMapListOpen) drawCustomMapList();
    if (lr.roomOpenPending) watchRoomCreation();
}

void createRoomPageMouse() {
    if (textEntryActive || !createPageIdle()) return;
    // A right press closes the page; a left press of the same poll still counts.
    if (rightClick) cancelCreate();
    if (!leftClick) return;
    switch (createRoomPageButtonAt(menuCursorX, menuCursorY)) {
    case CREATE_ROOM_TITLE: editLadderRoomTitle(); break;
    case CREATE_ROOM_PASSWORD: editLadderRoomPassword(); break;
    // The map name, its preview and the next arrow all step one map forward; only the previous
    // arrow steps back.
    case CREATE_ROOM_MAP:
    case CREATE_ROOM_PREVIEW:
    case CREATE_ROOM_NEXT_MAP: cycleRoomMap(1); break;
    case CREATE_ROOM_PREVIOUS_MAP: cycleRoomMap(-1); break;
    case CREATE_ROOM_MAX_PLAYERS: cycleRoomMaxPlayers(); break;
    case CREATE_ROOM_GAME_TYPE:
        playInterfaceSound(kSoundMove);
        // Holding either Shift or either Control passes true, which selects the other way of
        // cycling.
        cycleRoomGameType(isKeyDown(keys.leftShift) || isKeyDown(keys.rightShift) || isKeyDown(keys.leftControl) ||
                          isKeyDown(keys.rightControl));
        break;
    case CREATE_ROOM_FRAG_LIMIT: cycleRoomFragLimit(); break;
    case CREATE_ROOM_TIME_LIMIT: cycleRoomTimeLimit(); break;
    case CREATE_ROOM_CREATE: createButton(); break;
    case CREATE_ROOM_CANCEL: cancelCreate(); break;
    case CREATE_ROOM_MAP_LIST:
        playInterfaceSound(kSoundSelect);
        openCustomMapList();
        break;
    default: break;
    }
}

void createRoomPageKeys() {
    if (textEntryActive || !createPageIdle()) return;
    if (pressed(letter('O'))) {
        createButton();
    } else if (pressed(letter('C')) || pressed(keys.escape)) {
        cancelCreate();
    }
}
