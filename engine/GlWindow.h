#pragma once

// The display window: its size, the field of view and depth planes, and the switch between
// the 2D projection of interface drawing (one unit a pixel, origin bottom left) and the
// perspective of the world. Sizes are the game's drawing size; the render device shows its
// 640 x 480 target scaled into whatever window the window layer made.

// Messages of a window that glWindowInit made itself (the system's numbers); SIZE carries
// the width in the low 16 bits of lParam and the height in the high 16 bits.
enum GlWindowMessage : unsigned {
    GLWINDOW_CREATE = 0x0001,
    GLWINDOW_DESTROY = 0x0002,
    GLWINDOW_SIZE = 0x0005,
    GLWINDOW_PAINT = 0x000F,
    GLWINDOW_CLOSE = 0x0010,
};

// Adopts the window (an SDL_Window*) or device context handed to it; with neither, makes a
// window of its own and its render device. Returns the window, or null on failure.
void* glWindowInit(const char* name, int width, int height, int colorBits, int reserved, int fullScreen,
                   void* window, void* deviceContext);
int glWindowResize(int width, int height);
int setDisplayModeBy(int width, int height, int colorBits);
void glWindowSetDefaultState();
int glWindowGetWidth();
int glWindowGetHeight();
void glWindowSwapBuffers();
// mode 0: 2D, width x factor by height; mode 1: perspective. Always resets the current matrix.
void glWindowSetProjectionBy(int mode, float widthFactor);
float glWindowGetFov();
void glWindowSetFovBy(float degrees);
float glWindowGetNear();
float glWindowGetFar();
long glWindowProc(void* window, unsigned message, unsigned long wParam, long lParam);

// Back to the start state (for tests); releases a window of its own.
void glWindowReset();
