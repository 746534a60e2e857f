#pragma once
#include <SDL.h>

// The SDL side of the input layer: the window's event pump hands every event here, and
// scripted input is turned into SDL events with the same tables.
namespace platform::input {

// The window whose pointer the input holds or lets go (null when it closes).
void attachWindow(SDL_Window* window);
// Updates keys, buttons, motion, wheel and focus from one event; others are ignored.
void handleEvent(const SDL_Event& event);
// Called before each pass of events: a key tapped within the last pass is released now.
void beginEventPass();

// Scan code of the game (0 when SDL's key has none) and back (SDL_SCANCODE_UNKNOWN).
int scanCodeFromSdl(SDL_Scancode scancode);
SDL_Scancode sdlFromScanCode(int scanCode);

// Events as the devices would produce them, for input scripts and tests.
SDL_Event makeKeyEvent(int scanCode, bool down);
SDL_Event makeMotionEvent(int dx, int dy);
SDL_Event makeButtonEvent(int button, bool down);  // 1 left, 2 right, 3 middle
SDL_Event makeWheelEvent(int notches);             // positive away from the user
SDL_Event makeFocusEvent(bool gained);

}  // namespace platform::input
