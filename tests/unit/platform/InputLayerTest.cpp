/*
 * Feeds made-up SDL events to the input layer and reads the result back through its keyboard,
 * mouse and cursor calls. The layer's state is shared by the whole process, so each test that
 * sends events resets it before and after. The usual order is reset, create the devices, handle
 * events, then read; beginEventPass() marks where one pass of events ends and the next starts.
 * Keys are named by the layer's own scan codes, such as 1 for Escape and 28 for Return, not by
 * SDL's numbers.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"

namespace pin = platform::input;

TEST(InputLayer, ScanCodesOfTheKeysTheGameNames) {
    struct Case {
        SDL_Scancode sdl;
        int code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_1, 2},         {SDL_SCANCODE_0, 11},     {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_LCTRL, 29},   {SDL_SCANCODE_A, 30},        {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F10, 68},     {SDL_SCANCODE_F11, 87},      {SDL_SCANCODE_F12, 88},   {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RCTRL, 157},  {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_RALT, 184}, {SDL_SCANCODE_HOME, 199},
        {SDL_SCANCODE_UP, 200},     {SDL_SCANCODE_PAGEUP, 201},  {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},   {SDL_SCANCODE_DELETE, 211},  {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_APPLICATION, 221},
    };
    // Checking both directions means that no two of these keys may share a code. Code 0 and SDL's
    // unknown key stand for each other, and a code without a key, even a negative one, gives the
    // unknown key.
    for (const auto& c : cases) {
        EXPECT_EQ(pin::scanCodeFromSdl(c.sdl), c.code) << SDL_GetScancodeName(c.sdl);
        EXPECT_EQ(pin::sdlFromScanCode(c.code), c.sdl) << c.code;
    }
    EXPECT_EQ(pin::scanCodeFromSdl(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(pin::sdlFromScanCode(0), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(pin::sdlFromScanCode(250), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(pin::sdlFromScanCode(-3), SDL_SCANCODE_UNKNOWN);
}

TEST(InputLayer, EveryMappedCodeComesBackFromItsScriptedEvent) {
    pin::resetInput();
    pin::createKeyboard();
    std::set<int> seen;
    for (int code = 1; code < 250; ++code) {
        // The codes have gaps; a gap has no SDL key from which an event could be made.
        if (pin::sdlFromScanCode(code) == SDL_SCANCODE_UNKNOWN) continue;
        seen.insert(code);
        pin::handleEvent(pin::makeKeyEvent(code, true));
        uint8_t keys[pin::kKeyStateSize];
        ASSERT_EQ(pin::readKeyboard(keys), pin::ReadResult::ok);
        // The high bit marks a pressed key. The whole array is compared, so a press that also sets
        // a second code fails here.
        for (int k = 0; k < pin::kKeyStateSize; ++k) EXPECT_EQ((keys[k] & 0x80) != 0, k == code) << code << " " << k;
        // Without this release the key would still be down when the next code is checked.
        pin::handleEvent(pin::makeKeyEvent(code, false));
    }
    // Keeps the loop from passing with nothing tested, which would happen if every code came back
    // as unknown.
    EXPECT_TRUE(seen.count(1) && seen.count(200));
    pin::resetInput();
}

TEST(InputLayer, WheelInNotchesOfOneHundredTwenty) {
    pin::resetInput();
    pin::createMouse();
    pin::handleEvent(pin::makeWheelEvent(1));
    pin::handleEvent(pin::makeWheelEvent(-3));
    SDL_Event flipped = pin::makeWheelEvent(1);
    // A flipped wheel reports the opposite sign, so this notch counts as -1. The sum is 1 - 3 - 1
    // = -3 notches, and -3 times 120 gives -360.
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    pin::handleEvent(flipped);
    pin::MouseReading r;
    ASSERT_EQ(pin::readMouse(r), pin::ReadResult::ok);
    EXPECT_EQ(r.wheel, -360);
    // Reading takes the collected wheel movement with it, so a second read without new events
    // gives 0.
    ASSERT_EQ(pin::readMouse(r), pin::ReadResult::ok);
    EXPECT_EQ(r.wheel, 0);
    pin::resetInput();
}

TEST(InputLayer, FocusLossDropsEverythingHeld) {
    pin::resetInput();
    pin::createKeyboard();
    pin::createMouse();
    pin::handleEvent(pin::makeKeyEvent(1, true));
    pin::handleEvent(pin::makeButtonEvent(1, true));
    // No release events follow, as the window would not receive them; the loss of focus itself
    // must let go of the key and the button. Neither device can be acquired until focus returns.
    pin::handleEvent(pin::makeFocusEvent(false));
    EXPECT_FALSE(pin::isKeyHeld(1));
    EXPECT_FALSE(pin::acquireKeyboard());
    EXPECT_FALSE(pin::acquireMouse());
    pin::handleEvent(pin::makeFocusEvent(true));
    EXPECT_TRUE(pin::acquireKeyboard());
    pin::MouseReading r;
    EXPECT_TRUE(pin::acquireMouse());
    ASSERT_EQ(pin::readMouse(r), pin::ReadResult::ok);
    EXPECT_EQ(r.buttons[0], 0);
    pin::resetInput();
}

namespace {
// What one read shows of the key or the left button.
bool keyRead(int code) {
    uint8_t keys[pin::kKeyStateSize];
    // A read that fails also gives false. Each call counts as one read, and that matters: once a
    // press has been read, a release in the same pass takes effect at once.
    return pin::readKeyboard(keys) == pin::ReadResult::ok && (keys[code] & 0x80) != 0;
}
bool buttonRead() {
    pin::MouseReading r;
    return pin::readMouse(r) == pin::ReadResult::ok && (r.buttons[0] & 0x80) != 0;
}
}  // namespace

// A press and release that come in one pass of events read as held for that pass, as a key
// held for one frame; a held key reads as it is at every read.
TEST(InputLayer, ATapWithinOnePassReadsAsHeldForThatPass) {
    struct Step {
        const char* what;
        bool down, up;  // events of this pass, down first
        int reads;      // reads in the pass after its events
        bool shown;     // what those reads show
    };
    // Each row is a list of passes played in order on freshly reset devices.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"tap", {{"down and up", true, true, 2, true}, {"next pass", false, false, 1, false}}},
        // As a key held for one frame that nobody reads, it is not replayed later.
        {"tap in a pass nobody reads", {{"down and up", true, true, 0, false}, {"next pass", false, false, 1, false}}},
        {"held", {{"down", true, false, 1, true}, {"still", false, false, 1, true}, {"up", false, true, 1, false}}},
        {"held, released in a later pass", {{"down", true, false, 0, false}, {"up", false, true, 1, false}}},
        {"tap, then pressed again", {{"down and up", true, true, 1, true}, {"down", true, false, 1, true}}},
    };
    // Within one pass, a release after a read has seen the key is at once.
    pin::resetInput();
    pin::createKeyboard();
    pin::beginEventPass();
    pin::handleEvent(pin::makeKeyEvent(28, true));
    EXPECT_TRUE(keyRead(28));
    pin::handleEvent(pin::makeKeyEvent(28, false));
    EXPECT_FALSE(keyRead(28));
    for (const Case& c : cases) {
        // The same steps run once with the Return key and once with the left mouse button, since
        // both have to follow the same rule.
        for (bool mouse : {false, true}) {
            // Some rows end with the key still down, so the state must be cleared before the next
            // run.
            pin::resetInput();
            pin::createKeyboard();
            pin::createMouse();
            for (const Step& s : c.steps) {
                // Starting a pass also ends a tap kept from the pass before, whether or not anyone
                // read it.
                pin::beginEventPass();
                if (s.down) pin::handleEvent(mouse ? pin::makeButtonEvent(1, true) : pin::makeKeyEvent(28, true));
                if (s.up) pin::handleEvent(mouse ? pin::makeButtonEvent(1, false) : pin::makeKeyEvent(28, false));
                for (int i = 0; i < s.reads; ++i)
                    EXPECT_EQ(mouse ? buttonRead() : keyRead(28), s.shown)
                        << c.name << (mouse ? " (button)" : " (key)") << ": " << s.what << ", read " << i + 1;
            }
        }
    }
    pin::resetInput();
}

TEST(InputLayer, TapsMadeWhileTheKeyboardWasReleasedAreNotReplayed) {
    pin::resetInput();
    pin::createKeyboard();
    pin::releaseKeyboard();  // a text entry has the typing
    pin::beginEventPass();
    pin::handleEvent(pin::makeKeyEvent(28, true));
    pin::handleEvent(pin::makeKeyEvent(28, false));
    pin::handleEvent(pin::makeKeyEvent(1, true));  // still held when the keyboard comes back
    // The keyboard comes back with the keys as they are now and not with what happened meanwhile:
    // 28 went down and up again, while 1 is still down.
    pin::createKeyboard();
    EXPECT_FALSE(keyRead(28));
    EXPECT_TRUE(keyRead(1));
    pin::resetInput();
}

// The cursor point follows the motion and stays inside the window the motion belongs to.
TEST(InputLayer, TheCursorStaysInsideTheWindowOfItsMotion) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The window is 200 by 100, so the cursor may range from 0 to 199 across and from 0 to 99
    // down.
    SDL_Window* window = SDL_CreateWindow("cursor", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    pin::resetInput();
    struct Case {
        int dx, dy;
        int x, y;
    } cases[] = {{30, 20, 130, 70}, {500, 0, 199, 70}, {-1000, -1000, 0, 0}, {5, 99, 5, 99}, {0, 1, 5, 99}};
    // The steps build on each other from this point: 100 + 30 gives 130, then 130 + 500 is cut to
    // 199, and -1000 is cut to 0. The last step would reach row 100 and stays at 99.
    pin::setCursorPosition(100, 50);
    for (const Case& c : cases) {
        SDL_Event e = pin::makeMotionEvent(c.dx, c.dy);
        // The limits come from the window named in the event, so the event must carry the ID of
        // this one.
        e.motion.windowID = SDL_GetWindowID(window);
        pin::handleEvent(e);
        EXPECT_EQ(pin::cursorPosition().x, c.x) << c.dx << " " << c.dy;
        EXPECT_EQ(pin::cursorPosition().y, c.y) << c.dx << " " << c.dy;
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    pin::resetInput();
}
