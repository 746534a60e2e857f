/*
 * Reads the desktop's mode, makes and destroys a borderless OpenGL window, and hides the cursor or
 * asks for the program's end, all through SDL.
 */
#include "platform/render/Display.h"

#include <SDL.h>

namespace platform::render {

bool holdOpenGlLibrary() {
    static bool held = false;
    // Only success is remembered, so a failed load is tried again at the next call.
    if (!held) held = SDL_GL_LoadLibrary(nullptr) == 0;
    return held;
}

bool readDesktopMode(int* width, int* height, int* bits) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    // Null outputs are skipped, and after a failure none has been written.
    if (width) *width = mode.w;
    if (height) *height = mode.h;
    if (bits) *bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    return true;
}

SDL_Window* createOwnWindow(const char* title, int width, int height, bool fullScreen) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    if (!holdOpenGlLibrary()) return nullptr;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
    // This kind of full screen takes the desktop's size and does not switch the display mode.
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(title ? title : "", 0, 0, width, height, flags);
    if (w) SDL_RaiseWindow(w);
    return w;
}

void destroyOwnWindow(SDL_Window* window) {
    if (window) SDL_DestroyWindow(window);
}

void hideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void postQuitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace platform::render
