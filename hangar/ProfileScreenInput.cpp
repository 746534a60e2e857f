// The pilot screen's mouse and keys, and its hit tests.
#include <cstring>

#include "engine/Input.h"
#include "hangar/PilotName.h"
#include "hangar/ProfileScreen.h"
#include "hangar/ProfileScreenLayout.h"
#include "hangar/UserProfileStore.h"
#include "shell/BlankText.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/MenuInput.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2, kSoundError = 6;
constexpr int kForbiddenNameNotice = 129;
constexpr float kKeyRepeatDelay = 4.0f;
constexpr float kHeldButtonRepeat = 5.0f;
// These have to match what pilotListButtonAt returns: the four buttons take 0 to 3, and its other
// areas follow in array order.
constexpr int kListArrowUp = 5, kListArrowDown = 6, kListAreaHit = 4;
constexpr int kAcceptCharacter = 9, kCancelCharacter = 10;

ProfileScreenState& s = profileScreen;
UserProfileStore& store = userProfileStore;

// The first match wins, so where rectangles touch or overlap the earlier one in the array gets the
// point.
template <size_t N>
int firstHolding(const Rect (&rects)[N], int x, int y) {
    for (size_t i = 0; i < N; ++i)
        if (rectHolds(rects[i], x, y)) return static_cast<int>(i);
    return -1;
}

// Takes capitals A to Z only; the letter is turned into an index, 'D' into 3.
int letter(char c) { return keys.letters[c - 'A']; }

void openNameDialogIfRoom() {
    // A full list is refused here, before any typing, with just the error sound.
    if (pilotListFull()) {
        playInterfaceSound(kSoundError);
        return;
    }
    playInterfaceSound(kSoundSelect);
    askPilotName();
}

void startLoad() {
    // Only asks for the load. Neither input handler has a case for PROFILE_LOAD, so clicks and
    // keys do nothing on the screen from here on.
    s.loadFlag = 1;
    s.dialog = PROFILE_LOAD;
}

// Ends the name entry from the dialog's own buttons.
void endNameEntry() {
    // s.dialog is left as it is; a caller that wants the list back sets it itself.
    textEntryActive = 0;
    resetKeyInput();
    createKeyboard();
}

// Clears the whole array and not just its first character. The size is right only while editBuffer
// is declared as an array, not a pointer.
void clearEditText() { std::memset(editBuffer, 0, sizeof editBuffer); }

// The refresh flag has the bar targets set for the new character, and the growth restarts at 0 so
// that the new picture grows out of its own cell. The index is not checked here.
void chooseCharacter(int character) {
    s.chosenCharacter = character;
    playInterfaceSound(kSoundMove);
    s.bars.refresh = 1;
    s.bars.growStep = 0;
    s.bars.growTimer = 0.0f;
}

void acceptCharacter() {
    playInterfaceSound(kSoundSelect);
    // The pilot is added while the character dialog is still the current state; the list state is
    // set last and so has the final word.
    addPilot();
    s.dialog = PROFILE_LIST;
}

void toList() {
    playInterfaceSound(kSoundSelect);
    s.dialog = PROFILE_LIST;
}

void confirm() {
    playInterfaceSound(kSoundSelect);
    // One accept action for both confirmations, told apart by s.dialog. Every state other than
    // delete leads to quitting, so it may be called only from those two dialogs.
    if (s.dialog == PROFILE_DELETE) {
        deletePilot();
        s.dialog = PROFILE_LIST;
    } else {
        beginQuit();
    }
}

// Moving the focus moves the cursor itself onto the button, and Enter later goes by where the
// cursor is. The focus has to be 0 or 1, as it indexes the glide points.
void focusConfirmButton(int focus) {
    s.confirmFocus = focus;
    startCursorGlide(kConfirmFocusPoints[focus].x, kConfirmFocusPoints[focus].y);
    playInterfaceSound(kSoundMove);
}

void listClick(int x, int y) {
    switch (pilotListButtonAt(x, y)) {
        case 0:
            openNameDialogIfRoom();
            break;
        case 1:
            // With no pilots there is nothing to delete, and the click passes without a sound.
            if (store.pilotCount > 0) askDeletePilot();
            break;
        case 2:
            playInterfaceSound(kSoundSelect);
            // Starting with an empty list leads to creating a pilot first.
            if (store.pilotCount == 0)
                askPilotName();
            else
                startLoad();
            break;
        case 3:
            askQuit();
            break;
        case kListAreaHit: {
            playInterfaceSound(kSoundMove);
            const int row = pilotRowAt(x, y);
            // The row counts from the top of the visible part, so the scroll position is added:
            // row 2 with a scroll top of 5 is entry 7.
            const int entry = store.listScrollTop + row;
            // A click below the last pilot keeps the selection and the double-click state, though
            // its sound has already played.
            if (row < 0 || entry >= store.pilotCount) break;
            // A second click on the same row while armed starts the pilot. A click on another row,
            // or one after the flag was dropped, arms again and sets the timer back to 0.
            if (row == store.listCursorRow && s.doubleClickArmed) {
                s.doubleClickArmed = 0;
                startLoad();
                break;
            }
            s.doubleClickArmed = 1;
            s.doubleClickTimer = 0.0f;
            store.listCursorRow = row;
            if (entry != store.selectedPilot) {
                store.selectedPilot = entry;
                s.bars.refresh = 1;
            }
            break;
        }
        case kListArrowUp:
            movePilotSelection(-1);
            break;
        case kListArrowDown:
            movePilotSelection(1);
            break;
        default:
            break;
    }
}

void nameDialogClick(int x, int y) {
    switch (nameEntryButtonAt(x, y)) {
        case 0:
            // The checks run from blank to forbidden to taken. A blank name leaves the dialog open
            // with typing still on, while each later outcome ends the entry.
            if (isBlankText(editBuffer)) {
                playInterfaceSound(kSoundError);
            } else if (hasForbiddenNameChar(editBuffer)) {
                playInterfaceSound(kSoundError);
                s.dialog = PROFILE_LIST;
                showNotice(kForbiddenNameNotice);
                endNameEntry();
            } else if (isDuplicatePilotName()) {
                // The duplicate check has already cut trailing blanks from editBuffer, so the name
                // accepted in the last branch is the trimmed one. Here the dialog state stays
                // PROFILE_NAME and nameTaken switches it to the notice; panelBusy holds off mouse
                // and keys until it is cleared.
                playInterfaceSound(kSoundError);
                s.nameTaken = 1;
                panelBusy = 1;
                endNameEntry();
            } else {
                playInterfaceSound(kSoundSelect);
                endNameEntry();
            }
            break;
        case 1:
            playInterfaceSound(kSoundSelect);
            // Accept and cancel both end the entry; what sets them apart is that cancel leaves
            // editBuffer empty.
            clearEditText();
            endNameEntry();
            break;
        default:
            break;
    }
}
}  // namespace

int pilotListButtonAt(int x, int y) {
    int button = firstHolding(kListButtons, x, y);
    if (button >= 0) return button;
    // The order gives the codes: list area 4, up arrow 5, down arrow 6, portrait 7. listClick has
    // no case for the portrait.
    const Rect others[4] = {kListArea, kUpArrow, kDownArrow, kPortrait};
    int other = firstHolding(others, x, y);
    return other >= 0 ? kListAreaHit + other : -1;
}

int pilotRowAt(int x, int y) {
    for (int i = 0; i < kPilotRows; ++i) {
        // Edges count as inside, so the inset keeps rows from sharing a line: row 0 covers 95 to
        // 114 and row 1 starts at 115.
        const Rect row{kListArea.left, kRowTop + kRowHeight * i, kListArea.right,
                       kRowTop + kRowHeight * (i + 1) - kRowBottomInset};
        if (rectHolds(row, x, y)) return i;
    }
    return -1;
}

int nameEntryButtonAt(int x, int y) { return firstHolding(kNameButtons, x, y); }
int deleteConfirmButtonAt(int x, int y) { return firstHolding(kConfirmButtons, x, y); }
int quitConfirmButtonAt(int x, int y) { return firstHolding(kConfirmButtons, x, y); }

int characterButtonAt(int x, int y) {
    for (int k = 0; k < kCharacterCount; ++k) {
        // Tests the plain cell, not the grown picture. Cells are 84 wide in steps of 86, so the
        // first ends at 146, the next starts at 148 and a click at 147 hits neither.
        const int left = kPictureLeft + kPictureStep * (k % 3), top = kPictureTop + kPictureStep * (k / 3);
        if (rectHolds({left, top, left + kPictureSize, top + kPictureSize}, x, y)) return k;
    }
    int button = firstHolding(kCharacterButtons, x, y);
    return button >= 0 ? kAcceptCharacter + button : -1;
}

void profileScreenMouse() {
    if (panelBusy || s.quitting) return;
    const int x = menuCursorX, y = menuCursorY;
    switch (s.dialog) {
        case PROFILE_LIST:
            if (leftClick) {
                // Restarts the count at the click, so a held arrow waits a full repeat period of 5
                // before its second step. Only the two arrows repeat.
                menuTime = 0.0f;
                listClick(x, y);
            } else if (leftButtonDown && menuTime >= kHeldButtonRepeat) {
                const int held = pilotListButtonAt(x, y);
                if (held == kListArrowUp || held == kListArrowDown) {
                    menuTime = 0.0f;
                    movePilotSelection(held == kListArrowUp ? -1 : 1);
                }
            }
            break;
        case PROFILE_NAME:
            if (s.nameTaken) {
                if (leftClick) playInterfaceSound(kSoundSelect);
                // A click anywhere closes the notice, not just one on its button, and typing a
                // name starts over.
                if (leftClick || rightClick) {
                    s.nameTaken = 0;
                    askPilotName();
                }
            } else if (leftClick) {
                nameDialogClick(x, y);
            } else if (rightClick) {
                s.dialog = PROFILE_LIST;
                clearEditText();
                endNameEntry();
            }
            break;
        case PROFILE_DELETE:
        case PROFILE_QUIT:
            if (leftClick) {
                // The hit is taken once before acting, since confirming or cancelling changes
                // s.dialog.
                const int button = s.dialog == PROFILE_DELETE ? deleteConfirmButtonAt(x, y) : quitConfirmButtonAt(x, y);
                if (button == 0) confirm();
                if (button == 1) toList();
            } else if (rightClick) {
                s.dialog = PROFILE_LIST;
            }
            break;
        case PROFILE_CHARACTER:
            if (leftClick) {
                const int hit = characterButtonAt(x, y);
                // Clicking the picture already chosen does nothing, so its growth is not
                // restarted.
                if (hit >= 0 && hit < kCharacterCount && hit != s.chosenCharacter) chooseCharacter(hit);
                if (hit == kAcceptCharacter) acceptCharacter();
                if (hit == kCancelCharacter) toList();
            } else if (rightClick) {
                s.dialog = PROFILE_LIST;
            }
            break;
        default:
            break;
    }
}

namespace {
// This frame's presses of every key the screen knows, each asked once: a press made while the
// screen takes no keys (a panel opening) is used up then and does not hide the next one.
struct KeyPresses {
    bool n, d, del, i, o, c, escape, enter, left, right, up, down, tab;
};

KeyPresses takeKeyPresses() {
    KeyPresses k{};
    k.n = isKeyPressed(letter('N'));
    k.d = isKeyPressed(letter('D'));
    k.del = isKeyPressed(keys.del);
    k.i = isKeyPressed(letter('I'));
    k.o = isKeyPressed(letter('O'));
    k.c = isKeyPressed(letter('C'));
    k.escape = isKeyPressed(keys.escape);
    k.enter = isKeyPressed(keys.enter);
    k.left = isKeyPressed(keys.left);
    k.right = isKeyPressed(keys.right);
    k.up = isKeyPressed(keys.up);
    k.down = isKeyPressed(keys.down);
    k.tab = isKeyPressed(keys.tab);
    return k;
}

// Up and Down are levels: the first frame held moves, then every repeat delay.
bool listArrowKeys() {
    const bool up = isKeyDown(keys.up) != 0, down = isKeyDown(keys.down) != 0;
    // Letting go clears the timer, so the next press moves at once and does not wait out the old
    // delay.
    if (!up) upKeyRepeat = 0.0f;
    if (!down) downKeyRepeat = 0.0f;
    if (!up && !down) return false;
    // Up wins when both are held.
    float& timer = up ? upKeyRepeat : downKeyRepeat;
    // With one frame unit per frame the selection moves in frame 1, the timer runs from 4 to 0
    // over frames 2 to 5, and the next move comes in frame 6.
    if (timer <= 0.0f) {
        movePilotSelection(up ? -1 : 1);
        timer = kKeyRepeatDelay;
    } else {
        timer -= frameFactor;
    }
    return true;
}

void listKeys(const KeyPresses& k) {
    // While an arrow key is held, the other list keys are ignored.
    if (listArrowKeys()) return;
    if (k.n) {
        openNameDialogIfRoom();
        return;
    }
    // D, I and O are each taken in the same frame.
    if ((k.d || k.del) && store.pilotCount > 0) askDeletePilot();
    if (k.i) {
        playInterfaceSound(kSoundSelect);
        if (store.pilotCount == 0)
            askPilotName();
        else
            startLoad();
    }
    if (k.o || k.escape) askQuit();
}

void confirmKeys(const KeyPresses& k) {
    if (k.o) {
        confirm();
        return;
    }
    // Enter acts on the button under the cursor, not on confirmFocus; away from both buttons it
    // does nothing.
    if (k.enter) {
        const int x = menuCursorX, y = menuCursorY;
        const int button = s.dialog == PROFILE_DELETE ? deleteConfirmButtonAt(x, y) : quitConfirmButtonAt(x, y);
        if (button == 0) {
            confirm();
            return;
        }
        if (button == 1) {
            toList();
            return;
        }
    }
    if (k.c || k.escape) {
        toList();
        return;
    }
    // Right works only from confirm and Left only from cancel, so pushing against the end gives no
    // sound; Tab switches either way.
    if (k.right && s.confirmFocus == 0)
        focusConfirmButton(1);
    else if (k.left && s.confirmFocus == 1)
        focusConfirmButton(0);
    else if (k.tab)
        focusConfirmButton(1 - s.confirmFocus);
}

void characterKeys(const KeyPresses& k) {
    if (k.o) {
        acceptCharacter();
        return;
    }
    if (k.c || k.escape) {
        toList();
        return;
    }
    // The choice has to be 0 to 8 for this split into row and column to hold.
    const int c = s.chosenCharacter, row = c / 3, column = c % 3;
    int next = -1;
    // Moves wrap within the row or column: from picture 5, Right gives 3. Left and Up add 2 in
    // place of subtracting 1, which keeps the remainder from going negative: Up from 1 gives 7.
    if (k.right) next = row * 3 + (column + 1) % 3;
    if (k.left) next = row * 3 + (column + 2) % 3;
    if (k.up) next = (row + 2) % 3 * 3 + column;
    if (k.down) next = (row + 1) % 3 * 3 + column;
    // Each direction starts from the old choice, so two keys in one frame make no diagonal step;
    // the last one tested wins, Down before all others.
    if (next >= 0) chooseCharacter(next);
}
}  // namespace

void profileScreenKeys() {
    // Has to come before the busy check, or presses made while a panel opens would not be used up.
    const KeyPresses k = takeKeyPresses();
    if (panelBusy || s.quitting) return;
    switch (s.dialog) {
        case PROFILE_LIST:
            listKeys(k);
            break;
        case PROFILE_NAME:
            // Enter and O close the notice only once text entry has ended, so they cannot be taken
            // from a name being typed.
            if (s.nameTaken && !textEntryActive && (k.enter || k.o)) {
                s.nameTaken = 0;
                askPilotName();
            }
            break;
        case PROFILE_DELETE:
        case PROFILE_QUIT:
            confirmKeys(k);
            break;
        case PROFILE_CHARACTER:
            characterKeys(k);
            break;
        default:
            break;
    }
}
