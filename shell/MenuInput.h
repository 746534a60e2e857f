#pragma once

// Menu input, polled once per menu frame: first the mouse, then the keyboard, each handed to
// the active screen's handler (or to the notice box while it is open).

// Frame units until a held Up or Down arrow moves a menu list again; 0 once the key is up.
extern float upKeyRepeat, downKeyRepeat;

void handleMenuKeys();
void dispatchMouseInput();
void pollMenuMouse();
void noticeKeys();
void noticeMouse();
