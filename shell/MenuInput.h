#pragma once

// Menu input, polled once per menu frame: first the mouse, then the keyboard, each handed to
// the active screen's handler (or to the notice box while it is open).
void handleMenuKeys();
void dispatchMouseInput();
void pollMenuMouse();
void noticeKeys();
void noticeMouse();
