/*
 * Measures, normalises and turns vectors, and builds triangle normals from them.
 */
#include "engine/Vector3.h"

#include <cmath>

#include "engine/MathFunction.h"

float Vector3::length() const { return std::sqrt(x * x + y * y + z * z); }

float Vector3::normalize() {
    float len = length();
    // A NaN length fails this test too, so it also ends as unitX.
    if (len >= 1e-8f) {
        x /= len;
        y /= len;
        z /= len;
    } else {
        *this = unitX;
    }
    return len;
}

void Vector3::rotateBy(int which, int angle) {
    int i = angleIndex(angle);
    float s = sinTable[i];
    float c = cosTable[i];
    // Both new coordinates need the old values; (1, 0, 0) turned by 900 about z gives (0, 1, 0).
    float ox = x, oy = y, oz = z;
    switch (which) {
        case 0:
            x = c * ox - s * oy;
            y = s * ox + c * oy;
            break;
        case 1:
            y = c * oy - s * oz;
            z = s * oy + c * oz;
            break;
        case 2:
            z = c * oz - s * ox;
            x = s * oz + c * ox;
            break;
        default:
            break;
    }
}

Vector3& getNormalVectorBy(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& c) {
    // The product is complete before out is written, so out may be one of the corners. A triangle
    // without area gives (1, 0, 0).
    out = crossProduct(b - a, c - a);
    out.normalize();
    return out;
}
