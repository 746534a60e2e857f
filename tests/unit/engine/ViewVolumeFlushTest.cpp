/*
 * Fills the render queue with shapes, triangles, quads and lines, flushes it with renderBy and
 * compares the draw calls that reach a recording device with the expected ones. The pass number
 * given with a primitive picks its stage: 1 is drawn directly, 2 is sorted from far to near, and 3
 * is an overlay on top. Tests look at the order of the draws, their vertices and the state they
 * were made with, and some also at the queue's own counters. Those that loop over a table clear
 * the queue and make the device forget its record before adding a case, so that the first draw
 * belongs to that case.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/Light.h"
#include "engine/ViewVolume.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"
#include "tests/unit/engine/ViewVolumeFixture.h"

using platform::render::Cull;
using platform::render::Primitive;
using platform::render::RecordingDevice;
using platform::render::Vertex;
using vvtest::loadShape;
using vvtest::manyVertexPart;
using vvtest::squarePart;

namespace {

const PackedColor white{255, 255, 255, 255};
// The top bit of the red and of the green channel, which is what the mask in textureOf leaves. It
// survives the small colour errors of compression: 248 in place of 255 still has the bit 0x80 set.
constexpr uint32_t kRed = 0x800000u, kGreen = 0x008000u;

// Packs a colour in the layout of the recorded vertices, alpha in the highest byte: {10, 20, 30,
// 255} becomes 0xFF0A141E.
uint32_t argb(PackedColor c) {
    return uint32_t{c.alpha} << 24 | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}

// Gives each test a fresh recording device, a set of test textures and an empty queue. The members
// are built in the order they are declared and destroyed in reverse, so the device is there before
// the textures and the queue and outlives both.
class ViewVolumeFlush : public testing::Test {
protected:
    // The projection is set first, then the queue gets its matrices. A test that needs another
    // modelview calls setMatricesBy again before it adds anything.
    void SetUp() override {
        vvtest::setPerspective();
        volume->setMatricesBy(nullptr, nullptr);
        volume->clear();
    }

    const std::vector<RecordingDevice::DrawCall>& draws() const { return gl.device.draws(); }

    // Which test texture a draw was made with: the strong channels of its first pixel
    // (kRed, kGreen; the images are compressed), 0 untextured.
    uint32_t textureOf(const RecordingDevice::DrawCall& draw) const {
        const auto* t = gl.device.texture(draw.state.texture);
        // The device has no texture to return for an untextured draw, and the null pointer becomes
        // 0. The mask keeps one bit a channel, so the result can be compared with kRed and kGreen.
        return t ? t->pixels[0][0] & 0x808080u : 0;
    }

    void addSquareTriangle(int textureId, float z, int pass) {
        // Counter-clockwise as seen from the eye, so the triangle is a front face and remains
        // visible when back faces are culled.
        const Vector3 p[3] = {{0, 0, z}, {10, 0, z}, {0, 10, z}};
        const Vector2 uv[3] = {{0, 0}, {1, 0}, {0, 1}};
        const PackedColor colors[3] = {white, white, white};
        volume->addTriangleBy(textureId, uv, colors, p, nullptr, pass, 1);
    }

    void addQuad(int textureId, float z, int pass, PackedColor color = white) {
        const Vector3 corners[4] = {{-5, -5, z}, {5, -5, z}, {5, 5, z}, {-5, 5, z}};
        // The texture ranges differ, 0 to 1 in u and 0 to 0.5 in v, so that a mix-up of the two
        // shows in the drawn vertices.
        volume->addQuadBy(textureId, 0.0f, 0.0f, 1.0f, 0.5f, color, corners, pass, 1);
    }

    RecordingGl gl;
    ErrorCapture capture;
    vvtest::TestTextures textures;
    std::unique_ptr<ViewVolume> volume = vvtest::gameViewVolume();
};

}  // namespace

TEST_F(ViewVolumeFlush, EachBucketBindsItsTextureOnceForAllItsParts) {
    auto x = loadShape({{squarePart(0, 0, 1, 1, -100)}});
    auto z = loadShape({{squarePart(2, 0, 3, 1, -100)}});
    auto y = loadShape({{squarePart(4, 0, 5, 1, -100), squarePart(6, 0, 7, 1, -100)}});
    // The part builders set no texture, so ids are put on the loaded parts by hand.
    x->parts[0].textureId = textures.red;
    z->parts[0].textureId = textures.green;
    y->parts[0].textureId = y->parts[1].textureId = textures.red;
    // Added as red, green, red: the last shape has to move ahead of the second for its texture to
    // be bound once.
    for (Shape* s : {x.get(), z.get(), y.get()}) volume->addShapeBy(*s, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    volume->renderBy(0, 0.0f);

    EXPECT_EQ(volume->textureBinds, 2);
    EXPECT_EQ(volume->elementsDrawn, 4);
    // Four square parts of two triangles.
    EXPECT_EQ(volume->trianglesDrawn, 8);
    ASSERT_EQ(draws().size(), 4u);
    const float firstX[] = {0, 4, 6, 2};  // bucket of the red texture first: x, y, y; then z
    const uint32_t texture[] = {kRed, kRed, kRed, kGreen};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(draws()[i].vertices[0].x, firstX[i]) << i;
        EXPECT_EQ(textureOf(draws()[i]), texture[i]) << i;
        EXPECT_EQ(draws()[i].vertices[1].u, 1.0f) << i;
    }
    // The flush leaves texturing, culling and fog off and the depth test on.
    const auto& state = gl.device.state();
    EXPECT_EQ(state.texture, 0u);
    EXPECT_EQ(state.cull, Cull::None);
    EXPECT_TRUE(state.depthTest);
    EXPECT_FALSE(state.fog);
}

TEST_F(ViewVolumeFlush, PartFlagsChooseCullingAndDepthTest) {
    auto shape = loadShape({{squarePart(0, 0, 1, 1, -100, white, SHAPE_PART_TWO_SIDED),
                             squarePart(0, 0, 1, 1, -100, white, SHAPE_PART_CULL_FRONT),
                             squarePart(0, 0, 1, 1, -100, white, 0),
                             squarePart(0, 0, 1, 1, -100, white, SHAPE_PART_NO_DEPTH_TEST | SHAPE_PART_TWO_SIDED)}});
    // Starting with the depth test off proves that the flush turns it on itself for the first
    // three parts instead of relying on the state it finds.
    gl.device.setDepthTest(false);
    volume->addShapeBy(*shape, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    volume->renderBy(0, 0.0f);
    ASSERT_EQ(draws().size(), 4u);
    // Front faces are the counter-clockwise ones: culling the front drops those.
    const Cull cull[] = {Cull::None, Cull::CounterClockwise, Cull::Clockwise, Cull::None};
    const bool depth[] = {true, true, true, false};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(draws()[i].state.cull, cull[i]) << i;
        EXPECT_EQ(draws()[i].state.depthTest, depth[i]) << i;
        EXPECT_EQ(draws()[i].primitive, Primitive::TriangleList) << i;
    }
}

// The table fixes how colours combine. A light replaces the part's own colours but is added to the
// caller's: 50 + 10, 60 + 20, 70 + 30 gives {60, 80, 100}. A tint is then added to the lit or
// caller's colours and supplies the alpha, so {10, 20, 30} becomes {11, 22, 33, 128}; with neither
// light nor caller's colours it replaces the part's own. An unlit part ignores the light, and with
// caller's colours the tint as well.
TEST_F(ViewVolumeFlush, ColoursComeFromThePartTheCallerTheLightAndTheTint) {
    const PackedColor own{100, 100, 100, 255}, caller{50, 60, 70, 255}, tint{1, 2, 3, 128};
    Light light;
    light.addAmbientFactorBy({10, 20, 30, 255});
    struct Case {
        bool callerColours, unlit, lit, tinted;
        PackedColor drawn;
    } cases[] = {
        {false, false, false, false, own},
        {false, true, true, false, own},
        {false, false, true, false, {10, 20, 30, 255}},
        {false, false, true, true, {11, 22, 33, 128}},
        {false, true, true, true, tint},
        {false, false, false, true, tint},
        {true, true, true, true, caller},
        {true, false, true, false, {60, 80, 100, 255}},
        {true, false, true, true, {61, 82, 103, 128}},
        {true, false, false, true, {51, 62, 73, 128}},
        {true, false, false, false, caller},
    };
    for (const auto& c : cases) {
        // Being unlit is a flag of the part, so the shape is built anew for the case.
        auto shape = loadShape({{squarePart(0, 0, 1, 1, -100, own, c.unlit ? SHAPE_PART_UNLIT : 0)}});
        // One colour for each of the square's four vertices.
        std::vector<PackedColor> colours(4, caller);
        volume->clear();
        gl.device.forget();
        volume->addShapeBy(*shape, c.callerColours ? colours.data() : nullptr, nullptr, c.lit ? &light : nullptr,
                           c.tinted ? &tint : nullptr, 1, -1, nullptr);
        volume->renderBy(0, 0.0f);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(draws()[0].vertices[0].color, argb(c.drawn))
            << c.callerColours << c.unlit << c.lit << c.tinted;
        EXPECT_EQ(colours[0], caller);  // the caller's colours are never written
    }
}

TEST_F(ViewVolumeFlush, APartTooLargeForTheHeapIsSkippedWhenItNeedsIt) {
    // One vertex more than the whole heap holds, so the part cannot fit even when the heap is
    // empty.
    auto big = loadShape({{manyVertexPart(vvtest::kHeap + 1, PRIMITIVE_TRIANGLES, -100)}});
    auto small = loadShape({{squarePart(0, 0, 1, 1, -100)}});
    Light light;
    light.addAmbientFactorBy({10, 20, 30, 255});
    volume->addShapeBy(*big, nullptr, nullptr, &light, nullptr, 1, -1, nullptr);
    volume->addShapeBy(*small, nullptr, nullptr, &light, nullptr, 1, -1, nullptr);
    volume->renderBy(0, 0.0f);
    ASSERT_EQ(draws().size(), 1u);
    // Six vertices are the small square's two triangles. The large part left no draw behind, and
    // it did not keep the next part from getting its share of the heap.
    EXPECT_EQ(draws()[0].vertices.size(), 6u);
    EXPECT_EQ(draws()[0].vertices[0].color, argb({10, 20, 30, 255}));

    // Without lighting the same part needs no heap and is drawn.
    volume->clear();
    gl.device.forget();
    volume->addShapeBy(*big, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    volume->renderBy(0, 0.0f);
    EXPECT_FALSE(draws().empty());
}

namespace {

using Triangle = std::array<Vector3, 3>;

// The triangles a primitive of these positions makes, each in its drawn winding.
std::vector<Triangle> trianglesOf(Primitive primitive, const std::vector<Vector3>& v) {
    // In a strip the odd triangles swap their first two vertices to keep the winding: vertices 0
    // to 4 give (0, 1, 2), (2, 1, 3), (2, 3, 4). A fan of the same five gives (0, 1, 2), (0, 2,
    // 3), (0, 3, 4). The bounds add to i instead of subtracting from the unsigned size, so an
    // empty list gives no triangles.
    std::vector<Triangle> out;
    if (primitive == Primitive::TriangleList)
        for (size_t i = 0; i + 2 < v.size(); i += 3) out.push_back({v[i], v[i + 1], v[i + 2]});
    else if (primitive == Primitive::TriangleStrip)
        for (size_t i = 0; i + 2 < v.size(); ++i)
            out.push_back(i % 2 ? Triangle{v[i + 1], v[i], v[i + 2]} : Triangle{v[i], v[i + 1], v[i + 2]});
    else if (primitive == Primitive::TriangleFan)
        for (size_t i = 1; i + 1 < v.size(); ++i) out.push_back({v[0], v[i], v[i + 1]});
    // Stays empty for a primitive that makes no triangles, such as a line list.
    return out;
}

}  // namespace

// Compares triangles and not vertices, because the pieces of a split strip or fan have to repeat
// some vertices to join up. Splitting may therefore change the number of vertices sent, but not
// the triangles, their order or their winding.
TEST_F(ViewVolumeFlush, GroupsLongerThanTheBatchAreDrawnWholeInPieces) {
    struct Case {
        int32_t kind;
        Primitive primitive;
        int vertices;
    } cases[] = {
        {PRIMITIVE_TRIANGLES, Primitive::TriangleList, 21000},
        {PRIMITIVE_TRIANGLE_STRIP, Primitive::TriangleStrip, 40003},
        {PRIMITIVE_TRIANGLE_FAN, Primitive::TriangleFan, 20005},
        {PRIMITIVE_TRIANGLE_STRIP, Primitive::TriangleStrip, 20000},  // fits: one draw
    };
    for (const auto& c : cases) {
        auto source = manyVertexPart(c.vertices, c.kind, -100);
        auto shape = loadShape({{source}});
        volume->clear();
        gl.device.forget();
        volume->addShapeBy(*shape, nullptr, nullptr, nullptr, nullptr, 0, -1, nullptr);
        volume->renderBy(0, 0.0f);

        std::vector<Triangle> drawn;
        for (const auto& d : draws()) {
            EXPECT_EQ(d.primitive, c.primitive);
            // A single draw must never exceed the vertex buffer.
            EXPECT_LE(d.vertices.size(), static_cast<size_t>(qgl::VERTEX_BUFFER_SIZE));
            std::vector<Vector3> v;
            for (const Vertex& x : d.vertices) v.push_back({x.x, x.y, x.z});
            auto t = trianglesOf(d.primitive, v);
            drawn.insert(drawn.end(), t.begin(), t.end());
        }
        // One draw if the group fits the buffer, two if it does not, and three for the strip of
        // 40003.
        EXPECT_EQ(draws().size(), c.vertices > qgl::VERTEX_BUFFER_SIZE ? 2u + (c.vertices > 40000) : 1u);
        auto expected = trianglesOf(c.primitive, source.positions);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(drawn.size(), expected.size()) << c.vertices;
        // The corners are compared in order, so a strip piece that starts on an odd triangle
        // without making up for it fails here by its reversed winding.
        for (size_t i = 0; i < expected.size(); ++i)
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(drawn[i][k] == expected[i][k]) << c.vertices << " triangle " << i;
        EXPECT_TRUE(capture.boxes().empty());
    }
}

TEST_F(ViewVolumeFlush, ScrollingTexturesMoveTheirCoordinatesOnEveryRoute) {
    struct Case {
        int textureId;
        int vertices;
        int flags;
        float u, v;  // of a vertex stored at (0, 0.5) after a scroll of 0.25
    } cases[] = {
        {textures.roll, 3, 0, 0.0f, 0.25f},                           // kind 3: v - a
        {textures.roll, 1002, 0, 0.0f, 0.25f},                        // more than the scratch holds
        {textures.roll, 3, SHAPE_PART_DEPTH_SORTED, 0.0f, 0.25f},     // sorted pass
        {textures.slide, 3, 0, 0.0f, 0.75f},                          // kind 1: v + a
        {textures.red, 3, 0, 0.0f, 0.5f},                             // no scroll
    };
    // With a scroll of 0.25 the stored v of 0.5 becomes 0.5 - 0.25 = 0.25 for the one kind and 0.5
    // + 0.25 = 0.75 for the other, while u stays 0. The result must not depend on which route the
    // part takes through the queue.
    for (const auto& c : cases) {
        auto shape = loadShape({{manyVertexPart(c.vertices, PRIMITIVE_TRIANGLES, -100, c.flags)}});
        shape->parts[0].textureId = c.textureId;
        volume->clear();
        gl.device.forget();
        volume->addShapeBy(*shape, nullptr, nullptr, nullptr, nullptr, 0, -1, nullptr);
        volume->renderBy(0, 0.25f);
        ASSERT_FALSE(draws().empty());
        const Vertex& first = draws()[0].vertices[0];
        EXPECT_FLOAT_EQ(first.u, c.u) << c.textureId << " " << c.vertices;
        EXPECT_FLOAT_EQ(first.v, c.v) << c.textureId << " " << c.vertices;
        // Sums over the draws, as a route may split the part: none of the 1002 vertices may be
        // lost or drawn twice.
        size_t drawn = 0;
        for (const auto& d : draws()) drawn += d.vertices.size();
        EXPECT_EQ(drawn, static_cast<size_t>(c.vertices));
    }
}

TEST_F(ViewVolumeFlush, SortedAndExtraMatrixPartsJoinTheSortedPass) {
    // The first part is sorted because of its flag. The second has no flag and gets there through
    // the extra matrix alone.
    auto shape = loadShape({{squarePart(0, 0, 1, 1, -100, white, SHAPE_PART_DEPTH_SORTED), squarePart(0, 0, 1, 1, -120)}});
    shape->parts[1].textureId = textures.green;
    Matrix4 model = Matrix4::identity, extra = Matrix4::identity;
    // Elements 12 to 14 hold the translation. The first corner (0, 0, -100) therefore ends at (3,
    // 0, -150).
    model[14] = -50.0f;
    extra[12] = 3.0f;
    volume->addShapeBy(*shape, nullptr, &model, nullptr, nullptr, 1, -1, &extra);
    volume->renderBy(0, 0.0f);
    // Both parts became pass-2 triangles in world space: model x extra.
    ASSERT_EQ(volume->triangleCount, 4);
    EXPECT_EQ(volume->triangles[0].textureId, -1);
    // Two triangles come from each square, so index 2 is the first one of the second part.
    EXPECT_EQ(volume->triangles[2].textureId, textures.green);
    EXPECT_FLOAT_EQ(volume->triangles[0].eyePositions[0].x, 3.0f);
    EXPECT_FLOAT_EQ(volume->triangles[0].eyePositions[0].z, -150.0f);
    // Drawn in the sorted pass from eye positions, far to near: the textured part, then the other.
    ASSERT_EQ(draws().size(), 2u);
    // The second part lies at -120 - 50 = -170, behind the first at -150, and is drawn first
    // although it was added last.
    EXPECT_EQ(textureOf(draws()[0]), kGreen);
    EXPECT_EQ(textureOf(draws()[1]), 0u);
    // The vertices already contain the model and extra matrices, so the draw must run with an
    // identity modelview or they would be moved twice.
    EXPECT_EQ(draws()[1].state.world[12], 0.0f);
    EXPECT_FLOAT_EQ(draws()[1].vertices[0].z, -150.0f);
}

TEST_F(ViewVolumeFlush, DirectTrianglesBindOnlyWhenTheTextureChanges) {
    struct Case {
        std::vector<int> ids;  // -2 stands for the red test texture
        int binds;
        std::vector<uint32_t> textureOfDraw;
    } cases[] = {
        {{-2, -2}, 1, {kRed, kRed}},
        {{-2, -1}, 1, {kRed, 0}},
        {{-1, -2}, 1, {0, kRed}},
    };
    for (const auto& c : cases) {
        volume->clear();
        gl.device.forget();
        // The bind count below is meant for this case alone.
        volume->resetCounters();
        for (int id : c.ids) addSquareTriangle(id == -2 ? textures.red : id, -100, 1);
        volume->renderBy(0, 0.0f);
        // Going from a texture to none is not counted as a bind, so the mixed pairs count 1 in
        // either order.
        EXPECT_EQ(volume->textureBinds, c.binds);
        ASSERT_EQ(draws().size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(textureOf(draws()[i]), c.textureOfDraw[i]) << i;
            EXPECT_EQ(draws()[i].state.cull, Cull::Clockwise) << i;  // back faces culled
        }
    }
    // An untextured first triangle changes no texture state before it is drawn.
    const auto& calls = gl.device.calls();
    size_t firstDraw = 0;
    while (firstDraw < calls.size() && calls[firstDraw].rfind("draw", 0) != 0) ++firstDraw;
    for (size_t i = 0; i < firstDraw; ++i) EXPECT_NE(calls[i].rfind("texture", 0), 0u) << calls[i];
}

TEST_F(ViewVolumeFlush, TheSortedPassRunsFarToNearAndAQuadWinsATie) {
    // Added out of depth order on purpose, with the quad and one triangle at the same depth.
    addSquareTriangle(-1, -100, 2);
    addSquareTriangle(-1, -5000, 2);
    addQuad(-1, -300, 2);
    addSquareTriangle(-1, -300, 2);
    // Neighbouring triangles in the sorted order share a draw, and a quad between them ends it.
    // That makes three draws out of four primitives.
    volume->renderBy(0, 0.0f);
    // Triangles -5000; then the quad and the triangle at -300, the quad first; then -100.
    ASSERT_EQ(draws().size(), 3u);
    EXPECT_EQ(draws()[0].primitive, Primitive::TriangleList);
    ASSERT_EQ(draws()[0].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(draws()[0].vertices[0].z, -5000.0f);
    ASSERT_EQ(draws()[1].vertices.size(), 6u);  // the quad as two triangles
    EXPECT_EQ(draws()[1].vertices[0].x, -5.0f);  // corner 4 first
    EXPECT_EQ(draws()[1].vertices[0].y, 5.0f);
    // The triangle at -300 and the one at -100 follow each other with no quad between them:
    // vertices 0 to 2 and 3 to 5 of one draw.
    ASSERT_EQ(draws()[2].vertices.size(), 6u);
    EXPECT_FLOAT_EQ(draws()[2].vertices[0].z, -300.0f);
    EXPECT_FLOAT_EQ(draws()[2].vertices[3].z, -100.0f);
    // Quads are sent from the last corner to the first, which turns these counter-clockwise
    // corners clockwise. With back faces culled they would disappear.
    EXPECT_EQ(draws()[1].state.cull, Cull::None);
    // Three triangles, and the quad counted as two.
    EXPECT_EQ(volume->trianglesDrawn, 5);
}

TEST_F(ViewVolumeFlush, QuadCornersAreDrawnLastToFirstWithTheirCoordinates) {
    // Four different channel values, so that a swapped channel in the packed colour is noticed.
    addQuad(textures.red, -100, 2, {9, 8, 7, 6});
    volume->renderBy(0, 0.0f);
    ASSERT_EQ(draws().size(), 1u);
    const auto& v = draws()[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // Corners 4, 3, 2 and 1 with (uA, vA), (uB, vA), (uB, vB), (uA, vB); the second triangle
    // repeats the third and the first of them.
    const float expected[6][4] = {{-5, 5, 0, 0}, {5, 5, 1, 0}, {5, -5, 1, 0.5f},
                                  {5, -5, 1, 0.5f}, {-5, -5, 0, 0.5f}, {-5, 5, 0, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].color, argb({9, 8, 7, 6})) << i;
    }
    EXPECT_EQ(textureOf(draws()[0]), kRed);
}

TEST_F(ViewVolumeFlush, OverlayQuadsComeLastWithoutTheDepthTest) {
    // The depths are chosen against the passes: the overlay quad at -500 lies behind the sorted
    // one at -100 and must still come after it.
    addQuad(-1, -50, 3, {1, 1, 1, 255});
    addQuad(-1, -100, 2, {2, 2, 2, 255});
    addQuad(-1, -500, 3, {3, 3, 3, 255});
    addQuad(-1, -70, 7, {4, 4, 4, 255});  // no pass of its own: never drawn
    volume->renderBy(0, 0.0f);
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_TRUE(draws()[0].state.depthTest);
    EXPECT_EQ(draws()[0].vertices[0].color, argb({2, 2, 2, 255}));
    EXPECT_FALSE(draws()[1].state.depthTest);
    // Both overlay quads share one draw, six vertices apiece, so the second one starts at vertex
    // 6.
    ASSERT_EQ(draws()[1].vertices.size(), 12u);
    EXPECT_EQ(draws()[1].vertices[0].color, argb({3, 3, 3, 255}));  // far first
    EXPECT_EQ(draws()[1].vertices[6].color, argb({1, 1, 1, 255}));
    // The overlay stage turns the depth test off for itself, and it has to be on again after the
    // flush.
    EXPECT_TRUE(gl.device.state().depthTest);
}

TEST_F(ViewVolumeFlush, LinesAreOpaqueAndDrawnFromTheirEyePositions) {
    Matrix4 mv = Matrix4::identity;
    mv[12] = 7.0f;
    // Set before the lines are added, so that the shift of 7 in x goes into their eye positions.
    volume->setMatricesBy(nullptr, &mv);
    volume->addLineBy({10, 20, 30, 40}, {0, 0, -100}, {1, 1, -200}, 1);
    volume->addLineBy({50, 60, 70, 0}, {0, 0, -100}, {2, 2, -200}, 1);
    volume->renderBy(0, 0.0f);
    ASSERT_EQ(draws().size(), 1u);
    const auto& d = draws()[0];
    EXPECT_EQ(d.primitive, Primitive::LineList);
    ASSERT_EQ(d.vertices.size(), 4u);
    // The alphas given were 40 and 0; both lines come out with 255.
    EXPECT_EQ(d.vertices[0].color, argb({10, 20, 30, 255}));
    EXPECT_EQ(d.vertices[3].color, argb({50, 60, 70, 255}));
    // The first line's end at x = 1 plus the shift of 7.
    EXPECT_EQ(d.vertices[1].x, 8.0f);
    EXPECT_EQ(d.state.world[12], 0.0f);  // identity modelview
}

TEST_F(ViewVolumeFlush, UntexturedModeBindsNothingButKeepsCoordinates) {
    auto shape = loadShape({{squarePart(0, 0, 1, 1, -100)}});
    shape->parts[0].textureId = textures.red;
    volume->addShapeBy(*shape, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    addSquareTriangle(textures.green, -100, 1);
    addQuad(textures.green, -100, 2);
    addQuad(textures.red, -100, 3);
    qgl::glDisable(qgl::GL_TEXTURE_2D);  // as a caller leaves it after textured drawing
    volume->renderBy(2, 0.0f);
    EXPECT_EQ(volume->textureBinds, 0);
    // The shape's part, the direct triangle, the sorted quad and the overlay quad: one draw from
    // each stage that could have bound a texture.
    ASSERT_EQ(draws().size(), 4u);
    for (const auto& d : draws()) EXPECT_EQ(d.state.texture, 0u);
    EXPECT_EQ(draws()[0].vertices[1].u, 1.0f);
    EXPECT_EQ(draws()[1].vertices[1].u, 1.0f);
}

TEST_F(ViewVolumeFlush, WireFrameModeAndTheCallersMatricesAreRestored) {
    using namespace qgl;
    Matrix4 p = Matrix4::identity, mv = Matrix4::identity;
    p[0] = 2.0f;
    mv[13] = 4.0f;
    // The queue gets its matrices before the caller's are loaded below, so the flush works with
    // others than the ones it must put back.
    volume->setMatricesBy(nullptr, nullptr);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(p.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mv.m);
    // Leaves the projection mode selected rather than the modelview, so that a flush which simply
    // ends in modelview mode fails the check of the mode.
    glMatrixMode(GL_PROJECTION);
    addSquareTriangle(-1, -100, 2);
    volume->renderBy(1, 0.0f);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].state.fill, platform::render::Fill::Wireframe);
    // Wireframe applies to the draws of the flush and must not leak into what is drawn afterwards.
    EXPECT_EQ(gl.device.state().fill, platform::render::Fill::Solid);
    Matrix4 after;
    glGetFloatv(GL_PROJECTION_MATRIX, after.m);
    // Compared bit for bit: the matrices have to come back as they were, not as the result of a
    // calculation.
    EXPECT_EQ(std::memcmp(after.m, p.m, sizeof p.m), 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, after.m);
    EXPECT_EQ(std::memcmp(after.m, mv.m, sizeof mv.m), 0);
    EXPECT_EQ(currentMatrixMode(), GL_PROJECTION);
    // The modelview stack is back at its bottom, so pushes and pops made during the flush balance.
    EXPECT_EQ(modelviewTop(), 0);
}
