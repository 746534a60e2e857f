#include "tests/support/worldrun/NewPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Angle.h"

namespace {

constexpr float kRadiansToTenths = 572.95776f;  // 1800 / pi
constexpr float kLostSeconds = 1.0f;            // a mech out of sight this long is given up

bool isAliveIn(const Stage& stage, int slot) {
    return slot >= 0 && stage.isActorUsedBy(slot) && stage.actorPool[slot].isAlive();
}

}  // namespace

void NewPlayer::remember(const Stage& stage, float dt) {
    clock_ += dt;
    const int at = frames_++ % kHistory;
    when_[at] = clock_;
    for (int slot = 0; slot < kRememberedSlots; ++slot)
        where_[at][slot] = stage.isActorUsedBy(slot) ? stage.actorPool[slot].next.position : Vector3::zero;
}

// Where the player sees a mech: where it was the view's delay ago, or as far back as is kept.
Vector3 NewPlayer::seenPositionOf(const Stage& stage, int slot) const {
    const Vector3 now = stage.actorPool[slot].next.position;
    if (slot >= kRememberedSlots || frames_ == 0) return now;
    const float wanted = clock_ - hands_.delay;
    int best = (frames_ - 1) % kHistory;
    for (int back = 0; back < std::min(frames_, kHistory); ++back) {
        const int at = (frames_ - 1 - back) % kHistory;
        best = at;
        if (when_[at] <= wanted) break;
    }
    // A mech that came back since then is where it is now.
    const Vector3 then = where_[best][slot];
    return (then - now).length() > 5000.0f ? now : then;
}

// What the player has in view: the mech it fights until it has been out of sight for a
// second; else the nearest enemy on its screen, once it has stayed there for the reaction time;
// and a mech that hits it from out of view, which the view turns to after that time.
void NewPlayer::lookBy(Stage& stage, int me, float dt) {
    const Actor& a = stage.actorPool[me];
    const Vector3 own = a.next.position;
    Vector3 hit;
    const auto isEnemy = [&](int slot) {
        return slot != me && isAliveIn(stage, slot) && stage.actorPool[slot].team != a.team &&
               stage.isVisibleToSensorBy(me, slot);
    };
    const auto inSight = [&](int slot) {
        return stage.getLineHitBy(own, stage.actorPool[slot].next.position, hit) == nullptr;
    };
    if (!isEnemy(noticed_)) noticed_ = -1;
    if (noticed_ >= 0) {
        lostClock_ = inSight(noticed_) ? 0.0f : lostClock_ + dt;
        if (lostClock_ <= kLostSeconds) {
            pending_ = alarm_ = -1;
            return;
        }
        noticed_ = -1;
    }
    int best = -1;
    float bestSquared = a.rangeSquared;
    for (int slot = 0; slot < stage.actorPool.count; ++slot) {
        if (!isEnemy(slot)) continue;
        const Vector3 d = seenPositionOf(stage, slot) - own;
        const float squared = dotProduct(d, d);
        if (squared > bestSquared) continue;
        const float offYaw = getAngleDifferenceBy(a.next.yaw, std::atan2(d.x, d.z) * kRadiansToTenths);
        const float offPitch = getAngleDifferenceBy(
            a.next.pitch, std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadiansToTenths);
        if (std::sqrt(offYaw * offYaw + offPitch * offPitch) > hands_.view || !inSight(slot)) continue;
        best = slot;
        bestSquared = squared;
    }
    if (best != pending_) {
        pending_ = best;
        pendingClock_ = hands_.reaction;
    } else if (best >= 0) {
        pendingClock_ -= dt;
        if (pendingClock_ <= 0.0f) {
            noticed_ = best;
            pending_ = alarm_ = -1;
            lostClock_ = 0.0f;
            return;
        }
    }
    if (!isEnemy(alarm_)) alarm_ = -1;
    if (alarm_ < 0 && a.hitClock > 0.0f && isEnemy(a.lastAttacker)) {
        alarm_ = a.lastAttacker;
        alarmClock_ = hands_.reaction;
    }
    alarmClock_ -= dt;
}

NewPlayerHands weakPlayerHands() {
    NewPlayerHands h;
    h.reaction = 1.0f;
    h.delay = 0.25f;
    h.wander = 80.0f;
    h.correctEvery = 0.2f;
    h.correctShare = 0.6f;
    return h;
}

// How far the view must turn to stand on the point with the hand's error.
void NewPlayer::errorTo(const Actor& a, const Vector3& point, float& yaw, float& pitch) const {
    const Vector3 d = point - a.next.position;
    yaw = getAngleDifferenceBy(a.next.yaw, std::atan2(d.x, d.z) * kRadiansToTenths + errorYaw_);
    pitch = getAngleDifferenceBy(a.next.pitch,
                                 std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadiansToTenths + errorPitch_);
}

// Turns the view toward the point with the hand's error, by the share of what is left.
void NewPlayer::aimAt(const Actor& a, const Vector3& point, float share, float dt, ActorControl& c) const {
    float yaw = 0.0f, pitch = 0.0f;
    errorTo(a, point, yaw, pitch);
    const float limit = hands_.turnRate * dt;
    c.turnYaw = std::clamp(yaw * share, -limit, limit);
    c.turnPitch = std::clamp(pitch * share, -limit, limit);
}

// The hand in steps: at each step it sees how far off the aim is and sets out to take a share
// of that out; between steps it only finishes the turn it set out on, whatever the mech does.
void NewPlayer::stepAimAt(const Actor& a, const Vector3& point, float dt, ActorControl& c) {
    stepClock_ -= dt;
    if (stepClock_ <= 0.0f) {
        stepClock_ = std::max(stepClock_ + hands_.correctEvery, 0.0f);
        errorTo(a, point, stepYaw_, stepPitch_);
        stepYaw_ *= hands_.correctShare;
        stepPitch_ *= hands_.correctShare;
    }
    const float limit = hands_.turnRate * dt;
    c.turnYaw = std::clamp(stepYaw_, -limit, limit);
    c.turnPitch = std::clamp(stepPitch_, -limit, limit);
    stepYaw_ -= c.turnYaw;
    stepPitch_ -= c.turnPitch;
}

// A standard normal number (Box-Muller) from the player's own generator, so that the world's
// random table runs as it would without it.
float NewPlayer::normal() {
    const auto unit = [this] {
        random_ = random_ * 1664525u + 1013904223u;
        return (float(random_ >> 8) + 0.5f) / 16777216.0f;
    };
    const float u = unit(), v = unit();
    return std::sqrt(-2.0f * std::log(u)) * std::cos(6.2831853f * v);
}

// The hand's error drifts about the aim and comes back to it (an Ornstein-Uhlenbeck walk).
void NewPlayer::wanderBy(float dt) {
    const float pull = std::min(1.0f, dt / hands_.wanderTime);
    const float kick = hands_.wander * std::sqrt(2.0f * pull);
    errorYaw_ += -errorYaw_ * pull + kick * normal();
    errorPitch_ += -errorPitch_ * pull + kick * normal();
}

void NewPlayer::forgetFight() {
    noticed_ = pending_ = alarm_ = -1;
    pendingClock_ = lostClock_ = alarmClock_ = releaseClock_ = 0.0f;
    stepYaw_ = stepPitch_ = 0.0f;
}

void NewPlayer::playBy(Stage& stage, int me, float dt) {
    remember(stage, dt);
    if (!isAliveIn(stage, me)) {
        legs_.reset();
        forgetFight();
        return;
    }
    Actor& a = stage.actorPool[me];
    a.turnRate = hands_.turnRate;
    legs_.strafeShare = hands_.strafe;
    legs_.seeksArmour = hands_.armour > 0.5f;
    const int before = noticed_;
    lookBy(stage, me, dt);
    wanderBy(dt);
    // Where to go: the good player's legs, and where they leave it to the rules, the rules'
    // choice of this frame for the mech the eyes have taken in. The rules take no target of
    // their own: they would see all round and turn on a shooter they cannot see.
    legs_.playBy(stage, me, dt);
    const bool ruled = a.computerKind == 1;
    a.target = noticed_;
    if (noticed_ >= 0 && noticed_ != before) stage.reactToLockBy(me);
    if (ruled) {
        const float stuckClock = a.stuckClock, hitClock = a.hitClock, rangeSquared = a.rangeSquared;
        const Vector3 stuckSum = a.stuckSum;
        a.hitClock = 0.0f;
        a.rangeSquared = 0.0f;
        stage.clearActorControlBy(me);
        stage.processActorAiBy(me, dt);
        // The frame's own update runs the stuck test once and keeps the hit's knock-back.
        a.stuckClock = stuckClock;
        a.stuckSum = stuckSum;
        a.hitClock = hitClock;
        a.rangeSquared = rangeSquared;
        a.computerKind = 0;
        a.target = noticed_;
    }

    ActorControl& c = a.control;
    c.fire = 0;
    if (noticed_ < 0) {
        releaseClock_ = 0.0f;
        stepYaw_ = stepPitch_ = 0.0f;
        if (ruled && alarm_ >= 0 && alarmClock_ <= 0.0f) aimAt(a, seenPositionOf(stage, alarm_), 1.0f, dt, c);
        return;
    }
    const Vector3 seen = seenPositionOf(stage, noticed_);
    if (ruled && hands_.correctEvery > 0.0f)
        stepAimAt(a, seen, dt, c);
    else if (ruled)
        aimAt(a, seen, std::min(1.0f, hands_.turnGain * dt), dt, c);
    // The trigger: while the mech is near the crosshair (as the view will stand this frame),
    // in sight and within the reach the legs keep to.
    const Vector3 d = seen - a.next.position;
    const float offYaw = getAngleDifferenceBy(a.next.yaw + c.turnYaw, std::atan2(d.x, d.z) * kRadiansToTenths);
    const float offPitch = getAngleDifferenceBy(a.next.pitch + c.turnPitch,
                                                std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadiansToTenths);
    Vector3 hit;
    const bool inSight = stage.getLineHitBy(a.next.position, stage.actorPool[noticed_].next.position, hit) == nullptr;
    const bool onTarget =
        inSight && std::sqrt(offYaw * offYaw + offPitch * offPitch) < hands_.fireCone && d.length() <= legs_.reach;
    releaseClock_ = onTarget ? hands_.release : std::max(0.0f, releaseClock_ - dt);
    c.fire = releaseClock_ > 0.0f ? 1 : 0;
}
