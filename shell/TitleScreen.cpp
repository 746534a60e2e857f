/*
 * Runs the title screen and connects the tunnel to the shell. A key or click only sets the break
 * going through startBreak; each runTitleScreen call then counts one step and the last one changes
 * the screen. installTitleScreens enters these functions in the handler table and the tunnel's
 * functions in shellHooks.
 */
#include "shell/TitleScreen.h"

#include <initializer_list>

#include "engine/Input.h"
#include "shell/DefaultKeys.h"
#include "shell/KitPanels.h"
#include "shell/LoadingScreen.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"

namespace {
void startBreak() {
    // Further presses during the break must not set the step back to 0.
    if (titleBreaking) return;
    titleBreaking = 1;
    titleBreakStep = 0;
}
}  // namespace

void runTitleScreen() {
    if (titleBreaking) {
        ++titleBreakStep;
        // The step is raised before the test, so the 19th call after the start changes the screen,
        // and that call still draws the title.
        if (titleBreakStep >= titleBreakFrames) {
            screenState = SCREEN_PROFILE;
            inputCooldown = 5;
        }
    }
    processMenuTunnel();
    drawTitle();
}

void titleKeys() {
    // Every key is asked, so that each one's press is used up in this frame.
    bool pressed = false;
    for (int key : {keys.enter, keys.space, keys.escape})
        if (isKeyPressed(key)) pressed = true;
    if (pressed) startBreak();
}

void titleMouse() {
    if (leftClick || rightClick) startBreak();
}

void installTitleScreens() {
    setScreenHandlers(SCREEN_LOADING, {nullptr, runLoadingScreen, nullptr, nullptr});
    setScreenHandlers(SCREEN_TITLE, {nullptr, runTitleScreen, titleKeys, titleMouse});
    shellHooks.setShortTunnelSegment = [](int on) { tunnelShortStep = on; };
    shellHooks.setLongTunnelSegment = [](int on) { tunnelLongStep = on; };
    shellHooks.freeTunnelNodes = freeTunnel;
    shellHooks.resetTunnel = [](int rebuild) {
        if (rebuild)
            rebuildTunnel();
        else
            resetTunnel();
    };
    shellHooks.startTunnel = startTunnelBy;
    // Read at each call, so the caller gets the mode of that moment.
    shellHooks.tunnelMode = [] { return TunnelMode; };
}
