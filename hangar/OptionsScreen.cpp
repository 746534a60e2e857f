/*
 * Runs the options screen as a menu plus three pages, steered by the current page and
 * optionsPageState. Choosing an item copies a settings record, then starts the camera flight; on
 * arrival the panel opening runs, and after it the page draws itself. Closing flies back and
 * returns to the menu. optionsScreenEnter has to run first, since it stores the views that both
 * flights aim for.
 */
#include "hangar/OptionsScreen.h"

#include <cmath>
#include <cstring>

#include "engine/Input.h"
#include "screens/CylinderInstances.h"
#include "screens/MenuAnimation.h"
#include "shell/DefaultKeys.h"
#include "shell/HitPolygons.h"
#include "shell/InterfaceSounds.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/TextTable.h"

OptionsScreenState optionsScreen;

// Indexed by the stored videoMode, so the order is fixed by that number and not by size: 512 x 384
// is mode 5.
const char* const videoModeLabels[kVideoModes] = {"640 x 480",   "800 x 600",   "1024 x 768", "1280 x 1024",
                                                  "1600 x 1200", "512 x 384",   "400 x 300",  "1152 x 864"};

namespace {
constexpr int kSoundSelect = 0;
constexpr int kDepthLabelLine = 431, kDetailLabelLine = 433, kSwitchLabelLine = 435;

OptionsScreenState& s = optionsScreen;

// A text line cut to the label's size, never between the two bytes of a Korean character.
void copyLabel(char (&label)[kOptionLabelSize], int line) {
    const char* text = textTable[line];
    int n = 0;
    while (n < kOptionLabelSize - 1 && text[n]) {
        const bool lead = static_cast<unsigned char>(text[n]) >= 0x80;
        // A pair must fit whole into the 49 bytes before the terminator: a lead byte at index 47
        // is copied with its partner, one at 48 ends the label there. A lead byte with no second
        // byte also ends it.
        if (lead && (n + 1 >= kOptionLabelSize - 1 || !text[n + 1])) break;
        n += lead ? 2 : 1;
    }
    std::memcpy(label, text, static_cast<size_t>(n));
    label[n] = '\0';
}

// Eye and target get the same z and the eye's y is 0, so the view runs across the menu's own axis.
void setPreset(int page, float eyeX, float targetX, float targetY, float z) {
    const float eye[3] = {eyeX, 0.0f, z};
    const float target[3] = {targetX, targetY, z};
    for (int i = 0; i < 3; ++i) {
        s.presetEye[page][i] = eye[i];
        s.presetTarget[page][i] = target[i];
    }
}

// The four values the flight moves: eye x and z, target x and y.
void easeCamera(const float eye[3], const float target[3], float rate) {
    // Each step covers a share of the distance left, so the flight slows down and needs
    // placeCamera to finish: toward -70 at rate 0.1, x goes from 0 to -7, then to -13.3.
    menuCameraPosition[0] += (eye[0] - menuCameraPosition[0]) * rate;
    menuCameraPosition[2] += (eye[2] - menuCameraPosition[2]) * rate;
    menuCameraTarget[0] += (target[0] - menuCameraTarget[0]) * rate;
    menuCameraTarget[1] += (target[1] - menuCameraTarget[1]) * rate;
}

void placeCamera(const float eye[3], const float target[3]) {
    for (int i = 0; i < 3; ++i) {
        menuCameraPosition[i] = eye[i];
        menuCameraTarget[i] = target[i];
    }
}

// The caller fills the working copy first.
void openPage(int page) {
    playInterfaceSound(kSoundSelect);
    s.page = page;
    optionsPageState = OPTIONS_OPENING;
    backdropFade = 0.7f;
    s.flash = {};
    // A page can be chosen while the cylinders still slide in. Ending the slide here lets the menu
    // be at rest when the page closes.
    optionsCylinderMoving = 0;
    optionsCylinderDepth = static_cast<float>(kOptionsMenuDepth);
}

void chooseMenuItem(int item) {
    switch (item) {
    case 0:
        openSoundPage();
        break;
    case 1:
        openVideoPage();
        break;
    case 2:
        openControlsPage();
        break;
    default:
        // The other items get this sound from openPage; going back opens no page, so it is played
        // here.
        playInterfaceSound(kSoundSelect);
        leaveOptionsScreen();
        break;
    }
}

// The menu takes input once the tunnel rests and no page is on its way.
bool menuTakesInput() { return TunnelMode == TUNNEL_IDLE && optionsPageState == OPTIONS_IDLE && !panelBusy; }

int letter(char c) { return keys.letters[c - 'A']; }
}  // namespace

void optionsScreenEnter() {
    s.page = PAGE_MENU;
    optionsPageState = OPTIONS_IDLE;
    optionsCylinderDepth = -1400.0f;
    optionsCylinderMoving = 1;
    // The views take their z from the current camera target, so they fit wherever the menu's
    // camera stands.
    const float z = menuCameraTarget[2];
    setPreset(PAGE_SOUND, 35.0f, -70.0f, 35.0f, z);
    setPreset(PAGE_VIDEO, 35.0f, -70.0f, -35.0f, z);
    setPreset(PAGE_CONTROLS, -35.0f, 70.0f, 35.0f, z);
    // The way back ends at the camera as it is now, so this must run while it still shows the
    // menu.
    for (int i = 0; i < 3; ++i) {
        s.returnEye[i] = menuCameraPosition[i];
        s.returnTarget[i] = menuCameraTarget[i];
    }
    restartMenuAnimation();
    s.highlight = {0, 1, 1, 1};
    s.dim = {0, 0.6f, 0.6f, 1};
    copyLabel(s.depthLabels[0], kDepthLabelLine);
    copyLabel(s.depthLabels[1], kDepthLabelLine + 1);
    copyLabel(s.detailLabels[0], kDetailLabelLine);
    copyLabel(s.detailLabels[1], kDetailLabelLine + 1);
    copyLabel(s.switchLabels[0], kSwitchLabelLine);
    copyLabel(s.switchLabels[1], kSwitchLabelLine + 1);
    s.flash = {};
    s.awaitingKey = 0;
}

void openSoundPage() {
    // A fresh copy at each opening is what discards the changes of an earlier cancel.
    s.soundWork = soundSettings;
    openPage(PAGE_SOUND);
}

void openVideoPage() {
    s.videoWork = videoSettings;
    // Stays untouched while videoWork is edited, so that apply can tell which settings really
    // changed.
    s.videoBefore = videoSettings;
    openPage(PAGE_VIDEO);
}

void openControlsPage() {
    s.controlsWork = {keyBindings, mouseSettings};
    s.controlsColumn = 0;
    s.controlsRow = -1;
    s.awaitingKey = 0;
    s.previewedCrosshair = -1;
    openPage(PAGE_CONTROLS);
}

// Nothing is copied back here; an apply has to update its record before calling this.
void closeOptionsPage() {
    s.awaitingKey = 0;
    optionsPageState = OPTIONS_CLOSING;
}

void leaveOptionsScreen() {
    setTunnelMode(TUNNEL_WIDEN_BACK);
    nextScreenState = SCREEN_MAIN_MENU;
    menuTime = 0.0f;
}

void moveOptionsCamera() {
    // A very long frame counts as one unit, which keeps rate at 1 or less so the camera cannot
    // overshoot: a factor of 10 arrives in one step, 12 moves a tenth of the way.
    const float factor = frameFactor > 10.0f ? 1.0f : frameFactor;
    const float rate = factor * 0.1f;
    if (optionsPageState == OPTIONS_OPENING) {
        if (s.page < PAGE_SOUND || s.page > PAGE_CONTROLS) return;
        easeCamera(s.presetEye[s.page], s.presetTarget[s.page], rate);
        // The page views have target x at 70 or -70, so one test serves both sides. The return
        // flight tests for nearly 0, which relies on the menu's target x being there.
        if (std::fabs(menuCameraTarget[0]) > 69.9f) {
            placeCamera(s.presetEye[s.page], s.presetTarget[s.page]);
            optionsPageState = OPTIONS_IDLE;
            // Set together with the idle state, so the panel opening comes before the page, and
            // the mouse and key handlers return while it is set.
            panelBusy = 1;
        }
    } else if (optionsPageState == OPTIONS_CLOSING) {
        easeCamera(s.returnEye, s.returnTarget, rate);
        if (std::fabs(menuCameraTarget[0]) < 0.1f) {
            placeCamera(s.returnEye, s.returnTarget);
            optionsPageState = OPTIONS_IDLE;
            s.page = PAGE_MENU;
        }
    }
}

void optionsScreenFrame() {
    processMenuTunnel();
    if (s.page == PAGE_MENU) {
        if (optionsCylinderMoving) {
            // Slides down from -1400 toward -1650, a tenth of the rest per frame unit: the first
            // step at factor 1 reaches -1425. It snaps once within 0.1.
            optionsCylinderDepth += (kOptionsMenuDepth - optionsCylinderDepth) * frameFactor * 0.1f;
            if (optionsCylinderDepth <= kOptionsMenuDepth + 0.1f) {
                optionsCylinderDepth = static_cast<float>(kOptionsMenuDepth);
                optionsCylinderMoving = 0;
            }
        }
        optionsScreenCylinder();
        return;
    }
    moveOptionsCamera();
    optionsScreenBackdrop();
    // The page is tested again because moveOptionsCamera may just have landed back on the menu.
    if (optionsPageState != OPTIONS_IDLE || s.page == PAGE_MENU) return;
    const Rect& panel = s.page == PAGE_SOUND ? kSoundPanel : s.page == PAGE_VIDEO ? kVideoPanel : kControlsPanel;
    if (panelBusy) {
        drawPanelOpening(panel.left, panel.top, panel.right, panel.bottom);
        return;
    }
    // Counts in frame units, so a flash of 5 lasts about five frames at factor 1.
    if (s.flash.timer > 0.0f) s.flash.timer -= frameFactor;
    switch (s.page) {
    case PAGE_SOUND:
        drawSoundPage();
        break;
    case PAGE_VIDEO:
        drawVideoPage();
        break;
    default:
        drawControlsPage();
        break;
    }
}

void optionsScreenMouse() {
    if (panelBusy) return;
    if (s.page == PAGE_MENU) {
        if (!menuTakesInput()) return;
        if (leftClick) {
            // The first polygon holding the cursor wins, and the return keeps a right click in the
            // same frame from leaving as well.
            for (int item = 0; item < 4; ++item)
                if (pointInPolygon(menuCursorX, menuCursorY, optionsMenuPolygons[item])) {
                    chooseMenuItem(item);
                    return;
                }
        }
        if (rightClick && tunnelSegmentCount > 0) {
            playInterfaceSound(kSoundSelect);
            leaveOptionsScreen();
        }
        return;
    }
    // Clicks are ignored while the camera is flying, so a page being closed cannot be changed or
    // applied by mouse.
    if (optionsPageState != OPTIONS_IDLE) return;
    switch (s.page) {
    case PAGE_SOUND:
        soundPageMouse();
        break;
    case PAGE_VIDEO:
        videoPageMouse();
        break;
    case PAGE_CONTROLS:
        controlsPageMouse();
        break;
    default:
        break;
    }
}

void optionsScreenKeys() {
    if (panelBusy) return;
    switch (s.page) {
    case PAGE_MENU:
    {
        if (!menuTakesInput()) return;
        // Every key is asked each frame, so that each one's press latch clears once it is up.
        const bool escape = isKeyPressed(keys.escape);
        const bool sound = isKeyPressed(letter('S')), video = isKeyPressed(letter('G'));
        const bool controls = isKeyPressed(letter('C')), back = isKeyPressed(letter('X'));
        // Leaves without the select sound, while X goes through chooseMenuItem and plays it. With
        // no tunnel segments, escape is passed over and the letters are still tried.
        if (escape && tunnelSegmentCount > 0)
            leaveOptionsScreen();
        else if (sound)
            openSoundPage();
        else if (video)
            openVideoPage();
        else if (controls)
            openControlsPage();
        else if (back)
            chooseMenuItem(3);
        break;
    }
    case PAGE_SOUND:
        soundPageKeys();
        break;
    case PAGE_VIDEO:
        videoPageKeys();
        break;
    case PAGE_CONTROLS:
        controlsPageKeys();
        break;
    default:
        break;
    }
}
