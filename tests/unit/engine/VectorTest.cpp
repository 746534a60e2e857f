/*
 * Checks the rotation, normalising and triangle normals of the two vector types against values
 * worked out by hand. Rotation angles are in tenths of a degree, so 900 is a quarter turn and 3600
 * a full one. The rotation tests share one suite, which runs initMathFunction before the first of
 * them; the Vector3Test cases run without that set-up.
 */
#include <gtest/gtest.h>

#include "engine/MathFunction.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "tests/support/TempDir.h"

namespace {
class VectorTest : public testing::Test {
protected:
    // Runs once for the suite, with a temporary folder as the working folder during the
    // initialisation. The order of the two locals matters: cd is declared after dir and so is
    // destroyed first, before the folder it points into.
    static void SetUpTestSuite() {
        TempDir dir;
        ScopedChdir cd(dir.path());
        initMathFunction();
    }
};

void expectNear(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}
}  // namespace

TEST_F(VectorTest, RotateAboutEachAxisByAQuarterTurn) {
    struct Case {
        int which;
        Vector3 in;
        Vector3 out;
    } cases[] = {
        {0, {1, 0, 0}, {0, 1, 0}},  // about z: x toward y
        {1, {0, 1, 0}, {0, 0, 1}},  // about x: y toward z
        {2, {0, 0, 1}, {1, 0, 0}},  // about y: z toward x
        {0, {0, 0, 5}, {0, 0, 5}},
        {3, {1, 2, 3}, {1, 2, 3}},  // no such axis
        {-1, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        Vector3 v = c.in;
        v.rotateBy(c.which, 900);
        expectNear(v, c.out.x, c.out.y, c.out.z);
    }
}

TEST_F(VectorTest, RotationAnglesWrapToTheTable) {
    Vector3 a{1, 2, 3}, b{1, 2, 3}, c{1, 2, 3};
    a.rotateBy(2, -1);
    b.rotateBy(2, 3599);
    // Exact equality holds because -1 and 3599 are the same step of a 3600-step turn. 7200 is two
    // full turns and must give the input back unchanged.
    EXPECT_EQ(a, b);
    c.rotateBy(2, 7200);
    EXPECT_EQ(c, (Vector3{1, 2, 3}));
}

TEST_F(VectorTest, RotationUsesTheOldComponents) {
    Vector3 v{3, 4, 0};
    v.rotateBy(0, 1800);
    expectNear(v, -3, -4, 0);
}

TEST_F(VectorTest, Vector2TurnsFromXTowardMinusY) {
    Vector2 p{1, 0};
    // A positive angle turns this type the opposite way to Vector3 about z, where x goes toward
    // +y.
    p.rotateBy(900);
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, -1, 1e-6f);
    Vector2 q{2, 1};
    q.rotateBy(-900);
    EXPECT_NEAR(q.x, -1, 1e-6f);
    EXPECT_NEAR(q.y, 2, 1e-6f);
}

TEST(Vector3Test, NormalizeReturnsTheOldLength) {
    Vector3 v{3, 0, 4};
    EXPECT_FLOAT_EQ(v.normalize(), 5.0f);
    expectNear(v, 0.6f, 0, 0.8f);
    // Works on a copy, since normalize writes to its object. A vector without a direction becomes
    // unitX and returns 0, so callers get a unit vector even then.
    Vector3 zero = Vector3::zero;
    EXPECT_EQ(zero.normalize(), 0.0f);
    EXPECT_EQ(zero, Vector3::unitX);
    Vector3 tiny{1e-9f, 0, 0};
    tiny.normalize();
    EXPECT_EQ(tiny, Vector3::unitX);
}

TEST(Vector3Test, TriangleNormal) {
    Vector3 n;
    getNormalVectorBy(n, {0, 0, 0}, {2, 0, 0}, {0, 3, 0});
    expectNear(n, 0, 0, 1);
    // Swapping two corners reverses the winding and the sign: the edges' cross product goes from
    // (0, 0, 6) to (0, 0, -6) before it is scaled to length 1.
    getNormalVectorBy(n, {0, 0, 0}, {0, 3, 0}, {2, 0, 0});
    expectNear(n, 0, 0, -1);
    getNormalVectorBy(n, {1, 1, 1}, {2, 2, 2}, {3, 3, 3});  // degenerate
    EXPECT_EQ(n, Vector3::unitX);
}
