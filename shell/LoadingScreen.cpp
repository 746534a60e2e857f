/*
 * Carries out the loading phase within a single call of runLoadingScreen, which presents its own
 * frames as it goes. The loaders do a piece of work and then call advanceLoadingBar, which raises
 * loadingBarStep and redraws the picture with the longer bar. The calls add up to
 * loadingStepCount: 2 before the textures, 28 for them, 6 for the tables and 2 at the end, 38 in
 * all. After that the shared screen, tunnel and cursor state is set up for the title.
 */
#include "shell/LoadingScreen.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>

#include "engine/GL.h"
#include "engine/Input.h"
#include "engine/Music.h"
#include "shell/Clock.h"
#include "shell/DefaultKeys.h"
#include "shell/HitPolygons.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MenuInput.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/MenuView.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/TextEntry.h"

int loadingBarStep = 0;

namespace {
constexpr int kBarLeft = 20;
constexpr int kBarTop = 474;
constexpr int kBarBottom = 478;

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Keys and buttons held through the loading count as already seen, so that only a press
// made on the title starts its break.
void absorbHeldInput() {
    for (int key : {keys.enter, keys.space, keys.escape}) isKeyPressed(key);
    pollMenuMouse();
    leftClick = rightClick = middleClick = 0;
}
}  // namespace

LoadingBarColor loadingBarColorOf(int column) {
    const float i = static_cast<float>(column);
    // The factors are slightly uneven and can pass 1, so unit() clamps them. Column 100 gives red
    // 0.5 and blue 0.51, while column 199 would give blue 1.0149 and is held at 1.
    if (column < 200) return {unit(1.0f - 0.005f * i), 0.0f, unit(0.0051f * i)};
    if (column < 400) {
        const float j = i - 200.0f;
        return {0.0f, unit(0.005f * j), unit(1.0f - 0.005f * j)};
    }
    const float k = i - 400.0f;
    // Green stays clamped at 1 while red rises, so full yellow is reached at column 500 and holds
    // to the end of the bar.
    return {unit(0.01f * k), unit(1.0f + 0.01f * k), 0.0f};
}

void drawLoadingPicture() {
    using namespace qgl;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setProjection(2);
    glLoadIdentity();
    drawImage(160, 60, 480, 316, loadingPictureId);
}

void drawLoadingBar() {
    drawLoadingPicture();
    // The bar is drawn anew from its first column, since the clear in drawLoadingPicture has wiped
    // it. The last step gives 38 * 16 = 608 columns, from 20 to 628 on the 640 wide screen.
    const int columns = loadingBarStep * loadingBarColumnsPerStep;
    for (int i = 0; i < columns; ++i) {
        const LoadingBarColor c = loadingBarColorOf(i);
        shapeColor = {c.red, c.green, c.blue, 1.0f};
        drawRect(kBarLeft + i, kBarTop, kBarLeft + i + 1, kBarBottom, 1);
    }
    qgl::presentFrame();
}

void advanceLoadingBar() {
    ++loadingBarStep;
    drawLoadingBar();
}

void loadInterfaceTextures() {
    const InterfaceTextureStep* steps = interfaceTextureSteps();
    advanceLoadingBar();
    waitTicks(2);
    for (int s = 0; s < interfaceTextureStepCount; ++s) {
        for (const InterfaceTextureSlot& slot : steps[s].slots)
            if (slot.name) *slot.id = interfaceTextureIdBy(slot.name);
        advanceLoadingBar();
    }
}

void loadInterfaceTables() {
    std::memset(editHistory, 0, sizeof editHistory);
    fillInterfaceColors();
    advanceLoadingBar();
    waitTicks(2);
    for (void (*build)() : {buildMainMenuPolygons, buildOnlineMenuPolygons, buildArenaMenuPolygons,
                            buildOptionsMenuPolygons}) {
        build();
        advanceLoadingBar();
        waitTicks(2);
    }
    callHook(shellHooks.clearHostingAndSlots);
    advanceLoadingBar();
}

void runLoadingScreen() {
    titleBreaking = 0;
    titleBreakStep = 0;
    loadingBarStep = 0;
    // loadingPictureId has to be set before this point, because the texture steps do not include
    // the loading picture.
    drawLoadingPicture();
    qgl::presentFrame();
    textColor = {1, 0, 0, 1};
    advanceLoadingBar();
    waitTicks(5);
    resetTunnel();
    advanceLoadingBar();
    waitTicks(2);
    loadInterfaceTextures();
    loadInterfaceTables();
    advanceLoadingBar();
    advanceLoadingBar();

    titleBreaking = 0;
    screenState = enteredScreenState = SCREEN_TITLE;
    titleBreakStep = 0;
    TunnelMode = TUNNEL_IDLE;
    tunnelStep = 0;
    // The first flight arrives relative to the camera the title shows, so it is saved first.
    tunnelSaveCamera = 1;
    launchWarpTime = 0;
    absorbHeldInput();
    menuCursorX = 310;
    menuCursorY = 230;
    playMusicBy(menuMusicTrack);
    resetMenuFrameTiming();
}
