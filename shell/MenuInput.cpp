#include "shell/MenuInput.h"

#include "engine/Input.h"
#include "platform/input/Input.h"
#include "shell/DefaultKeys.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/TextEntry.h"

float upKeyRepeat = 0.0f, downKeyRepeat = 0.0f;

namespace {
// The menu tunnel holds the screens' input back while it moves.
bool tunnelMoving() { return askHook(shellHooks.tunnelMode) != 0; }
}  // namespace

void handleMenuKeys() {
    if (textEntryActive) return;
    acquireKeyboard();
    if (tunnelMoving()) return;
    if (inputCooldown > 0) return;
    if (noticeOpen) {
        noticeKeys();
        return;
    }
    const ScreenHandlers* handlers = screenHandlersOf(screenState);
    if (handlers && handlers->keys) handlers->keys();
}

void dispatchMouseInput() {
    pollMenuMouse();
    if (tunnelMoving()) return;
    if (noticeOpen) {
        noticeMouse();
        return;
    }
    const ScreenHandlers* handlers = screenHandlersOf(screenState);
    if (handlers && handlers->mouse) handlers->mouse();
}

void pollMenuMouse() {
    // A battle steers by the mouse and holds the pointer; the menus of a window, and a stage's
    // loading (a joiner may wait there long for its host), let it go.
    const bool inGame = screenState == SCREEN_IN_GAME;
    platform::input::steerByMouse(inGame && askHook(shellHooks.isStageLoading) == 0);
    acquireMouse();
    readMouseState();
    int dx = mouseState.x, dy = mouseState.y;
    // A free pointer over the window carries the cursor where it is; its motion alone would
    // drift from it wherever the window is scaled, the pointer came back in elsewhere or the
    // game put the cursor somewhere itself.
    platform::input::CursorPoint at;
    if (platform::input::freePointerPoint(at)) {
        dx = at.x - menuCursorX;
        dy = at.y - menuCursorY;
    }
    applyMenuMouseRead(dx, dy, mouseState.z, mouseState.buttons, inGame);
}

namespace {
void closeNotice() {
    menuTime = 0;
    noticeOpen = 0;
}
}  // namespace

void noticeKeys() {
    const int closers[3] = {keys.enter, keys.space, keys.escape};
    for (int key : closers)
        if (isKeyPressed(key)) closeNotice();
}

void noticeMouse() {
    if (rightClick) closeNotice();
    if (leftClick) closeNotice();
}
