// When the input layer holds the pointer of a window: only while the game steers by the mouse
// and the window has the focus, and only while there is a mouse.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"

namespace pin = platform::input;

TEST(PointerHold, OnlyWhileTheGameSteersAndTheWindowHasTheFocus) {
    struct Step {
        const char* what;
        std::function<void()> act;
        bool held;
    };
    const std::vector<Step> steps = {
        {"the mouse of the menus", [] { pin::createMouse(); }, false},
        {"a battle steers", [] { pin::steerByMouse(true); }, true},
        {"another window takes the focus", [] { pin::handleEvent(pin::makeFocusEvent(false)); }, false},
        {"the battle goes on without the focus", [] { pin::steerByMouse(true); }, false},
        {"the focus comes back", [] { pin::handleEvent(pin::makeFocusEvent(true)); }, true},
        {"back to the menus", [] { pin::steerByMouse(false); }, false},
        {"the next battle", [] { pin::steerByMouse(true); }, true},
        {"the mouse is released", [] { pin::releaseMouse(); }, false},
        {"a battle without a mouse", [] { pin::steerByMouse(true); }, false},
        {"the mouse again, in that battle", [] { pin::createMouse(); }, true},
    };
    pin::resetInput();
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(pin::pointerHeld(), s.held) << s.what;
    }
    pin::resetInput();
    EXPECT_FALSE(pin::pointerHeld());
}

// Without a window on the screen there is no pointer to follow.
TEST(PointerHold, NoWindowNoFreePointer) {
    pin::resetInput();
    pin::createMouse();
    pin::CursorPoint at{7, 9};
    EXPECT_FALSE(pin::freePointerPoint(at));
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 9);
    pin::resetInput();
}
