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

inline Vector3 insideArea(const Stage& stage, const Vector3& p) {
    return {clampTo(p.x, stage.areaMin.x, stage.areaMax.x), clampTo(p.y, stage.areaMin.y, stage.areaMax.y),
            clampTo(p.z, stage.areaMin.z, stage.areaMax.z)};
}

// The two-player view: the spot beside `followed` from which it and `lookAt` are both in view,
// turned in yaw by (length - 30000) x -0.002, `truncated` to whole tenths where the battle's view
// asks it. Beyond the followed mech the spot can lie behind a wall or out of the area: the camera
// stops `keep` short of what stands between, inside the area.
inline Vector3 twoPlayerSpot(Stage& stage, const Vector3& followed, float radius, const Vector3& lookAt,
                             bool truncated, float keep) {
    const Vector3 v = followed - lookAt;
    const float length = v.length();
    Vector3 u{};
    if (!unitOf(v, u)) u = Vector3::zero;
    float swing = std::isfinite(length) ? (length - 30000.0f) * -0.002f : 0.0f;
    if (truncated) swing = std::trunc(swing);
    const Vector3 spot = lookAt + turnedInYaw(v + u * (3.0f * radius), swing);
    Vector3 hit{};
    return insideArea(stage, stage.getLineHitBy(followed, spot, hit) ? towardKeeping(stage, followed, hit, keep) : spot);
}

// What the two-player view looks at: the midpoint of the followed actor and the nearest other
// one (living ones only where `livingOnly`), or a point ahead of the followed one when alone.
inline Vector3 twoPlayerLookAt(const Pool<Actor, Stage::kActorCount>& actors, int followed, bool livingOnly) {
    const Actor& a = actors[followed];
    const Actor* nearest = nullptr;
    float best = 0.0f;
    for (int i = 0; i < actors.count; ++i) {
        if (i == followed || !actors.isUsed(i) || (livingOnly && !actors[i].isAlive())) continue;
        const Vector3 d = actors[i].current.position - a.current.position;
        const float squared = dotProduct(d, d);
        if (!nearest || squared < best) {
            nearest = &actors[i];
            best = squared;
        }
    }
    return nearest ? (a.current.position + nearest->current.position) * 0.5f
                   : a.current.position + turnedInYaw({0.0f, 0.0f, 5.0f * a.radius}, 100.0f - a.current.yaw);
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
