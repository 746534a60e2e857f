#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/Light.h"
#include "engine/ViewVolume.h"
#include "platform/render/RenderDevice.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/HiddenGlWindow.h"
#include "tests/unit/engine/ViewVolumeFixture.h"

using namespace qgl;

namespace {

struct Rgb {
    int r, g, b;
};

std::string text(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// One frame of the queue on the real OpenGL device (hidden window, SDL's offscreen driver in tests),
// in the display window's perspective: near plane 100.
class ViewVolumeFrame : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(openHiddenGlWindow(1)); }
    void TearDown() override { closeHiddenGlWindow(); }

    // The pixel where an eye-space point lands, widened from the 16-bit target.
    Rgb at(const Vector3& eye) {
        if (frame.empty()) {
            EXPECT_TRUE(currentDevice()->readFrame(frame));
        }
        Matrix4 p;
        glGetFloatv(GL_PROJECTION_MATRIX, p.m);
        ClipPosition c = getClipPositionBy(p, eye);
        int x = static_cast<int>((c.x / c.w + 1.0f) * 0.5f * 640.0f);
        int y = static_cast<int>((1.0f - c.y / c.w) * 0.5f * 480.0f);
        uint16_t w = frame[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
        return {(w >> 11) * 255 / 31, ((w >> 5) & 63) * 255 / 63, (w & 31) * 255 / 31};
    }

    std::vector<uint16_t> frame;
    ErrorCapture capture;
};

bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 10 && std::abs(a.g - b.g) <= 10 && std::abs(a.b - b.b) <= 10; }

}  // namespace

TEST_F(ViewVolumeFrame, LitShapesKeepTheirDepthAndTheBlendedQuadGoesOverThem) {
    auto volume = vvtest::gameViewVolume();
    // The far shape is larger; the near one is queued first, so only the depth test keeps it
    // in front where they overlap.
    auto far = vvtest::loadShape({{vvtest::squarePart(-180, -180, 90, 90, -600)}});
    auto nearer = vvtest::loadShape({{vvtest::squarePart(-60, -60, 120, 120, -450)}});
    Light red, green;
    red.addAmbientFactorBy({200, 0, 0, 255});
    green.addDirectionalFactorBy({0, 255, 0, 255}, {0, 0, -1});  // straight at the faces: (0, 254, 0)

    volume->setMatricesBy(nullptr, nullptr);
    volume->clear();
    const Vector3 corners[4] = {{-15, -15, -300}, {15, -15, -300}, {15, 15, -300}, {-15, 15, -300}};
    volume->addQuadBy(-1, 0, 0, 1, 1, {255, 255, 255, 128}, corners, 2, 1);
    volume->addShapeBy(*nearer, nullptr, nullptr, &green, nullptr, 1, -1, nullptr);
    volume->addShapeBy(*far, nullptr, nullptr, &red, nullptr, 1, -1, nullptr);
    volume->renderBy(0, 0.0f);

    struct Probe {
        const char* what;
        Vector3 eye;
        Rgb expected;
    } probes[] = {
        {"far shape alone", {-150, -150, -600}, {200, 0, 0}},
        {"overlap: the near shape", {30, 30, -450}, {0, 254, 0}},
        {"near shape alone", {105, 105, -450}, {0, 254, 0}},
        {"the quad blended over the near shape", {0, 0, -300}, {128, 254, 128}},
        {"nothing", {-210, 210, -600}, {0, 0, 0}},
    };
    for (const auto& p : probes) {
        Rgb c = at(p.eye);
        EXPECT_TRUE(near(c, p.expected)) << p.what << ": " << text(c);
    }
    EXPECT_TRUE(capture.boxes().empty());
}
