#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "platform/render/RenderDevice.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/HiddenGlWindow.h"

using namespace qgl;

namespace {
// The interface on the real OpenGL device with a hidden window of its own, in the 2D
// projection of interface drawing.
class GLOpenGl : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(openHiddenGlWindow(0)); }
    void TearDown() override { closeHiddenGlWindow(); }

    // Pixel of the frame by window coordinates, origin top left.
    std::uint16_t at(int x, int y) {
        if (frame.empty()) {
            EXPECT_TRUE(currentDevice()->readFrame(frame));
        }
        return frame[static_cast<size_t>(y) * 640 + x];
    }

    std::vector<std::uint16_t> frame;
    ErrorCapture capture;
};
}  // namespace

TEST_F(GLOpenGl, ALineLoopThroughPixelCentresOutlinesExactlyThosePixels) {
    glColor3ub(255, 255, 255);
    // The 2D projection's origin is at the bottom left: window row r is y = 480 - r.
    glBegin(GL_LINE_LOOP);
    glVertex2i(10, 480 - 10);
    glVertex2i(19, 480 - 10);
    glVertex2i(19, 480 - 19);
    glVertex2i(10, 480 - 19);
    glEnd();
    int lit = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x) {
            bool edge = (x == 10 || x == 19 || y == 10 || y == 19) && x >= 10 && x <= 19 && y >= 10 && y <= 19;
            EXPECT_EQ(at(x, y), edge ? 0xFFFFu : 0u) << x << "," << y;
            lit += at(x, y) != 0;
        }
    EXPECT_EQ(lit, 36);
}

TEST_F(GLOpenGl, AQuadCoversThePixelsFromItsTopLeftCornerToBeforeItsBottomRight) {
    glColor3ub(255, 255, 255);
    glBegin(GL_QUADS);
    glVertex2i(0, 480 - 0);
    glVertex2i(10, 480 - 0);
    glVertex2i(10, 480 - 10);
    glVertex2i(0, 480 - 10);
    glEnd();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(at(i, 0), i < 10 ? 0xFFFFu : 0u) << i;
        EXPECT_EQ(at(0, i), i < 10 ? 0xFFFFu : 0u) << i;
    }
}

TEST_F(GLOpenGl, ATexturedQuadIsModulatedByTheVertexColour) {
    // 2 x 2 texture: white, red / green, blue, drawn over 64 x 64 pixels.
    const GLubyte texels[16] = {255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<float>(GL_NEAREST));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<float>(GL_NEAREST));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<float>(GL_CLAMP));
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glColor4ub(255, 255, 0, 255);  // yellow keeps red and green, drops blue
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(100, 480 - 100);
    glTexCoord2f(1, 0);
    glVertex2i(164, 480 - 100);
    glTexCoord2f(1, 1);
    glVertex2i(164, 480 - 164);
    glTexCoord2f(0, 1);
    glVertex2i(100, 480 - 164);
    glEnd();
    EXPECT_EQ(at(110, 110), 0xFFE0u);  // white x yellow
    EXPECT_EQ(at(150, 110), 0xF800u);  // red
    EXPECT_EQ(at(110, 150), 0x07E0u);  // green
    EXPECT_EQ(at(150, 150), 0x0000u);  // blue x yellow
    EXPECT_TRUE(capture.boxes().empty());

    glDisable(GL_TEXTURE_2D);  // untextured: the vertex colour alone
    glBegin(GL_TRIANGLES);
    glVertex2i(300, 480 - 300);
    glVertex2i(340, 480 - 300);
    glVertex2i(300, 480 - 340);
    glEnd();
    frame.clear();
    EXPECT_EQ(at(305, 305), 0xFFE0u);
}

TEST_F(GLOpenGl, TheWorldsPerspectiveKeepsTheNearerSurfaceInFront) {
    glWindowSetProjectionBy(1, 1.0f);
    glColor3ub(0, 255, 0);
    glBegin(GL_TRIANGLES);  // near, drawn first
    glVertex3f(-1000, -1000, -2000);
    glVertex3f(1000, -1000, -2000);
    glVertex3f(0, 1000, -2000);
    glEnd();
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);  // far, larger
    glVertex3f(-500000, -500000, -100000);
    glVertex3f(500000, -500000, -100000);
    glVertex3f(500000, 500000, -100000);
    glVertex3f(-500000, 500000, -100000);
    glEnd();
    EXPECT_EQ(at(320, 240), 0x07E0u);
    EXPECT_EQ(at(5, 5), 0xF800u);
}

TEST_F(GLOpenGl, BlendingMixesBySourceAlpha) {
    glColor3ub(0, 0, 255);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(640, 0);
    glVertex2i(640, 480);
    glVertex2i(0, 480);
    glEnd();
    glColor4ub(255, 0, 0, 64);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(640, 0);
    glVertex2i(640, 480);
    glVertex2i(0, 480);
    glEnd();
    std::uint16_t p = at(320, 240);
    int r = (p >> 11) & 31, b = p & 31;
    EXPECT_NEAR(r, 31 * 64 / 255, 1);
    EXPECT_NEAR(b, 31 * 191 / 255, 1);
}

TEST_F(GLOpenGl, BackFaceCullingWithCounterClockwiseFrontDropsClockwiseFaces) {
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glColor3ub(255, 255, 255);
    glBegin(GL_TRIANGLES);
    // Counter-clockwise as seen (y grows upward in the 2D projection): kept.
    glVertex2i(100, 100);
    glVertex2i(200, 100);
    glVertex2i(100, 200);
    // Clockwise: dropped.
    glVertex2i(300, 100);
    glVertex2i(300, 200);
    glVertex2i(400, 100);
    glEnd();
    EXPECT_EQ(at(110, 480 - 110), 0xFFFFu);
    EXPECT_EQ(at(310, 480 - 110), 0u);
}
