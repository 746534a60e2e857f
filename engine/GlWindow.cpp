/*
 * Runs the program's window: opens one or takes one over from the caller, makes a render device
 * for its own, and sets the projection. What it knows is kept in the single state win.
 * glWindowInit comes first; for its own window it sends GLWINDOW_CREATE through glWindowProc,
 * which makes the device, and GLWINDOW_CLOSE later undoes both. A resize or a new window marks the
 * projection as unset, so the next glWindowSetProjectionBy rebuilds it. glWindowReset closes an
 * own window and restores the starting values.
 */
#include "engine/GlWindow.h"

#include <cstdio>

#include "engine/ClassTag.h"
#include "engine/GL.h"
#include "platform/render/Display.h"

using namespace qgl;

namespace {
struct GlWindowState {
    char name[256];
    void* window;
    void* deviceContext;
    int width, height;
    int colorBits;
    int fullScreen;
    bool desktopKnown;
    int desktopWidth, desktopHeight, desktopBits;
    bool modeChanged;
    bool initialised;  // a window of its own exists
    int projectionMode;
    float fov, nearPlane, farPlane;
};

GlWindowState startState() {
    GlWindowState s{};
    s.projectionMode = -1;
    s.fov = 90.0f;
    s.nearPlane = 100.0f;
    s.farPlane = 1000000.0f;
    return s;
}

GlWindowState win = startState();
}  // namespace

void* glWindowInit(const char* name, int width, int height, int colorBits, int reserved, int fullScreen,
                   void* window, void* deviceContext) {
    if (win.initialised) {
        errorMessage("glWindow duplicate initialization - glWindowInit()");
        return nullptr;
    }
    std::snprintf(win.name, sizeof win.name, "%s", name ? name : "");
    win.colorBits = colorBits;
    win.fullScreen = fullScreen;
    win.width = width;
    win.height = height;
    // A window from the caller leaves initialised false: it is never destroyed here, and no device
    // is made for it in this call.
    if (window || deviceContext) {
        win.window = window;
        win.deviceContext = deviceContext;
        glWindowResize(width, height);
    } else {
        if (win.fullScreen && !setDisplayModeBy(width, height, colorBits)) {
            errorMessage("glWindow full screen mode failed, window mode will be initiated - glWindowInit()");
            win.fullScreen = 0;
        }
        void* own = platform::render::createOwnWindow(win.name, width, height, win.fullScreen != 0);
        if (!own) {
            errorMessage("glWindow window handle initializing failed - glWindowInit()");
            return nullptr;
        }
        win.window = own;
        // Set before the create message, because its failure path clears window and initialised
        // again.
        win.initialised = true;
        glWindowProc(own, GLWINDOW_CREATE, 0, 0);
        if (!win.window) return nullptr;  // its device could not be made
    }
    glWindowSetDefaultState();
    win.projectionMode = -1;
    return win.window;
}

int glWindowResize(int width, int height) {
    win.width = width;
    win.height = height;
    glViewport(0, 0, width, height);
    win.projectionMode = -1;
    if (win.fullScreen && !setDisplayModeBy(width, height, win.colorBits)) return 0;
    return 1;
}

// The display mode itself is never switched: the device's target is scaled into the window,
// so a full screen of any size shows the game. Only a display that cannot be read fails.
int setDisplayModeBy(int width, int height, int colorBits) {
    // The desktop is read again on each call until a differing mode has been asked for; from then
    // on the stored size is kept.
    if (!win.modeChanged || !win.desktopKnown) {
        int w = 0, h = 0, bits = 0;
        if (!platform::render::readDesktopMode(&w, &h, &bits)) {
            errorMessage("glWindow ChangeDisplaySettings() failed - setDisplayModeBy()");
            return 0;
        }
        win.desktopWidth = w;
        win.desktopHeight = h;
        win.desktopBits = bits;
        win.desktopKnown = true;
    }
    // A colorBits of 0 accepts whatever depth the desktop has.
    if (win.desktopWidth == width && win.desktopHeight == height && (colorBits == 0 || colorBits == win.desktopBits))
        return 1;
    win.modeChanged = true;
    return 1;
}

void glWindowSetDefaultState() {
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<float>(GL_MODULATE));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_FOG_HINT, GL_NICEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_FOG);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
}

int glWindowGetWidth() { return win.width; }
int glWindowGetHeight() { return win.height; }
void glWindowSwapBuffers() { presentFrame(); }

void glWindowSetProjectionBy(int mode, float widthFactor) {
    // Every call clears the current matrix, even when the projection is kept. A full run ends by
    // selecting the modelview matrix, so later calls clear that one unless the matrix mode was
    // changed in between.
    glLoadIdentity();
    // A new field of view or widthFactor under the same mode takes effect only after the mode
    // changes or glWindowResize runs.
    if (mode == win.projectionMode) return;
    win.projectionMode = mode;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At 640 x 480 with factor 1, mode 0 spans 0..640 by 0..480 and mode 1 gets an aspect of 1.33.
    // Another mode leaves an identity projection and the depth test as it was.
    float width = static_cast<float>(win.width) * widthFactor;
    if (mode == 0) {
        gluOrtho2D(0.0, width, 0.0, win.height);
        glDisable(GL_DEPTH_TEST);
    } else if (mode == 1) {
        gluPerspective(win.fov, width / static_cast<float>(win.height), win.nearPlane, win.farPlane);
        glEnable(GL_DEPTH_TEST);
    }
    glMatrixMode(GL_MODELVIEW);
}

float glWindowGetFov() { return win.fov; }
void glWindowSetFovBy(float degrees) { win.fov = degrees; }
float glWindowGetNear() { return win.nearPlane; }
float glWindowGetFar() { return win.farPlane; }

long glWindowProc(void* window, unsigned message, unsigned long wParam, long lParam) {
    switch (message) {
        case GLWINDOW_CREATE:
            platform::render::hideCursor();
            if (!initDevice(window, win.width, win.height, 16, win.fullScreen)) {
                platform::render::postQuitEvent();
                platform::render::destroyOwnWindow(static_cast<SDL_Window*>(window));
                win.window = nullptr;
                win.initialised = false;
            }
            return 0;
        case GLWINDOW_DESTROY:
            releaseDevice(window);
            win.deviceContext = nullptr;
            platform::render::postQuitEvent();
            return 0;
        case GLWINDOW_SIZE:
            // Width is the low 16 bits and height the next 16: 0x01E00280 is 640 x 480.
            glWindowResize(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
            return 0;
        case GLWINDOW_PAINT:
            return 0;
        case GLWINDOW_CLOSE:
            // The window goes, and with it what was made for it.
            glWindowProc(window, GLWINDOW_DESTROY, 0, 0);
            // The device was released just above, while its window still existed. A caller's
            // window is left for the caller to destroy.
            if (win.initialised && window == win.window) {
                platform::render::destroyOwnWindow(static_cast<SDL_Window*>(window));
                win.window = nullptr;
                win.initialised = false;
            }
            return 0;
        default:
            return 0;
    }
}

void glWindowReset() {
    // Must come before the state is replaced, as the close needs the window handle and the
    // initialised flag.
    if (win.initialised && win.window) glWindowProc(win.window, GLWINDOW_CLOSE, 0, 0);
    win = startState();
}
