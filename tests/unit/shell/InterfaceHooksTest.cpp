/*
 * Installs the interface hooks, opens the notice and a text field through their globals, runs one
 * menu frame on a recording device and looks for the quads the overlays should leave. The glyph
 * cells and the clock are set up before the frame runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "shell/Clock.h"
#include "shell/GlyphCells.h"
#include "shell/InterfaceHooks.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/TextEntry.h"
#include "tests/support/RecordingGl.h"

// The menu frame reaches the kit's overlays through the shell's hooks.
TEST(InterfaceHooks, TheMenuFrameDrawsTheNoticeTheFieldAndTheCursor) {
    RecordingGl gl;
    // Starts from empty hooks, so that what is drawn comes from installInterfaceHooks; they are
    // emptied again at the end for later tests.
    shellHooks = ShellHooks{};
    installInterfaceHooks();
    initClock();
    buildAsciiGlyphCells();
    buildHangulGlyphCells();
    screenState = enteredScreenState = SCREEN_MAIN_MENU;
    GameConnectStep = 0;
    noticeOpen = 1;
    textEntryActive = 1;
    panelBusy = 0;
    std::strcpy(editBuffer, "ab");
    editLength = 2;
    editFieldX = 200;
    editFieldY = 300;
    menuCursorX = 50;
    menuCursorY = 60;
    runMenuFrame();

    // Takes the smallest x and largest y of a draw as its top left corner, because recorded y
    // grows upwards. The caret is expected at 200 + 2 * 8 = 216.
    auto hasQuadAt = [&](float left, float top) {
        return std::any_of(gl.device.draws().begin(), gl.device.draws().end(), [&](const auto& d) {
            float x = 1e9f, y = -1e9f;
            for (const auto& v : d.vertices) x = std::min(x, v.x), y = std::max(y, v.y);
            return x == left && 480 - y == top;
        });
    };
    EXPECT_TRUE(hasQuadAt(80, 200)) << "notice box";
    EXPECT_TRUE(hasQuadAt(216, 300)) << "caret after the two letters";
    EXPECT_TRUE(hasQuadAt(50, 60)) << "cursor";
    textEntryActive = 0;
    noticeOpen = 0;
    editBuffer[0] = 0;
    shellHooks = ShellHooks{};
}
