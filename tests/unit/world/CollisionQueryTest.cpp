#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Matrix4.h"
#include "tests/unit/world/CollisionFixture.h"

using namespace coltest;

namespace {
struct Move {
    int hit = -1;
    Vector3 end{};
    Vector3 slide{};
    float remaining = -1.0f;
    float plane[4] = {0, 0, 0, 0};
};

Move moveSphere(CollisionVolume& v, Vector3 start, Vector3 motion, float step = 500.0f,
                const MovingObjectEntry* list = nullptr, int32_t count = 0, float r = 500.0f) {
    Move m;
    m.hit = v.collideMovingSphereBy(r, start, motion, step, 0.0f, m.end, m.slide, m.remaining, m.plane, nullptr, list,
                                    count);
    return m;
}

void expectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-2f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m = Matrix4::identity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// A room with a wall unit at x = 10000 (facing +x, y and z 0 to 20000), disabled as an
// animated object's planes are, and the entry that carries it by offset.
struct MovingWall {
    std::unique_ptr<CollisionVolume> room = makeRoom();
    std::unique_ptr<Shape> shape = loadShape(wallShape(10000, 0, 20000));
    CollisionUnit* unit = room->addShapeBy(0, *shape, &Matrix4::identity);
    MovingObjectEntry entry{};

    explicit MovingWall(Vector3 offset) {
        unit->disablePlanes(*room);
        entry.nodes = unit->nodeList;
        entry.toWorld = translation(offset.x, offset.y, offset.z);
        entry.toPlaneFrame = translation(-offset.x, -offset.y, -offset.z);
    }
};
}  // namespace

TEST(CollisionQuery, SphereSlidesAlongTheWall) {
    auto room = makeRoom();
    Move m = moveSphere(*room, {600, 0, 0}, {-200, 0, 200});
    EXPECT_EQ(m.hit, 1);
    expectVector(m.end, 500, 0, 100);
    expectVector(m.slide, 0, 0, 100);
    EXPECT_NEAR(m.remaining, std::sqrt(20000.0f), 1e-2f);
    EXPECT_FLOAT_EQ(m.plane[0], 1.0f);
    EXPECT_FLOAT_EQ(m.plane[3], 500.0f);
}

TEST(CollisionQuery, SphereIntoACornerStopsAtTheSecondWall) {
    auto room = makeRoom();
    // A second wall in z = 1000 facing -z.
    addQuad(*room, {0, 0, 1000}, {0, kRoom, 1000}, {kRoom, kRoom, 1000}, {kRoom, 0, 1000});
    ASSERT_FLOAT_EQ(room->plane(4).normal.z, -1.0f);
    Move m = moveSphere(*room, {1000, 600, 100}, {-800, 0, 800});
    EXPECT_EQ(m.hit, 1);
    // The first pass meets the z wall, the second the x wall: the slide then runs against
    // the motion and the sphere stops in the corner.
    expectVector(m.end, 500, 600, 500);
    expectVector(m.slide, 0, 0, 0);
    EXPECT_EQ(m.remaining, 0.0f);
    EXPECT_FLOAT_EQ(m.plane[0], 1.0f);
}

TEST(CollisionQuery, MotionIsCutIntoFullStepsAndTheRest) {
    // Gliding 100 deep in the floor: moving steps never meet it (the motion is parallel);
    // only a zero-length rest tests a resting sphere, which is pushed out.
    auto room = makeRoom();
    struct Case {
        const char* what;
        float length;
        float step;
        int hit;
        float endY;
    } cases[] = {
        {"exactly two steps: a zero-length rest", 1000, 500, 1, 500},
        {"two and a half steps", 1250, 500, 0, 400},
        {"a step too small to divide by: one step", 1000, 0, 0, 400},
        {"a step that is NaN: one step", 1000, std::numeric_limits<float>::quiet_NaN(), 0, 400},
    };
    for (const Case& c : cases) {
        Move m = moveSphere(*room, {2000, 400, 2000}, {c.length, 0, 0}, c.step);
        EXPECT_EQ(m.hit, c.hit) << c.what;
        expectVector(m.end, 2000 + c.length, c.endY, 2000);
    }
}

TEST(CollisionQuery, BadOrHugeMotionsAnswerAtOnce) {
    auto room = makeRoom();
    const float inf = std::numeric_limits<float>::infinity();
    Move m = moveSphere(*room, {2000, 400, inf}, {100, 0, 0});
    EXPECT_EQ(m.hit, 0);
    EXPECT_EQ(m.end.x, 2000.0f);
    m = moveSphere(*room, {2000, 400, 2000}, {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_EQ(m.hit, 0);
    EXPECT_EQ(m.end.x, 2000.0f);
    // 2e15 steps: only those ending inside the box are searched, so this returns.
    m = moveSphere(*room, {2000, 1000, 2000}, {0, -1e18f, 0});
    EXPECT_EQ(m.hit, 1);
    expectVector(m.end, 2000, 500, 2000);
    m = moveSphere(*room, {2000, 1000, 2000}, {1e18f, 0, 0});
    EXPECT_EQ(m.hit, 0);
    // Steps far shorter than the box are lengthened to a few thousand: still stopped at the wall.
    m = moveSphere(*room, {20000, 1000, 2000}, {-20000, 0, 0}, 1e-3f);
    EXPECT_EQ(m.hit, 1);
    EXPECT_NEAR(m.end.x, 500.0f, 1e-2f);
    // A length beyond the float range is one step, ending far outside.
    m = moveSphere(*room, {2000, 1000, 2000}, {0, -1e30f, 0});
    EXPECT_EQ(m.hit, 0);
}

TEST(CollisionQuery, SphereOutsideTheGrownBoxOrInAnEmptyCellMovesFreely) {
    auto room = makeRoom();
    Move outside = moveSphere(*room, {-400, 100, 100}, {-200, 0, 0});
    EXPECT_EQ(outside.hit, 0);
    expectVector(outside.end, -600, 100, 100);
    Move empty = moveSphere(*room, {30000, 30000, 30000}, {100, 0, 0});
    EXPECT_EQ(empty.hit, 0);
}

TEST(CollisionQuery, AMovingObjectBlocksThroughTheListOnly) {
    MovingWall wall({5000, 0, 0});
    // Its planes in the volume are disabled: without the entry the sphere passes x = 10000.
    Move free = moveSphere(*wall.room, {11000, 1000, 2000}, {-1200, 0, 0});
    EXPECT_EQ(free.hit, 0);
    Move blocked = moveSphere(*wall.room, {16000, 1000, 2000}, {-1200, 0, 0}, 500, &wall.entry, 1);
    EXPECT_EQ(blocked.hit, 1);
    expectVector(blocked.end, 15500, 1000, 2000);
    EXPECT_FLOAT_EQ(blocked.plane[0], 1.0f);
    EXPECT_NEAR(blocked.plane[3], 15500.0f, 1e-2f);

    // Enabled, the planes block where the object stood when they were built.
    wall.unit->enablePlanes(*wall.room);
    Move atRest = moveSphere(*wall.room, {11000, 1000, 2000}, {-1200, 0, 0});
    EXPECT_EQ(atRest.hit, 1);
    expectVector(atRest.end, 10500, 1000, 2000);
}

TEST(CollisionQuery, AMovingObjectInACellWithoutPlanesIsNotMet) {
    MovingWall wall({20000, 25000, 0});
    Move m = moveSphere(*wall.room, {31000, 26000, 2000}, {-1200, 0, 0}, 500, &wall.entry, 1);
    EXPECT_EQ(m.hit, 0);
    Vector3 point;
    EXPECT_EQ(wall.room->collideLineBy({31000, 26000, 2000}, {29000, 26000, 2000}, point, &wall.entry, 1), nullptr);
}

TEST(CollisionQuery, LineHits) {
    MovingWall wall({5000, 0, 0});
    const CollisionVolume& v = *wall.room;
    const CollisionPlane* floor0 = &v.plane(0);
    const CollisionPlane* wallX0 = &v.plane(2);
    struct Case {
        const char* what;
        Vector3 a, z;
        const CollisionPlane* expected;
        Vector3 point;
    } cases[] = {
        {"vertical, in one cell", {1000, 5000, 1000}, {1000, -5000, 1000}, floor0, {1000, 0, 1000}},
        {"across cells",
         {30000, 30000, 5000},
         {10000, -1000, 5000},
         floor0,
         {30000 - 20000 * (30000.0f / 31000), 0, 5000}},
        {"parallel to the y faces, across x cells", {30000, 1000, 2000}, {-100, 1000, 2000}, wallX0, {0, 1000, 2000}},
        {"two crossings in one leaf: the nearer to the start",
         {-2000, 3000, 2000},
         {2000, -1000, 2000},
         wallX0,
         {0, 1000, 2000}},
        {"ending on the floor", {1000, 5000, 1000}, {1000, 0, 1000}, nullptr, {}},
        {"zero length", {1000, 0, 1000}, {1000, 0, 1000}, nullptr, {}},
        {"past the disabled planes of the object", {11000, 1000, 2000}, {9000, 1000, 2000}, nullptr, {}},
    };
    for (const Case& c : cases) {
        Vector3 point{-1, -1, -1};
        EXPECT_EQ(v.collideLineBy(c.a, c.z, point, nullptr, 0), c.expected) << c.what;
        if (c.expected) expectVector(point, c.point.x, c.point.y, c.point.z);
    }

    Vector3 point;
    const CollisionPlane* moved = v.collideLineBy({16000, 1000, 2000}, {14000, 1000, 2000}, point, &wall.entry, 1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->unit, v.indexOf(wall.unit));
    expectVector(point, 15000, 1000, 2000);
}
