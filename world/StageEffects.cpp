// The effect pool, each type's set-up, the effect shapes and the per-frame update.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/MathFunction.h"
#include "engine/SoundTable.h"
#include "world/ModelviewScratch.h"
#include "world/Stage.h"

namespace {

Matrix4 translationOf(const Vector3& p) {
    Matrix4 m = Matrix4::identity;
    translateMatrixBy(m, p.x, p.y, p.z);
    return m;
}

// OpenGL matrices are stored by column, so the translation sits in elements 12 to 14.
Vector3 translationPartOf(const Matrix4& m) { return {m[12], m[13], m[14]}; }

EffectSpawnInfo plainRequestBy(int type, const Vector3& position, float size) {
    // Starts from zeroed fields, so the request has no matrix, no quad and no corners unless the
    // caller adds them.
    EffectSpawnInfo r{};
    r.type = type;
    r.position = position;
    r.size = size;
    return r;
}

// Scorch-mark texture coordinate of one planar value: the mark spans 2 S units around the hit.
float scorchCoordinateBy(int type, float s, float size) {
    // These types have a fixed span of 100 units to each side of the hit, whatever the size.
    if (type == 40 || type == 41 || type == 49) return s * 0.005f + 0.5f;
    const float scale = type == 45 ? size + 400.0f : size + 200.0f;
    // With size 100 and type 42 the scale is 300, so -300 maps to 0, the hit to 0.5 and 300 to 1.
    return (s / scale + 1.0f) * 0.5f;
}

}  // namespace

int Stage::addEffectBy(const EffectSpawnInfo& request) {
    const int i = effectPool.take();
    // A full pool drops the effect, and callers that need the index must allow for -1.
    if (i < 0) return -1;
    initEffectBy(i, request);
    return i;
}

void Stage::removeEffectBy(int index) { effectPool.free(index); }

void Stage::clearEffects() { effectPool.clear(); }

void Stage::initEffectBy(int index, const EffectSpawnInfo& request) {
    EffectInfo& e = effectPool[index];
    // The serial changes with each filling of a slot, so two effects that use the same index one
    // after the other can be told apart.
    e.serial = effectPool.serial++;
    e.isUsed = 1;
    e.isShapeHidden = 0;
    // A beam quad carries its own geometry and returns early, so position, matrix, colour and size
    // keep what the slot held before.
    if (request.isQuad == 1) {
        e.type = EFFECT_BEAM_QUAD;
        e.param = 0;
        e.matrixRef = nullptr;
        e.quad = request.quad;
        e.life = 0.01f;
        e.prevAge = 0.0f;
        e.age = 0.0f;
        e.lightRadius = 0.0f;
        return;
    }

    e.type = request.type;
    e.param = request.param;
    e.position = request.position;
    e.target = request.target;
    e.matrixRef = request.matrixRef;
    // Without a placing matrix the effect's model sits at its position, unturned.
    if (request.matrixRef)
        copyMatrixBy(e.matrix, *request.matrixRef);
    else
        e.matrix = translationOf(e.position);
    // Defaults for all other types; the switch changes just what differs and must come after them.
    e.prevAge = 0.0f;
    e.life = 1.0f;
    e.age = 0.0f;
    e.color = packedColorWhite;
    e.lightRadius = 0.0f;
    e.size = request.size;

    switch (e.type) {
        case EFFECT_SMOKE:
            e.life = 0.5f;
            break;
        case EFFECT_SMALL_EXPLOSION:
            play3DSoundBy(42, cameraEye, e.position, cameraDirection, 50000.0f);
            break;
        case EFFECT_LARGE_EXPLOSION:
            play3DSoundBy(40, cameraEye, e.position, cameraDirection, 100000.0f);
            break;
        case EFFECT_OBJECT_FLARE:
            // A life of 0 still lasts one update, because processEffectBy compares the age before
            // advancing it.
            e.life = 0.0f;
            std::memcpy(&e.color, &e.target.y, sizeof e.color);  // the flare colour travels as the bytes of y
            break;
        case 5:
        case 6:
        case 7:
            e.life = 0.0f;
            break;
        case EFFECT_HIT_SPARK:
            e.life = 0.5f;
            break;
        case EFFECT_WRECK_PART:
            e.life = 2.0f;
            // Counted down in processEffectBy, which leaves smoke or ends the part each time it
            // runs out.
            e.smokeTimer() = 0.1f;
            break;
        case 10:
        case 11:
        case 18: {
            e.life = 0.01f;
            // A random roll about the model's own z axis makes repeated flashes look different.
            const float roll = static_cast<float>(drawRandom() % 360);
            const Matrix4 placed = e.matrix;
            e.matrix = buildModelviewBy([&] {
                qgl::glLoadMatrixf(placed.m);
                qgl::glRotatef(roll, 0.0f, 0.0f, 1.0f);
            });
            // With a placing matrix, the position in the request gives way to the matrix's, so
            // both name the same place.
            if (e.matrixRef) e.position = translationPartOf(e.matrix);
            break;
        }
        case 12:
        case 13:
        case 17:
            e.life = 0.01f;
            if (e.matrixRef) e.position = translationPartOf(e.matrix);
            break;
        case 14:
        case 15:
        case 16:
            e.life = 0.5f;
            if (e.matrixRef) e.position = translationPartOf(e.matrix);
            break;
        case 20:
        case 21:
        case 24: {
            e.life = e.type == 24 ? 0.5f : 0.01f;
            // Type 24 gets a width factor that falls with its size: size 100 gives 0.5, size 0
            // gives 1.
            const float w = e.type == 24 ? 1.0f / (e.size * 0.01f + 1.0f) : 1.0f;
            Vector3 d = e.target - e.position;
            const float length = d.normalize();
            // The model is 100 units long along -z: the scale stretches it from position to target.
            e.isShapeHidden =
                !(length > 0.0f && std::isfinite(length) && isFiniteVector(e.position)) ||
                !invertedLookAtBy(e.matrix, e.position, e.target, Vector3::unitY, {w, w, 1.0f / (length * 0.01f)});
            break;
        }
        case 22:
            e.life = 0.01f;
            break;
        case 25:
        case 26: {
            e.life = 0.0f;
            e.color = e.type == 25 ? PackedColor{255, 196, 196, 255} : PackedColor{196, 196, 255, 255};
            // This point lies as far beyond the target as the position lies before it, so the
            // model at the target faces along the flight.
            const Vector3 ahead = 2.0f * e.target - e.position;
            e.isShapeHidden = e.target == e.position || !isFiniteVector(e.target) || !isFiniteVector(ahead) ||
                              !invertedLookAtBy(e.matrix, e.target, ahead, Vector3::unitY);
            // A param of 1 leaves out the smoke trail that follows.
            if (e.param == 1) break;
            Vector3 d = e.position - e.target;
            const float length = d.normalize();
            if (!(length > 0.0f) || !std::isfinite(length)) break;
            // One puff for each full 200 units: a length of 1100 gives 5 puffs, 220 apart,
            // starting at the target and running back toward the position.
            const float n = std::trunc(length * 0.005f);
            // More puffs than the pool holds would all be dropped.
            const int count = n > kEffectCount ? kEffectCount : static_cast<int>(n);
            if (count > 1) {
                // Divided by n and not by the capped count, so a very long trail keeps its spacing
                // and ends early.
                const float step = length / n;
                for (int j = 0; j < count; ++j)
                    addEffectBy(plainRequestBy(EFFECT_SMOKE, e.target + d * (step * static_cast<float>(j)), e.size));
            } else {
                // A trail shorter than 400 units has room for one puff, set at the target.
                addEffectBy(plainRequestBy(EFFECT_SMOKE, e.target, e.size));
            }
            break;
        }
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
            e.life = 1.0f;
            break;
        default:
            // The ten scorch types share this set-up; an unlisted type outside them keeps the
            // defaults.
            if (e.type >= EFFECT_SCORCH && e.type < EFFECT_SCORCH + 10) {
                e.life = 2.0f;
                // Without planar values the zeros put all three corners at 0.5, the middle of the
                // mark.
                static constexpr float kNoPlanar[6] = {};
                const float* st = request.planar ? request.planar : kNoPlanar;
                for (int k = 0; k < 3; ++k) {
                    e.vertex[k] = request.vertices ? request.vertices[k] : Vector3::zero;
                    e.vertexColor[k] = packedColorWhite;
                }
                // The first corner lies on the s direction, so its t is not read.
                e.uv[0] = {scorchCoordinateBy(e.type, st[0], e.size), 0.5f};
                e.uv[1] = {scorchCoordinateBy(e.type, st[2], e.size), scorchCoordinateBy(e.type, st[3], e.size)};
                e.uv[2] = {scorchCoordinateBy(e.type, st[4], e.size), scorchCoordinateBy(e.type, st[5], e.size)};
            }
            break;
    }
}

namespace {
// An effect mesh the mesh archive lacks ends the game naming the archive, as every other
// missing name does; without an archive (no game folder) there is nothing to load.
Shape* effectShapeBy(ShapeManager& manager, const char* name) {
    return ShapeManager::isItemFileOpen() ? manager.getShapePtrBy(name, 1) : nullptr;
}
}  // namespace

void Stage::loadEffectShapes() {
    // Entries that the loops below do not fill stay null.
    for (Shape*& s : effectShape) s = nullptr;
    static constexpr const char* kThrusts[3] = {"Effect\\PlasmaThrust-%d", "Effect\\IonThrust-%d",
                                                "Effect\\GravityThrust-%d"};
    for (int kind = 0; kind < 3; ++kind)
        for (int frame = 0; frame < 8; ++frame) {
            char name[64];
            std::snprintf(name, sizeof name, kThrusts[kind], frame);
            // Eight frames for each kind fill entries 0 to 23: kind 1, frame 3 goes to entry 11.
            effectShape[kind * 8 + frame] = effectShapeBy(itemShapeManager, name);
        }
    static constexpr const char* kModels[8] = {
        "Effect\\Shell-Fire",  "Effect\\Shell-Bullet",     "Effect\\Rail-Fire",      "Effect\\Blade-Fire",
        "Effect\\Rail-Bullet", "Effect\\Lightning-Bullet", "Effect\\Missile-Bullet", "Effect\\Homing-Bullet"};
    // Entries 50 to 57 follow the order of kModels, so a name moved in that list changes which
    // shape an index gives.
    for (int k = 0; k < 8; ++k) effectShape[50 + k] = effectShapeBy(itemShapeManager, kModels[k]);
}

void Stage::processEffects(float dt) {
    // The pause flag has no effect while sceneType is 0.
    if (sceneType != 0 && isScenePausing == 1) return;
    // Effects made during the pass at a higher index are advanced in the same pass.
    for (int i = 0; i < effectPool.count; ++i)
        if (effectPool[i].isUsed) processEffectBy(i, dt);
}

void Stage::processEffectBy(int index, float dt) {
    EffectInfo& e = effectPool[index];
    e.prevAge = e.age;
    // The age is tested before this update adds to it, so an effect gets at least one update after
    // it is made. Nothing may touch the slot once it is freed, hence the return.
    if (e.age > e.life) {
        removeEffectBy(index);
        return;
    }
    // An effect with no life counts as just begun, which avoids a division by zero.
    const float t = e.life > 0.0f ? e.age / e.life : 0.0f;

    float k = 0.0f;
    switch (e.type) {
        case 2:
            k = 3000.0f;
            break;
        case 3:
            k = 5000.0f;
            break;
        case 25:
        case 26:
            k = 2000.0f;
            break;
        case 30:
        case 31:
            k = 1000.0f;
            break;
        case 32:
        case 33:
        case 34:
        case 37:
        case 38:
            k = 1500.0f;
            break;
        case 35:
            k = 5000.0f;
            break;
        case 36:
            k = 3000.0f;
            break;
        default:
            break;
    }
    // The light fades with the square of the remaining life: a peak of 3000 is down to 750 at half
    // time. Types without a peak keep the 0 set when they were made.
    if (k > 0.0f) e.lightRadius = k * (1.0f - t) * (1.0f - t);

    if (e.type == EFFECT_WRECK_PART) {
        const Vector3& velocity = e.target;
        Vector3 p = e.position + dt * velocity;
        // The fall is a steady 2000 units a second and does not speed up, since the stored
        // velocity is left unchanged.
        p.y -= 2000.0f * dt;  // falls on top of its own flight
        Vector3 hit;
        // The whole step is traced, so a fast part cannot pass through a thin wall between two
        // updates.
        if (getLineHitBy(e.position, p, hit)) {
            e.position = hit;
            addEffectBy(plainRequestBy(EFFECT_SMALL_EXPLOSION, e.position, 0.0f));
            // The age added at the end of this update then exceeds the life, so the normal removal
            // frees the slot and this update can still finish with the part.
            e.life = e.prevAge;  // ends at the next update
        } else {
            e.position = p;
        }
        // 3600 degrees a second is ten turns a second, used for both axes.
        const float spin = e.prevAge * 3600.0f;
        const Vector3 at = e.position;
        e.matrix = buildModelviewBy([&] {
            qgl::glTranslatef(at.x, at.y, at.z);
            qgl::glRotatef(spin, 0.0f, 1.0f, 0.0f);
            qgl::glRotatef(spin, 0.0f, 0.0f, 1.0f);
        });
        e.smokeTimer() -= dt;
        if (e.smokeTimer() <= 0.0f) {
            // Ten times a second the part has a 1 in 10 chance to blow up early; otherwise it
            // leaves a puff of smoke.
            if (drawRandom() % 10 == 0) {
                addEffectBy(plainRequestBy(EFFECT_SMALL_EXPLOSION, e.position, 0.0f));
                e.life = e.prevAge;
            } else {
                addEffectBy(plainRequestBy(EFFECT_SMOKE, e.position, 0.0f));
            }
            e.smokeTimer() = 0.1f;
        }
    }
    // Advanced last, so the first update sees age 0 and gives the light its full radius.
    e.age += dt;
}
