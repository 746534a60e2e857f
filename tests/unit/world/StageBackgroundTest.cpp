/*
 * Writes small ground sections into a temporary folder, loads them into a Stage and compares what
 * the background renderer sends to a recording device with worked-out vertices, texture
 * coordinates and draw states. The fixture's drawBy() writes, loads, places the camera, clears the
 * recording and draws, in that order, so draws() shows the latest background alone. Scroll values
 * set on the stage before drawBy() outlast the load and shift the sky. The last two tests go round
 * drawBy(): one steps the animation state directly, the other queues ground strips into a
 * ViewVolume and reads its elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/GL.h"
#include "engine/MathFunction.h"
#include "engine/ViewVolume.h"
#include "tests/unit/world/StageGroundFixture.h"

using groundtest::GroundFolder;
using groundtest::layerInfo;
using groundtest::section;
using platform::render::Primitive;
using namespace qgl;

namespace {

class StageBackground : public testing::Test {
protected:
    // Runs once for the suite, with a temporary folder as the working directory during
    // initMathFunction(). cd is declared after dir and so is destroyed first, while the folder
    // object still exists.
    static void SetUpTestSuite() {
        TempDir dir;
        ScopedChdir cd(dir.path());
        initMathFunction();
    }

    // Loads a ground section of the given kinds and draws the background once, far 1000000.
    void drawBy(int sphere, int sky, int side, int floor) {
        auto ground = section();
        ground.settings.sphereType = sphere;
        ground.settings.skyType = sky;
        ground.settings.sideType = side;
        ground.settings.floorType = floor;
        folder.write("B.bfd", ground);
        stage().backgroundPoints.build();
        stage().loadGroundInfoFrom("B.bfd");
        // The eye is off the origin in x and z, so the floor test can tell positions relative to
        // the viewer from texture coordinates tied to the world.
        stage().cameraEye = {300.0f, 200.0f, -400.0f};
        stage().cameraDirection = {0.0f, 0.0f, -1.0f};
        stage().cameraUp = {0.0f, 1.0f, 0.0f};
        // Anything recorded while loading, or by an earlier drawBy() in the same test, must go
        // before the draw, or the expected counts would not hold.
        device().forget();
        stage().renderBackground(1000000.0f);
    }
    Stage& stage() { return *folder.stage; }
    platform::render::RecordingDevice& device() { return folder.textures.gl.device; }
    // drawBy() makes the device forget its calls, so take references into this list anew after
    // each draw.
    const std::vector<platform::render::RecordingDevice::DrawCall>& draws() { return device().draws(); }

    GroundFolder folder;
};

TEST_F(StageBackground, BoxWithoutFloorDrawsTheUpperStripsOfFiveFaces) {
    drawBy(SPHERE_BOX, 0, 0, 0);
    ASSERT_EQ(draws().size(), 10u);  // 5 faces x 2 strips
    for (const auto& d : draws()) {
        EXPECT_EQ(d.primitive, Primitive::TriangleStrip);
        // Fourteen vertices are seven pairs, or six quads: pair k has u = k/6, with the two ends
        // pulled in to 0.01 and 0.99.
        EXPECT_EQ(d.vertices.size(), 14u);
        EXPECT_FALSE(d.state.depthTest);
    }
    // Strip 0 of the ceiling: u from 0.01 to 1 - 0.01, v 0.01 then 1/6; the walls use thirds.
    const auto& ceiling = draws()[0].vertices;
    EXPECT_NEAR(ceiling[0].u, 0.01f, 1e-6f);
    EXPECT_NEAR(ceiling[0].v, 0.01f, 1e-6f);
    EXPECT_NEAR(ceiling[1].v, 1.0f / 6.0f, 1e-6f);
    EXPECT_NEAR(ceiling[13].u, 0.99f, 1e-6f);
    EXPECT_NEAR(ceiling[2].u, 1.0f / 6.0f, 1e-6f);
    // With two strips to a face, draw 3 is face 1, strip 1. It covers the middle third of the
    // wall; the lowest third is not drawn.
    const auto& eastSecond = draws()[3].vertices;
    EXPECT_NEAR(eastSecond[0].v, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(eastSecond[1].v, 2.0f / 3.0f, 1e-6f);
    // Around the viewer at 10000, the box's corners on a sphere of that radius.
    const auto& v = ceiling[0];
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 10000.0f, 1.0f);
}

TEST_F(StageBackground, BoxWithFloorDrawsSixWholeFaces) {
    drawBy(SPHERE_BOX_WITH_FLOOR, 0, 0, 0);
    // Six faces of six strips each, so face f, strip s is draw 6f + s: 35 is the last strip of the
    // last face and 7 is face 1, strip 1.
    ASSERT_EQ(draws().size(), 36u);
    EXPECT_NEAR(draws()[35].vertices[1].v, 1.0f, 1e-6f);
    EXPECT_NEAR(draws()[7].vertices[1].v, 2.0f / 6.0f, 1e-6f);  // east strip 1: sixths
}

TEST_F(StageBackground, SkyLayersScrollAndTheInnerOneDriftsTwiceAsFast) {
    stage().skyScrollU = 0.25f;
    stage().skyScrollV = 0.5f;
    drawBy(0, SKY_OUTER_AND_INNER, 0, 0);
    ASSERT_EQ(draws().size(), 12u);
    const auto& outer = draws()[0].vertices;
    const auto& inner = draws()[6].vertices;
    ASSERT_EQ(outer.size(), 14u);
    EXPECT_FLOAT_EQ(outer[0].u, 0.25f);
    EXPECT_FLOAT_EQ(outer[0].v, 0.5f);
    // Vertex 3 is one column and one row from vertex 0, and each step adds a whole texture repeat:
    // 0.25 becomes 1.25.
    EXPECT_FLOAT_EQ(outer[3].u, 1.25f);
    EXPECT_FLOAT_EQ(outer[3].v, 1.5f);
    // The inner layer doubles the scroll offsets: 0.25 gives 0.5, and 0.5 gives 1.0.
    EXPECT_FLOAT_EQ(inner[0].u, 0.5f);
    EXPECT_FLOAT_EQ(inner[0].v, 1.0f);
    auto length = [](const platform::render::Vertex& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); };
    EXPECT_NEAR(length(inner[6]) / length(outer[6]), 0.9f, 1e-4f);
}

TEST_F(StageBackground, SideBandAndFloorAreDrawnWithoutStageFog) {
    drawBy(0, 0, SIDE_HIGH, FLOOR_STILL);
    ASSERT_EQ(draws().size(), 6u + 10u);
    for (int s = 0; s < 6; ++s) {
        const auto& band = draws()[size_t(s)];
        ASSERT_EQ(band.vertices.size(), 8u);
        EXPECT_NEAR(band.vertices[0].y, 4188.7905f, 0.01f);
        EXPECT_EQ(band.vertices[1].y, 0.0f);
        EXPECT_NEAR(band.vertices[6].u, 1.0f, 1e-6f);
        EXPECT_EQ(band.vertices[7].v, 1.0f);
        EXPECT_FALSE(band.state.depthTest);
    }
    const auto& floor = draws()[6];
    // Eleven pairs make ten quads, and there are ten strips, so the square is a 10 x 10 grid. Its
    // side of 2000000 gives cells of 200000, hence z = -800000 at vertex 1.
    ASSERT_EQ(floor.vertices.size(), 22u);
    EXPECT_TRUE(floor.state.depthTest);
    EXPECT_TRUE(floor.state.fog);
    // The square reaches the far distance around the viewer; its pattern stays on the world.
    EXPECT_FLOAT_EQ(floor.vertices[0].x, -1000000.0f);
    EXPECT_FLOAT_EQ(floor.vertices[0].z, -1000000.0f);
    // The eye is added back before scaling: u is (-1000000 + 300) * 0.0001 = -99.97, so the
    // pattern does not slide along with the viewer.
    EXPECT_FLOAT_EQ(floor.vertices[0].u, (-1000000.0f + 300.0f) * 0.0001f);
    EXPECT_FLOAT_EQ(floor.vertices[0].v, (-1000000.0f - 400.0f) * 0.0001f);
    EXPECT_FLOAT_EQ(floor.vertices[1].z, -800000.0f);
}

TEST_F(StageBackground, ModelviewIsKeptAndNothingIsDrawnWithoutKinds) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Elements 12 to 14 of the column-major matrix hold this translation, so a background that
    // left its own transform behind would show there.
    glTranslatef(1.0f, 2.0f, 3.0f);
    drawBy(0, 0, 0, 0);
    EXPECT_TRUE(draws().empty());
    Matrix4 m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[14], 3.0f);
    drawBy(SPHERE_BOX, SKY_OUTER, SIDE_LOW, FLOOR_ANIMATED);
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
    EXPECT_EQ(m[13], 2.0f);
}

TEST_F(StageBackground, AnimationScrollsTheSkyAndStepsTheFloorOncePerCall) {
    Stage& s = stage();
    s.floorType = FLOOR_ANIMATED;
    s.floorFrame = 0;
    s.floorFrameTime = 0.0f;
    s.skyScrollU = 0.999f;
    s.skyScrollV = 0.0f;
    s.animateBackgroundBy(1.0f / 15.0f);
    EXPECT_EQ(s.floorFrame, 1);
    // The sky moves 0.025 a second and wraps at 1: 0.999 + 0.00167 comes out as about 0.00067.
    EXPECT_NEAR(s.skyScrollU, 0.999f + 0.025f / 15.0f - 1.0f, 1e-6f);
    EXPECT_NEAR(s.skyScrollV, 0.025f / 15.0f, 1e-7f);
    s.animateBackgroundBy(0.5f);  // a long frame still moves one frame
    EXPECT_EQ(s.floorFrame, 2);
    // Fourteen steps from frame 2 reach 16, which wraps to 0.
    for (int i = 0; i < 14; ++i) s.animateBackgroundBy(1.0f / 15.0f);
    EXPECT_EQ(s.floorFrame, 0);  // after frame 15 comes frame 0

    s.floorType = FLOOR_STILL;
    s.animateBackgroundBy(1.0f);
    EXPECT_EQ(s.floorFrame, 0);

    // A pausing scene holds everything.
    s.floorType = FLOOR_ANIMATED;
    s.sceneType = 1;
    s.isScenePausing = 1;
    const float u = s.skyScrollU;
    s.animateBackgroundBy(1.0f);
    EXPECT_EQ(s.skyScrollU, u);
    EXPECT_EQ(s.floorFrame, 0);
}

TEST_F(StageBackground, GroundIsQueuedAsStripsOfTheViewWindowAfterItsSkirt) {
    auto ground = section();
    ground.viewRange = 600.0f;
    ground.layers = {{layerInfo(GROUND_LAYER_FLOOR, 4, 4, 1), std::vector<unsigned char>(kHeightPictureSize, 9)}};
    folder.write("G.bfd", ground);
    Stage& s = stage();
    ASSERT_EQ(s.loadGroundInfoFrom("G.bfd"), 1);
    // Cells of 500 from (-1000, -1000); a viewer at (0, 0) with range 600 sees all four columns.
    s.cameraEye = {0.0f, 100.0f, 0.0f};
    ViewVolume volume;
    volume.initBy(16, 16, 100, 16, 16, 16, nullptr, 0);
    volume.setMatricesBy(&Matrix4::identity, &Matrix4::identity);
    volume.clear();
    s.processRenderingBy(volume, 50000.0f);
    // Held by reference, so the last check reads the count left by the second run.
    const GroundLayer& layer = s.groundLayers[0];
    EXPECT_EQ(layer.groupCount, 4);
    EXPECT_EQ(s.groundShape.part(0).groupCount, 4);
    EXPECT_EQ(s.skirtShape.part(0).groupCount, 4);
    EXPECT_FLOAT_EQ(layer.skirtPositions[0].x, -600.0f);
    EXPECT_NEAR(layer.skirtPositions[4].z, -75000.0f, 0.5f);
    ASSERT_EQ(volume.elementCount, 2);
    EXPECT_EQ(volume.elements[0].part, &s.skirtShape.part(0));
    EXPECT_EQ(volume.elements[1].part, &s.groundShape.part(0));
    EXPECT_EQ(volume.elements[1].colors, nullptr);

    // Walking off the layer's far edge leaves no strips.
    s.cameraEye = {3000.0f, 100.0f, 0.0f};
    volume.clear();
    s.processRenderingBy(volume, 50000.0f);
    EXPECT_EQ(layer.groupCount, 0);
}

}  // namespace
