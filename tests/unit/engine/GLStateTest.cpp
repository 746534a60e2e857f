/*
 * Checks how render state set through the GL calls arrives at the device. Calls go in through the
 * qgl functions, and a recording device shows the outcome as its current state, its list of
 * clears, its present count or its log of calls. Refused commands show up as boxes in
 * ErrorCapture, so an empty list there means that a call was accepted or quietly ignored. State
 * lasts from call to call within a test, and several checks rely on the value an earlier line
 * left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/GL.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"

using namespace qgl;
namespace pr = platform::render;

namespace {
// Compares whole log lines, so the wording and spacing must match exactly. It tells only that a
// call was made, not when or how often.
bool called(const pr::RecordingDevice& d, const std::string& line) {
    return std::find(d.calls().begin(), d.calls().end(), line) != d.calls().end();
}
}  // namespace

TEST(GLState, ANewDeviceGetsTheDefaultStatesAndIdentityStacks) {
    RecordingGl gl;
    glMatrixMode(GL_MODELVIEW);
    // Dirties both things a restart must clear: the base entry's contents and, with the push
    // below, the stack index. A surviving translation would show as 1 in element 12.
    glTranslatef(1, 2, 3);
    glPushMatrix();
    createDeviceOn(gl.device);  // taken again: the stacks start over
    const auto& s = gl.device.state();
    EXPECT_TRUE(s.depthTest);
    EXPECT_EQ(s.colorOp, pr::StageOp::Select);
    EXPECT_EQ(s.alphaOp, pr::StageOp::Select);
    EXPECT_EQ(s.minFilter, pr::Filter::Linear);
    EXPECT_EQ(s.magFilter, pr::Filter::Linear);
    EXPECT_TRUE(called(gl.device, "viewport 0 0 640 480 0 1"));
    // The projection stack is current after a device is taken, so code that wants modelview has to
    // select it first.
    EXPECT_EQ(currentMatrixMode(), GL_PROJECTION);
    EXPECT_EQ(modelviewTop(), 0);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.0f);
}

TEST(GLState, CullingFollowsTheRememberedFaceAndWinding) {
    struct Case {
        GLenum cull, front;
        pr::Cull device;
    };
    // The device is told which winding to drop. With counter-clockwise fronts the back faces are
    // clockwise, so GL_BACK drops clockwise; swapping either the face or the winding flips the
    // answer, and swapping both gives the same one.
    const Case cases[] = {
        {GL_BACK, GL_CCW, pr::Cull::Clockwise},
        {GL_FRONT, GL_CW, pr::Cull::Clockwise},
        {GL_BACK, GL_CW, pr::Cull::CounterClockwise},
        {GL_FRONT, GL_CCW, pr::Cull::CounterClockwise},
        {GL_FRONT_AND_BACK, GL_CCW, pr::Cull::None},  // left as it was
    };
    for (const Case& c : cases) {
        // A new device for each case, so culling starts at None; the last case depends on that, as
        // it expects the value to be left alone.
        RecordingGl gl;
        glCullFace(c.cull);
        glFrontFace(c.front);
        EXPECT_EQ(gl.device.state().cull, pr::Cull::None) << "only remembered";
        // Enabling is what combines the remembered face and winding into a device state.
        glEnable(GL_CULL_FACE);
        EXPECT_EQ(gl.device.state().cull, c.device) << c.cull << " " << c.front;
        glDisable(GL_CULL_FACE);
        EXPECT_EQ(gl.device.state().cull, pr::Cull::None);
    }
}

TEST(GLState, CapabilitiesReachTheDeviceAndUnknownOnesAreRefused) {
    RecordingGl gl;
    ErrorCapture capture;
    glDisable(GL_DEPTH_TEST);
    EXPECT_FALSE(gl.device.state().depthTest);
    glEnable(GL_BLEND);
    EXPECT_TRUE(gl.device.state().blend);
    glEnable(GL_FOG);
    EXPECT_TRUE(gl.device.state().fog);
    // These are accepted both ways without a box.
    for (GLenum quiet : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_LIGHTING, GL_LIGHT0,
                         GL_POLYGON_OFFSET_FILL, GL_TEXTURE_2D}) {
        glEnable(quiet);
        glDisable(quiet);
    }
    // GL_SMOOTH is quiet only when enabled; disabling it gives the first of the three boxes below.
    glEnable(GL_SMOOTH);
    EXPECT_TRUE(capture.boxes().empty());
    glDisable(GL_SMOOTH);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_EQ(capture.boxes().size(), 3u);
    EXPECT_EQ(capture.boxes()[0].header, "glDisable");
    EXPECT_EQ(capture.boxes()[1].header, "glEnable");
    EXPECT_EQ(capture.boxes()[1].message, "this command is not supported.");
    EXPECT_EQ(capture.boxes()[2].header, "glDisable");
}

TEST(GLState, DepthFunctionsMapByNameAndOthersAreIgnored) {
    struct Case {
        GLenum gl;
        pr::Compare device;
    };
    const Case cases[] = {{GL_NEVER, pr::Compare::Never},     {GL_LESS, pr::Compare::Less},
                          {GL_EQUAL, pr::Compare::Equal},     {GL_LEQUAL, pr::Compare::LessEqual},
                          {GL_GREATER, pr::Compare::Greater}, {GL_NOTEQUAL, pr::Compare::NotEqual},
                          {GL_GEQUAL, pr::Compare::GreaterEqual}, {GL_ALWAYS, pr::Compare::Always}};
    RecordingGl gl;
    ErrorCapture capture;
    for (const Case& c : cases) {
        glDepthFunc(c.gl);
        EXPECT_EQ(gl.device.state().depthFunc, c.device);
    }
    // Not a comparison, so the function stays at Always, the last entry of the table. The check
    // depends on that order.
    glDepthFunc(GL_ONE);
    EXPECT_EQ(gl.device.state().depthFunc, pr::Compare::Always);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST(GLState, BlendPolygonAndTextureEnvironmentStates) {
    RecordingGl gl;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl.device.state().blendSrc, pr::Blend::SrcAlpha);
    EXPECT_EQ(gl.device.state().blendDst, pr::Blend::InvSrcAlpha);
    // The two sides are handled apart: the source changes to InvSrcAlpha while the destination
    // keeps its earlier value.
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR);  // an unknown side keeps its factor
    EXPECT_EQ(gl.device.state().blendSrc, pr::Blend::InvSrcAlpha);
    EXPECT_EQ(gl.device.state().blendDst, pr::Blend::InvSrcAlpha);
    // The device has a single fill state, so naming only the front faces still changes it.
    glPolygonMode(GL_FRONT, GL_LINE);
    EXPECT_EQ(gl.device.state().fill, pr::Fill::Wireframe);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    EXPECT_EQ(gl.device.state().fill, pr::Fill::Point);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_EQ(gl.device.state().fill, pr::Fill::Solid);
    // Even GL_REPLACE selects modulation, for colour and alpha alike.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<float>(GL_REPLACE));
    EXPECT_EQ(gl.device.state().colorOp, pr::StageOp::Modulate);
    EXPECT_EQ(gl.device.state().alphaOp, pr::StageOp::Modulate);
}

TEST(GLState, ClearUsesTheClearColourAndDepth) {
    RecordingGl gl;
    glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A stencil-only clear never reaches the device, hence two recorded clears from three calls.
    glClear(GL_STENCIL_BUFFER_BIT);
    ASSERT_EQ(gl.device.clears().size(), 2u);
    EXPECT_TRUE(gl.device.clears()[0].color);
    EXPECT_FALSE(gl.device.clears()[0].depth);
    // Alpha comes first: FF, 00, 7F, FF. Green is 0.5 x 255 = 127.5, cut down to 127 and not
    // rounded up to 128.
    EXPECT_EQ(gl.device.clears()[1].argb, 0xFF007FFFu);
    EXPECT_EQ(gl.device.clears()[1].z, 0.25f);
    EXPECT_TRUE(gl.device.clears()[1].depth);
}

TEST(GLState, FogQueryAnswersFalseAndIgnoredCallsDoNothing) {
    RecordingGl gl;
    ErrorCapture capture;
    // Both start with values that give a wrong answer away: fog must be overwritten with GL_FALSE,
    // while the 7 must stay because the GL_BLEND query writes nothing.
    GLboolean fog = GL_TRUE, other = 7;
    glGetBooleanv(GL_FOG, &fog);
    glGetBooleanv(GL_BLEND, &other);
    EXPECT_EQ(fog, GL_FALSE);
    EXPECT_EQ(other, 7);
    // Drops what was logged so far, so that anything in the log afterwards comes from the calls
    // below.
    gl.device.forget();
    glHint(GL_FOG_HINT, GL_NICEST);
    glFogi(GL_FOG_MODE, static_cast<GLint>(GL_LINEAR));
    glFogf(GL_FOG_DENSITY, 0.5f);
    const float colour[4] = {1, 1, 1, 1};
    glFogfv(GL_FOG_COLOR, colour);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glPolygonOffset(1, 1);
    EXPECT_TRUE(gl.device.calls().empty());
    EXPECT_TRUE(capture.boxes().empty());
}

TEST(GLState, ViewportAndPresentWithoutADeviceDoNothing) {
    // No RecordingGl here: each call below has to cope with a null device, and reaching the last
    // line is most of the test.
    releaseDevice(nullptr);
    resetState();
    glViewport(0, 0, 10, 10);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, 0);
    glEnd();
    presentFrame();
    EXPECT_EQ(currentDevice(), nullptr);
}

TEST(GLState, EveryPresentFrameShowsOneFrame) {
    RecordingGl gl;
    presentFrame();
    presentFrame();
    presentFrame();
    EXPECT_EQ(gl.device.presentCount(), 3);
}
