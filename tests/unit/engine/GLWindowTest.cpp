/*
 * Runs the window layer's free functions against a recording device and checks the state and calls
 * that reach it. The layer keeps its size, field of view and last projection outside any object,
 * so each test builds a Window first to start from the defaults. glWindowInit then either adopts
 * the handle it is given or, when that is null, makes a window and device of its own. Projection
 * tests read the matrix back, which shows whether a call set it or left it alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"

using namespace qgl;
namespace pr = platform::render;

namespace {
// The reset on both sides keeps one test's size and projection out of the next. Because gl is a
// member, it exists before the constructor body runs and is destroyed after the destructor body,
// so both resets happen while the recording device is alive.
struct Window {
    Window() { glWindowReset(); }
    ~Window() { glWindowReset(); }
    RecordingGl gl;
};

int count(const pr::RecordingDevice& d, const std::string& line) {
    return static_cast<int>(std::count(d.calls().begin(), d.calls().end(), line));
}

void projection(float* m) { glGetFloatv(GL_PROJECTION_MATRIX, m); }

// A handle the window layer would pass; never dereferenced.
void* const mainWindow = reinterpret_cast<void*>(0x1000);
}  // namespace

TEST(GLWindow, StartValues) {
    Window w;
    EXPECT_EQ(glWindowGetFov(), 90.0f);
    EXPECT_EQ(glWindowGetNear(), 100.0f);
    EXPECT_EQ(glWindowGetFar(), 1000000.0f);
}

TEST(GLWindow, AdoptingAWindowSetsItsSizeViewportAndTheDefaultState) {
    Window w;
    EXPECT_EQ(glWindowInit("Qorv Console", 640, 480, 16, 16, 0, mainWindow, nullptr), mainWindow);
    EXPECT_EQ(glWindowGetWidth(), 640);
    EXPECT_EQ(glWindowGetHeight(), 480);
    const auto& s = w.gl.device.state();
    EXPECT_EQ(count(w.gl.device, "viewport 0 0 640 480 0 1"), 2);  // the device's, then the window's
    EXPECT_EQ(s.colorOp, pr::StageOp::Modulate);
    EXPECT_EQ(s.alphaOp, pr::StageOp::Modulate);
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blendSrc, pr::Blend::SrcAlpha);
    EXPECT_EQ(s.blendDst, pr::Blend::InvSrcAlpha);
    EXPECT_EQ(s.depthFunc, pr::Compare::LessEqual);
    EXPECT_TRUE(s.depthTest);
    EXPECT_FALSE(s.fog);
    EXPECT_EQ(s.cull, pr::Cull::None);
    EXPECT_EQ(s.fill, pr::Fill::Solid);
    EXPECT_EQ(s.texture, 0u);
    // Adopting never blocks a later call.
    EXPECT_EQ(glWindowInit("Qorv Console", 640, 480, 16, 16, 0, mainWindow, nullptr), mainWindow);
}

TEST(GLWindow, TheSameProjectionTwiceIsSetOnceButTheModelviewIsResetEachTime) {
    Window w;
    glWindowInit("Qorv Console", 640, 480, 16, 16, 0, mainWindow, nullptr);
    glWindowSetProjectionBy(0, 1.0f);
    EXPECT_FALSE(w.gl.device.state().depthTest);
    float ortho[16];
    projection(ortho);
    // The x scale is 2 / width. A y translation of -1 means the bottom edge lies at 0, not at the
    // centre.
    EXPECT_FLOAT_EQ(ortho[0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(ortho[13], -1.0f);
    EXPECT_EQ(currentMatrixMode(), GL_MODELVIEW);

    glTranslatef(5, 5, 5);
    glMatrixMode(GL_PROJECTION);
    glScalef(3, 3, 3);  // a change the second call must keep
    glMatrixMode(GL_MODELVIEW);
    // Turned on by hand after mode 0 turned it off: if the second call did more than reset the
    // modelview, the depth test would be off again below.
    glEnable(GL_DEPTH_TEST);
    glWindowSetProjectionBy(0, 1.0f);
    float m[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    projection(p);
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_FLOAT_EQ(p[0], 3.0f * 2.0f / 640.0f);
    EXPECT_TRUE(w.gl.device.state().depthTest);

    // The size is unchanged, yet a resize must still make the layer forget the projection it last
    // set; otherwise the scale by 3 would survive.
    glWindowResize(640, 480);  // the next call sets the projection again
    glWindowSetProjectionBy(0, 1.0f);
    projection(p);
    EXPECT_FLOAT_EQ(p[0], 2.0f / 640.0f);
}

TEST(GLWindow, PerspectiveUsesTheFieldOfViewAndTheWidthFactor) {
    Window w;
    glWindowInit("Qorv Console", 640, 480, 16, 16, 0, mainWindow, nullptr);
    glWindowSetFovBy(60.0f);
    glWindowSetProjectionBy(1, 1.0f);
    EXPECT_TRUE(w.gl.device.state().depthTest);
    float p[16];
    projection(p);
    // p already holds the layer's matrix, so the current projection can be overwritten to build
    // the expected one with the start values for near and far.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 640.0 / 480.0, 100.0, 1000000.0);
    float expected[16];
    projection(expected);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], expected[i]) << i;

    glWindowSetProjectionBy(0, 0.5f);
    projection(p);
    // The factor scales the width: 640 * 0.5 = 320 units across.
    EXPECT_FLOAT_EQ(p[0], 2.0f / 320.0f);
}

TEST(GLWindow, TheDesktopsOwnModeIsAcceptedWithoutAChange) {
    Window w;
    ErrorCapture capture;
    EXPECT_EQ(setDisplayModeBy(640, 480, 0), 1);
    EXPECT_TRUE(capture.reports().empty());
}

TEST(GLWindow, AWindowOfItsOwnGetsADeviceAndASecondInitIsRefused) {
    Window w;
    ErrorCapture capture;
    // The recording device itself stays alive inside w, so comparing addresses below proves that
    // the window got a different device.
    releaseDevice(nullptr);
    void* own = glWindowInit("qorv test", 640, 480, 16, 16, 0, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(currentDevice(), nullptr);
    EXPECT_NE(currentDevice(), &w.gl.device);
    EXPECT_EQ(glWindowInit("qorv test", 640, 480, 16, 16, 0, nullptr, nullptr), nullptr);
    ASSERT_EQ(capture.reports().size(), 1u);
    EXPECT_EQ(capture.reports()[0].message, "glWindow duplicate initialization - glWindowInit()");

    // The size message packs the height into the upper 16 bits and the width into the lower 16,
    // here 320 by 200.
    glWindowProc(own, GLWINDOW_SIZE, 0, (200L << 16) | 320L);
    EXPECT_EQ(glWindowGetWidth(), 320);
    EXPECT_EQ(glWindowGetHeight(), 200);
    glWindowProc(own, GLWINDOW_CLOSE, 0, 0);
    EXPECT_EQ(currentDevice(), nullptr);
}
