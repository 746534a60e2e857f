/*
 * Pins the exact vertex colours that the static lighting and tint calls of Shape write into a
 * caller's colour buffer. The tests build small shapes in memory, put factors into a Light, run a
 * call over a prefilled buffer and compare the bytes. Mode 1 replaces what the buffer held and
 * mode 0 adds to it, so the starting colour matters as much as the light. The last argument of the
 * lighting calls is an inverse model matrix, or null when the light is already given in the part's
 * own space.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Light.h"
#include "engine/Matrix4.h"
#include "engine/Shape.h"
#include "tests/support/ErrorCapture.h"
#include "tests/unit/engine/ViewVolumeFixture.h"

namespace {

// std::to_string gives decimal digits, where streaming byte-sized channels straight into a failure
// message would print characters.
std::string text(PackedColor c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha) + ")";
}

// A part of one vertex at the origin with the normal +z and the given own colour.
std::unique_ptr<Shape> oneVertex(PackedColor base, int flags = 0) {
    // With one vertex at the origin the part's box is a single point, so a light is as far from
    // the box as from the vertex and the table's distances can be read straight from the light's
    // position.
    qorvdata::ShpPartSource part;
    part.flags = flags;
    part.positions = {{0, 0, 0}};
    part.normals = {{0, 0, 1}};
    part.colors = {base};
    return vvtest::loadShape({{part}});
}

// Arguments left out stay zero, so a case spells out just the fields its kind of light needs; the
// braces on f clear whatever else the struct holds.
LightFactor factor(int kind, PackedColor color, Vector3 position = {}, Vector3 direction = {}, float range = 0) {
    LightFactor f{};
    f.kind = kind;
    f.color = color;
    f.position = position;
    f.direction = direction;
    f.range = range;
    return f;
}

// White is 255 and not 256, which is why light at full strength still loses one step: an own
// channel of 200 comes out as 199 and one of 128 as 127.
const PackedColor white{255, 255, 255, 255};
const PackedColor base{128, 64, 32, 255};

}  // namespace

// The directional results fit light * k * own / 65536 with the fraction cut off. At right angles k
// is 128: 255 * 128 * 200 / 65536 = 99.6, so 99. Straight against the normal k is 256 and gives
// 199; from behind it is 0. Added to (10, 200, 10, 77) the 99 makes 109 and a clamped 255. A point
// light fades with distance: at 40 of 100 base still gets its full 127, at 60 it gets 101, and at
// 100 nothing.
TEST(ShapeLighting, OneFactorOnOneVertex) {
    struct Case {
        const char* what;
        LightFactor f;
        PackedColor own;
        int mode;
        // With mode 0 the alpha of before survives, as 77 does in the added directional case; with
        // mode 1 the result takes alpha 255 from a directional or point light, and an ambient one
        // supplies its own alpha.
        PackedColor before, after;
    } cases[] = {
        {"directional at right angles", factor(LIGHT_DIRECTIONAL, white, {}, {1, 0, 0}), {200, 200, 200, 255}, 1,
         {}, {99, 99, 99, 255}},
        {"directional straight against", factor(LIGHT_DIRECTIONAL, white, {}, {0, 0, -1}), {200, 200, 200, 255},
         1, {}, {199, 199, 199, 255}},
        {"directional from behind", factor(LIGHT_DIRECTIONAL, white, {}, {0, 0, 1}), {200, 200, 200, 255}, 1,
         {9, 9, 9, 9}, {0, 0, 0, 255}},
        {"directional added", factor(LIGHT_DIRECTIONAL, white, {}, {1, 0, 0}), {200, 200, 200, 255}, 0,
         {10, 200, 10, 77}, {109, 255, 109, 77}},
        {"a long direction saturates", factor(LIGHT_DIRECTIONAL, white, {}, {0, 0, -1e30f}), base, 1, {},
         {255, 255, 255, 255}},
        {"ambient replaces all four bytes", factor(LIGHT_AMBIENT, {5, 6, 7, 8}), base, 1, {}, {5, 6, 7, 8}},
        {"ambient adds up to 255", factor(LIGHT_AMBIENT, {10, 20, 30, 255}), base, 0, {250, 0, 0, 9},
         {255, 20, 30, 9}},
        {"point, inner zone (16% of r squared)", factor(LIGHT_POINT, white, {40, 0, 0}, {}, 100), base, 1, {},
         {127, 63, 31, 255}},
        {"point, fading zone", factor(LIGHT_POINT, white, {60, 0, 0}, {}, 100), base, 1, {}, {101, 50, 25, 255}},
        {"point, exactly at the range", factor(LIGHT_POINT, white, {100, 0, 0}, {}, 100), base, 1, {9, 9, 9, 9},
         {0, 0, 0, 255}},
        {"point, at the range, added", factor(LIGHT_POINT, white, {0, 100, 0}, {}, 100), base, 0, {9, 9, 9, 9},
         {9, 9, 9, 9}},
        {"point, inner zone, added", factor(LIGHT_POINT, white, {40, 0, 0}, {}, 100), base, 0, {200, 0, 0, 3},
         {255, 63, 31, 3}},
        {"facing point, exactly at the range", factor(LIGHT_POINT_FACING, white, {0, 0, 100}, {}, 100), base, 1,
         {9, 9, 9, 9}, {0, 0, 0, 255}},
        {"facing point, inner zone", factor(LIGHT_POINT_FACING, white, {0, 0, 10}, {}, 100), base, 1, {},
         {127, 63, 31, 255}},
        {"facing point, in front", factor(LIGHT_POINT_FACING, white, {0, 0, 50}, {}, 100), base, 1, {},
         {19, 9, 4, 255}},
        {"facing point, from behind", factor(LIGHT_POINT_FACING, white, {0, 0, -50}, {}, 100), base, 1, {},
         {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        // Shape and light are built anew for each case, so no factor carries over and the one
        // under test is the first and last in its light.
        auto shape = oneVertex(c.own);
        Light light;
        light.addFactorBy(c.f);
        PackedColor buffer = c.before;
        Shape::getShapeRenderingInfoShadingColorBufferBy(&buffer, c.mode, shape->parts[0], light, nullptr);
        EXPECT_EQ(buffer, c.after) << c.what << ": " << text(buffer);
    }
}

// Ambient comes first and replaces (1, 1, 1, 1) with (64, 64, 64, 200). The directional light at
// right angles then adds 99, giving 163, and leaves alpha at 200. Had the second factor replaced
// too, the result would be 99 with alpha 255.
TEST(ShapeLighting, TheFirstFactorReplacesAndTheRestAdd) {
    auto shape = oneVertex({200, 200, 200, 255});
    Light light;
    light.addAmbientFactorBy({64, 64, 64, 200});
    light.addDirectionalFactorBy(white, {1, 0, 0});
    PackedColor buffer{1, 1, 1, 1};
    Shape::getShapeRenderingInfoShadingColorBufferBy(&buffer, 1, shape->parts[0], light, nullptr);
    EXPECT_EQ(buffer, (PackedColor{163, 163, 163, 200})) << text(buffer);
}

TEST(ShapeLighting, APointOutOfReachSkipsThePartAndKeepsReplaceForTheNext) {
    // The part's box spans 0..10 on x; the factor sits 200 beyond it.
    qorvdata::ShpPartSource part;
    // Two vertices give the box some width. Its nearest point to the light is x = 10, which is 300
    // away against a range of 100, so the whole part can be skipped without looking at its
    // vertices.
    part.positions = {{0, 0, 0}, {10, 0, 0}};
    part.normals = {{0, 0, 1}, {0, 0, 1}};
    part.colors = {base, base};
    auto shape = vvtest::loadShape({{part}});
    const LightFactor far = factor(LIGHT_POINT, white, {310, 0, 0}, {}, 100);

    Light alone;
    alone.addFactorBy(far);
    PackedColor buffer[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    Shape::getShapeRenderingInfoShadingColorBufferBy(buffer, 0, shape->parts[0], alone, nullptr);
    // In mode 0 a skipped factor has nothing to add and the buffer keeps its bytes.
    EXPECT_EQ(buffer[1], (PackedColor{5, 6, 7, 8}));
    Shape::getShapeRenderingInfoShadingColorBufferBy(buffer, 1, shape->parts[0], alone, nullptr);
    // In mode 1 the caller expects old colours to be gone even though no factor reached the part,
    // so the buffer is cleared instead of left stale.
    EXPECT_EQ(buffer[1], packedColorClear);

    Light two;
    two.addFactorBy(far);
    two.addAmbientFactorBy({9, 8, 7, 6});
    Shape::getShapeRenderingInfoShadingColorBufferBy(buffer, 1, shape->parts[0], two, nullptr);
    // Alpha 6 comes from the ambient factor, and an added factor would have kept the buffer's
    // alpha. The skipped point light therefore did not use up the one replace that mode 1 grants.
    EXPECT_EQ(buffer[0], (PackedColor{9, 8, 7, 6}));
}

// An unlit part turns white in both modes once the light holds a factor, whatever that factor's
// colour. The last case fixes the precedence: an empty light in mode 1 clears an unlit part as it
// does a lit one.
TEST(ShapeLighting, EmptyLightsAndUnlitParts) {
    auto lit = oneVertex(base);
    auto unlit = oneVertex(base, SHAPE_PART_UNLIT);
    Light empty, one;
    one.addAmbientFactorBy({1, 1, 1, 1});
    struct Case {
        const Shape* shape;
        const Light* light;
        int mode;
        PackedColor after;
    } cases[] = {
        {lit.get(), &empty, 1, packedColorClear},
        {lit.get(), &empty, 0, {7, 7, 7, 7}},  // nothing to add
        {unlit.get(), &one, 0, packedColorWhite},
        {unlit.get(), &one, 1, packedColorWhite},
        {unlit.get(), &empty, 1, packedColorClear},
    };
    for (const auto& c : cases) {
        PackedColor buffer{7, 7, 7, 7};
        Shape::getShapeRenderingInfoShadingColorBufferBy(&buffer, c.mode, c.shape->parts[0], *c.light, nullptr);
        EXPECT_EQ(buffer, c.after) << text(buffer);
    }
}

TEST(ShapeLighting, LightsAreTakenIntoThePartsOwnSpace) {
    auto shape = oneVertex(base);
    Light light;
    light.addPointFactorBy(white, 100, {500, 0, 0});
    light.addDirectionalFactorBy(white, {0, 0, 0});  // k = 128 anywhere: adds (63, 31, 15)
    // The part is placed at (500, 0, 0) and turned half a turn about y: the inverse brings the
    // light onto its origin and turns the direction the other way.
    Matrix4 model = Matrix4::identity, inverse;
    // Negating x and z is the half turn about y, and element 12 holds the x translation, so the
    // translation sits in elements 12 to 14.
    model[0] = -1.0f;
    model[10] = -1.0f;
    model[12] = 500.0f;
    ASSERT_EQ(invertMatrixBy(inverse, model), 1);
    PackedColor buffer{};
    Shape::getShapeRenderingInfoShadingColorBufferBy(&buffer, 1, shape->parts[0], light, &inverse);
    // The point light lands on the vertex and gives its full (127, 63, 31); the directional one
    // adds (63, 31, 15), which makes (190, 94, 46).
    EXPECT_EQ(buffer, (PackedColor{190, 94, 46, 255})) << text(buffer);
    // Untransformed, the point light is out of reach and the directional one replaces.
    Shape::getShapeRenderingInfoShadingColorBufferBy(&buffer, 1, shape->parts[0], light, nullptr);
    EXPECT_EQ(buffer, (PackedColor{63, 31, 15, 255})) << text(buffer);

    Light directional;
    directional.addDirectionalFactorBy(white, {0, 0, 1});  // from behind the part, unless turned
    Shape::getShapeRenderingInfoShadingColorBufferBy(&buffer, 1, shape->parts[0], directional, &inverse);
    // The turn makes the direction (0, 0, -1), straight against the normal, hence full strength.
    // Without the matrix this light would come from behind and leave black.
    EXPECT_EQ(buffer, (PackedColor{127, 63, 31, 255})) << text(buffer);
}

// The termination surfaces as a Terminated exception that carries message and header apart. FAIL
// covers the path where the call simply returns. rfind from position 0 is a prefix check, so the
// rest of the header is free to vary.
TEST(ShapeLighting, AnUnknownFactorKindEndsTheProgram) {
    ErrorCapture capture;
    auto shape = oneVertex(base);
    Light light;
    light.addFactorBy(factor(7, white));
    PackedColor buffer{};
    try {
        Shape::getShapeRenderingInfoShadingColorBufferBy(&buffer, 1, shape->parts[0], light, nullptr);
        FAIL() << "no termination";
    } catch (const Terminated& t) {
        EXPECT_EQ(t.message, "light factor type(7) not yet implemented-getShapeRenderingInfoShadingColorBufferBy()");
        EXPECT_EQ(t.header.rfind("Error Termination at", 0), 0u) << t.header;
    }
}

// Adding a tint clamps the colours, 250 + 10 to 255, but alpha becomes the lower of the two: 255
// and 100 give 100, 50 and 100 give 50. An unlit part takes the tint as it is, even in mode 0.
TEST(ShapeLighting, TintsAddOrReplace) {
    auto lit = oneVertex(base);
    auto unlit = oneVertex(base, SHAPE_PART_UNLIT);
    const PackedColor tint{10, 20, 30, 100};
    struct Case {
        const Shape* shape;
        int mode;
        PackedColor before, after;
    } cases[] = {
        {lit.get(), 0, {250, 0, 0, 255}, {255, 20, 30, 100}},
        {lit.get(), 0, {0, 0, 0, 50}, {10, 20, 30, 50}},
        {lit.get(), 1, {250, 0, 0, 255}, tint},
        {unlit.get(), 0, {250, 0, 0, 255}, tint},
    };
    for (const auto& c : cases) {
        PackedColor buffer = c.before;
        Shape::applyPartColorBy(&buffer, c.mode, c.shape->parts[0], tint);
        EXPECT_EQ(buffer, c.after) << text(buffer);
    }
}

// Part a owns buffer entries 0 and 1, the unlit part b entries 2 to 4. The checks at 1, 2 and 4
// sit on the edges of those slices, so an offset that is wrong by one shows up.
TEST(ShapeLighting, WholeShapesWorkOnEachPartsSlice) {
    qorvdata::ShpPartSource a, b;
    a.positions = {{0, 0, 0}, {1, 0, 0}};
    a.normals = {{0, 0, 1}, {0, 0, 1}};
    a.colors = {base, base};
    b = a;
    b.positions.push_back({2, 0, 0});
    b.normals.push_back({0, 0, 1});
    b.colors.push_back(base);
    b.flags = SHAPE_PART_UNLIT;
    auto shape = vvtest::loadShape({{a, b}});
    ASSERT_EQ(shape->vertexCount, 5);
    ASSERT_EQ(shape->parts[1].firstVertex, 2);
    Light light;
    light.addAmbientFactorBy({3, 3, 3, 3});
    std::vector<PackedColor> colours(5, PackedColor{1, 1, 1, 1});
    Shape::getShadingColorBufferBy(colours.data(), 1, *shape, light, nullptr);
    EXPECT_EQ(colours[1], (PackedColor{3, 3, 3, 3}));
    EXPECT_EQ(colours[2], packedColorWhite);
    EXPECT_EQ(colours[4], packedColorWhite);

    Shape::applyColorBy(colours.data(), 0, *shape, {1, 1, 1, 1});
    // 3 + 1 = 4 for the colours, and the lower alpha, 1.
    EXPECT_EQ(colours[0], (PackedColor{4, 4, 4, 1}));
    // Entry 3 was white and belongs to the unlit part, so the tint replaced it; adding would have
    // left 255.
    EXPECT_EQ(colours[3], (PackedColor{1, 1, 1, 1}));

    // A slice that lies outside the buffer is left alone.
    shape->parts[1].firstVertex = 4;
    // Three vertices from entry 4 would end at 7, past the shape's 5. Entries 4 and 5 must both
    // stay untouched, so the slice is dropped whole and not cut to fit, while part a is still
    // coloured.
    std::vector<PackedColor> guarded(6, PackedColor{1, 1, 1, 1});
    Shape::applyColorBy(guarded.data(), 1, *shape, {9, 9, 9, 9});
    EXPECT_EQ(guarded[1], (PackedColor{9, 9, 9, 9}));
    EXPECT_EQ(guarded[4], (PackedColor{1, 1, 1, 1}));
    EXPECT_EQ(guarded[5], (PackedColor{1, 1, 1, 1}));
}
