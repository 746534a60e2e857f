#include "shell/MenuInput.h"

#include "engine/Input.h"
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
    acquireMouse();
    readMouseState();
    applyMenuMouseRead(mouseState.x, mouseState.y, mouseState.z, mouseState.buttons, screenState == SCREEN_IN_GAME);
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
