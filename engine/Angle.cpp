/*
 * Wraps angles in tenths of a degree and finds the shorter way between two of them. Differences
 * and interpolation first bring both angles into one turn, then cross zero when the direct way is
 * longer than 1800.
 */
#include "engine/Angle.h"

#include <cmath>

float normalizeAngle(float angle) {
    float turns = std::trunc(angle * 0.00027777778f);
    float r = angle - 3600.0f * turns;
    // Truncation goes towards zero, so a negative angle leaves a negative remainder: -100 becomes
    // 3500.
    if (r < 0.0f) r += 3600.0f;
    // A tiny negative remainder rounds up to a whole turn; keep the result below 3600.
    if (r >= 3600.0f) r -= 3600.0f;
    return r;
}

float getAngleDifferenceBy(float a, float b) {
    float A = normalizeAngle(a);
    float B = normalizeAngle(b);
    if (B > A) return (B - A <= 1800.0f) ? B - A : B - (A + 3600.0f);
    // From 3500 to 100 the direct way is 3400, so the result is 3700 - 3500 = 200.
    return (A - B <= 1800.0f) ? B - A : (B + 3600.0f) - A;
}

float interpolateAngleBy(float a, float b, float t) {
    float A = normalizeAngle(a);
    float B = normalizeAngle(b);
    float r;
    if (A < B && B - A > 1800.0f) {
        r = A + t * (B - 3600.0f - A);
        if (r < 0.0f) r += 3600.0f;
    } else if (A >= B && A - B > 1800.0f) {
        // From 3500 to 100 at t = 0.75 this gives 3650, which wraps to 50.
        r = A + t * (B + 3600.0f - A);
        if (r >= 3600.0f) r -= 3600.0f;
    } else {
        r = A + t * (B - A);
    }
    return r;
}
