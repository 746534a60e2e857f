// How a mech moves: thrust from its controls, the other mechs and the world in its way, and
// the remote ones following their reported state.
#include <algorithm>
#include <cmath>

#include "engine/Angle.h"
#include "world/ActorValues.h"
#include "world/SphereHit.h"
#include "world/Stage.h"

namespace {

float approach(float value, float goal, float step) {
    if (value < goal) return std::min(value + step, goal);
    if (value > goal) return std::max(value - step, goal);
    return value;
}

float lerp(float from, float to, float t) { return from + (to - from) * t; }

// The lean of the body from the forward factor f and the pitch p, before the climb and boost
// scaling.
float leanOf(float f, float p, float boostForward) {
    if (f < 0.0f) return (900.0f - p) / 1800.0f * std::max(f, -1.0f) * 150.0f;
    if (p < 0.0f) return (p + 900.0f) / 900.0f * std::min(f, 1.0f) * 450.0f;
    float lean = std::min(f, 1.0f) * 450.0f;
    if (f > 1.0f && boostForward - 1.0f > 0.0f) lean += (f - 1.0f) * p / (boostForward - 1.0f);
    return lean;
}

}  // namespace

void Stage::moveActorBy(int slot, float dt) {
    Actor& a = actorPool[slot];
    ActorControl& c = a.control;
    const ActorState& now = a.current;
    ActorState& next = a.next;

    const float s = dt * a.controlRate * (c.boost ? 2.0f : 1.0f);
    const float accelerationStep = dt * a.acceleration;

    // Thrust: along the view, tipped up toward the vertical as the climb factor grows.
    Vector3 wanted{now.sideFactor * a.topSpeed, now.forwardFactor * a.topSpeed, 0.0f};
    wanted.rotateBy(1, truncatedOf((1.0f - now.climbFactor) * (now.pitch + 900.0f)));
    wanted.rotateBy(2, truncatedOf(now.yaw));
    a.velocity.x = approach(a.velocity.x, wanted.x, accelerationStep);
    a.velocity.y = approach(a.velocity.y, wanted.y, accelerationStep);
    a.velocity.z = approach(a.velocity.z, wanted.z, accelerationStep);

    // A long frame moves no more than 0.05 s.
    const float d = std::min(dt, 0.05f);
    a.motion = a.velocity * d;
    if (a.hitClock > 0.0f) a.motion += a.knockBack * (d * a.hitClock * a.hitClock);
    if (a.isBoostExhausted) c.boost = 0;

    // The other mechs as spheres: on contact the rest of the motion slides along the sphere.
    next.position = now.position + a.motion;
    for (int other = 0; other < actorPool.count; ++other) {
        if (other == slot || !actorPool.isUsed(other)) continue;
        const Actor& b = actorPool[other];
        if (!b.isAlive() || b.isSuspended) continue;
        Vector3 direction = a.motion;
        const float length = direction.length();
        if (!(length >= 1e-8f)) break;
        direction.normalize();
        Vector3 contact;
        float reached;
        if (!getSphereHitBy(now.position, next.position, direction, b.current.position, (b.radius + a.radius) * 0.75f,
                            contact, reached))
            continue;
        next.position = contact;
        Vector3 normal = contact - b.current.position;
        normal.normalize();
        Vector3 slide = crossProduct(normal, crossProduct(a.motion, normal));
        // Head-on (to the rounding of the turn tables) nothing of the motion runs along the
        // sphere: the mech stops at the contact instead of sliding off in a direction of noise.
        if (slide.length() > length * 1e-4f) {
            slide.normalize();
            next.position += slide * std::max(length - reached, 0.0f);
        }
        a.motion = next.position - now.position;
    }

    // The world, in steps of the radius, then the stage's limits.
    Vector3 end, push;
    float remaining;
    float plane[4];
    if (moveSphereBy(a.radius, now.position, a.motion, a.radius, 0.0f, end, push, remaining, plane, nullptr) == 1)
        end += push;
    next.position.x = std::clamp(end.x, areaMin.x, areaMax.x);
    next.position.y = std::clamp(end.y, areaMin.y, areaMax.y);
    next.position.z = std::clamp(end.z, areaMin.z, areaMax.z);

    next.pitch = std::clamp(now.pitch + c.turnPitch, -890.0f, 890.0f);
    next.yaw = now.yaw + c.turnYaw;

    // The control factors follow the controls by the control step.
    const float forwardLimit = c.boost ? a.boostForwardFactor : 1.0f;
    const float backwardLimit = c.boost ? a.boostBackwardFactor : -1.0f;
    const float sideLimit = c.boost ? a.boostSideFactor : 1.0f;
    const float negativeSideLimit = c.boost ? a.boostNegativeSideFactor : -1.0f;
    if (c.forward) next.forwardFactor = approach(next.forwardFactor, forwardLimit, s);
    if (c.backward) next.forwardFactor = approach(next.forwardFactor, backwardLimit, s);
    if (!c.forward && !c.backward) next.forwardFactor = approach(next.forwardFactor, 0.0f, s);
    if (c.stepLeft) next.sideFactor = approach(next.sideFactor, sideLimit, s);
    if (c.stepRight) next.sideFactor = approach(next.sideFactor, negativeSideLimit, s);
    if (!c.stepLeft && !c.stepRight) next.sideFactor = approach(next.sideFactor, 0.0f, s);
    next.climbFactor = c.climb ? std::min(next.climbFactor + s, 1.0f) : std::max(next.climbFactor - s, 0.0f);
    next.boostFactor = c.boost ? std::min(next.boostFactor + s, 1.0f) : std::max(next.boostFactor - s, 0.0f);

    next.bodyLean = leanOf(next.forwardFactor, next.pitch, a.boostForwardFactor) * (1.0f - now.climbFactor) *
                    (next.boostFactor + 1.0f) * 0.5f;
}

void Stage::interpolateActorBy(int slot, float dt) {
    Actor& a = actorPool[slot];
    const ActorState& now = a.current;
    const ActorNetworkState& to = a.network;
    ActorState& next = a.next;
    const float t = std::min(dt * 6.66f, 1.0f);
    next.position.x = lerp(now.position.x, to.position.x, t);
    next.position.y = lerp(now.position.y, to.position.y, t);
    next.position.z = lerp(now.position.z, to.position.z, t);
    next.pitch = lerp(now.pitch, to.pitch, t);
    next.forwardFactor = lerp(now.forwardFactor, to.forwardFactor, t);
    next.sideFactor = lerp(now.sideFactor, to.sideFactor, t);
    next.climbFactor = lerp(now.climbFactor, to.climbFactor, t);
    next.bodyLean = lerp(now.bodyLean, to.bodyLean, t);
    next.boostFactor = lerp(now.boostFactor, to.boostFactor, t);
    next.yaw = interpolateAngleBy(now.yaw, to.yaw, t);
}
