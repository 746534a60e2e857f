/*
 * Tests a single CollisionPlane with no volume around it: its derived edges and normal, its box
 * and segment tests, and a sphere swept against it. All but the guide case use one right triangle
 * in y = 0, so the expected values can be worked out by hand. The sweep helper gathers the outputs
 * of sweepSphereBy into one result, with a default radius of 500.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "world/CollisionPlane.h"

namespace {
constexpr float kSide = 10000.0f;

// A floor triangle in y = 0 with its right angle at the origin, normal up.
CollisionPlane floorTriangle() {
    CollisionPlane p;
    p.setBy(0, {0, 0, 0}, {0, 0, kSide}, {kSide, 0, 0}, -1, 2, 5, 6, 7);
    return p;
}

void expectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-3f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

struct SweepResult {
    int hit;
    Vector3 centre{};
    Vector3 slide{};
    float remaining = -1.0f;
    float plane[4] = {0, 0, 0, 0};
};

SweepResult sweep(const CollisionPlane& p, Vector3 start, Vector3 motion, float bounce = 0.0f,
                  const Vector3* guide = nullptr, float r = 500.0f) {
    SweepResult s;
    s.hit = sweepSphereBy(p, r, start, motion, bounce, s.centre, s.slide, s.remaining, s.plane, guide);
    return s;
}
}  // namespace

TEST(CollisionPlane, SetByDerivesEdgesNormalAndOutwardEdgePlanes) {
    const CollisionPlane p = floorTriangle();
    const float h = std::sqrt(0.5f);
    expectVector(p.edge[0], 0, 0, 1, 1e-6f);
    expectVector(p.edge[1], h, 0, -h, 1e-6f);
    expectVector(p.edge[2], -1, 0, 0, 1e-6f);
    expectVector(p.normal, 0, 1, 0, 1e-6f);
    EXPECT_FLOAT_EQ(p.d, 0.0f);
    // An edge plane's normal is the edge crossed with the face normal, which points out of the
    // triangle. The long edge gives (h, 0, h) and d = 10000 * 0.7071, the plane x + z = 10000.
    expectVector(p.edgePlane[0].n, -1, 0, 0, 1e-6f);
    EXPECT_NEAR(p.edgePlane[0].d, 0.0f, 1e-3f);
    expectVector(p.edgePlane[1].n, h, 0, h, 1e-6f);
    EXPECT_NEAR(p.edgePlane[1].d, kSide * h, 1e-2f);
    expectVector(p.edgePlane[2].n, 0, 0, -1, 1e-6f);
    EXPECT_EQ(p.unit, -1);
    EXPECT_EQ(p.partIndex, 2);
    EXPECT_EQ(p.vertexIndex[2], 7);
}

TEST(CollisionPlane, TouchBoxBy) {
    const CollisionPlane p = floorTriangle();
    struct Case {
        const char* what;
        Vector3 min, max;
        float margin;
        int expected;
    } cases[] = {
        {"triangle inside the box", {-1, -1, -1}, {kSide + 1, 1, kSide + 1}, 0, 1},
        {"box beyond the x = 0 edge", {-500, -100, 100}, {-10, 100, 200}, 0, 0},
        {"beyond the edge, reached by the margin", {-500, -100, 100}, {-10, 100, 200}, 20, 1},
        {"box above the face", {100, 10, 100}, {200, 20, 200}, 0, 0},
        {"box above the face, grown past it", {100, 10, 100}, {200, 20, 200}, 11, 1},
        {"small box crossed by the face, all corners out", {100, -10, 100}, {200, 10, 200}, 0, 1},
        {"box beside the long edge, across the face's plane", {6000, -10, 6000}, {7000, 10, 7000}, 0, 0},
    };
    // The margin grows the box: -10 + 20 passes the edge at x = 0, and 10 - 11 falls below the
    // face. The last box lies within the triangle's x and z extents, but its nearest corner has x
    // + z = 12000, so only the long edge separates them.
    for (const Case& c : cases) EXPECT_EQ(p.touchBoxBy(c.min, c.max, c.margin), c.expected) << c.what;
}

TEST(CollisionPlane, HitLineBy) {
    const CollisionPlane p = floorTriangle();
    Vector3 point{};
    float distance = 0;
    ASSERT_EQ(p.hitLineBy({1000, 300, 2000}, {1000, -100, 2000}, point, distance), 1);
    expectVector(point, 1000, 0, 2000);
    // The distance runs from the crossing to the segment's end: 300 of its 400 units are used up
    // at y = 0.
    EXPECT_FLOAT_EQ(distance, 100.0f);

    struct Miss {
        const char* what;
        Vector3 a, b;
    } misses[] = {
        {"end on the plane", {1000, 300, 2000}, {1000, 0, 2000}},
        {"both ends above", {1000, 300, 2000}, {1000, 10, 2000}},
        {"crossing exactly on the x = 0 edge", {0, 300, 2000}, {0, -300, 2000}},
        {"crossing outside the long edge", {9000, 300, 9000}, {9000, -300, 9000}},
    };
    for (const Miss& m : misses) EXPECT_EQ(p.hitLineBy(m.a, m.b, point, distance), 0) << m.what;
}

TEST(CollisionPlane, SweepIntoTheFrontStopsOneRadiusAway) {
    SweepResult s = sweep(floorTriangle(), {1000, 1000, 2000}, {0, -800, 0});
    ASSERT_EQ(s.hit, 1);
    expectVector(s.centre, 1000, 500, 2000);
    // The centre falls 500, leaving 300 of the 800. The plane returned passes through the stopped
    // centre, so its d is 500 and not the face's 0.
    EXPECT_FLOAT_EQ(s.remaining, 300.0f);
    expectVector(s.slide, 0, 0, 0);
    EXPECT_FLOAT_EQ(s.plane[1], 1.0f);
    EXPECT_FLOAT_EQ(s.plane[3], 500.0f);
}

TEST(CollisionPlane, SweepMisses) {
    const CollisionPlane p = floorTriangle();
    struct Case {
        const char* what;
        Vector3 start, motion;
    } cases[] = {
        {"moving away towards the front", {1000, 100, 2000}, {0, 200, 0}},
        {"end exactly one radius above", {1000, 1000, 2000}, {0, -500, 0}},
        {"parallel over the face (k = 0)", {5000, 300, 2000}, {-1000, 0, 0}},
        {"end a radius beyond the edge plane", {-100, 300, 2000}, {-400, 0, 0}},
    };
    for (const Case& c : cases) {
        SweepResult s = sweep(p, c.start, c.motion);
        EXPECT_EQ(s.hit, 0) << c.what;
        // A miss still writes the centre, as the full end of the motion. The second case ends at y
        // = 500 and the last at x = -500: exactly one radius away is no contact.
        EXPECT_EQ(s.centre, c.start + c.motion) << c.what;
    }
}

TEST(CollisionPlane, SweepParallelToTheFaceIsStoppedByTheEdge) {
    SweepResult s = sweep(floorTriangle(), {800, 300, 2000}, {-1000, 0, 0});
    ASSERT_EQ(s.hit, 1);
    // The sphere touches the edge when x * x + 300 * 300 = 500 * 500, so at x = 400 with 600 left.
    // Taking the part along (0.8, 0.6, 0) out of (-600, 0, 0) gives -600 + 480 * 0.8 = -216 and
    // 480 * 0.6 = 288. The plane's normal is left unscaled as (400, 300, 0), hence d = 250000.
    expectVector(s.centre, 400, 300, 2000);
    EXPECT_NEAR(s.remaining, 600.0f, 1e-3f);
    expectVector(s.slide, -216, 288, 0);
    EXPECT_NEAR(s.plane[0], 400.0f, 1e-2f);
    EXPECT_NEAR(s.plane[1], 300.0f, 1e-2f);
    EXPECT_NEAR(s.plane[3], 250000.0f, 1.0f);
}

TEST(CollisionPlane, SweepFromTheBackMeetsTheFaceWithTheNormalTurned) {
    SweepResult s = sweep(floorTriangle(), {1000, -100, 2000}, {0, -200, 0});
    ASSERT_EQ(s.hit, 1);
    // Behind the face the sphere keeps its full motion to y = -300. With the normal turned to (0,
    // -1, 0), the plane through that centre has d = 300.
    expectVector(s.centre, 1000, -300, 2000);
    EXPECT_FLOAT_EQ(s.remaining, 0.0f);
    EXPECT_FLOAT_EQ(s.plane[1], -1.0f);
    EXPECT_FLOAT_EQ(s.plane[3], 300.0f);
}

TEST(CollisionPlane, RestingSphereIsPushedOutToExactlyOneRadius) {
    SweepResult s = sweep(floorTriangle(), {1000, 200, 2000}, {0, 0, 0});
    ASSERT_EQ(s.hit, 1);
    EXPECT_EQ(s.centre.x, 1000.0f);
    EXPECT_EQ(s.centre.y, 500.0f);
    EXPECT_EQ(s.centre.z, 2000.0f);
    expectVector(s.slide, 0, 0, 0);
}

TEST(CollisionPlane, BounceReflectsThePartIntoTheSurface) {
    const CollisionPlane p = floorTriangle();
    SweepResult slide = sweep(p, {1000, 1000, 2000}, {400, -800, 0}, 0.0f);
    SweepResult bounce = sweep(p, {1000, 1000, 2000}, {400, -800, 0}, 1.0f);
    ASSERT_EQ(slide.hit, 1);
    ASSERT_EQ(bounce.hit, 1);
    // Contact comes after 500 / 800 of the motion, so x = 1000 + 0.625 * 400, and (150, -300, 0)
    // is left. Bounce 0 drops the -300, bounce 1 turns it into +300.
    expectVector(slide.centre, 1250, 500, 2000);
    expectVector(slide.slide, 150, 0, 0);
    expectVector(bounce.slide, 150, 300, 0);
}

TEST(CollisionPlane, GuideKeepsTheSlideAcrossNormalAndGuide) {
    // A wall in x = 0 facing +x, met at a slant; the guide points up.
    CollisionPlane wall;
    wall.setBy(0, {0, -kSide, -kSide}, {0, kSide, -kSide}, {0, 0, kSide}, -1, -1, -1, -1, -1);
    ASSERT_NEAR(wall.normal.x, 1.0f, 1e-6f);
    const Vector3 up{0, 1, 0};
    SweepResult s = sweep(wall, {600, 0, 0}, {-200, -100, 200}, 0.0f, &up);
    ASSERT_EQ(s.hit, 1);
    // Contact comes at half the motion, leaving (-100, -50, 100). Without a guide the slide would
    // keep (0, -50, 100); normal x guide is (0, 0, 1), so only z survives.
    expectVector(s.centre, 500, -50, 100);
    // The slide keeps only the motion along z; the plane output is the normal turned by K.
    expectVector(s.slide, 0, 0, 100);
    expectVector({s.plane[0], s.plane[1], s.plane[2]}, 0, -1, 0, 1e-5f);
    EXPECT_NEAR(s.plane[3], 50.0f, 1e-3f);
}
