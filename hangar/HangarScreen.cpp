/*
 * Runs a visit to the hangar as a sequence of phases kept in the shared hangar state. Entry resets
 * that state, places the camera by origin and loads the selection, then the camera flies in. Once
 * the phase is active, each frame draws the current tab over the preview, which is started only
 * after a notice has been on screen for a frame. Leaving commits the selection if asked, resets
 * the camera and tunnel values and starts the flight out.
 */
#include "hangar/HangarScreen.h"

#include <cstring>

#include "engine/Music.h"
#include "hangar/EquipmentPage.h"
#include "hangar/HangarPreview.h"
#include "hangar/PaintPage.h"
#include "hangar/SpecSheet.h"
#include "hangar/UnlockTables.h"
#include "hangar/UserProfileStore.h"
#include "screens/ArenaLobby.h"
#include "screens/CylinderInstances.h"
#include "screens/GameConnect.h"
#include "shell/CommandLine.h"
#include "shell/InterfaceSounds.h"
#include "shell/InterfaceText.h"
#include "shell/KitPanels.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"

HangarState hangar;
HangarLobbyLinks hangarLobbyLinks;

namespace {
constexpr int kSoundSelect = 0, kSoundTunnelIn = 4;
constexpr int kNoticeLine1 = 297, kNoticeLine2 = 298;
constexpr int kConnectHangar = 102, kConnectLeaving = 103;

HangarState& h = hangar;

void set3(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// Sets noticeShown, which lets the next active frame start the preview. The notice is therefore
// already drawn when that work begins.
void drawStartNotice() {
    beginHangar2D();
    shapeColor = RealColor{0.2f, 0.2f, 0.7f, 0.7f};
    drawRect(100, 200, 540, 280, 1);
    setTextColor(1.0f, 1.0f, 0.0f, 1.0f);
    drawTextMediumCentered(105, 220, 535, hangarText(kNoticeLine1));
    drawTextMediumCentered(105, 244, 535, hangarText(kNoticeLine2));
    h.noticeShown = 1;
}

void drawPartsTab() {
    if (h.previewReady) drawPartsPreview();
    // The indexes are wrapped before the spec sheet is drawn. A visit from the online lobby leaves
    // them as they are.
    if (h.origin != kHangarOriginOnlineLobby) wrapPartIndexes();
    if (!h.panelsHidden) {
        drawHangarTabBar();
        drawSpecSheet();
    }
}

void drawEquipmentTab() {
    if (h.previewReady) drawEquipmentPreview();
    if (!h.panelsHidden) {
        drawHangarTabBar();
        drawEquipmentPage();
    }
}

void drawPaintTab() {
    // Shares the Parts tab's preview, which also applies pending rebuilds and dirty paint, so a
    // colour edit shows in the same frame.
    if (h.previewReady) drawPartsPreview();
    if (!h.panelsHidden) {
        drawHangarTabBar();
        drawPaintPage();
    }
}
}  // namespace

// The origin has to be stored before the entry runs, because the entry picks the camera positions
// and the source of the loadout by it.
void enterHangarFrom(int origin, bool withSound) {
    if (withSound) playInterfaceSound(kSoundSelect);
    h.origin = origin;
    hangarScreenEnter();
}

void hangarScreenEnter() {
    h.panelsHidden = 0;
    equipment.equipSlot = 0;
    playMusicBy(kHangarMusicTrack);
    h.partsCategory = kSummaryCategory;
    h.paintPart = kSummaryCategory;
    h.tab = HANGAR_TAB_PARTS;
    // Both branches look along negative z at a target 100 units ahead. The online lobby's set is
    // the other one moved back by 1100, for example -1550 in place of -450.
    if (h.origin == kHangarOriginOnlineLobby) {
        set3(menuCameraPosition, 0.0f, 0.0f, -1550.0f);
        set3(menuCameraTarget, 0.0f, 0.0f, -1650.0f);
        set3(h.homeEye, 0.0f, 0.0f, -1000.0f);
        set3(h.homeTarget, 0.0f, 0.0f, -1100.0f);
    } else {
        set3(menuCameraPosition, 0.0f, 0.0f, -450.0f);
        set3(menuCameraTarget, 0.0f, 0.0f, -550.0f);
        set3(h.homeEye, 0.0f, 0.0f, 100.0f);
        set3(h.homeTarget, 0.0f, 0.0f, 0.0f);
    }
    // Copied after the branch so that the rest view is the one this origin has just chosen.
    std::memcpy(h.restEye, menuCameraPosition, sizeof h.restEye);
    std::memcpy(h.restTarget, menuCameraTarget, sizeof h.restTarget);
    h.panel = {10, 10, 630, 470};
    h.previewAngle = 0.0f;
    h.phase = HANGAR_FLYING_IN;
    screenState = enteredScreenState = nextScreenState = SCREEN_HANGAR;
    layoutPartsTab();
    layoutEquipmentTab();
    layoutPaintTab();
    buildUnlockLists();
    h.tunnelDrawn = 1;
    h.autoRotate = 1;
    h.rebuildPart = 1;
    // All four must start at 0: a leftover noticeShown would start the preview without its notice,
    // and a leftover previewStarted would keep it from starting.
    h.previewStarted = h.previewReady = h.noticeShown = h.leaving = 0;
    // The saved loadout or profile settings are brought in before restoreWorkingSelection, so that
    // the working copy is made from current values. An online lobby that installed no loader is
    // passed over.
    if (h.origin == kHangarOriginOnlineLobby) {
        if (hangarLobbyLinks.loadLadderLoadout) hangarLobbyLinks.loadLadderLoadout();
    } else {
        userProfileStore.applyProfileSettings();
    }
    restoreWorkingSelection();
    initHangarBackground();
    locateListPositions();
    playInterfaceSound(kSoundTunnelIn);
}

void hangarScreenFrame() {
    if (h.tunnelDrawn && h.origin != kHangarOriginArenaLobby) processMenuTunnel();
    if (h.phase != HANGAR_ACTIVE) {
        if (h.origin == kHangarOriginOnlineLobby)
            hangarScreenLadderBackdrop();
        else if (h.origin == kHangarOriginMainMenu)
            hangarScreenBackdrop();
    }
    flyHangarCamera();
    // The phase is tested again after the camera step, so a flight that ends in that step lets the
    // hangar draw in the same frame.
    if (h.phase != HANGAR_ACTIVE) return;
    // While a panel is opening, nothing below runs, so the start of the preview waits too.
    if (panelBusy) {
        drawPanelOpening(h.panel.left, h.panel.top, h.panel.right, h.panel.bottom);
        return;
    }
    // Runs once per visit, provided startHangarPreview sets previewStarted. The slots' items are
    // read right after it, before a tab or the load readout uses them.
    if (h.noticeShown && !h.previewStarted) {
        startHangarPreview();
        for (int slot = 0; slot < kEquipSlots; ++slot) readSlotItem(slot, slotItemId(slot));
    }
    if (!h.leaving) {
        followCategoryCamera();
        drawHangarBackground();
    }
    applySpecialItemEffects();
    switch (h.tab) {
    case HANGAR_TAB_PARTS: drawPartsTab(); break;
    case HANGAR_TAB_EQUIPMENT: drawEquipmentTab(); break;
    case HANGAR_TAB_PAINT: drawPaintTab(); break;
    default: break;
    }
    // Between started and ready neither branch applies: the notice is gone and there is no load to
    // show yet.
    if (h.previewReady)
        drawLoadReadout();
    else if (!h.previewStarted)
        drawStartNotice();
}

// A zero commit leaves without storing the selection. With commit set, the online lobby sends the
// mech setup, while the main menu and arena lobby commit locally. An unknown origin flies out
// without committing, whatever the argument.
void leaveHangar(int commit) {
    switch (h.origin) {
    case kHangarOriginMainMenu:
        restoreHangarHomeCamera();
        h.phase = HANGAR_FLYING_OUT;
        menuAspect = 0.1f;
        if (commit) commitHangarSelection();
        break;
    case kHangarOriginArenaLobby:
        h.phase = HANGAR_FLYING_OUT;
        menuAspect = 0.1f;
        arenaLobby.panel = ARENA_PLAYER_PANEL;
        if (commit) commitHangarSelection();
        break;
    case kHangarOriginOnlineLobby:
        restoreHangarHomeCamera();
        h.phase = HANGAR_FLYING_OUT;
        menuAspect = 0.1f;
        if (commit) sendMechSetup();
        break;
    default:
        h.phase = HANGAR_FLYING_OUT;
        break;
    }
    // Overwrites height and depth after any home camera restore above, so only x is kept from it.
    // The order must stay, or the restore would undo these values.
    menuCameraPosition[1] = 0.0f;
    menuCameraPosition[2] = 1600.0f;
    menuCameraTarget[1] = 0.0f;
    menuCameraTarget[2] = 0.0f;
    h.leaving = 1;
    tunnelPlateSize3 = 10.0f;
    tunnelPlateRate3 = 0.2f;
    tunnelPlateSize2 = 48.0f;
    tunnelPlateRate2 = -0.2f;
    playInterfaceSound(kSoundTunnelIn);
    playMusicBy(menuMusicTrack);
    // Only a quick launch waiting at the hangar step moves on; any other step is left alone.
    if (quickLaunchMode == 1 && GameConnectStep == kConnectHangar) GameConnectStep = kConnectLeaving;
}

void openPartsTab() { h.tab = HANGAR_TAB_PARTS; }

// Returns to the "all" choice each time, unlike openPartsTab, which keeps the last category.
void openPaintTab() {
    h.tab = HANGAR_TAB_PAINT;
    h.paintPart = kSummaryCategory;
}
