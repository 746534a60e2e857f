/*
 * Runs the skirmish stage select as a small state machine on stageSelect.phase: entering starts
 * the flight in, arrival opens the panel, and leaving starts the flight back, which ends in the
 * main menu. Choosing a stage fills gameSettings and leaves the same way, with gameStarting set.
 * Mouse and keys act only while the panel is open and idle, and the new-stage note takes their
 * input until it is dismissed.
 */
#include "screens/StageSelect.h"

#include <algorithm>
#include <cstring>

#include "engine/Input.h"
#include "screens/CylinderInstances.h"
#include "screens/PanelFlight.h"
#include "screens/StartFade.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/SkirmishInfo.h"
#include "world/GameSettings.h"

StageSelectState stageSelect;

namespace {
constexpr int kSoundTunnelIn = 4, kSoundMove = 2;
constexpr int kSkirmishOrigin = 3;
constexpr int kHostRole = 1;

StageSelectState& s = stageSelect;

bool canGoBack() { return s.shownStage > 0; }
// Both limits count. With a progress of 3, the player can go on from stage 2 to 3 but no further,
// and a larger progress still stops at lastShownStage.
bool canGoOn() { return s.shownStage < skirmishProgressNow() && s.shownStage < lastShownStage(); }

void previous() {
    if (canGoBack()) selectStageBy(s.shownStage - 1);
}
void next() {
    if (canGoOn()) selectStageBy(s.shownStage + 1);
}

// Phase 2 alone is not enough: it also holds while the panel opens and after the screen has handed
// over, which ended marks with -1.
bool inputTaken() { return s.phase == 2 && !panelBusy && s.ended == 0; }

// Two keys held while a third is pressed: every stage opens.
bool unlockChord() { return isKeyDown(keys.leftControl) && isKeyDown(keys.leftShift) && isKeyPressed(keys.letters['U' - 'A']); }
}  // namespace

void setRememberedSkirmishProgress(int progress) {
    // Storing the progress as already seen keeps stageSelectScreenEnter from raising the note
    // until the progress grows beyond it.
    s.rememberedProgress = progress;
    s.newStageNotice = 0;
}

int skirmishProgressNow() { return askHook(shellHooks.skirmishProgress); }

// With 15 skirmish rows but 12 maps this is min(14, 14, 11) = 11. An empty table would give -1,
// which is raised to 0, so callers that index the tables still check their bounds.
int lastShownStage() { return std::max(0, std::min({kLastSkirmishStage, skirmishCount - 1, mapCount - 1})); }

void stageSelectScreenEnter() {
    placeMenuCamera(kPanelRestEye, kPanelRestTarget);
    s.panel = {40, 10, 600, 460};
    setRect(s.buttons[STAGE_SELECT], 190, 412, 310, 444);
    setRect(s.buttons[STAGE_BACK], 330, 412, 450, 444);
    setRect(s.buttons[STAGE_PREVIOUS], 192, 86, 248, 126);
    setRect(s.buttons[STAGE_NEXT], 392, 86, 448, 126);
    s.phase = 1;
    screenState = enteredScreenState = nextScreenState = SCREEN_SKIRMISH;
    s.tunnelDrawn = 1;
    s.ended = 0;
    const int progress = skirmishProgressNow();
    // Opens on the newest stage the player has reached, held within the stages that can be shown.
    s.shownStage = std::clamp(progress, 0, lastShownStage());
    s.reloadPreview = 1;
    playInterfaceSound(kSoundTunnelIn);
    s.newStageNotice = 0;
    // The note is due once per gain: the new progress is remembered right away, so entering again
    // does not repeat it.
    if (s.rememberedProgress < progress) {
        s.newStageNotice = 1;
        s.rememberedProgress = progress;
    }
}

void stageSelectScreenFrame() {
    if (s.tunnelDrawn) processMenuTunnel();
    if (s.phase != 2) stageSelectScreenBackdrop();
    if (s.phase == 1) {
        if (flyOutToPanel()) {
            s.phase = 2;
            s.tunnelDrawn = 0;
            // The opening animation plays first; while panelBusy is set, inputTaken refuses all
            // input and the frame draws only the opening.
            panelBusy = 1;
        }
        return;
    }
    if (s.phase == 0) {
        s.tunnelDrawn = 1;
        if (flyBackFromPanel()) {
            // Phase 2 with ended at -1 is the resting state after the hand-over: no flight runs,
            // no panel is drawn and no input is taken until the next enter.
            s.phase = 2;
            if (gameStarting) startFadeAlpha = 0.0f;
            s.ended = -1;
            screenState = enteredScreenState = nextScreenState = SCREEN_MAIN_MENU;
            menuTime = 0.0f;
        }
        return;
    }
    if (panelBusy) {
        drawPanelOpening(s.panel.left, s.panel.top, s.panel.right, s.panel.bottom);
    } else if (s.ended == 0) {
        if (s.newStageNotice)
            drawNewStageNotice();
        else
            drawStageSelectPanel();
    }
}

void stageSelectScreenLeave() {
    s.phase = 0;
    playInterfaceSound(kSoundTunnelIn);
    startPanelFlightBack();
}

void selectStageBy(int stage) {
    // Callers check the range first; this function stores the stage as given. The reload flag
    // makes the next draw look up the new preview.
    s.shownStage = stage;
    s.reloadPreview = 1;
    playInterfaceSound(kSoundMove);
}

void chooseStage() {
    const int stage = s.shownStage;
    // The stage indexes both skirmishRows and mapInfo below, so it must lie within both tables;
    // otherwise nothing changes and the screen stays.
    if (stage < 0 || stage >= skirmishCount || stage >= mapCount) return;
    const SkirmishRow& row = skirmishRows[stage];
    gameSettings.map = stage;
    std::memset(gameSettings.title, 0, sizeof gameSettings.title);
    // The field was zeroed just above and at most its size less one is copied, so the title stays
    // terminated.
    std::memcpy(gameSettings.title, mapInfo[stage].name, strnlen(mapInfo[stage].name, sizeof gameSettings.title - 1));
    gameSettings.useCustomMaps = 0;
    gameSettings.gameType = row.value[SKIRMISH_GAME_TYPE];
    gameSettings.fragLimit = row.value[SKIRMISH_FRAG_LIMIT];
    gameSettings.timeLimit = row.value[SKIRMISH_TIME_LIMIT];
    stageSelectScreenLeave();
    // Set while the flight back has only begun; stageSelectScreenFrame reads it on arrival to
    // reset startFadeAlpha.
    gameStarting = 1;
    gameStartRole = kHostRole;
    GameOrigin = kSkirmishOrigin;
}

int stageSelectButtonAt(int x, int y) {
    for (int i = 0; i < 4; ++i) {
        const Rect& r = s.buttons[i];
        // All four edges belong to the button. The index returned is the StageSelectButton value,
        // since the rectangles are stored in that order.
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
    }
    return -1;
}

void stageSelectScreenMouse() {
    if (!inputTaken()) return;
    if (s.newStageNotice) {
        // The press that dismisses the note is used up, so it cannot also hit a button beneath it.
        if (leftClick) s.newStageNotice = 0;
        return;
    }
    if (rightClick) {
        stageSelectScreenLeave();
        return;
    }
    if (!leftClick) return;
    switch (stageSelectButtonAt(menuCursorX, menuCursorY)) {
    case STAGE_SELECT: chooseStage(); break;
    case STAGE_BACK: stageSelectScreenLeave(); break;
    case STAGE_PREVIOUS: previous(); break;
    case STAGE_NEXT: next(); break;
    default: break;
    }
}

void stageSelectScreenKeys() {
    if (!inputTaken()) return;
    if (s.newStageNotice) {
        if (isKeyPressed(keys.escape) || isKeyPressed(keys.enter)) s.newStageNotice = 0;
        return;
    }
    bool rightAtEnd = false;
    if (isKeyPressed(keys.escape)) {
        stageSelectScreenLeave();
    } else if (isKeyPressed(keys.letters['O' - 'A'])) {
        chooseStage();
    } else if (isKeyPressed(keys.letters['C' - 'A'])) {
        stageSelectScreenLeave();
    } else if (isKeyPressed(keys.left)) {
        previous();
    } else if (isKeyPressed(keys.right)) {
        // Read before next() moves, so stepping onto the last stage does not count; only a press
        // of right while already there keeps the chord from being tested.
        rightAtEnd = s.shownStage >= kLastSkirmishStage;
        next();
    }
    if (!rightAtEnd && unlockChord()) callHook(shellHooks.setSkirmishProgress, kAllStagesOpen);
}

const char* stageOrdinal(int stage) {
    switch (stage) {
    case 0: return "ST ";
    case 1: return "ND ";
    case 2: return "RD ";
    // Stages end at 14, shown as 15, so 11 to 13 rightly fall here and numbers such as 21 do not
    // occur.
    default: return "TH ";
    }
}

int skirmishListCount(int stage, bool red) {
    if (stage < 0 || stage >= skirmishCount) return 0;
    // The clamp to 0 to 8 keeps loops over the list within the character columns that
    // skirmishCharacter accepts.
    return std::clamp(skirmishRows[stage].value[red ? SKIRMISH_RED_COUNT : SKIRMISH_BLUE_COUNT], 0, kSkirmishListMax);
}

int skirmishCharacter(int stage, bool red, int i) {
    if (stage < 0 || stage >= skirmishCount || i < 0 || i >= kSkirmishListMax) return -1;
    return skirmishRows[stage].value[(red ? SKIRMISH_RED_CHARACTERS : SKIRMISH_BLUE_CHARACTERS) + i];
}
