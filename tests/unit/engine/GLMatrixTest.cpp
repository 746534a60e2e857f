/*
 * Drives the matrix calls of the GL interface and checks what they leave on the modelview and
 * projection stacks. Every test makes a FreshState before its first matrix call, picks a stack
 * with glMatrixMode, then reads the result through top() or sends points through it with
 * transform(). The selected stack is shared state, so a test that skips glMatrixMode works on
 * whichever stack was current. Matrices are 16 floats in column order: row r of column c is
 * element c * 4 + r, which puts a translation in elements 12 to 14.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GL.h"
#include "tests/support/ErrorCapture.h"

using namespace qgl;

namespace {
// The stacks work without a device: these tests make none.
struct FreshState {
    // Both ends reset: the constructor drops the device and matrices an earlier test in the same
    // process left behind, and the destructor keeps this test's matrices from reaching the next
    // one.
    FreshState() {
        releaseDevice(nullptr);
        resetState();
    }
    ~FreshState() { resetState(); }
};

struct Mat {
    float m[16];
};

Mat top(GLenum query) {
    // Zeroed first, so a query that writes nothing gives zeros and not indeterminate floats.
    Mat r{};
    glGetFloatv(query, r.m);
    return r;
}

// Column-order matrix times (x, y, z, 1).
void transform(const Mat& a, const float in[3], float out[4]) {
    // The fourth term has no factor because the point's w is 1. out[3] is the resulting w, which
    // callers divide by under a perspective. The two arrays must not overlap, since each row reads
    // the whole input after earlier rows were written.
    for (int row = 0; row < 4; ++row)
        out[row] = a.m[row] * in[0] + a.m[4 + row] * in[1] + a.m[8 + row] * in[2] + a.m[12 + row];
}

// A tolerance of 0 asks for equal values, which suits matrices that are copied and not recomputed.
void expectNear(const Mat& a, const float* b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b[i], tolerance) << "element " << i;
}

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

TEST(GLMatrix, PushingPastTheModelviewDepthShowsOneBoxAndStaysInside) {
    FreshState fresh;
    ErrorCapture capture;
    glMatrixMode(GL_MODELVIEW);
    // A push moves the top up by one, so MODELVIEW_DEPTH entries take MODELVIEW_DEPTH - 1 pushes
    // from the base. Twenty must stay enough to pass that limit: with a depth above 20 no box
    // would appear and the test would fail.
    for (int i = 0; i < 20; ++i) glPushMatrix();
    // ASSERT, not EXPECT: the next lines index the first box, which must exist.
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].header, "glPushMatrix-GL_MODELVIEW");
    EXPECT_EQ(capture.boxes()[0].message, "matrix overflowed.");
    EXPECT_EQ(modelviewTop(), MODELVIEW_DEPTH - 1);
}

TEST(GLMatrix, ProjectionStackHoldsFourEntries) {
    FreshState fresh;
    ErrorCapture capture;
    glMatrixMode(GL_PROJECTION);
    // The base entry and three pushes fill entries 0 to 3; the fourth push is the first without
    // room and leaves the top at 3.
    for (int i = 0; i < 3; ++i) glPushMatrix();
    EXPECT_TRUE(capture.boxes().empty());
    glPushMatrix();
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].header, "glPushMatrix-GL_PROJECTION");
    EXPECT_EQ(projectionTop(), PROJECTION_DEPTH - 1);
}

TEST(GLMatrix, PopRestoresThePushedMatrixAndAPopOfTheBaseIsReported) {
    FreshState fresh;
    ErrorCapture capture;
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    Mat before = top(GL_MODELVIEW_MATRIX);
    glPushMatrix();
    glRotatef(30, 0, 1, 0);
    glPopMatrix();
    // Exact, because a pop goes back to the stored entry and does not turn the matrix back by -30
    // degrees, which would leave rounding errors.
    expectNear(top(GL_MODELVIEW_MATRIX), before.m, 0.0f);
    EXPECT_TRUE(capture.boxes().empty());

    glPopMatrix();  // the base entry
    EXPECT_EQ(modelviewTop(), 0);
    // The refused pop also loads the identity into the base: the translation (1, 2, 3) it held is
    // gone.
    expectNear(top(GL_MODELVIEW_MATRIX), identity, 0.0f);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].header, "glPopMatrix-GL_MODELVIEW");
}

TEST(GLMatrix, RotationMatchesTheClosedFormAboutEachAxis) {
    struct Case {
        float angle, x, y, z;
    };
    // The axes have length 1 (0.6, 0, 0.8 included), as the formula below needs. The angles cover
    // a negative turn, one past 180 degrees and zero, which must leave the base matrix as it is.
    const Case cases[] = {{90, 0, 0, 1}, {-45, 1, 0, 0}, {30, 0, 1, 0}, {200, 0.6f, 0.0f, 0.8f}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        FreshState fresh;
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(5, -2, 7);  // the rotation multiplies from the right
        Mat base = top(GL_MODELVIEW_MATRIX);
        glRotatef(c.angle, c.x, c.y, c.z);
        // s is the sine and k is one minus the cosine. For 90 degrees about z both are 1, so the
        // first column of r becomes (0, 1, 0, 0): the x axis turns onto y.
        double a = c.angle * 3.14159265358979 / 180.0, s = std::sin(a), k = 1 - std::cos(a);
        double x = c.x, y = c.y, z = c.z;
        // Rodrigues' formula in column order.
        double r[16] = {1 - k * (y * y + z * z), z * s + k * x * y,      -y * s + k * x * z,     0,
                        -z * s + k * x * y,      1 - k * (x * x + z * z), x * s + k * y * z,      0,
                        y * s + k * x * z,       -x * s + k * y * z,     1 - k * (x * x + y * y), 0,
                        0,                       0,                      0,                      1};
        float expected[16];
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                double sum = 0;
                // Base times rotation: i runs along a row of base and down a column of r. The last
                // column of r is (0, 0, 0, 1), so the translation (5, -2, 7) must survive
                // unchanged.
                for (int i = 0; i < 4; ++i) sum += base.m[i * 4 + row] * r[col * 4 + i];
                expected[col * 4 + row] = static_cast<float>(sum);
            }
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        expectNear(top(GL_MODELVIEW_MATRIX), expected, 1e-5f);
    }
}

TEST(GLMatrix, PerspectiveSpreadsTheAngleOverTheHorizontalWithDepthFromZeroToOne) {
    FreshState fresh;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The angle is multiplied by the aspect to give the horizontal field: 90 x 4/3 = 120 degrees.
    // Element 0 is then 1 / tan(60), about 0.577, and element 5 is 4/3 of it, about 0.770.
    gluPerspective(90.0, 4.0 / 3.0, 100.0, 20000.0);
    Mat p = top(GL_PROJECTION_MATRIX);
    // 120 degrees across: a point 60 degrees off the axis lies on the right edge.
    float edge[3] = {static_cast<float>(1000.0 * std::tan(60.0 * 3.14159265358979 / 180.0)), 0.0f, -1000.0f};
    float clip[4];
    transform(p, edge, clip);
    EXPECT_NEAR(clip[0] / clip[3], 1.0f, 1e-5f);
    EXPECT_NEAR(p.m[5] / p.m[0], 4.0f / 3.0f, 1e-5f);
    float nearPoint[3] = {0, 0, -100}, farPoint[3] = {0, 0, -20000};
    transform(p, nearPoint, clip);
    EXPECT_NEAR(clip[2] / clip[3], 0.0f, 1e-6f);
    transform(p, farPoint, clip);
    EXPECT_NEAR(clip[2] / clip[3], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.m[11], -1.0f);  // w is the distance in front of the eye
}

TEST(GLMatrix, PerspectiveOnTheModelviewStackHasNoDepthFlip) {
    FreshState fresh;
    glMatrixMode(GL_MODELVIEW);
    gluPerspective(90.0, 1.0, 1.0, 3.0);
    Mat m = top(GL_MODELVIEW_MATRIX);
    EXPECT_FLOAT_EQ(m.m[11], 1.0f);
    // far / (far - near) = 3 / (3 - 1) = 1.5. With element 11 at +1, w grows along +z here, where
    // the projection stack uses -1.
    EXPECT_FLOAT_EQ(m.m[10], 1.5f);
}

TEST(GLMatrix, PerspectiveMultipliesFromTheLeft) {
    FreshState fresh;
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(10, 0, 0);
    gluPerspective(90.0, 1.0, 1.0, 3.0);
    // P x T: the translation passes through P's first row (scale 1 / tan(45) = 1).
    Mat m = top(GL_MODELVIEW_MATRIX);
    // Multiplying from the right, T x P, would leave 0 here and put the 10 in element 8.
    EXPECT_NEAR(m.m[12], 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m.m[15], 0.0f);
    EXPECT_FLOAT_EQ(m.m[11], 1.0f);
}

TEST(GLMatrix, Ortho2DMapsTheWindowOntoTheUnitSquare) {
    FreshState fresh;
    glMatrixMode(GL_PROJECTION);
    // x becomes 2x / 640 - 1 and y becomes 2y / 480 - 1, so the window runs from -1 to 1 with its
    // origin at the bottom left.
    gluOrtho2D(0, 640, 0, 480);
    Mat p = top(GL_PROJECTION_MATRIX);
    float corner[3] = {640, 480, 0}, origin[3] = {0, 0, 0}, clip[4];
    transform(p, corner, clip);
    EXPECT_FLOAT_EQ(clip[0], 1.0f);
    EXPECT_FLOAT_EQ(clip[1], 1.0f);
    transform(p, origin, clip);
    EXPECT_FLOAT_EQ(clip[0], -1.0f);
    EXPECT_FLOAT_EQ(clip[1], -1.0f);
    EXPECT_FLOAT_EQ(clip[3], 1.0f);
}

TEST(GLMatrix, LookAtTurnsTheViewAndMovesTheEyeToTheOrigin) {
    FreshState fresh;
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(10, 0, 0, 0, 0, 0, 0, 1, 0);
    Mat m = top(GL_MODELVIEW_MATRIX);
    float target[3] = {0, 0, 0}, beside[3] = {0, 0, -1}, above[3] = {0, 2, 0}, eye[4];
    // The eye stands 10 units from the target, and the view looks along -z, so the target lands at
    // z = -10.
    transform(m, target, eye);
    EXPECT_NEAR(eye[0], 0.0f, 1e-6f);
    EXPECT_NEAR(eye[2], -10.0f, 1e-6f);
    transform(m, beside, eye);  // looking along -x, world -z is on the right
    EXPECT_NEAR(eye[0], 1.0f, 1e-6f);
    transform(m, above, eye);
    EXPECT_NEAR(eye[1], 2.0f, 1e-6f);
}

TEST(GLMatrix, QueriesCopyTheTopsAndTheOpenGlProjectionNumberIsNotAnswered) {
    FreshState fresh;
    glMatrixMode(GL_PROJECTION);
    glScalef(2, 3, 4);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    Mat untouched;
    // A marker value: any element the query wrote would no longer be 42. Callers have to use the
    // GL_PROJECTION_MATRIX constant, since 2983 is not answered here.
    for (float& f : untouched.m) f = 42.0f;
    glGetFloatv(2983, untouched.m);
    for (float f : untouched.m) EXPECT_EQ(f, 42.0f);
    // The query picks the stack, not the matrix mode: modelview is current, yet the projection's
    // scale comes back.
    Mat p = top(GL_PROJECTION_MATRIX);
    EXPECT_EQ(GL_PROJECTION_MATRIX, 2985u);
    EXPECT_FLOAT_EQ(p.m[0], 2.0f);
    EXPECT_FLOAT_EQ(p.m[10], 4.0f);
    Mat m = top(GL_MODELVIEW_MATRIX);
    EXPECT_FLOAT_EQ(m.m[14], 3.0f);
}

TEST(GLMatrix, AnyModeButModelviewChoosesTheProjectionStack) {
    FreshState fresh;
    glMatrixMode(GL_TEXTURE);
    // The mode reads back as the stack in use and not as the argument given, so a transform meant
    // for texture coordinates changes the projection.
    EXPECT_EQ(currentMatrixMode(), GL_PROJECTION);
    glTranslatef(0, 0, 5);
    EXPECT_FLOAT_EQ(top(GL_PROJECTION_MATRIX).m[14], 5.0f);
    EXPECT_FLOAT_EQ(top(GL_MODELVIEW_MATRIX).m[14], 0.0f);
}

TEST(GLMatrix, MultiplyAndLoadWorkOnTheCurrentTop) {
    FreshState fresh;
    glMatrixMode(GL_MODELVIEW);
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    glLoadMatrixf(scale);
    glMultMatrixf(shift);  // scale x shift: the shift is scaled
    Mat m = top(GL_MODELVIEW_MATRIX);
    // 2 x 4 = 8 and 2 x 5 = 10. The other order, shift x scale, would leave 4 and 5.
    EXPECT_FLOAT_EQ(m.m[12], 8.0f);
    EXPECT_FLOAT_EQ(m.m[13], 10.0f);
    EXPECT_FLOAT_EQ(m.m[0], 2.0f);
}
