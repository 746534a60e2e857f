#pragma once
#include <gtest/gtest.h>

#include "engine/GlWindow.h"
#include "engine/Input.h"
#include "engine/MathFunction.h"
#include "net/SessionMessages.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "shell/DefaultKeys.h"
#include "shell/MenuMouse.h"
#include "shell/SettingsRecords.h"
#include "tests/support/RecordingGl.h"
#include "tests/unit/world/WorldTestSupport.h"

// A Console of its own game folder on the recording device and the recording sound sink, with
// the keyboard made and a key binding of one key per action the tests press.
class BattleConsole : public ConsoleWorld {
protected:
    void SetUp() override {
        ConsoleWorld::SetUp();
        initMathFunction();
        platform::input::resetInput();
        ASSERT_EQ(createKeyboard(), 1);
        setDefaultKeys();
        keyBindings = KeyBindings{};
        mouseSettings = MouseSettings{};
        glWindowResize(640, 480);
        glWindowSetFovBy(90.0f);
        sessionClosed = 0;
        menuCursorX = 320;
        menuCursorY = 240;
        leftClick = rightClick = 0;
        make();
    }
    void TearDown() override {
        releaseKeyboard();
        platform::input::resetInput();
        ConsoleWorld::TearDown();
    }

    // Binds an action to one key (its second key stays empty).
    static void bind(KeyAction action, int code) { keyBindings.keys[2 * action] = code; }
    static void key(int scanCode, bool down) {
        platform::input::handleEvent(platform::input::makeKeyEvent(scanCode, down));
    }
    static void releaseAllKeys() {
        for (int code = 1; code < 250; ++code)
            if (platform::input::isKeyHeld(code)) key(code, false);
    }

    RecordingGl gl;
};
