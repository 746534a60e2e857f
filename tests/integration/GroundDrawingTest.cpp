#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/MathFunction.h"
#include "engine/ViewVolume.h"
#include "platform/render/RenderDevice.h"
#include "platform/window/FrameCapture.h"
#include "tests/support/DemoGameData.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/HiddenGlWindow.h"
#include "tests/support/TempDir.h"
#include "world/Console.h"

using namespace qgl;

namespace {

struct Rgb {
    int r, g, b;
    bool operator<(const Rgb& o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
};

// One band of rows of a 640 x 480 frame: its distinct colours and its mean.
struct Band {
    std::set<Rgb> colours;
    double r = 0, g = 0, b = 0;
};

Band bandOf(const std::vector<uint16_t>& frame, int firstRow, int lastRow) {
    Band band;
    int n = 0;
    for (int y = firstRow; y < lastRow; ++y)
        for (int x = 0; x < 640; ++x, ++n) {
            const uint16_t w = frame[size_t(y) * 640 + size_t(x)];
            const Rgb c{(w >> 11) * 255 / 31, ((w >> 5) & 63) * 255 / 63, (w & 31) * 255 / 31};
            band.colours.insert(c);
            band.r += c.r;
            band.g += c.g;
            band.b += c.b;
        }
    band.r /= n;
    band.g /= n;
    band.b /= n;
    return band;
}

double distance(const Band& a, double r, double g, double b) {
    return std::fabs(a.r - r) + std::fabs(a.g - g) + std::fabs(a.b - b);
}

// A Console on the assembled game folder, its data opened as start-up opens it, drawing on the
// real OpenGL device of a hidden window.
class GroundDrawing : public testing::Test {
protected:
    void SetUp() override {
        const char* game = std::getenv("QORV_GAME_DIR");
        ASSERT_NE(game, nullptr);
        cd = std::make_unique<ScopedChdir>(game);
        initMathFunction();
        ASSERT_TRUE(openHiddenGlWindow(1));
        ASSERT_EQ(terminationOf([&] { data = std::make_unique<DemoGameData>(); }), "");
        ASSERT_EQ(terminationOf([&] { console = std::make_unique<Console>(); }), "");
    }
    void TearDown() override {
        console.reset();
        data.reset();
        closeHiddenGlWindow();
    }

    // One world frame as the battle draws it, without actors: clear, perspective, the camera,
    // background, ground and objects through the render queue.
    std::vector<uint16_t> drawFrom(const Vector3& eye, const Vector3& direction) {
        Stage& s = console->stage;
        ViewVolume* volume = &console->viewVolume;
        s.cameraEye = eye;
        s.cameraDirection = direction;
        s.cameraUp = {0.0f, 1.0f, 0.0f};
        glClearColor(s.clearColor.red, s.clearColor.green, s.clearColor.blue, 1.0f);
        glClear(s.clearFlag == 1 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
        glWindowSetProjectionBy(1, 1.0f);
        // The camera's view goes to the queue; the drawing interface's modelview stays the
        // identity, as the battle frame leaves it, so the ground is queued in world space.
        Matrix4 view;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, eye.x + direction.x, eye.y + direction.y, eye.z + direction.z, 0.0, 1.0, 0.0);
        glGetFloatv(GL_MODELVIEW_MATRIX, view.m);
        glPopMatrix();
        glLoadIdentity();
        volume->setMatricesBy(nullptr, &view);
        volume->clear();
        s.renderBackground(glWindowGetFar());
        s.processRenderingBy(*volume, glWindowGetFar());
        s.processObjects(1.0f / 60.0f);
        s.renderObjects(*volume);
        volume->renderBy(0, 0.0f);
        std::vector<uint16_t> frame;
        EXPECT_TRUE(currentDevice()->readFrame(frame));
        return frame;
    }

    void savePicture(const std::vector<uint16_t>& frame, const std::string& name) {
        std::vector<uint8_t> rgb(640 * 480 * 3);
        for (size_t i = 0; i < 640 * 480; ++i) {
            rgb[i * 3 + 0] = uint8_t((frame[i] >> 11) * 255 / 31);
            rgb[i * 3 + 1] = uint8_t(((frame[i] >> 5) & 63) * 255 / 63);
            rgb[i * 3 + 2] = uint8_t((frame[i] & 31) * 255 / 31);
        }
        const char* bin = std::getenv("QORV_BIN_DIR");
        const std::string path = std::string(bin ? bin : ".") + "/" + name;
        EXPECT_TRUE(platform::writePng(path, rgb.data(), 640, 480)) << path;
    }

    std::unique_ptr<ScopedChdir> cd;
    ErrorCapture errors;
    std::unique_ptr<DemoGameData> data;
    std::unique_ptr<Console> console;
};

class DemoStageDrawing : public GroundDrawing, public testing::WithParamInterface<const char*> {};

// Each demo stage from its start point: sky and box above, the ground below, the sky scrolling.
TEST_P(DemoStageDrawing, SkyAboveAndGroundBelowFromTheStartPoint) {
    Stage& s = console->stage;
    const std::string name = GetParam();
    ASSERT_EQ(terminationOf([&] { EXPECT_EQ(readStageFilesBy(*console, name.c_str()), 1); }), "");
    ASSERT_GT(s.groundLayerCount, 0);
    ASSERT_NE(s.sphereType, 0);
    ASSERT_NE(s.skyType, 0);

    // At the start point at a mech's eye height, looking along its yaw and a little down.
    const int yaw = int(s.startPoint.yaw);  // tenths of a degree
    const Vector3 eye{s.startPoint.position.x, s.startPoint.position.y + 600.0f, s.startPoint.position.z};
    Vector3 direction{angleSin(yaw), -0.25f, angleCos(yaw)};
    direction.normalize();
    const std::vector<uint16_t> first = drawFrom(eye, direction);
    savePicture(first, "ground-" + name + "-0.png");

    const double cr = s.clearColor.red * 255.0, cg = s.clearColor.green * 255.0, cb = s.clearColor.blue * 255.0;
    const Band top = bandOf(first, 0, 160);
    const Band bottom = bandOf(first, 320, 480);
    EXPECT_GT(top.colours.size(), 12u);
    EXPECT_GT(bottom.colours.size(), 12u);
    EXPECT_GT(distance(top, bottom.r, bottom.g, bottom.b), 30.0);
    EXPECT_GT(distance(top, cr, cg, cb), 30.0);
    EXPECT_GT(distance(bottom, cr, cg, cb), 30.0);
    // The ground at the viewer's feet is lit sand or grass, not hidden under a dark sheet.
    const Band near = bandOf(first, 400, 480);
    EXPECT_GT((near.r + near.g + near.b) / 3.0, 100.0);

    // Five seconds of sky scrolling later, the top has moved.
    for (int i = 0; i < 300; ++i) s.animateBackgroundBy(1.0f / 60.0f);
    const std::vector<uint16_t> later = drawFrom(eye, direction);
    savePicture(later, "ground-" + name + "-1.png");
    size_t changed = 0;
    for (size_t i = 0; i < 640 * 160; ++i) changed += first[i] != later[i];
    EXPECT_GT(changed, size_t(640 * 160 / 20));
    EXPECT_TRUE(errors.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(DemoStages, DemoStageDrawing, testing::Values("Arena", "Dunes"));

}  // namespace
