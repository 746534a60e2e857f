#include "shell/InterfaceHooks.h"

#include "shell/KitPanels.h"
#include "shell/MenuInput.h"
#include "shell/ShellHooks.h"
#include "shell/TextEntry.h"

namespace {
void drawOpenEditField() { drawEditField(editFieldX, editFieldY); }
void clearEditMask() { editMasked = 0; }

// A screen change that ends an open entry takes its control along, so no typing is collected
// (and no input method composes) behind the menus.
void endEntryByScreenChange() {
    destroyEditField();
    resetKeyInput();
}
}  // namespace

void installInterfaceHooks() {
    shellHooks.handleMenuKeys = handleMenuKeys;
    shellHooks.dispatchMouseInput = dispatchMouseInput;
    shellHooks.pollMenuMouse = pollMenuMouse;
    shellHooks.drawNoticeBox = drawNoticeBox;
    shellHooks.drawEditField = drawOpenEditField;
    shellHooks.drawMouseCursor = drawMouseCursor;
    shellHooks.syncEditBuffer = syncEditBuffer;
    shellHooks.resetKeyInput = endEntryByScreenChange;
    shellHooks.destroyEditField = destroyEditField;
    shellHooks.clearEditMask = clearEditMask;
}
