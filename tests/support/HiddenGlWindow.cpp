#include "tests/support/HiddenGlWindow.h"

#include "engine/GL.h"
#include "engine/GlWindow.h"

using namespace qgl;

bool openHiddenGlWindow(int projectionKind) {
    releaseDevice(nullptr);
    resetState();
    glWindowReset();
    if (initDevice(nullptr, 640, 480, 16, 1) != 1) return false;
    static int handle;
    glWindowInit("Qorv Console", 640, 480, 16, 16, 0, &handle, nullptr);
    glWindowSetProjectionBy(projectionKind, 1.0f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void closeHiddenGlWindow() {
    releaseDevice(nullptr);
    glWindowReset();
    resetState();
}
