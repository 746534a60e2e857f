#pragma once
#include <cmath>

#include "engine/MathFunction.h"
#include "engine/Vector3.h"
#include "world/Stage.h"

// The cameras' small geometry, shared by the battle's and the replay's cameras. Angles are
// tenths of a degree, turned in whole tenths.
namespace camera {

inline constexpr float kShortLength = 1e-4f;  // shorter vectors have no direction

inline float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Turned by a pitch about x, then by a yaw about y.
inline Vector3 turned(Vector3 v, float pitch, float yaw) {
    v.rotateBy(1, static_cast<int>(pitch));
    v.rotateBy(2, static_cast<int>(yaw));
    return v;
}

inline Vector3 turnedInYaw(Vector3 v, float yaw) {
    v.rotateBy(2, static_cast<int>(yaw));
    return v;
}

// The unit vector of v into out; false (out untouched) when v has no direction.
inline bool unitOf(const Vector3& v, Vector3& out) {
    const float length = v.length();
    if (!(length > kShortLength) || !std::isfinite(length)) return false;
    out = v * (1.0f / length);
    return true;
}

// The segment from `from` toward `to` stops at the first thing it hits; then, more than keep
// from `from`, the camera comes that much back toward it.
inline Vector3 towardKeeping(Stage& stage, const Vector3& from, const Vector3& to, float keep) {
    Vector3 hit{};
    Vector3 at = stage.getLineHitBy(from, to, hit) ? hit : to;
    const Vector3 back = from - at;
    Vector3 unit{};
    if (back.length() > keep && unitOf(back, unit)) at += unit * keep;
    return at;
}

// The preset a spectator's camera takes by chance: 0 5 %, 1 30 %, 2 10 %, 3 to 8 5 % each,
// 9 25 %, from the shared random table.
inline int randomPreset() {
    static constexpr int kBounds[9] = {5, 35, 45, 50, 55, 60, 65, 70, 75};
    const int r = static_cast<int>(drawRandom() % 100u);
    for (int i = 0; i < 9; ++i)
        if (r < kBounds[i]) return i;
    return 9;
}

}  // namespace camera
