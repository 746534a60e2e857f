#pragma once

#include "platform/input/Input.h"

// Keys named by the Windows virtual-key codes the battle's fixed keys use (0x1B Escape,
// 'A'..'Z', '0'..'9', 0x70 F1, 0x25..0x28 the arrows, 0x01/0x02/0x04 the mouse buttons, ...).
enum VirtualKey : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_XBUTTON1 = 0x05,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_F1 = 0x70,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
};
inline constexpr int kVirtualKeyCount = 256;

// True while the key is held, or when it went down since the previous question about it (a
// press and release between two frames is not lost). Codes the game never names are never down.
// Only the game window's keyboard and mouse are read.
int isVirtualKeyDown(int virtualKey);
// True once per press: a latch per key, cleared while the key is up.
int isVirtualKeyPressed(int virtualKey);
// Every press so far taken as seen: a new play does not answer keys pressed before it.
void forgetVirtualKeyPresses();
// Every latch cleared and every press so far taken as seen (tests).
void resetVirtualKeyLatches();

// The cursor as a point of the game window, moved by the mouse: readCursor stores it in
// cursorPoint and returns it; moveCursor puts it elsewhere.
extern platform::input::CursorPoint cursorPoint;
platform::input::CursorPoint readCursor();
void moveCursor(int x, int y);
