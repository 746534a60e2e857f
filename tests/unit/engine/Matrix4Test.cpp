/*
 * Checks the matrix, quaternion and rotation operations in two ways: against hand-worked results
 * within small tolerances, and bit for bit against slow reference versions written here. Matrices
 * are column-major, with element column * 4 + row, so a translation sits in elements 12 to 14. The
 * reference functions build on each other: 3x3 determinants give minors, minors give the 4x4
 * determinant and the inverse. The last test feeds the same matrices to both sides and compares
 * memory, so the order of the reference sums matters as much as their formulas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/Matrix4.h"
#include "engine/Quaternion.h"
#include "engine/Rotation.h"

namespace {
void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m = Matrix4::identity;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

// The axis may have any length except zero, which would divide by zero; it is scaled to length 1
// before the call.
Matrix4 rotation(float angle, float x, float y, float z) {
    Matrix4 m;
    float len = std::sqrt(x * x + y * y + z * z);
    return rotationToMatrixBy(m, {angle, x / len, y / len, z / len});
}

Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    return multiplyMatrixBy(out, a, b);
}

const float kPi = 3.14159265f;

// The matrix operations as their definitions state them, element by element in double.
double referenceDet3(const Matrix3& n) {
    const float* N = n.m;
    // Expands along row 0, which is elements 0, 3 and 6 in column order. The product of two floats
    // is exact in double, so rounding begins only with the subtraction and the third factor.
    return double(N[0]) * (double(N[4]) * N[8] - double(N[5]) * N[7]) -
           double(N[3]) * (double(N[1]) * N[8] - double(N[2]) * N[7]) +
           double(N[6]) * (double(N[1]) * N[5] - double(N[2]) * N[4]);
}
// Drops the given column and row, then takes the determinant of what remains, without the cofactor
// sign.
double referenceMinor(const Matrix4& m, int column, int row) {
    Matrix3 minor;
    getMinorMatrixBy(m, minor, column, row);
    return referenceDet3(minor);
}
double referenceDeterminant(const Matrix4& m) {
    double d = 0.0;
    // Expands down column 0 with signs + - + -. Summing in another order could change the last
    // bit.
    for (int i = 0; i < 4; ++i) {
        const double term = double(m[i]) * referenceMinor(m, 0, i);
        d += i % 2 == 0 ? term : -term;
    }
    return d;
}
int referenceInverse(Matrix4& out, const Matrix4& m) {
    const double d = referenceDeterminant(m);
    // Written as a negated >= so that a NaN determinant is refused too; a plain < would let it
    // through. Returning here leaves out unwritten.
    if (!(std::fabs(d) >= 1e-8)) return 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double cofactor = referenceMinor(m, i, j);
            if ((i + j) % 2 != 0) cofactor = -cofactor;
            // The minor without column i and row j lands in column j, row i, which is the
            // transposition an inverse needs. The quotient is rounded to float once, at the end.
            out[j * 4 + i] = static_cast<float>(cofactor / d);
        }
    return 1;
}
Matrix4 referenceProduct(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Starting from +0.0 matters for the bits: four products of -0.0 then add up to +0.0,
            // not -0.0.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a[k * 4 + r]) * b[c * 4 + k];
            out[c * 4 + r] = static_cast<float>(sum);
        }
    return out;
}

// Unlike ==, this tells 0.0 from -0.0 and accepts two NaNs when their bits agree.
bool sameBits(const Matrix4& a, const Matrix4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }
}  // namespace

TEST(Matrix4Test, QuarterTurnAboutZMapsXToY) {
    Matrix4 m = rotation(kPi / 2, 0, 0, 1);
    // Element 1 is column 0, row 1, the y part of where the x axis goes.
    EXPECT_NEAR(m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(m[4], -1.0f, 1e-6f);
    Vector3 p = transformPointBy(m, {1, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-6f);
}

TEST(Matrix4Test, MultiplyAppliesTheRightFactorFirst) {
    Matrix4 scale = Matrix4::identity;
    scale[0] = 2, scale[5] = 3, scale[10] = 4;
    Vector3 p = transformPointBy(product(translation(10, 20, 30), scale), {1, 1, 1});
    // Scaled first, then moved: 1 * 2 + 10 = 12. With the factors swapped it is (1 + 10) * 2 = 22.
    EXPECT_EQ(p, (Vector3{12, 23, 34}));
    Vector3 q = transformPointBy(product(scale, translation(10, 20, 30)), {1, 1, 1});
    EXPECT_EQ(q, (Vector3{22, 63, 124}));
    // A direction ignores the translation, so only the scale factors remain.
    Vector3 d = transformDirectionBy(product(translation(10, 20, 30), scale), {1, 1, 1});
    EXPECT_EQ(d, (Vector3{2, 3, 4}));
}

TEST(Matrix4Test, TransposeAndMinor) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m[i] = float(i);
    Matrix4 t;
    transposeMatrixBy(t, m);
    EXPECT_EQ(t[1], 4.0f);
    EXPECT_EQ(t[4], 1.0f);
    // Element 14 is column 3, row 2, so it takes column 2, row 3 of the source, which is 11.
    EXPECT_EQ(t[14], 11.0f);
    Matrix3 minor;
    getMinorMatrixBy(m, minor, 1, 2);  // columns 0, 2, 3 and rows 0, 1, 3 in order
    const float expected[9] = {0, 1, 3, 8, 9, 11, 12, 13, 15};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(minor.m[i], expected[i]) << i;
}

TEST(Matrix4Test, Determinants) {
    Matrix4 diagonal = Matrix4::identity;
    diagonal[0] = 2, diagonal[5] = 3, diagonal[10] = 4;
    EXPECT_FLOAT_EQ(getMatrixDeterminantBy(diagonal), 24.0f);
    Matrix4 swap = Matrix4::identity;  // rows 0 and 1 exchanged
    swap[0] = 0, swap[5] = 0, swap[1] = 1, swap[4] = 1;
    EXPECT_FLOAT_EQ(getMatrixDeterminantBy(swap), -1.0f);
    // A rotation has determinant 1 and a translation does not change it.
    EXPECT_NEAR(getMatrixDeterminantBy(product(rotation(1.1f, 1, 2, 3), translation(4, 5, 6))), 1.0f, 1e-6f);
}

TEST(Matrix4Test, InverseTimesMatrixIsIdentity) {
    Matrix4 scale = Matrix4::identity;
    scale[0] = 0.5f, scale[5] = 2, scale[10] = 3;
    const Matrix4 cases[] = {
        product(translation(10, -20, 5), rotation(0.7f, 1, 1, 0)),
        product(product(translation(-3, 4, 100), rotation(2.5f, 0, 1, 0)), scale),
        Matrix4{{1, 2, 0, 0, 0, 1, 3, 0, 4, 0, 1, 0, 0, 0, 0, 1}},
    };
    // The third case is a general matrix with determinant 25, so handing back a transposed
    // rotation would not pass. Both orders are multiplied out, since each must give the identity.
    for (const auto& m : cases) {
        Matrix4 inverse;
        ASSERT_EQ(invertMatrixBy(inverse, m), 1);
        expectMatrixNear(product(m, inverse), Matrix4::identity);
        expectMatrixNear(product(inverse, m), Matrix4::identity);
    }
}

TEST(Matrix4Test, SingularMatrixLeavesTheOutputUntouched) {
    Matrix4 zeroRow = Matrix4::identity;
    // Elements 1, 5, 9 and 13 form row 1, not a column.
    zeroRow[1] = zeroRow[5] = zeroRow[9] = zeroRow[13] = 0;
    Matrix4 nan = Matrix4::identity;
    nan[0] = std::nanf("");
    const Matrix4 cases[] = {zeroRow, Matrix4{}, nan};
    for (const auto& m : cases) {
        Matrix4 out;
        // Sixteen different values, so a partial write or a shuffle shows up as well as a full
        // one.
        for (int i = 0; i < 16; ++i) out[i] = 7.0f + i;
        EXPECT_EQ(invertMatrixBy(out, m), 0);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], 7.0f + i);
    }
}

TEST(Matrix4Test, MatrixToQuaternionToMatrixRoundTrips) {
    // Half turns reach the branches picked by the largest diagonal element.
    const Rotation cases[] = {
        {0.3f, 0, 0, 1},        {1.2f, 0.6f, 0.8f, 0}, {kPi, 1, 0, 0},  {kPi, 0, 1, 0},
        {kPi, 0, 0, 1},         {3.0f, 0, 0.6f, 0.8f}, {-2.9f, 0.8f, 0, 0.6f}, {0, 1, 0, 0},
    };
    for (const auto& r : cases) {
        Matrix4 m, back;
        rotationToMatrixBy(m, r);
        // Close to a half turn w comes from a small trace, so float input loses digits there.
        Quaternion q;
        q.setMatrixBy(m);
        // Matrices are compared, not quaternions or angles, because q and -q describe the same
        // turn, as do an angle and axis with both negated.
        expectMatrixNear(quaternionToMatrixBy(back, q), m, 1e-4f);
        Rotation again;
        again.setMatrixBy(m);
        expectMatrixNear(rotationToMatrixBy(back, again), m, 1e-4f);
    }
}

TEST(Matrix4Test, QuaternionOfItsMatrixComesBack) {
    Quaternion q{0.1f, -0.5f, 0.3f, 0};
    // Chosen to make the length 1: the root of 1 - 0.01 - 0.25 - 0.09 is about 0.806. A positive w
    // well away from zero settles the sign, so components can be compared directly.
    q.w = std::sqrt(1 - q.x * q.x - q.y * q.y - q.z * q.z);
    Matrix4 m;
    Quaternion back;
    back.setMatrixBy(quaternionToMatrixBy(m, q));
    EXPECT_NEAR(back.x, q.x, 1e-6f);
    EXPECT_NEAR(back.y, q.y, 1e-6f);
    EXPECT_NEAR(back.z, q.z, 1e-6f);
    EXPECT_NEAR(back.w, q.w, 1e-6f);
}

TEST(Matrix4Test, RotationOfTheIdentityAndOfAnOverlongQuaternion) {
    Rotation r;
    r.setQuaternionBy({0, 0, 0, 1});
    EXPECT_EQ(r.angle, 0.0f);
    // Without a turn there is no axis to recover, and the expected answer is a zero axis, not an
    // arbitrary unit one.
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, 0.0f);
    // Rounding can leave w a hair above 1; no NaN may come of it.
    r.setQuaternionBy({1e-4f, 0, 0, 1.0000001f});
    EXPECT_EQ(r.angle, 0.0f);
    EXPECT_FALSE(std::isnan(r.x));
    // The same at the other end, where w falls just below -1: the angle is a whole turn backwards,
    // minus two pi.
    r.setQuaternionBy({0, 0, 1e-4f, -1.0000001f});
    EXPECT_FLOAT_EQ(r.angle, -6.2831855f);
    EXPECT_FALSE(std::isnan(r.z));
}

TEST(Matrix4Test, ComposedRotationsAddUpAboutOneAxis) {
    const float tenDegrees = 10 * kPi / 180;
    Rotation composed;
    composeRotationBy(composed, {tenDegrees, 0, 1, 0}, {2 * tenDegrees, 0, 1, 0});
    Matrix4 m;
    expectMatrixNear(rotationToMatrixBy(m, composed), rotation(3 * tenDegrees, 0, 1, 0));
    // Turns about different axes do not commute, so this case fixes the order: the composed matrix
    // is first times second, and the second turn acts first. The case about one axis cannot show
    // that.
    composeRotationBy(composed, {kPi / 2, 1, 0, 0}, {kPi / 2, 0, 0, 1});
    expectMatrixNear(rotationToMatrixBy(m, composed), product(rotation(kPi / 2, 1, 0, 0), rotation(kPi / 2, 0, 0, 1)));
}

// The world's results hang on the last bit of these operations: their quick forms give the
// bits of the definitions, for matrices of every shape (affine ones as the world builds them,
// zeros of both signs, large and tiny elements, non-finite ones).
TEST(Matrix4Test, RotateInvertAndDeterminantGiveTheBitsOfTheirDefinitions) {
    // A fixed seed gives the same matrices on each run with a given standard library, so a failure
    // can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f), unit(-1.0f, 1.0f), angle(-720.0f, 720.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    // Each special kind turns up about once in ten elements. Large elements reach 1e18, so a term
    // of the determinant can reach 1e72, which fits a double but not a float; squares of the tiny
    // ones drop below the normal float range.
    auto element = [&] {
        switch (kind(random)) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return unit(random) * 1e-20f;
        case 3: return value(random) * 1e15f;
        default: return value(random);
        }
    };
    std::vector<Matrix4> cases;
    Matrix4 negativeZeros = Matrix4::identity;
    for (int i : {1, 2, 3, 7, 12, 13, 14}) negativeZeros[i] = -0.0f;
    // notANumber is copied before infinity is stored, so each matrix holds just one non-finite
    // element.
    Matrix4 infinite = product(translation(1, 2, 3), rotation(0.5f, 0, 1, 0)), notANumber = infinite;
    infinite[13] = INFINITY;
    notANumber[6] = std::nanf("");
    cases.insert(cases.end(), {Matrix4::identity, Matrix4{}, negativeZeros, infinite, notANumber});
    for (int n = 0; n < 3000; ++n) {
        Matrix4 m;
        for (float& v : m.m) v = element();
        if (n % 2 == 0) m[3] = m[7] = m[11] = 0.0f, m[15] = 1.0f;  // affine
        cases.push_back(m);
    }
    for (const Matrix4& m : cases) {
        const float degrees = angle(random);
        // Not normalised on purpose: both sides receive the same raw axis, so any scaling must
        // match too.
        const Vector3 axis{unit(random), unit(random), unit(random)};
        Matrix4 turned = m, turn;
        rotateMatrixBy(turned, degrees, axis.x, axis.y, axis.z);
        rotationToMatrixBy(turn, {degrees * 0.017453292f, axis.x, axis.y, axis.z});
        // The turn is multiplied on the right, m * turn, so it acts before whatever m already
        // does.
        EXPECT_TRUE(sameBits(turned, referenceProduct(m, turn))) << "rotate";

        // Both start as the identity, so when inversion is refused they still match only if
        // neither was written.
        Matrix4 inverse = Matrix4::identity, expected = Matrix4::identity;
        EXPECT_EQ(invertMatrixBy(inverse, m), referenceInverse(expected, m));
        EXPECT_TRUE(sameBits(inverse, expected)) << "invert";
        const float d = getMatrixDeterminantBy(m), e = static_cast<float>(referenceDeterminant(m));
        EXPECT_TRUE(std::memcmp(&d, &e, sizeof d) == 0) << "determinant";
        // Stops at the first bad matrix instead of reporting up to three thousand more.
        if (HasFailure()) break;
    }
}
