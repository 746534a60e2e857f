/*
 * Converts between an angle about a direction, a quaternion and a 4x4 matrix. Both setters and
 * quaternionToMatrixBy() share one sign rule, with the direction part negated, so a change of sign
 * in one needs the same change in the others. Rotation.cpp builds its conversions and its
 * composition on these three.
 */
#include "engine/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/Matrix4.h"
#include "engine/Rotation.h"

namespace {
// Rounding can take these sums a hair below zero; a root of a negative would be NaN.
double rootOf(double v) { return std::sqrt(std::max(v, 0.0)); }
}  // namespace

void Quaternion::setRotationBy(const Rotation& r) {
    float s = std::sin(-r.angle / 2.0f);
    x = s * r.x;
    y = s * r.y;
    z = s * r.z;
    w = std::cos(r.angle / 2.0f);
}

void Quaternion::setMatrixBy(const Matrix4& matrix) {
    // Sums in double: near a half turn w comes from a small trace.
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = matrix[i];
    double t = m[0] + m[5] + m[10] + 1.0;
    double qx, qy, qz, qw;
    // For a rotation matrix t is 4w², so sqrt(t) is 2|w| and each off-diagonal difference, such as
    // m[9] - m[6] = 4xw, gives its component when multiplied by s.
    if (t > 0.0) {
        double s = 0.5 / std::sqrt(t);
        qw = 0.25 / s;
        qx = s * (m[9] - m[6]);
        qy = s * (m[2] - m[8]);
        qz = s * (m[4] - m[1]);
    } else {
        // With w at zero the differences vanish, so the component with the largest diagonal entry
        // is taken from a root and divides the rest. A half turn about x has the diagonal 1, -1,
        // -1: t is 0, S is 4, qx is 1 and qw is 0.
        int which = 0;
        double largest = m[0];
        if (m[5] > largest) which = 1, largest = m[5];
        if (m[10] > largest) which = 2;
        if (which == 0) {
            double S = 2.0 * rootOf(m[0] + 1.0 - m[5] - m[10]);
            qx = S / 4.0;
            qw = (m[9] - m[6]) / S;
            qy = (m[4] + m[1]) / S;
            qz = (m[8] + m[2]) / S;
        } else if (which == 1) {
            double S = 2.0 * rootOf(m[5] + 1.0 - m[10] - m[0]);
            qy = S / 4.0;
            qw = (m[2] - m[8]) / S;
            qz = (m[9] + m[6]) / S;
            qx = (m[4] + m[1]) / S;
        } else {
            double S = 2.0 * rootOf(m[10] + 1.0 - m[0] - m[5]);
            qz = S / 4.0;
            qw = (m[4] - m[1]) / S;
            qx = (m[8] + m[2]) / S;
            qy = (m[9] + m[6]) / S;
        }
    }
    x = static_cast<float>(qx);
    y = static_cast<float>(qy);
    z = static_cast<float>(qz);
    w = static_cast<float>(qw);
}

Matrix4& quaternionToMatrixBy(Matrix4& out, const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out[0] = 1.0f - 2.0f * (y * y + z * z);
    out[1] = 2.0f * (x * y - z * w);
    out[2] = 2.0f * (x * z + y * w);
    out[3] = 0.0f;
    out[4] = 2.0f * (x * y + z * w);
    out[5] = 1.0f - 2.0f * (x * x + z * z);
    out[6] = 2.0f * (y * z - x * w);
    out[7] = 0.0f;
    out[8] = 2.0f * (x * z - y * w);
    out[9] = 2.0f * (y * z + x * w);
    out[10] = 1.0f - 2.0f * (x * x + y * y);
    out[11] = 0.0f;
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
    return out;
}
