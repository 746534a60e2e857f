// One frame of a projectile: arrival, flight with homing and the actor hit test on the station
// that simulates its owner, the reported path elsewhere, and the trail of each step.
#include <cfloat>
#include <cmath>

#include "engine/MathFunction.h"
#include "engine/Rotation.h"
#include "world/BulletWeapon.h"
#include "world/ModelviewScratch.h"
#include "world/SphereHit.h"
#include "world/Stage.h"

namespace {

// The homing step's new direction: the goal when it lies within the turn limit of the flight
// (tenths of a degree), else the flight turned toward it by the limit.
Vector3 steerBy(const Vector3& flight, const Vector3& goal, float turn) {
    // Half a turn or more limits nothing (and would read past the cosine table).
    if (turn >= 1800.0f || angleCos(static_cast<int>(turn)) <= dotProduct(goal, flight)) return goal;
    Vector3 axis = crossProduct(flight, goal);
    axis.normalize();
    Matrix4 m;
    rotationToMatrixBy(m, Rotation{turn * 0.0017453294f, axis.x, axis.y, axis.z});
    return transformDirectionBy(m, flight);
}

}  // namespace

void Stage::processBulletBy(int index, float dt) {
    BulletInfo& b = bulletPool[index];
    const ActorItemInfo* item = actorItemInfo.find(b.item);
    if (!item) {
        removeBulletBy(index);
        return;
    }
    const BulletWeapon w = BulletWeapon::of(*item);
    Actor& owner = actorPool[b.owner];
    const bool isSimulatedHere = owner.ownerSlot == localActorIndex;

    // What another station reported is used only where it names a used slot and points a
    // stage can hold.
    if (b.hitActor >= 0 && !actorPool.isUsed(b.hitActor)) b.hitActor = -1;
    if (!isWorldPoint(b.reportedHead)) b.reportedHead = b.head;
    if (!isWorldPoint(b.endPoint)) b.endPoint = b.head;

    // A hit is taken once, however often it is reported.
    if (b.hitActor >= 0 && !b.hasExploded) processActorImpactBy(index);

    if (b.age > b.flightTime) {
        if (!isSimulatedHere) {
            b.head = b.reportedHead;
            b.step = b.head - b.tail;
            makeBulletTrailBy(index);
        }
        processWorldImpactBy(index);
        processSplashBy(index);
        removeBulletBy(index);
        return;
    }

    b.tail = b.head;
    if (isSimulatedHere) {
        if (w.isHoming() && w.bulletSpeed > 0.0f && (b.homingTimer -= dt) <= 0.0f) {
            float speed = w.bulletSpeed, turn = w.homingRate;
            if (w.kind == 3) {
                // Slow out of the launch, then fast, turning less as it ages.
                const float s = 4.0f * b.age - 1.0f;
                speed = (s * s * s * s + 0.1f) * w.bulletSpeed;
                const float a = b.age + 1.0f;
                turn = w.homingRate / (a * a * a);
            }
            const bool hasTarget = b.target >= 0 && b.target < kActorCount;
            Vector3 goal = (hasTarget ? actorPool[b.target].next.position : b.aimPoint) - b.tail;
            goal.normalize();
            Vector3 flight = b.velocity;
            flight.normalize();
            // A goal no stage holds (another station's damaged state) gives no direction.
            if (!isFiniteVector(goal)) goal = flight;
            b.velocity = steerBy(flight, goal, turn) * speed;
            b.homingTimer = 0.06666667f;
        }

        if (w.bulletSpeed > 0.0f) {
            b.step = dt * b.velocity;
            b.head = b.tail + b.step;
            if (b.age + dt > b.flightTime && !w.isHoming()) b.head = b.endPoint;
        } else {
            b.step = b.velocity;
            b.head = b.endPoint;
        }

        // The nearest actor along the step; on equal distances the lower slot keeps it.
        Vector3 d = b.step;
        d.normalize();
        float best = FLT_MAX;
        for (int a = 0; a < actorPool.count; ++a) {
            const Actor& victim = actorPool[a];
            if (victim.lifeState != LIFE_ALIVE || !(victim.age > 3.0f) || a == b.owner || victim.isSuspended == 1)
                continue;
            Vector3 entry;
            float distance;
            if (getSphereHitBy(b.tail, b.head, d, victim.next.position, victim.radius + w.effectSize, entry,
                               distance) &&
                distance < best) {
                b.hitActor = a;
                b.head = b.endPoint = entry;
                best = distance;
            }
        }
        if (b.hitActor >= 0) {
            b.hitPlane = nullptr;
            b.flightTime = b.age;  // arrives at its next update
        } else if (w.isHoming()) {
            Vector3 hit;
            if (const CollisionPlane* plane = getLineHitBy(b.tail, b.head, hit)) {
                b.hitPlane = plane;
                b.endPoint = hit;
                const float speed = b.velocity.length();
                b.flightTime = b.age + (speed > 0.0f ? (hit - b.tail).length() / speed : 0.0f);
            }
        }
        b.hasMoved = 1;
    } else if (b.hasMoved) {
        b.head = b.reportedHead;
        b.step = b.head - b.tail;
        b.step.normalize();
    } else {
        b.head = b.tail + b.step;
    }

    if (b.hasMoved) makeBulletTrailBy(index);
    b.age += dt;
    if (b.age > b.flightTime) owner.hasShotArrived = 1;
    b.hasMoved = 0;
}

void Stage::makeBulletTrailBy(int index) {
    BulletInfo& b = bulletPool[index];
    const BulletWeapon w = BulletWeapon::of(*actorItemInfo.find(b.item));
    const float s = w.effectSize;
    if (w.kind == 3 || w.kind == 7) {
        // A cross-section of the step: its side (x) and up (y) directions scaled by the size.
        const bool vertical = w.kind == 3 && b.tail.x == b.head.x && b.tail.z == b.head.z;
        Matrix4 m;
        if (!invertedLookAtBy(m, b.tail, b.head, vertical ? Vector3::unitX : Vector3::unitY)) return;
        const Vector3 up = s * Vector3{m[4], m[5], m[6]};
        const Vector3 side = s * Vector3{m[0], m[1], m[2]};
        if (w.kind == 3) {
            Vector3* ring = b.ringPoint[b.ringCount % kSmokeRingCount];
            ring[0] = b.tail + up;
            ring[1] = b.tail + side;
            ring[2] = b.tail - up;
            ring[3] = b.tail - side;
            b.ringTime[b.ringCount % kSmokeRingCount] = b.age;
            ++b.ringCount;
            Vector3* nose = b.ringPoint[b.ringCount % kSmokeRingCount];
            for (int j = 0; j < 4; ++j) nose[j] = b.head;
            b.ringTime[b.ringCount % kSmokeRingCount] = b.age;
            return;
        }
        const Vector3 edge[4] = {up, -up, side, -side};
        for (int j = 0; j < 4; ++j) {
            b.ringPoint[0][j] = b.tail + edge[j];
            b.ringPoint[1][j] = b.head + edge[j];
        }
        const float length = (b.head - b.tail).length();
        b.ringTime[0] = length;
        // Four ribbons, each on one half of one of four rows of the beam texture, repeating
        // every 800 units along the beam.
        const float row = static_cast<float>(static_cast<uint32_t>(b.serial) % 4);
        for (int j = 0; j < 4; ++j) {
            EffectSpawnInfo r{};
            r.isQuad = 1;
            r.quad.textureId = commonTextureId[4];
            r.quad.color = packedColorWhite;
            r.quad.corners[0] = b.tail;
            r.quad.corners[1] = b.head;
            r.quad.corners[2] = b.head + edge[j];
            r.quad.corners[3] = b.tail + edge[j];
            const float p = j % 2 == 0 ? (row + 1.0f) / 8.0f - 0.01f : row / 8.0f + 0.01f;
            const float q = j % 2 == 0 ? (row + 1.0f) / 8.0f - 0.0625f : row / 8.0f + 0.0625f;
            r.quad.uv0 = {0.0f, p};
            r.quad.uv1 = {length * 0.00125f, q};
            addEffectBy(r);
        }
        return;
    }
    EffectSpawnInfo tracer{};
    tracer.type = EFFECT_TRACER + w.kind;
    // The camera's own fresh shot is not drawn for its first 0.03 s.
    tracer.param = b.owner == cameraActorIndex && b.age < 0.03f ? 1 : 0;
    tracer.position = b.tail;
    tracer.target = b.head;
    tracer.size = s;
    addEffectBy(tracer);
}
