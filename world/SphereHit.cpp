/*
 * Solves the segment and sphere test by projecting the centre onto the segment's direction.
 */
#include "world/SphereHit.h"

#include <cmath>

int getSphereHitBy(const Vector3& a, const Vector3& b, const Vector3& d, const Vector3& c, float r, Vector3& outPoint,
                   float& outDistance) {
    const Vector3 toCentre = c - a;
    const float h = dotProduct(toCentre, d);
    if (!(h > 0.0f)) return 0;
    const Vector3 beyond = c - b;
    const float r2 = r * r;
    if (dotProduct(beyond, d) >= 0.0f && dotProduct(beyond, beyond) >= r2) return 0;
    const float f = dotProduct(toCentre, toCentre) - h * h;
    if (!(r2 > f)) return 0;
    // Steps back half a chord: h 10, r 5 and f 9 give 10 - 4 = 6.
    const float l = h - std::sqrt(r2 - f);
    outPoint = a + d * l;
    outDistance = l;
    return 1;
}
