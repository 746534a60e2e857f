#pragma once
#include <cstdint>

#include "engine/Matrix4.h"
#include "engine/PackedColor.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

// Effect types: what an effect draws and how long it lives. Weapon kind k (0-9) has its muzzle
// effect at 10 + k, its tracer at 20 + k, its impact at 30 + k and its scorch mark at 40 + k.
enum EffectType : int32_t {
    EFFECT_SMOKE = 0,
    EFFECT_SMALL_EXPLOSION = 2,
    EFFECT_LARGE_EXPLOSION = 3,
    EFFECT_OBJECT_FLARE = 4,
    EFFECT_EXHAUST = 5,  // 5, 6, 7 by exhaust kind
    EFFECT_HIT_SPARK = 8,
    EFFECT_WRECK_PART = 9,
    EFFECT_MUZZLE = 10,
    EFFECT_TRACER = 20,
    EFFECT_IMPACT = 30,
    EFFECT_SCORCH = 40,
    EFFECT_BEAM_QUAD = 50,
};

// A textured quad between four world points (a beam ribbon).
struct EffectQuadInfo {
    int32_t textureId;
    Vector2 uv0;
    Vector2 uv1;
    PackedColor color;
    Vector3 corners[4];
};

// A request to Stage::addEffectBy. What param and target mean depends on the type.
struct EffectSpawnInfo {
    int32_t type;  // ignored for a quad
    int32_t param;
    Vector3 position;
    Vector3 target;
    const Matrix4* matrixRef;  // muzzle or object matrix the effect is placed by, or null
    const Vector3* vertices;   // scorch mark: three corners, or null
    const float* planar;       // scorch mark: s0, t0, s1, t1, s2, t2 around the impact point
    float size;
    int32_t isQuad;  // 1: a beam quad, the record becomes type 50
    EffectQuadInfo quad;
};

// One record of the Stage's effect pool.
struct EffectInfo {
    int32_t serial;
    int32_t isUsed;
    int32_t type;
    int32_t param;
    Vector3 position;
    Vector3 target;
    const Matrix4* matrixRef;  // kept: a scorch mark on an object is drawn under it
    Matrix4 matrix;
    float prevAge;  // age at the start of the current update; drawing reads it
    float life;
    float age;
    PackedColor color;  // its alpha byte is rewritten while drawing
    float lightRadius;
    float size;
    Vector3 vertex[4];
    Vector2 uv[4];
    PackedColor vertexColor[4];
    EffectQuadInfo quad;
    int32_t isShapeHidden;  // 1: the model has no matrix to be drawn by (a zero-length beam)

    // A wreck part keeps its smoke timer where a scorch mark keeps its first corner.
    float& smokeTimer() { return vertex[0].x; }
};
