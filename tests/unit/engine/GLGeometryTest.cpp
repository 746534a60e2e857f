/*
 * Sends OpenGL-style calls through the qgl layer and inspects the draws that reach a recording
 * device. Vertices between glBegin and glEnd are gathered in a buffer of limited size, given the
 * current colour and texture coordinate, converted to a primitive the device knows and drawn at
 * glEnd with the tops of both matrix stacks. Indexed drawing from client arrays is checked in the
 * same way. Unsupported or overlong input shows a message box, which ErrorCapture collects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "engine/GL.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"

using namespace qgl;
namespace pr = platform::render;

namespace {
// Each vertex is told apart by its x: the index of the call that gave it.
std::vector<int> xs(const pr::RecordingDevice::DrawCall& d) {
    std::vector<int> out;
    for (const auto& v : d.vertices) out.push_back(static_cast<int>(v.x));
    return out;
}

// Numbers the vertices by their x, which xs reads back to show how a mode reordered, repeated or
// dropped them.
void batch(GLenum mode, int n) {
    glBegin(mode);
    for (int i = 0; i < n; ++i) glVertex3f(static_cast<float>(i), 0.0f, 0.0f);
    glEnd();
}
}  // namespace

TEST(GLGeometry, EachModeBecomesOneDeviceDraw) {
    struct Case {
        GLenum mode;
        int in;
        pr::Primitive primitive;
        std::vector<int> out;
    };
    // Modes the device lacks are rewritten: a loop becomes a strip that repeats its first vertex,
    // a polygon a fan, and each quad 0 1 2 3 two triangles, 0 1 2 and 2 3 0. A quad strip already
    // has the vertex order of a triangle strip.
    const Case cases[] = {
        {GL_LINES, 4, pr::Primitive::LineList, {0, 1, 2, 3}},
        {GL_LINE_STRIP, 3, pr::Primitive::LineStrip, {0, 1, 2}},
        {GL_LINE_LOOP, 3, pr::Primitive::LineStrip, {0, 1, 2, 0}},
        {GL_TRIANGLES, 6, pr::Primitive::TriangleList, {0, 1, 2, 3, 4, 5}},
        {GL_TRIANGLE_STRIP, 5, pr::Primitive::TriangleStrip, {0, 1, 2, 3, 4}},
        {GL_TRIANGLE_FAN, 4, pr::Primitive::TriangleFan, {0, 1, 2, 3}},
        {GL_QUADS, 8, pr::Primitive::TriangleList, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
        {GL_QUAD_STRIP, 6, pr::Primitive::TriangleStrip, {0, 1, 2, 3, 4, 5}},
        {GL_POLYGON, 5, pr::Primitive::TriangleFan, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // A new recorder for each mode, so that exactly one draw can be expected every time.
        RecordingGl gl;
        ErrorCapture capture;
        batch(c.mode, c.in);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        ASSERT_EQ(gl.device.draws().size(), 1u);
        EXPECT_EQ(gl.device.draws()[0].primitive, c.primitive);
        EXPECT_EQ(xs(gl.device.draws()[0]), c.out);
        EXPECT_TRUE(capture.boxes().empty());
    }
}

TEST(GLGeometry, PointsAreRefusedAndDrawNothing) {
    RecordingGl gl;
    ErrorCapture capture;
    batch(GL_POINTS, 3);
    EXPECT_TRUE(gl.device.draws().empty());
    ASSERT_EQ(capture.boxes().size(), 1u);
    // The refusal comes at glEnd, after the vertices were taken, and not at glBegin.
    EXPECT_EQ(capture.boxes()[0].header, "glEnd");
    EXPECT_EQ(capture.boxes()[0].message, "this command is not supported.");
}

TEST(GLGeometry, EachVertexCarriesTheCurrentColourAndTextureCoordinate) {
    RecordingGl gl;
    glBegin(GL_TRIANGLES);
    glColor4f(0.5f, 0.0f, 1.0f, 1.0f);
    glTexCoord2f(0.25f, 0.75f);
    glVertex3f(1, 2, 3);
    // The three-channel call sets alpha to 255, and the new colour applies only to vertices given
    // after it.
    glColor3ub(1, 2, 3);
    glTexCoord2i(2, 3);
    glVertex2i(4, 5);
    const GLubyte rgba[4] = {10, 20, 30, 40};
    glColor4ubv(rgba);
    const float xyz[3] = {7, 8, 9};
    glVertex3fv(xyz);
    glEnd();
    ASSERT_EQ(gl.device.draws().size(), 1u);
    const auto& v = gl.device.draws()[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    // Packed colours hold alpha in the top byte, then red, green and blue. 0.5 * 255 = 127.5 is
    // cut to 127, which is 7F.
    EXPECT_EQ(v[0].color, 0xFF7F00FFu);
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[0].v, 0.75f);
    EXPECT_EQ(v[0].z, 3.0f);
    EXPECT_EQ(v[1].color, 0xFF010203u);
    EXPECT_EQ(v[1].u, 2.0f);
    // A two-coordinate vertex gets z 0 and does not keep the 3 of the vertex before.
    EXPECT_EQ(v[1].z, 0.0f);
    // The bytes 10, 20, 30, 40 come in as red, green, blue, alpha: 40 is hex 28 and moves to the
    // front, followed by 0A 14 1E.
    EXPECT_EQ(v[2].color, 0x280A141Eu);
    EXPECT_EQ(v[2].x, 7.0f);
}

TEST(GLGeometry, FloatColoursAreClampedBeforePacking) {
    struct Case {
        float r, g, b, a;
        std::uint32_t packed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00u},
        {0.5f, 0.0f, 0.0f, 1.0f, 0xFF7F0000u},
        {2.0f, -1.0f, nan, 0.999f, 0xFEFF0000u},
        {0.0f, 0.0f, 1.0f, 0.0f, 0x000000FFu},
    };
    // Fractions are cut, not rounded: 0.999 * 255 = 254.7 gives FE. Values beyond the range go to
    // its nearer end, and NaN counts as 0.
    for (const Case& c : cases) EXPECT_EQ(packColor(c.r, c.g, c.b, c.a), c.packed);
}

TEST(GLGeometry, TheDrawUsesBothStackTops) {
    RecordingGl gl;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 640, 0, 480);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 5);
    batch(GL_TRIANGLES, 3);
    ASSERT_EQ(gl.device.draws().size(), 1u);
    float p[16], m[16];
    // Both matrices are read back from the layer and compared byte for byte, so the draw has to
    // receive them without any conversion. The model-view matrix arrives as the device's world
    // matrix.
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(std::memcmp(gl.device.draws()[0].state.projection, p, sizeof p), 0);
    EXPECT_EQ(std::memcmp(gl.device.draws()[0].state.world, m, sizeof m), 0);
}

TEST(GLGeometry, ABatchPastTheBufferIsCutWithOneBox) {
    struct Case {
        GLenum mode;
        int in;
        int drawn;
    };
    // Quads take six entries: 3333 fit, and the next one's third vertex has no room for its
    // first triangle's end.
    const Case cases[] = {{GL_TRIANGLES, VERTEX_BUFFER_SIZE + 5, VERTEX_BUFFER_SIZE},
                          {GL_QUADS, 4 * 3334, 3333 * 6 + 2},
                          {GL_LINE_LOOP, VERTEX_BUFFER_SIZE, VERTEX_BUFFER_SIZE}};
    // For quads the two entries after the 3333 * 6 = 19998 are the first two vertices of the cut
    // quad. A loop that fills the buffer with its own vertices loses only the closing one.
    for (const Case& c : cases) {
        RecordingGl gl;
        ErrorCapture capture;
        batch(c.mode, c.in);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        ASSERT_EQ(gl.device.draws().size(), 1u);
        EXPECT_EQ(static_cast<int>(gl.device.draws()[0].vertices.size()), c.drawn);
        // Five triangle vertices are too many, yet the overflow is reported once for the batch and
        // not once for each vertex.
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].message, "verte buffer overflowed.");
    }
}

TEST(GLGeometry, QuadsFillingTheBufferExactlyAreWhole) {
    RecordingGl gl;
    ErrorCapture capture;
    batch(GL_QUADS, 4 * 3333);
    ASSERT_EQ(gl.device.draws().size(), 1u);
    auto out = xs(gl.device.draws()[0]);
    ASSERT_EQ(out.size(), 3333u * 6);
    // The last quad starts at vertex 4 * 3332 = 13328, so the final six entries are 13328, 13329,
    // 13330, 13330, 13331, 13328.
    int last = 4 * 3332;
    EXPECT_EQ(std::vector<int>(out.end() - 6, out.end()),
              (std::vector<int>{last, last + 1, last + 2, last + 2, last + 3, last}));
    EXPECT_TRUE(capture.boxes().empty());
}

TEST(GLGeometry, DrawElementsTakesColourTextureAndVertexOfEachIndex) {
    RecordingGl gl;
    // A square's four corners, each with its own texture coordinate and colour, so an index
    // applied to only some of the arrays would show.
    const float positions[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const GLubyte colours[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9};
    // Stride 0 means tightly packed elements. The last argument, which plain OpenGL does not have,
    // is the number of elements in the array and sets the limit for indices.
    glVertexPointer(3, GL_FLOAT, 0, positions, 4);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs, 4);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours, 4);
    const GLushort shorts[] = {0, 1, 2, 2, 3, 0};
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, shorts);
    const GLuint ints[] = {3, 2, 1};
    glDrawElements(GL_TRIANGLE_STRIP, 3, GL_UNSIGNED_INT, ints);
    ASSERT_EQ(gl.device.draws().size(), 2u);
    const auto& a = gl.device.draws()[0].vertices;
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[1].x, 10.0f);
    // Vertex 1 is the green corner: the array's bytes 0, 255, 0, 255 are red, green, blue, alpha
    // and get reordered as for glColor.
    EXPECT_EQ(a[1].color, 0xFF00FF00u);
    EXPECT_EQ(a[2].u, 1.0f);
    EXPECT_EQ(a[2].v, 1.0f);
    EXPECT_EQ(a[4].color, 0x09090909u);
    const auto& b = gl.device.draws()[1];
    EXPECT_EQ(b.primitive, pr::Primitive::TriangleStrip);
    // The strip starts with index 3, the corner at (0, 10), which shows that 32-bit indices are
    // read in full and in their order.
    EXPECT_EQ(b.vertices[0].y, 10.0f);
    EXPECT_EQ(b.vertices[0].color, 0x09090909u);

    // Without the colour array the current colour stays on every vertex.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(1, 2, 3, 4);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, shorts);
    for (const auto& v : gl.device.draws()[2].vertices) EXPECT_EQ(v.color, 0x04010203u);
}

TEST(GLGeometry, DrawElementsRefusesOtherIndexTypesAndIndicesPastTheArrays) {
    RecordingGl gl;
    ErrorCapture capture;
    const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    glVertexPointer(3, GL_FLOAT, 0, positions, 3);
    const GLubyte bytes[] = {0, 1, 2};
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, bytes);
    // The array was declared with three elements, so index 3 is the first one outside it.
    const GLushort past[] = {0, 1, 3};
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, past);
    // A refused call may still leave a draw in the record, but not one with vertices in it.
    for (const auto& d : gl.device.draws()) EXPECT_TRUE(d.vertices.empty());
    ASSERT_EQ(capture.boxes().size(), 2u);
    for (const auto& b : capture.boxes()) EXPECT_EQ(b.header, "glDrawElements");
}

TEST(GLGeometry, PointerCallsRefuseOtherLayoutsAndKeepTheOldPointer) {
    RecordingGl gl;
    ErrorCapture capture;
    const float positions[] = {5, 0, 0};
    glVertexPointer(3, GL_FLOAT, 0, positions);
    // Each refused call passes null. If its pointer were stored regardless, the later draw would
    // read from null instead of from the first array.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    ASSERT_EQ(capture.boxes().size(), 3u);
    EXPECT_EQ(capture.boxes()[0].header, "glVertexPointer");
    EXPECT_EQ(capture.boxes()[1].header, "glTexCoordPointer");
    EXPECT_EQ(capture.boxes()[2].header, "glColorPointer");
    const GLushort zero[] = {0};
    glDrawElements(GL_LINE_STRIP, 1, GL_UNSIGNED_SHORT, zero);
    ASSERT_EQ(gl.device.draws().back().vertices.size(), 1u);
    // x is 5 only if the first pointer outlived the refused call.
    EXPECT_EQ(gl.device.draws().back().vertices[0].x, 5.0f);
}
