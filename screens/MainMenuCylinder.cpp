// The main menu's cylinder: the menu of its six choices, its fly-in after every tunnel flight
// and the "AUTOPLAY-F1" hint that blinks while nothing is hovered.
#include "engine/GL.h"
#include "screens/CylinderInstances.h"
#include "screens/DemoList.h"
#include "screens/MainMenu.h"
#include "shell/InterfaceText.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/MenuView.h"
#include "shell/ScreenState.h"

float mainMenuIdleTime = 0.0f;
float hintBlink = 0.0f;
float hintBlinkStep = 0.05f;

namespace {
constexpr float kRestDepth = -550.0f;
constexpr float kIdleBeforeHint = 120.0f;
constexpr int kIdleHintY = 464;

// Covers a tenth of the remaining distance per unit of frameFactor: from -300 the first step is
// 25, to -325, and the next 22.5. The steps keep shrinking, so the last 0.1 is snapped; the same
// test brings back an overshoot after a very long frame.
void flyIn() {
    if (mainMenuCylinderDepth <= -549.9f) {
        mainMenuCylinderDepth = kRestDepth;
        mainMenuCylinderMoving = 0;
    } else {
        mainMenuCylinderDepth -= (mainMenuCylinderDepth - kRestDepth) * frameFactor * 0.1f;
    }
}

void restartIdle() {
    mainMenuIdleTime = 0.0f;
    hintBlink = 0.0f;
    hintBlinkStep = 0.05f;
}

// At frameFactor 1 the blink climbs from 0 to 3 in about 60 frames, is set to 1 and falls to 0 in
// about 20. With the alpha capped at 1, the text fades in for 20 frames, stays full for 40 and
// fades out. Below 0 the idle clock restarts, so the next showing has to wait again.
void drawIdleHint() {
    hintBlink += hintBlinkStep * frameFactor;
    if (hintBlink > 3.0f) {
        hintBlink = 1.0f;
        hintBlinkStep = -0.05f;
    } else if (hintBlink < 0.0f) {
        hintBlink = 0.0f;
        hintBlinkStep = 0.05f;
        mainMenuIdleTime = 0.0f;
    }
    setProjection(2);
    qgl::glLoadIdentity();
    setColor(textColor, 1, 1, 1, hintBlink < 1.0f ? hintBlink : 1.0f);
    drawTextMediumCentered(0, kIdleHintY, 640, "AUTOPLAY-F1");
}
}  // namespace

void mainMenuCylinder() {
    const CylinderLayout& layout = cylinderLayoutOf(CYLINDER_MAIN_MENU);
    const int panel = cylinderPanelAt(layout, menuCursorX, menuCursorY);
    if (mainMenuCylinderMoving) flyIn();
    // Differs from panel only under the demo list: the pointer over a covered panel still counts
    // as activity, but nothing lights up and no hint is drawn.
    int lit = kNoPanel;
    if (panel == kNoPanel) {
        mainMenuIdleTime += frameFactor;
        menuAnimation.sweepActive = 0;
    } else if (demoListOpen) {
        // The list covers the menu: nothing under it lights up.
        menuAnimation.sweepActive = 0;
        restartIdle();
    } else {
        restartIdle();
        noteHoveredPanel(panel);
        lit = panel;
    }
    drawCylinderPasses(layout, lit);
    advanceMenuAnimation(layout.rule, frameFactor);
    if (lit != kNoPanel) {
        if (layout.hintGate()) drawCylinderHint(layout.firstHintLine + lit);
    } else if (panel == kNoPanel && TunnelMode == TUNNEL_IDLE && !demoListOpen && mainMenuIdleTime > kIdleBeforeHint) {
        drawIdleHint();
    }
}
