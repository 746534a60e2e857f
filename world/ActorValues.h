#pragma once
#include <cstdint>

// Float-to-int conversions of the actor rules: toward zero as the game's arithmetic does,
// saturating outside the int range and 0 for what is no number, so that no record value can
// make a conversion undefined.
inline int32_t truncatedOf(double v) {
    if (v != v) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// rnd(x): x + 0.5 truncated toward zero.
inline int32_t roundedOf(double v) { return truncatedOf(v + 0.5); }
