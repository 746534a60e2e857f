/*
 * Turns quaternions and matrices back into an angle about a direction, and composes two rotations
 * by multiplying their matrices.
 */
#include "engine/Rotation.h"

#include <algorithm>
#include <cmath>

#include "engine/Matrix4.h"
#include "engine/Quaternion.h"

void Rotation::setQuaternionBy(const Quaternion& q) {
    // Angle 1 about (0, 0, 1) comes back as -1 about (0, 0, -1), which is the same turn.
    if (q.w >= 1.0f)
        angle = 0.0f;
    else if (q.w > -1.0f)
        angle = -2.0f * std::acos(q.w);
    else
        angle = -6.2831855f;
    // w a hair beyond 1 after rounding must not give the root of a negative.
    float d = std::sqrt(std::max(1.0f - q.w * q.w, 0.0f));
    // With w at 1 there is no direction; dividing by 1 leaves the zero vector part as it is.
    if (std::fabs(d) < 1e-8f) d = 1.0f;
    x = q.x / d;
    y = q.y / d;
    z = q.z / d;
}

void Rotation::setMatrixBy(const Matrix4& m) {
    Quaternion q;
    q.setMatrixBy(m);
    setQuaternionBy(q);
}

Matrix4& rotationToMatrixBy(Matrix4& out, const Rotation& r) {
    Quaternion q;
    q.setRotationBy(r);
    return quaternionToMatrixBy(out, q);
}

void composeRotationBy(Rotation& out, const Rotation& a, const Rotation& b) {
    Matrix4 ma, mb, product;
    rotationToMatrixBy(ma, a);
    rotationToMatrixBy(mb, b);
    multiplyMatrixBy(product, ma, mb);
    out.setMatrixBy(product);
}
