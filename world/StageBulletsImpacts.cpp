// Projectile impacts: the struck actor's damage, effects, sounds and push; the explosion and
// scorch mark on the plane at the end of the flight; the splash; and the smoke trail drawing.
#include <cmath>

#include "engine/SoundTable.h"
#include "engine/ViewVolume.h"
#include "shell/SettingsRecords.h"
#include "world/BulletWeapon.h"
#include "world/Stage.h"

namespace {

EffectSpawnInfo impactRequestBy(int type, const Vector3& position, const Vector3& direction, float size) {
    EffectSpawnInfo r{};
    r.type = type;
    r.position = position;
    r.target = direction;
    r.size = size;
    return r;
}

// A push past the float range (a damaged item-types file) is dropped rather than flinging the
// victim off to infinity.
void pushBy(Actor& victim, const Vector3& push) {
    if (isFiniteVector(push)) victim.knockBack = push;
}

}  // namespace

void Stage::processActorImpactBy(int index) {
    BulletInfo& b = bulletPool[index];
    const BulletWeapon w = BulletWeapon::of(*actorItemInfo.find(b.item));
    Actor& victim = actorPool[b.hitActor];
    // Damage only where the victim is simulated; effects and sounds everywhere.
    if (victim.ownerSlot == localActorIndex && victim.lifeState == LIFE_ALIVE)
        damageActorBy(b.owner, b.hitActor, w.damageMode, w.damage, w.kind, b.item);
    Vector3 n = b.head - victim.next.position;
    n.normalize();
    addEffectBy(impactRequestBy(EFFECT_IMPACT + w.kind, b.endPoint, n, w.effectSize));
    EffectSpawnInfo spark = impactRequestBy(EFFECT_HIT_SPARK, b.endPoint, n, 0.0f);
    spark.param = victim.flags & ACTOR_SHIELD_EMPTY;
    addEffectBy(spark);
    if (w.hitSound >= 0) play3DSoundBy(w.hitSound, cameraEye, b.head, cameraDirection, 50000.0f);
    if (b.owner == localActorIndex) playSoundBy(11, 100);
    if (w.knockback > 0.0f) pushBy(victim, n * (-w.knockback * 10.0f));
    b.hasExploded = 1;
}

void Stage::processWorldImpactBy(int index) {
    BulletInfo& b = bulletPool[index];
    if (!b.hitPlane) return;
    const BulletWeapon w = BulletWeapon::of(*actorItemInfo.find(b.item));
    const CollisionPlane& plane = *b.hitPlane;

    // A plane of an object moves with it: its collision matrix carries it into the world.
    const ObjectInstance* object = nullptr;
    if (plane.unit >= 0 && plane.unit < collisionVolume.units.capacity) {
        const int slot = collisionVolume.unit(plane.unit).id;
        if (slot >= 0 && slot < objectCount && objectPool[slot].shape) object = &objectPool[slot];
    }
    Vector3 normal = plane.normal;
    Vector3 corner[3] = {plane.p[0], plane.p[1], plane.p[2]};
    if (object) {
        normal = transformDirectionBy(object->motionMatrix, plane.normal);
        for (Vector3& q : corner) q = transformPointBy(object->motionMatrix, q);
    }
    addEffectBy(impactRequestBy(EFFECT_IMPACT + w.kind, b.endPoint, normal, w.effectSize));

    if (!(plane.flags & COLLISION_PLANE_FLOOR_OR_SORTED) && videoSettings.polygonDetail == 1) {
        // Each corner's offset from the impact, along the first corner's direction and across it.
        const Vector3& p = b.endPoint;
        const Vector3 e = corner[0] - p;
        const Vector3 m = crossProduct(e, normal);
        float le = e.length(), lm = m.length();
        if (le == 0.0f) le = 1.0f;
        if (lm == 0.0f) lm = 1.0f;
        const float planar[6] = {le,
                                 0.0f,
                                 dotProduct(corner[1] - p, e) / le,
                                 dotProduct(corner[1] - p, m) / lm,
                                 dotProduct(corner[2] - p, e) / le,
                                 dotProduct(corner[2] - p, m) / lm};
        EffectSpawnInfo mark = impactRequestBy(EFFECT_SCORCH + w.kind, p, normal, w.effectSize);
        mark.planar = planar;
        Vector3 modelCorner[3];
        bool drawable = true;
        if (object) {
            // On an object the mark lies on its mesh's own triangle and follows the object.
            const Shape& shape = *object->shape;
            drawable = plane.partIndex >= 0 && plane.partIndex < shape.partCount;
            for (int k = 0; drawable && k < 3; ++k) {
                const ShapePart& part = shape.part(plane.partIndex);
                drawable = plane.vertexIndex[k] >= 0 && plane.vertexIndex[k] < part.vertexCount;
                if (drawable) modelCorner[k] = part.positions()[plane.vertexIndex[k]];
            }
            mark.vertices = modelCorner;
            mark.matrixRef = &object->currentMatrix;
            mark.size = 0.0f;
        } else {
            mark.vertices = corner;
        }
        if (drawable) addEffectBy(mark);
    }
    if (w.hitSound >= 0) play3DSoundBy(w.hitSound, cameraEye, b.endPoint, cameraDirection, 50000.0f);
    b.hasExploded = 1;
}

void Stage::processSplashBy(int index) {
    BulletInfo& b = bulletPool[index];
    const BulletWeapon w = BulletWeapon::of(*actorItemInfo.find(b.item));
    if (!b.hasExploded || !(w.splashRadius > 0.0f)) return;
    // Centred where the explosion is drawn (a homing shot's head may lie a step past it).
    const Vector3 centre = b.endPoint;
    for (int a = 0; a < actorPool.count; ++a) {
        Actor& victim = actorPool[a];
        if (victim.lifeState != LIFE_ALIVE || !(victim.age > 3.0f) || victim.ownerSlot != localActorIndex ||
            a == b.hitActor || victim.isSuspended == 1)
            continue;
        Vector3 d = victim.next.position - centre;
        const float r = d.normalize();
        if (!(r < w.splashRadius)) continue;
        // Single precision throughout, so 0.6 of the radius gives 0.7 of the damage.
        const float f = 1.0f - (r / w.splashRadius) * 0.5f;
        const float damage = static_cast<float>(w.damage) * f;
        damageActorBy(b.owner, a, w.damageMode, static_cast<int>(damage), w.kind, b.item);
        if (w.knockback > 0.0f) pushBy(victim, d * (w.knockback * 10.0f * f));
    }
}

void Stage::renderBulletBy(int index, ViewVolume& viewVolume) {
    const BulletInfo& b = bulletPool[index];
    const ActorItemInfo* item = actorItemInfo.find(b.item);
    if (!item || item->intAt(itemWord::weaponKind) != 3) return;  // the others are seen through their effects
    if (std::fabs(b.tail.x - cameraEye.x) > viewRange || std::fabs(b.tail.y - cameraEye.y) > viewRange ||
        std::fabs(b.tail.z - cameraEye.z) > viewRange)
        return;
    const int texture = commonTextureId[1];
    auto quad = [&](const Vector3& a, const Vector3& bb, const Vector3& c, const Vector3& d) {
        const Vector3 corners[4] = {a, bb, c, d};
        viewVolume.addQuadBy(texture, 0.2578125f, 0.2578125f, 0.4921875f, 0.3671875f, packedColorWhite, corners, 2, 1);
    };
    // From the nose back: a tube between each two cross-sections, closed at its 18th or at the
    // first that is more than a second old.
    const int n = b.ringCount;
    for (int l = n; l >= 1; --l) {
        const Vector3* newer = b.ringPoint[l % kSmokeRingCount];
        const Vector3* older = b.ringPoint[(l - 1) % kSmokeRingCount];
        if (b.age - 1.0f > b.ringTime[l % kSmokeRingCount] || l <= n - 18) {
            const Vector3 c = (older[0] + older[1]) * 0.5f;
            for (int j = 0; j < 4; ++j) quad(c, newer[j], newer[(j + 1) % 4], c);
            return;
        }
        for (int j = 0; j < 4; ++j) quad(older[j], newer[j], newer[(j + 1) % 4], older[(j + 1) % 4]);
    }
}
