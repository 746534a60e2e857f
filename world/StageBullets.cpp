// The projectile pool and firing: the slot, the aim (spread, the launch cone of weapon kind 3,
// the end point and flight time found against the world), homing, muzzle effect and sound.
#include <cmath>

#include "engine/MathFunction.h"
#include "engine/SoundTable.h"
#include "world/BulletWeapon.h"
#include "world/ModelviewScratch.h"
#include "world/Stage.h"

int Stage::addBulletBy(int serial, int owner, int target, const BulletSpawnInfo& request, int salvoIndex) {
    // A weapon the database does not hold, an owner outside the pool, or a muzzle or given end
    // point no stage can hold fires nothing.
    if (!actorItemInfo.find(request.item) || owner < 0 || owner >= kActorCount) return -1;
    if (!isWorldPoint(request.start) ||
        !(request.isGiven ? isWorldPoint(request.direction) : isFiniteVector(request.direction)))
        return -1;
    const int i = bulletPool.take();
    if (i < 0) return -1;
    initBulletBy(i, serial, owner, target, request, salvoIndex);
    return i;
}

void Stage::removeBulletBy(int index) {
    if (!bulletPool.isValid(index)) return;
    const int owner = bulletPool[index].owner;
    if (owner >= 0 && owner < kActorCount)
        for (int32_t& shot : actorPool[owner].shotBullet)
            if (shot == index) shot = -1;
    bulletPool.free(index);
}

void Stage::clearBullets() { bulletPool.clear(); }

void Stage::initBulletBy(int index, int serial, int owner, int target, const BulletSpawnInfo& request, int salvoIndex) {
    BulletInfo& b = bulletPool[index];
    const BulletWeapon w = BulletWeapon::of(*actorItemInfo.find(request.item));
    b.serial = serial >= 0 ? serial : bulletPool.serial++;
    b.isUsed = 1;
    b.item = request.item;
    b.owner = owner;
    b.muzzleMatrix = request.muzzleMatrix;
    b.start = request.start;

    Vector3 dir;
    if (request.isGiven) {
        dir = request.direction - b.start;
        dir.normalize();
        b.hitPlane = request.planeNumber >= 0 ? collisionVolume.findPlaneBy(request.planeNumber) : nullptr;
        b.endPoint = request.direction;
        b.flightTime = 10.0f;
    } else {
        dir = request.direction;
        if (w.spread > 0.0f) {
            float d = (w.spread - 10.0f * static_cast<float>(actorPool[owner].armAccuracy)) * 0.00002f;
            if (d < 0.0f) d = 0.0f;
            const float a = static_cast<float>(drawRandom() % 100);
            const float bb = static_cast<float>(drawRandom() % 100);
            const float c = static_cast<float>(drawRandom() % 100);
            dir.x += d * (a - 50.0f);
            dir.y += d * (bb - 50.0f);
            dir.z += d * (c - 50.0f);
            dir.normalize();
        }
        if (w.kind == 3) {
            // Launched backwards out of a cone about 8.1 degrees wide at a random roll; the speed
            // curve and the homing turn it round.
            Vector3 v{0.0f, 0.14142f, 0.98995f};
            v.rotateBy(0, static_cast<int>(drawRandom() % 3600));
            Matrix4 m;
            if (invertedLookAtBy(m, b.start, b.start + dir, Vector3::unitY)) dir = transformDirectionBy(m, v);
        }
        b.endPoint = b.start + dir * w.range;
        Vector3 hit;
        // A homing shot leaves its launch line at once: where that line meets the world is no
        // end of its flight, which its own steps find.
        const bool steers = w.isHoming() && w.bulletSpeed > 0.0f;
        b.hitPlane = steers ? nullptr : getLineHitBy(b.start, b.endPoint, hit);
        if (b.hitPlane) {
            b.endPoint = hit;
            b.flightTime = w.bulletSpeed > 0.0f ? (hit - b.start).length() / w.bulletSpeed : 0.0f;
        } else {
            b.flightTime = w.bulletSpeed > 0.0f ? w.range / w.bulletSpeed : 0.0f;
        }
        // A plain shot past 10 s covers its path in its first update; a homing one flies its
        // 10 s rather than bursting beside its shooter.
        if (!(b.flightTime >= 0.0f && b.flightTime <= 10.0f))
            b.flightTime = steers && b.flightTime > 10.0f ? 10.0f : 0.0f;
    }

    b.age = 0.0f;
    b.tail = b.head = b.start;
    b.reportedHead = b.endPoint;  // a shot that is never reported arrives at its end
    b.hasMoved = 0;
    b.velocity = w.bulletSpeed > 0.0f ? dir * w.bulletSpeed : b.endPoint - b.start;
    b.step = Vector3::zero;
    b.hitActor = -1;
    b.target = target;
    b.homingTimer = 0.0f;
    // Every homing shot without a target steers toward its aim line, also a computer player's.
    b.aimPoint = w.isHoming() && target < 0 && !request.isGiven ? b.tail + request.direction * 200000.0f : b.endPoint;
    b.hasExploded = 0;
    b.ringCount = 0;

    if (salvoIndex != 0) return;
    EffectSpawnInfo muzzle{};
    muzzle.type = EFFECT_MUZZLE + w.kind;
    muzzle.param = owner;
    muzzle.position = b.tail;
    muzzle.matrixRef = b.muzzleMatrix;
    muzzle.size = w.effectSize;
    addEffectBy(muzzle);
    if (w.fireSound >= 0) {
        if (owner == localActorIndex)
            playSoundBy(w.fireSound, 100);
        else
            play3DSoundBy(w.fireSound, cameraEye, b.tail, cameraDirection, 50000.0f);
    }
}

void Stage::processBullets(float dt) {
    if (sceneType != 0 && isScenePausing == 1) return;
    for (int i = 0; i < bulletPool.count; ++i)
        if (bulletPool[i].isUsed) processBulletBy(i, dt);
}

void Stage::renderBullets(ViewVolume& viewVolume) {
    for (int i = 0; i < bulletPool.count; ++i)
        if (bulletPool[i].isUsed) renderBulletBy(i, viewVolume);
}
