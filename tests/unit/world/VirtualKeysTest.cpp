#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "world/VirtualKeys.h"

namespace {
namespace pin = platform::input;

void key(int scan, bool down) { pin::handleEvent(pin::makeKeyEvent(scan, down)); }
void button(int b, bool down) { pin::handleEvent(pin::makeButtonEvent(b, down)); }

class VirtualKeyInput : public ::testing::Test {
protected:
    void SetUp() override {
        pin::resetInput();
        resetVirtualKeyLatches();
    }
    void TearDown() override { pin::resetInput(); }
};
}  // namespace

// Each virtual key the battle modes name reaches the game window's key or button: down while
// held; a press and release between two questions, over passes of events in which nobody
// asked, reads as down once.
TEST_F(VirtualKeyInput, EveryNamedKeyIsDownWhileHeldAndOnceAfterAMissedTap) {
    struct Row {
        int vk;
        int scan;    // keyboard scan code, 0 for a mouse button
        int button;  // 1 left, 2 right, 3 middle
    } rows[] = {
        {'W', 17, 0},      {'S', 31, 0},      {'A', 30, 0},       {'D', 32, 0},       {'Q', 16, 0},
        {'E', 18, 0},      {'Z', 44, 0},      {'X', 45, 0},       {'1', 2, 0},        {'6', 7, 0},
        {VK_F1, 59, 0},    {VK_F1 + 5, 64, 0}, {VK_SPACE, 57, 0},  {VK_ESCAPE, 1, 0},  {VK_UP, 200, 0},
        {VK_DOWN, 208, 0}, {VK_LEFT, 203, 0}, {VK_RIGHT, 205, 0}, {VK_SHIFT, 42, 0},  {VK_SHIFT, 54, 0},
        {VK_CONTROL, 29, 0}, {VK_CONTROL, 157, 0}, {VK_RETURN, 156, 0}, {VK_LBUTTON, 0, 1}, {VK_RBUTTON, 0, 2},
        {VK_MBUTTON, 0, 3},
    };
    for (const Row& r : rows) {
        auto press = [&](bool down) { r.scan ? key(r.scan, down) : button(r.button, down); };
        EXPECT_EQ(isVirtualKeyDown(r.vk), 0) << r.vk;
        press(true);
        pin::beginEventPass();
        EXPECT_EQ(isVirtualKeyDown(r.vk), 1) << r.vk;
        EXPECT_EQ(isVirtualKeyDown(r.vk), 1) << r.vk << " held";
        press(false);
        pin::beginEventPass();
        EXPECT_EQ(isVirtualKeyDown(r.vk), 0) << r.vk << " released after it was seen";

        // The tap nobody saw: down, a pass, up, a pass.
        press(true);
        pin::beginEventPass();
        press(false);
        pin::beginEventPass();
        EXPECT_EQ(isVirtualKeyDown(r.vk), 1) << r.vk << " pressed since the last question";
        EXPECT_EQ(isVirtualKeyDown(r.vk), 0) << r.vk;
    }
    // Codes no key of the game has, and codes outside the table.
    for (int vk : {0, 0x07, 0xFF, -1, 256, 4096}) EXPECT_EQ(isVirtualKeyDown(vk), 0) << vk;
}

TEST_F(VirtualKeyInput, AMissedTapIsOnePressAndAPlayForgetsEarlierPresses) {
    key(57, true);
    pin::beginEventPass();
    key(57, false);
    pin::beginEventPass();
    EXPECT_EQ(isVirtualKeyPressed(VK_SPACE), 1);
    EXPECT_EQ(isVirtualKeyPressed(VK_SPACE), 0);

    // A key pressed before a play starts (the menus' ESCAPE) is not this play's press.
    key(1, true);
    key(1, false);
    pin::beginEventPass();
    forgetVirtualKeyPresses();
    EXPECT_EQ(isVirtualKeyPressed(VK_ESCAPE), 0);
    key(1, true);
    EXPECT_EQ(isVirtualKeyPressed(VK_ESCAPE), 1);
    key(1, false);
    // A reset of the devices does not make old presses new.
    key(1, true);
    key(1, false);
    pin::beginEventPass();
    EXPECT_EQ(isVirtualKeyDown(VK_ESCAPE), 1);
    pin::resetInput();
    EXPECT_EQ(isVirtualKeyDown(VK_ESCAPE), 0);
}

TEST_F(VirtualKeyInput, TheCursorIsAPointMovedByTheMouseAndSetByTheGame) {
    moveCursor(320, 240);
    pin::handleEvent(pin::makeMotionEvent(15, -5));
    pin::handleEvent(pin::makeMotionEvent(3, 2));
    const pin::CursorPoint p = readCursor();
    EXPECT_EQ(p.x, 338);
    EXPECT_EQ(p.y, 237);
    EXPECT_EQ(cursorPoint.x, 338);
    EXPECT_EQ(cursorPoint.y, 237);
    // Without a mouse device, and after the focus came back, motion still moves it.
    pin::handleEvent(pin::makeFocusEvent(false));
    pin::handleEvent(pin::makeFocusEvent(true));
    pin::handleEvent(pin::makeMotionEvent(-8, 0));
    EXPECT_EQ(readCursor().x, 330);
    moveCursor(10, 20);
    EXPECT_EQ(readCursor().x, 10);
    EXPECT_EQ(readCursor().y, 20);
}
