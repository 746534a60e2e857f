#pragma once

struct SDL_Window;

// What the display window layer of the engine needs of the system when it runs on a window
// of its own (the game normally hands it the main window).
namespace platform::render {

// Loads the OpenGL library once for the rest of the process (video must be initialised).
// Unloading the driver with every window would leave its allocations unreachable.
bool holdOpenGlLibrary();
// The desktop's size and bits per pixel; false when no display can be read.
bool readDesktopMode(int* width, int* height, int* bits);
// A shown, focused OpenGL-capable window at (0, 0); full screen takes the desktop. Null on failure.
SDL_Window* createOwnWindow(const char* title, int width, int height, bool fullScreen);
void destroyOwnWindow(SDL_Window* window);
void hideCursor();
// Asks the program's event loop to end (a quit event).
void postQuitEvent();

}  // namespace platform::render
