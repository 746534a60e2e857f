/*
 * Runs the pilot selection screen: listing, adding, deleting and loading pilots.
 * profileScreenEnter resets the screen state and reads the list; after that profileScreenFrame
 * runs once a frame and picks the drawing and the next step from s.dialog. A new pilot passes from
 * askPilotName through the name checks to the character dialog, and addPilot uses the name still
 * held in editBuffer. panelBusy is shared with the panel code: setting it plays an opening, and
 * the dialog's own content waits until it is cleared.
 */
#include "hangar/ProfileScreen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Input.h"
#include "hangar/PilotName.h"
#include "hangar/ProfileScreenLayout.h"
#include "hangar/UserProfileStore.h"
#include "platform/base/GamePath.h"
#include "shell/BlankText.h"
#include "shell/CharacterProfiles.h"
#include "shell/CommandLine.h"
#include "shell/ConfigFile.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MenuInput.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/SaveNotice.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/Startup.h"
#include "shell/TextEntry.h"

ProfileScreenState profileScreen;

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2, kSoundError = 6;
constexpr int kForbiddenNameNotice = 129;
constexpr int kDamagedProfileNotice = 130;
// Counted in frameFactor units, like the glide time, so it does not depend on the frame rate.
constexpr float kDoubleClickTime = 20.0f;
constexpr float kGlideTime = 20.0f;
constexpr int kConnectStart = 101;

// A reference, so assigning a fresh state to s in profileScreenEnter resets the shared
// profileScreen itself.
ProfileScreenState& s = profileScreen;
UserProfileStore& store = userProfileStore;

void restartGrowAndPulse() {
    s.bars.growStep = 0;
    s.bars.growTimer = 0.0f;
    s.bars.pulse = 40.0f;
    s.bars.pulseDirection = -1;
}

void advanceGlide() {
    if (!s.glideOn) return;
    // Each frame covers a quarter of the remaining way at frameFactor 1: from 100 pixels off it
    // moves 25, then 18. Fractions are dropped, so the cursor can come to rest a few pixels short,
    // and the timer is what ends the glide.
    menuCursorX += static_cast<int>(static_cast<float>(s.glideX - menuCursorX) * frameFactor * 0.25f);
    menuCursorY += static_cast<int>(static_cast<float>(s.glideY - menuCursorY) * frameFactor * 0.25f);
    s.glideTime -= frameFactor;
    if (s.glideTime < 0.0f) s.glideOn = 0;
}

// The checks of a name whose entry has ended, in their order; every refusal sounds the error.
void checkPilotName() {
    if (isBlankText(editBuffer)) {
        playInterfaceSound(kSoundError);
        s.dialog = PROFILE_LIST;
    } else if (hasForbiddenNameChar(editBuffer)) {
        playInterfaceSound(kSoundError);
        s.dialog = PROFILE_LIST;
        showNotice(kForbiddenNameNotice);
    } else if (isDuplicatePilotName()) {
        playInterfaceSound(kSoundError);
        // The dialog stays PROFILE_NAME; the flag makes that case show the notice, after a new
        // opening, and not check the name again each frame.
        s.nameTaken = 1;
        panelBusy = 1;
    } else {
        s.dialog = PROFILE_CHARACTER;
        s.chosenCharacter = 0;
        resetCharacterBars();
        restartGrowAndPulse();
        panelBusy = 1;
    }
}
}  // namespace

void startCursorGlide(int x, int y) {
    s.glideOn = 1;
    s.glideX = x;
    s.glideY = y;
    s.glideTime = kGlideTime;
}

void resetCharacterBars() {
    // The shown heights are zeroed along with the targets so the bars start from nothing. refresh
    // then has the next list or character frame fetch the real targets.
    for (int k = 0; k < kCharacterCount; ++k) s.bars.target[k] = s.bars.shown[k] = 0.0f;
    s.bars.refresh = 1;
    s.bars.pulse = 40.0f;
    s.bars.pulseDirection = -1;
}

void setBarTargets(int character) {
    const bool known = character >= 0 && character < characterProfileCount;
    for (int k = 0; k < kCharacterCount; ++k)
        s.bars.target[k] = known ? static_cast<float>(characterProfiles[character].bonus[k]) + 50.0f : 0.0f;
    s.bars.refresh = 0;
}

int selectedCharacter() {
    if (store.selectedPilot < 0 || store.selectedPilot >= store.pilotCount) return -1;
    return store.pilotList[store.selectedPilot].character;
}

bool pilotListFull() { return store.pilotCount >= kPilotListCapacity; }

void profileScreenEnter() {
    s = ProfileScreenState{};
    upKeyRepeat = downKeyRepeat = 0.0f;
    cursorHidden = 0;
    store.listScrollTop = store.listCursorRow = store.selectedPilot = 0;
    store.readProfileList();
    store.selectedPilot = store.currentPilot;
    // Scrolls just far enough to show the current pilot: an index below kPilotRows leaves the list
    // at its top, while index kPilotRows scrolls by one and puts the cursor on the last row.
    store.listScrollTop = store.currentPilot - (kPilotRows - 1) > 0 ? store.currentPilot - (kPilotRows - 1) : 0;
    store.listCursorRow = store.currentPilot - store.listScrollTop;
    s.noPilot = store.pilotCount == 0;
    s.dialog = PROFILE_LIST;
    panelBusy = 1;
    resetCharacterBars();
    // Comes after the state reset and the list read, which is where a damaged file's name turns
    // up.
    if (!store.damagedProfileFile.empty()) reportDamagedProfile();
}

void reportDamagedProfile() {
    // The notice's line, then the file's name as far as the box holds it.
    showNotice(kDamagedProfileNotice);
    const size_t used = std::strlen(noticeText);
    // Appends behind the notice's own text; snprintf cuts a long file name to the space left and
    // keeps the terminator.
    std::snprintf(noticeText + used, sizeof noticeText - used, " %s", store.damagedProfileFile.c_str());
    // Emptied so the same file is not reported again on the next entry.
    store.damagedProfileFile.clear();
}

void profileScreenFrame() {
    // beginQuit just sets the flag; the quit is posted at the start of the next frame, before
    // anything is drawn.
    if (s.quitting) {
        postQuit(EXIT_QUIT);
        return;
    }
    processMenuTunnel();
    switch (s.dialog) {
        case PROFILE_LIST:
            if (s.doubleClickArmed) {
                s.doubleClickTimer += frameFactor;
                if (s.doubleClickTimer > kDoubleClickTime) s.doubleClickArmed = 0;
            }
            if (panelBusy) {
                drawPanelOpening(kListPanel.left, kListPanel.top, kListPanel.right, kListPanel.bottom);
                // drawPanelOpening can clear panelBusy, so this holds in the one frame where the
                // opening ends. With no pilots the name is asked for at once, unless a notice is
                // open, in which case nameAfterNotice puts it off until the notice closes.
                if (!panelBusy && s.noPilot) {
                    if (noticeOpen)
                        s.nameAfterNotice = 1;
                    else
                        askPilotName();
                }
            } else if (s.nameAfterNotice && !noticeOpen) {
                s.nameAfterNotice = 0;
                askPilotName();
                drawPilotListPanel();
            } else {
                // setBarTargets clears refresh, so the lookup runs once per change of selection
                // and not every frame.
                if (s.bars.refresh) setBarTargets(selectedCharacter());
                drawPilotListPanel();
            }
            break;
        case PROFILE_NAME:
            drawPilotListPanel();
            if (panelBusy) {
                drawDialogOpening();
                break;
            }
            // Tested before the entry state: typing has already ended here, and the check below
            // would otherwise refuse the same name every frame.
            if (s.nameTaken) {
                drawNameTakenNotice();
                break;
            }
            if (!textEntryActive) {
                // An entry that ends empty returns to the list without the error sound.
                if (editBuffer[0] == 0)
                    s.dialog = PROFILE_LIST;
                else
                    checkPilotName();
            }
            // Still drawn in the frame where the dialog has just changed; the new state takes over
            // in the next one.
            drawNameDialog();
            break;
        case PROFILE_DELETE:
        case PROFILE_QUIT:
            advanceGlide();
            drawPilotListPanel();
            if (panelBusy)
                drawDialogOpening();
            else
                drawConfirmDialog(s.dialog == PROFILE_DELETE ? kDeleteQuestionLine : kQuitQuestionLine);
            break;
        case PROFILE_LOAD:
            loadSelectedPilot();
            break;
        case PROFILE_CHARACTER:
            if (panelBusy) {
                drawDialogOpening();
            } else {
                if (s.bars.refresh) setBarTargets(s.chosenCharacter);
                drawCharacterDialog();
            }
            break;
        default:
            s.dialog = PROFILE_LIST;
            break;
    }
}

void askPilotName() {
    releaseKeyboard();
    // Must be set before PROFILE_NAME gets its first frame past the opening, or the emptied buffer
    // would read as a finished, empty entry and close the dialog.
    textEntryActive = 1;
    resetEditBuffer(kPilotNameLength);
    editFieldX = kNameField.x;
    editFieldY = kNameField.y;
    inputCooldown = 5.0f;
    s.dialog = PROFILE_NAME;
    panelBusy = 1;
    s.nameTaken = 0;
    openEditField(kPilotNameLength);
}

namespace {
void askConfirmation(int dialog) {
    playInterfaceSound(kSoundSelect);
    panelBusy = 1;
    s.dialog = dialog;
    s.confirmFocus = 0;
    // Moves the cursor to the answer that has the focus, point 0; advanceGlide carries it there
    // during the following frames.
    startCursorGlide(kConfirmFocusPoints[0].x, kConfirmFocusPoints[0].y);
}
}  // namespace

void askDeletePilot() { askConfirmation(PROFILE_DELETE); }
void askQuit() { askConfirmation(PROFILE_QUIT); }

int isDuplicatePilotName() {
    // Trims trailing spaces and control characters in editBuffer itself, so "Kim  " becomes "Kim"
    // for this comparison and for the name addPilot stores later.
    size_t n = std::strlen(editBuffer);
    while (n > 0 && static_cast<unsigned char>(editBuffer[n - 1]) <= 32) editBuffer[--n] = 0;
    // Folds ASCII letters alone; the bytes of Korean characters have the high bit set and pass
    // unchanged.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (int i = 0; i < store.pilotCount; ++i) {
        const char* name = store.pilotList[i].name;
        size_t k = 0;
        while (k < sizeof store.pilotList[i].name && name[k] && fold(name[k]) == fold(editBuffer[k])) ++k;
        // Both names must end at the same place: "Kim" against a typed "Kimi" stops at k 3 with an
        // "i" left over and is no match. The size test covers a stored name that fills its field.
        const bool nameEnds = k == sizeof store.pilotList[i].name || name[k] == 0;
        if (nameEnds && editBuffer[k] == 0) return 1;
    }
    // A profile file the scan left unlisted (a damaged one) is never written over by a new pilot.
    std::string fileName;
    return profileFileNameOf(editBuffer, fileName) && platform::gameFileExists(store.saveFolderPath() + "/" + fileName)
               ? 1
               : 0;
}

void movePilotSelection(int direction) {
    if (direction < 0) {
        // The cursor moves inside the visible rows first and the list scrolls once it is at the
        // edge. With top 3 and row 0, a step up gives top 2 and row 0, so pilot 2 is selected. At
        // the very top it returns without sound.
        if (store.listCursorRow > 0)
            --store.listCursorRow;
        else if (store.listScrollTop > 0)
            --store.listScrollTop;
        else
            return;
    } else {
        if (store.selectedPilot >= store.pilotCount - 1) return;
        if (store.listCursorRow < kPilotRows - 1)
            ++store.listCursorRow;
        else
            ++store.listScrollTop;
    }
    playInterfaceSound(kSoundMove);
    // Keeps the rule that the selected pilot is the scroll top plus the cursor row.
    store.selectedPilot = store.listScrollTop + store.listCursorRow;
    s.bars.refresh = 1;
}

void addPilot() {
    // Has to come first, because the new entry is written at index pilotCount, which is past the
    // last slot when the list is full.
    if (pilotListFull()) {
        playInterfaceSound(kSoundError);
        return;
    }
    PilotListEntry& e = store.pilotList[store.pilotCount];
    UserProfileStore::clearEntry(e);
    // Copies at most 63 bytes, leaving the field's last byte as clearEntry set it.
    std::memcpy(e.name, editBuffer, strnlen(editBuffer, sizeof e.name - 1));
    e.character = s.chosenCharacter;
    store.ensureSaveFolder();
    const int listedBefore = store.pilotCount;
    // Remembered so a failed creation can put the view back.
    const int top = store.listScrollTop, row = store.listCursorRow, selected = store.selectedPilot;
    store.listCursorRow = store.pilotCount;
    if (store.pilotCount + 1 < kPilotRows + 1) {
        // A short list is shown from its first entry, so the new pilot's row is its index.
        store.listScrollTop = 0;
        store.selectedPilot = store.pilotCount;
    } else {
        // The new pilot goes on the last visible row, with the kPilotRows - 1 pilots before it
        // above.
        store.listScrollTop = store.pilotCount - (kPilotRows - 1);
        store.listCursorRow = kPilotRows - 1;
        store.selectedPilot = store.pilotCount;
    }
    // The entry counts as listed while createProfileFile runs. If that fails, the count tells
    // whether the pilot was taken off again; the view is restored in that case, while a pilot that
    // is still listed stays selected.
    ++store.pilotCount;
    if (!store.createProfileFile() && store.pilotCount == listedBefore) {
        // Not listed after all: the list shows what it showed before the name was given.
        store.listScrollTop = top;
        store.listCursorRow = row;
        store.selectedPilot = selected;
    }
    resetCharacterBars();
}

void deletePilot() {
    const int chosen = store.selectedPilot;
    if (chosen < 0 || chosen >= store.pilotCount) return;
    // A failed deletion is tried once more. It runs before removeEntry, while the index still
    // stands for this pilot; the entry is removed whether or not the file went.
    if (!store.deleteProfileFile(chosen)) store.deleteProfileFile(chosen);
    // Taken before the removal changes the count.
    const bool lastPilot = store.pilotCount == 1;
    store.removeEntry(chosen);
    if (!store.writeProfileList()) showSaveFailure(kPilotListNotSavedLine, errno, store.listFilePath());
    if (!lastPilot) resetCharacterBars();
}

void beginQuit() {
    s.quitting = 1;
    s.dialog = PROFILE_LIST;
    cursorHidden = 1;  // the last frame shows nothing of the screen
}

void loadSelectedPilot() {
    // Set before the flag is tested, so a frame without a pending load simply falls back to the
    // list.
    s.dialog = PROFILE_LIST;
    if (!s.loadFlag) return;
    // Cleared at once so that one request loads one time.
    s.loadFlag = 0;
    GameConnectStep = quickLaunchMode == 1 ? kConnectStart : 0;
    store.loadProfile();
    screenState = nextScreenState = SCREEN_MAIN_MENU;
    setTunnelMode(TUNNEL_WIDEN_FORWARD);
    // Clearing the field first and copying at most its size less one keeps the name terminated;
    // with no valid current pilot it stays empty.
    std::memset(playerSettings.playerName, 0, sizeof playerSettings.playerName);
    if (store.currentPilot >= 0 && store.currentPilot < kPilotListCapacity)
        std::memcpy(playerSettings.playerName, store.pilotList[store.currentPilot].name,
                    strnlen(store.pilotList[store.currentPilot].name, sizeof playerSettings.playerName - 1));
    // Comes last so the saved settings carry the name just copied.
    saveConfig(dataFolder);
}
