/*
 * Feeds made-up platform events into the input layer and checks what its key, button and wheel
 * queries answer. Keyboard queries see an event at once, while mouse and wheel answers change when
 * readMouseState is called, so mouse tests send events, poll, then ask. isKeyDown reports the
 * current state; isKeyPressed also keeps a latch per code, so asking is itself a change and the
 * order of the calls matters. Losing the focus drops both devices until they are acquired again.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"

namespace pin = platform::input;

namespace {
constexpr KeyCode kEscape = 1, kEnter = 28, kSpace = 57, kUp = 200;

class InputFixture : public ::testing::Test {
protected:
    // The platform layer is reset before the engine opens its devices, so no event or held key
    // from an earlier test is picked up. A failed assertion here makes the framework skip the test
    // body.
    void SetUp() override {
        pin::resetInput();
        ASSERT_EQ(initInput(), 1);
    }
    // Runs in the reverse order of SetUp: the engine lets go of its devices before the platform
    // state under them is reset.
    void TearDown() override {
        releaseInput();
        pin::resetInput();
    }
    static void key(KeyCode code, bool down) { pin::handleEvent(pin::makeKeyEvent(code, down)); }
    static void button(int b, bool down) { pin::handleEvent(pin::makeButtonEvent(b, down)); }
    static void wheel(int notches) { pin::handleEvent(pin::makeWheelEvent(notches)); }
    // One mouse poll, as the menu and battle frames do it.
    static void poll() {
        // The result is ignored on purpose: with no mouse, acquiring fails but the read that
        // follows still succeeds with a still mouse.
        acquireMouse();
        ASSERT_EQ(readMouseState(), 1);
    }
};
}  // namespace

TEST_F(InputFixture, HeldKeyIsPressedOnceUntilSeenUp) {
    for (KeyCode code : {kEscape, kEnter, kSpace, kUp}) {
        key(code, true);
        EXPECT_EQ(isKeyDown(code), 1) << code;
        EXPECT_EQ(isKeyPressed(code), 1) << code;
        EXPECT_EQ(isKeyPressed(code), 0) << code;
        EXPECT_EQ(isKeyPressed(code), 0) << code;
        EXPECT_EQ(isKeyDown(code), 1) << code;
        key(code, false);
        EXPECT_EQ(isKeyDown(code), 0) << code;
        // Asked while the key is up, which lets the latch clear; the press after it then counts as
        // new.
        EXPECT_EQ(isKeyPressed(code), 0) << code;
        key(code, true);
        EXPECT_EQ(isKeyPressed(code), 1) << code;
        key(code, false);
    }
}

TEST_F(InputFixture, ReleasedOrUnfocusedKeyboardHoldsNoKeys) {
    key(kSpace, true);
    EXPECT_EQ(isKeyPressed(kSpace), 1);
    releaseKeyboard();
    EXPECT_EQ(isKeyDown(kSpace), 0);
    EXPECT_EQ(isKeyPressed(kSpace), 0);
    // Created again, the latches start clear: the key still held counts as a new press.
    ASSERT_EQ(createKeyboard(), 1);
    EXPECT_EQ(isKeyPressed(kSpace), 1);

    pin::handleEvent(pin::makeFocusEvent(false));
    EXPECT_EQ(isKeyDown(kSpace), 0);
    pin::handleEvent(pin::makeFocusEvent(true));
    // Regaining the focus does not acquire the keyboard by itself. Without this call the next
    // query would find it lost and spend itself on acquiring it, as the next test shows.
    acquireKeyboard();
    EXPECT_EQ(isKeyDown(kSpace), 0);  // its release was never seen: it counts as up
    key(kEnter, true);
    EXPECT_EQ(isKeyDown(kEnter), 1);
}

TEST_F(InputFixture, LostKeyboardIsAcquiredAgainByTheNextTest) {
    key(kUp, true);
    pin::handleEvent(pin::makeFocusEvent(false));
    pin::handleEvent(pin::makeFocusEvent(true));
    // Sent after the focus is back but before the keyboard is acquired; the press is kept and
    // shows up in the second query.
    key(kUp, true);
    EXPECT_EQ(isKeyDown(kUp), 0);  // this test found the input lost
    EXPECT_EQ(isKeyDown(kUp), 1);
}

TEST_F(InputFixture, WheelCodesFromTheLastPoll) {
    // The value is the notch count with its sign turned: -2 notches give 2 and the down code, 1
    // notch gives -1 and the up code. The last row, with no movement, proves that the notch of the
    // poll before does not linger.
    struct Case {
        int notches;
        int value;
        int up, down;
    } cases[] = {{-2, 2, 0, 1}, {1, -1, 1, 0}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        wheel(c.notches);
        poll();
        EXPECT_EQ(mouseWheelValue, c.value) << c.notches;
        EXPECT_EQ(isKeyDown(kWheelUpCode), c.up) << c.notches;
        EXPECT_EQ(isKeyDown(kWheelDownCode), c.down) << c.notches;
    }
}

// Forward goes through the latch like a key, while backward skips it and answers 1 to each query
// until the next poll. Code that asks twice in one frame would therefore act twice on a backward
// turn.
TEST_F(InputFixture, WheelBackwardIsPressedOnEveryTestForwardOnce) {
    wheel(-2);  // -240
    poll();
    EXPECT_EQ(mouseState.z, -240);
    EXPECT_EQ(isKeyPressed(kWheelDownCode), 1);
    EXPECT_EQ(isKeyPressed(kWheelDownCode), 1);
    EXPECT_EQ(isKeyPressed(kWheelUpCode), 0);

    wheel(1);
    poll();
    EXPECT_EQ(isKeyPressed(kWheelUpCode), 1);
    EXPECT_EQ(isKeyPressed(kWheelUpCode), 0);
    poll();  // no movement: the latch clears
    EXPECT_EQ(isKeyPressed(kWheelUpCode), 0);
    wheel(1);
    poll();
    EXPECT_EQ(isKeyPressed(kWheelUpCode), 1);
}

TEST_F(InputFixture, HalfANotchIsNoWheelCode) {
    // The helper takes whole notches, so the fraction is written into the event by hand. One notch
    // counts 120, which makes half of one 60, too little for a wheel code.
    SDL_Event e = pin::makeWheelEvent(0);
    e.wheel.preciseY = 0.5f;  // +60
    pin::handleEvent(e);
    poll();
    EXPECT_EQ(mouseState.z, 60);
    EXPECT_EQ(isKeyDown(kWheelUpCode), 0);
    EXPECT_EQ(isKeyDown(kWheelDownCode), 0);
}

TEST_F(InputFixture, ClickIsReportedByThePollItHappenedIn) {
    button(1, true);
    poll();
    EXPECT_EQ(isKeyDown(kMouseLeftCode), 1);
    // Marks the change and not the state: it is 1 in the poll that finds the button newly down and
    // 0 in the next, though the button is still held.
    EXPECT_EQ(mouseButtonWentDown[0], 1);
    EXPECT_EQ(isKeyPressed(kMouseLeftCode), 1);
    EXPECT_EQ(isKeyPressed(kMouseLeftCode), 0);  // a second test in the same frame
    poll();                                      // still held: no new click
    EXPECT_EQ(mouseButtonWentDown[0], 0);
    EXPECT_EQ(isKeyPressed(kMouseLeftCode), 0);
    button(1, false);
    poll();
    EXPECT_EQ(isKeyDown(kMouseLeftCode), 0);
    button(2, true);
    button(3, true);
    poll();
    EXPECT_EQ(isKeyDown(kMouseRightCode), 1);
    EXPECT_EQ(isKeyDown(kMouseMiddleCode), 1);
    EXPECT_EQ(mouseButtonWentDown[1], 1);
    EXPECT_EQ(mouseButtonWentDown[2], 1);
}

// A caller asking once a frame sees a click whichever frame it falls on.
TEST_F(InputFixture, EveryClickIsSeenByACallerAskingOncePerFrame) {
    // Zero to three idle frames before the click move it to a different frame each time, so a
    // latch that needed some frames to settle would miss one of them.
    for (int idle = 0; idle < 4; ++idle) {
        for (int frame = 0; frame < idle; ++frame) {
            poll();
            EXPECT_EQ(isKeyPressed(kMouseLeftCode), 0) << idle;
        }
        button(1, true);
        poll();
        EXPECT_EQ(isKeyPressed(kMouseLeftCode), 1) << idle;
        // The release needs a poll of its own; without it the next round's press would look like
        // the same held button.
        button(1, false);
        poll();
        EXPECT_EQ(isKeyPressed(kMouseLeftCode), 0) << idle;
    }
}

TEST_F(InputFixture, MouseMovementIsRelativeToTheLastRead) {
    // Movements between two reads add up, 5 + 2 = 7 and -3 + 1 = -2, and reading them starts again
    // from zero.
    pin::handleEvent(pin::makeMotionEvent(5, -3));
    pin::handleEvent(pin::makeMotionEvent(2, 1));
    poll();
    EXPECT_EQ(mouseState.x, 7);
    EXPECT_EQ(mouseState.y, -2);
    poll();
    EXPECT_EQ(mouseState.x, 0);
    EXPECT_EQ(mouseState.y, 0);
}

TEST_F(InputFixture, NoMouseMeansNothingMovedOrPressed) {
    button(1, true);
    pin::handleEvent(pin::makeMotionEvent(5, 5));
    wheel(-1);
    releaseMouse();
    EXPECT_EQ(acquireMouse(), 0);
    // Having no mouse counts as a successful read of zeros. A mouse lost with the focus is
    // different: there the read returns 0.
    EXPECT_EQ(readMouseState(), 1);
    EXPECT_EQ(mouseState.x, 0);
    EXPECT_EQ(mouseState.z, 0);
    for (KeyCode code : {kMouseLeftCode, kMouseRightCode, kMouseMiddleCode, kWheelUpCode, kWheelDownCode})
        EXPECT_EQ(isKeyDown(code), 0) << code;
}

TEST_F(InputFixture, LostMouseReadsAsStillAndIsAcquiredAgain) {
    button(1, true);
    pin::handleEvent(pin::makeMotionEvent(4, 4));
    poll();
    EXPECT_EQ(mouseButtonDown[0], 1);
    pin::handleEvent(pin::makeFocusEvent(false));
    EXPECT_EQ(readMouseState(), 0);  // cannot be acquired without the focus
    // A failed read also clears the buttons, so one held when the focus went away does not stay
    // down.
    EXPECT_EQ(mouseButtonDown[0], 0);
    EXPECT_EQ(mouseState.x, 0);
    pin::handleEvent(pin::makeMotionEvent(9, 9));  // not recorded while unacquired
    pin::handleEvent(pin::makeFocusEvent(true));
    // The read acquires the lost mouse by itself, with no acquireMouse call before it.
    EXPECT_EQ(readMouseState(), 1);
    poll();
    EXPECT_EQ(mouseState.x, 0);
}

TEST_F(InputFixture, CodesOutsideTheSpaceAreNeverDown) {
    // One key is held so that the keyboard is not simply empty when the odd codes are asked for.
    key(kEscape, true);
    for (KeyCode code : {-1, 255, 256, 1000}) {
        EXPECT_EQ(isKeyDown(code), 0) << code;
        EXPECT_EQ(isKeyPressed(code), 0) << code;
    }
}
