/*
 * Decides, once per call, what an actor owned by this station does next, and leaves the decision
 * in its control record as movement, fire and turn values. processActorAiBy runs the steps in a
 * fixed order: needs, target, bursts, path, waits, then goal and aim, and last the movement and
 * turn derived from them. The steps speak to one another through the actor's own fields, such as
 * target, path and point, goalPosition, aimPitch and aimYaw, so a step moved earlier would work on
 * the previous frame's values. An index of -1 in these fields means nobody or nothing.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/Angle.h"
#include "engine/MathFunction.h"
#include "world/ActorValues.h"
#include "world/Stage.h"

namespace {

// The needs are bits joined with OR in updateNeedsBy and tested one by one, so a new need must
// take a free power of two.
constexpr int kNeedArmor = 1;
constexpr int kNeedAmmunition = 2;
// While this clock runs, searchTargetBy replaces a lost target instead of dropping it.
constexpr float kLockGrace = 10.5f;
constexpr float kSearchPeriod = 0.5f;
constexpr float kStuckPeriod = 1.0f;
constexpr float kStuckDistanceSquared = 250000.0f;  // less than 500 moved in a second
constexpr float kPointReachedSquared = 1000000.0f;  // within 1000 of a way point
constexpr float kFollowNearSquared = 9000000.0f;    // within 3000 of the followed actor
constexpr float kWanderPeriod = 2.0f;
// Used twice in moveTowardGoalBy: on the whole distance to the goal and again on the one axis that
// is chosen.
constexpr float kMoveDeadZone = 500.0f;
// Angles here are tenths of a degree, 3600 to a full turn, while atan2 gives radians.
constexpr float kRadiansToTenths = 572.95776f;  // 1800 / pi
constexpr float kWayPointRadius = 1500.0f;
constexpr float kWayPointRadiusGrowth = 1.5f;
constexpr int kCandidateCount = 5;

// Compared with limits that are themselves squared, which spares a square root.
float squaredDistance(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return dotProduct(d, d);
}

// Callers pass -1 for nobody, so the used test has to come before the pool is indexed.
bool isAliveIn(const Stage& stage, int slot) { return stage.actorPool.isUsed(slot) && stage.actorPool[slot].isAlive(); }

}  // namespace

// A cloaked actor is seen only by a strictly higher sensor level: cloaked at level 2, it is hidden
// from an observer of level 2 and seen by one of level 3. Distance and walls play no part;
// findTargetBy tests those itself.
bool Stage::isVisibleToSensorBy(int observer, int other) const {
    if (!actorPool.isUsed(observer) || !actorPool.isUsed(other)) return false;
    const Actor& o = actorPool[other];
    return (o.flags & ACTOR_CLOAKING_FIELD) == 0 || o.sensorLevel < actorPool[observer].sensorLevel;
}

void Stage::reactToLockBy(int slot) {
    if (!isAliveIn(*this, slot)) return;
    Actor& a = actorPool[slot];
    // Draws of 80 to 99 pick weapon slot 4, so about one lock in five uses it and the others use
    // slot 0.
    switchWeaponBy(slot, drawRandomBelow(100) >= 80 ? 4 : 0);
    // The pause is loaded along with the burst, so a new target is not fired at until burstPause
    // has run out in fireBurstsBy.
    a.burstPauseClock = a.burstPause;
    a.aiBurstClock = a.burstLength;
    // Zeroed clocks make chooseGoalBy pick a new side step and height on its next run instead of
    // finishing those meant for the old target.
    a.strafeClock = 0.0f;
    a.climbClock = 0.0f;
}

namespace {

// The way point a path and point name, or null for a path or point no trigger has.
const WayPoint* wayPointOf(const Stage& stage, int path, int point) {
    // A path is a trigger index, and a point counts from that trigger's first way point: first 12
    // and point 3 give entry 15. The last test guards the table against a trigger whose range runs
    // outside it.
    if (path < 0 || path >= stage.numOfTrigger) return nullptr;
    const Trigger& t = stage.trigger[path];
    if (point < 0 || point >= t.wayPointCount) return nullptr;
    const int index = t.firstWayPoint + point;
    return index >= 0 && index < stage.numOfWayPoint ? &stage.wayPoint[index] : nullptr;
}

bool isLineClear(Stage& stage, const Vector3& a, const Vector3& b) {
    Vector3 hit;
    return stage.getLineHitBy(a, b, hit) == nullptr;
}

// The first actor that this one may take as its target.
int findTargetBy(Stage& stage, int slot, bool withinRange) {
    // The lowest matching slot wins, not the nearest actor. The line trace comes last, so it is
    // made only for candidates that passed the cheaper tests.
    const Actor& a = stage.actorPool[slot];
    for (int j = 0; j < stage.actorPool.count; ++j) {
        if (j == slot || !isAliveIn(stage, j)) continue;
        const Actor& b = stage.actorPool[j];
        if (b.team == a.team || !stage.isVisibleToSensorBy(slot, j)) continue;
        if (withinRange && squaredDistance(a.current.position, b.current.position) > a.rangeSquared) continue;
        if (isLineClear(stage, a.current.position, b.current.position)) return j;
    }
    return -1;
}

void updateNeedsBy(Stage& stage, int slot) {
    Actor& a = stage.actorPool[slot];
    a.needs = 0;
    // With armorMax 1005 the limit is 301.5, cut to 301, so the need starts at armour 300.
    if (a.armor < truncatedOf(double(a.armorMax) * 0.3)) a.needs |= kNeedArmor;
    const ActorItemInfo* hand = stage.getSlotItemBy(slot, 0);
    const ActorItemInfo* shoulder = stage.getSlotItemBy(slot, 4);
    // Both weapon slots must hold an item and both must be out of ammunition; an actor with one of
    // the slots empty never gets this need.
    if (hand && !Stage::hasAmmunitionFor(a, *hand) && shoulder && !Stage::hasAmmunitionFor(a, *shoulder))
        a.needs |= kNeedAmmunition;
}

void searchTargetBy(Stage& stage, int slot, float dt) {
    Actor& a = stage.actorPool[slot];
    a.searchClock -= dt;
    const int attacker = a.lastAttacker;
    // A living enemy who hit this actor lately takes over as target at once, without waiting for
    // the search period. Testing against the present target keeps repeated hits from restarting
    // the burst and strafe clocks.
    if (a.hitClock > 0.0f && attacker != slot && isAliveIn(stage, attacker) && attacker != a.target &&
        stage.actorPool[attacker].team != a.team && stage.isVisibleToSensorBy(slot, attacker)) {
        a.target = attacker;
        a.lockGraceClock = kLockGrace;
        stage.reactToLockBy(slot);
        return;
    }
    // Without ammunition the present target is neither checked nor replaced here; processActorAiBy
    // drops it when it sends the actor looking for a path.
    if (a.searchClock > 0.0f || (a.needs & kNeedAmmunition)) return;
    if (a.target < 0) {
        const int found = findTargetBy(stage, slot, true);
        if (found >= 0) {
            a.target = found;
            stage.reactToLockBy(slot);
        }
    } else {
        // Range is not part of being lost: it limits the first choice of a target, and a target
        // that moves out of it is kept while it can be seen.
        const bool lost = !isAliveIn(stage, a.target) || !stage.isVisibleToSensorBy(slot, a.target) ||
                          !isLineClear(stage, a.current.position, stage.actorPool[a.target].current.position);
        if (lost) {
            if (a.lockGraceClock <= 0.0f) {
                a.target = -1;
            } else {
                // Within the grace time the search ignores range, and if nobody is found the lost
                // target stays.
                const int found = findTargetBy(stage, slot, false);
                if (found >= 0) {
                    a.target = found;
                    stage.reactToLockBy(slot);
                }
            }
        }
    }
    a.searchClock = kSearchPeriod;
}

void fireBurstsBy(Stage& stage, int slot, float dt) {
    Actor& a = stage.actorPool[slot];
    if (a.target < 0 || stage.isCeaseFire) return;
    // The pause clock goes on below zero during a burst, which keeps the burst open until
    // aiBurstClock is spent. Both are then reloaded together. Without a target or under cease-fire
    // neither clock moves.
    a.burstPauseClock -= dt;
    if (a.burstPauseClock > 0.0f) return;
    if (a.aiBurstClock > 0.0f) {
        a.control.fire = 1;
        a.aiBurstClock -= dt;
    } else {
        a.burstPauseClock = a.burstPause;
        a.aiBurstClock = a.burstLength;
    }
}

// A path followed without moving 500 in a second is given up and not chosen again next time.
// Standing still while waiting on a clock or a trigger is no sign of being stuck: the second
// starts again once the wait is over.
void detectStuckBy(Actor& a, float dt) {
    if (a.waitClock > 0.0f || a.waitFlag >= 0) {
        a.stuckClock = kStuckPeriod;
        a.stuckSum = Vector3::zero;
        return;
    }
    a.stuckClock -= dt;
    // Motion is summed as a vector, so running to and fro cancels out and counts as being stuck.
    a.stuckSum += a.motion;
    if (a.stuckClock > 0.0f) return;
    if (a.path >= 0 && dotProduct(a.stuckSum, a.stuckSum) < kStuckDistanceSquared) {
        a.lastAbandonedPath = a.path;
        // The point may stay as it is, since wayPointOf refuses a negative path whatever the
        // point.
        a.path = -1;
    }
    a.stuckClock = kStuckPeriod;
    a.stuckSum = Vector3::zero;
}

void followPathBy(Stage& stage, int slot) {
    Actor& a = stage.actorPool[slot];
    if (a.path < 0) return;
    const WayPoint* p = wayPointOf(stage, a.path, a.point);
    if (!p) {
        a.path = a.point = -1;
        return;
    }
    if (squaredDistance(a.current.position, p->position) >= kPointReachedSquared) return;
    // The point's commands may send the actor elsewhere; the point then advances on that path.
    stage.processCommandBy(slot, a.path, a.point);
    if (a.path < 0) return;
    // On a path of four points, going forward from point 3 reaches 4 and ends the path; going
    // backward ends it after point 0.
    if (!a.isBackward) {
        ++a.point;
        if (a.path >= stage.numOfTrigger || a.point >= stage.trigger[a.path].wayPointCount) a.path = a.point = -1;
    } else {
        --a.point;
        if (a.point < 0) a.path = a.point = -1;
    }
}

// Followed actor first, then way point, then target. A goal equal to the own position means stand
// still, and with none of the three the last goal remains.
void chooseGoalBy(Stage& stage, int slot, float dt) {
    Actor& a = stage.actorPool[slot];
    const Vector3& own = a.current.position;
    if (isAliveIn(stage, a.followActor)) {
        const Vector3& followed = stage.actorPool[a.followActor].current.position;
        a.goalPosition = squaredDistance(own, followed) <= kFollowNearSquared ? own : followed;
        return;
    }
    if (const WayPoint* p = wayPointOf(stage, a.path, a.point)) {
        a.goalPosition = squaredDistance(own, p->position) < kPointReachedSquared ? own : p->position;
        return;
    }
    if (!isAliveIn(stage, a.target)) return;
    const Vector3& target = stage.actorPool[a.target].current.position;
    a.strafeClock -= dt;
    if (a.strafeClock <= 0.0f) {
        // Keep the distance from the target, a random step to either side of the line to it.
        Vector3 offset{own.x - target.x, 0.0f, own.z - target.z};
        // Height was left at zero, so keepDistance is measured on the ground plane.
        offset.normalize();
        offset *= a.keepDistance;
        // Swapping x and z with one sign changed turns the offset by a right angle, which gives
        // the sideways direction.
        Vector3 side{-offset.z, 0.0f, offset.x};
        side.normalize();
        const int width = truncatedOf(a.strafeWidth);
        // A width of 300 gives steps from -300 to 299. The goal then holds until strafeClock runs
        // out, so the actor does not jitter between draws.
        const float step = float(drawRandomBelow(2 * width) - width);
        a.goalPosition.x = target.x + offset.x + side.x * step;
        a.goalPosition.z = target.z + offset.z + side.z * step;
        a.strafeClock = a.strafePeriod;
    }
    a.climbClock -= dt;
    if (a.climbClock <= 0.0f) {
        const int width = truncatedOf(a.climbWidth);
        // Height varies around the actor's own, not the target's.
        a.goalPosition.y = own.y + float(drawRandomBelow(2 * width) - width);
        a.climbClock = a.climbPeriod;
    }
}

// The position this actor looks at, in the order of what it is told to watch.
bool aimPointOf(const Stage& stage, const Actor& a, Vector3& out) {
    if (isAliveIn(stage, a.lookAtActor)) {
        out = stage.actorPool[a.lookAtActor].current.position;
        return true;
    }
    if (const WayPoint* p = wayPointOf(stage, a.lookAtPath, a.lookAtPoint)) {
        out = p->position;
        return true;
    }
    for (int other : {a.followActor, a.target})
        if (isAliveIn(stage, other)) {
            out = stage.actorPool[other].current.position;
            return true;
        }
    if (const WayPoint* p = wayPointOf(stage, a.path, a.point)) {
        out = p->position;
        return true;
    }
    return false;
}

void aimBy(Stage& stage, Actor& a, float dt) {
    Vector3 point;
    if (aimPointOf(stage, a, point)) {
        const Vector3 d = point - a.current.position;
        const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        // Pitch is negative upward and yaw is zero along z: an offset of x 100, y 100, z 0 gives
        // pitch -450 and yaw 900.
        a.aimPitch = std::atan2(-d.y, horizontal) * kRadiansToTenths;
        a.aimYaw = std::atan2(d.x, d.z) * kRadiansToTenths;
        return;
    }
    a.wanderClock -= dt;
    if (a.wanderClock <= 0.0f) {
        // With nothing to watch, the gaze moves to a random heading, at most 45 degrees up or
        // down.
        a.aimPitch = float(drawRandomBelow(900) - 450);
        a.aimYaw = float(drawRandomBelow(3600));
        a.wanderClock = kWanderPeriod;
    }
}

// The goal in the actor's own frame (x left, y up, z forward) picks one movement: the
// dominant horizontal direction, else climbing up or down.
void moveTowardGoalBy(Actor& a) {
    Vector3 d = a.goalPosition - a.current.position;
    // Yaw is undone before pitch, both with negated angles, to bring the world offset into the
    // actor's frame.
    d.rotateBy(2, -truncatedOf(a.current.yaw));
    d.rotateBy(1, -truncatedOf(a.current.pitch));
    // Written as a negation so that a length that is not a number also stops here.
    if (!(d.length() > kMoveDeadZone)) return;
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    ActorControl& c = a.control;
    if (d.z > ax && d.z > ay && d.z > kMoveDeadZone) {
        c.forward = 1;
    } else if (-d.z > ax && -d.z > ay && -d.z > kMoveDeadZone) {
        // The sideways tests accept a tie between x and z, which forward and backward leave open.
        // An offset of 400, 300, 400 is 640 long yet moves nothing, as no axis passes the dead
        // zone.
        c.backward = 1;
    } else if (ax >= az && d.x > ay && d.x > kMoveDeadZone) {
        c.stepLeft = 1;
    } else if (ax >= az && -d.x > ay && -d.x > kMoveDeadZone) {
        c.stepRight = 1;
    } else if (d.y > kMoveDeadZone) {
        // The climb flag takes its direction from its partner: forward for up, backward for down.
        c.climb = 1;
        c.forward = 1;
    } else if (-d.y > kMoveDeadZone) {
        c.climb = 1;
        c.backward = 1;
    }
}

void turnTowardAimBy(Actor& a, float dt) {
    // At a turn rate of 900 and a dt of 0.02 the turn is held to 18 tenths either way. The limit
    // must not be negative, or the bounds given to clamp would be reversed.
    const float limit = dt * a.turnRate;
    a.control.turnPitch = std::clamp(getAngleDifferenceBy(a.current.pitch, a.aimPitch), -limit, limit);
    a.control.turnYaw = std::clamp(getAngleDifferenceBy(a.current.yaw, a.aimYaw), -limit, limit);
}

}  // namespace

void Stage::processActorAiBy(int slot, float dt) {
    if (!actorPool.isUsed(slot) || actorPool[slot].ownerSlot != localActorIndex) return;
    Actor& a = actorPool[slot];
    const bool isComputer = a.computerKind != 0;

    processKingPowersBy(slot);
    if (isComputer) updateNeedsBy(*this, slot);
    processIncomingMissilesBy(slot, dt);
    if (isComputer) {
        searchTargetBy(*this, slot, dt);
        fireBurstsBy(*this, slot, dt);
    }
    detectStuckBy(a, dt);

    // Kind 1 looks for a path when it has no target or is short of armour or ammunition.
    if (a.computerKind == 1 && a.path < 0 && (a.target < 0 || (a.needs & (kNeedArmor | kNeedAmmunition)))) {
        chooseWaypointBy(slot);
        if (a.needs & kNeedAmmunition) a.target = -1;
    }
    // Cleared before the path step, so a dead actor's slot is not picked up again when someone
    // else takes it.
    if (!isAliveIn(*this, a.lookAtActor)) a.lookAtActor = -1;
    if (!isAliveIn(*this, a.followActor)) a.followActor = -1;

    followPathBy(*this, slot);
    // Seeking armour keeps the path; otherwise a target comes first.
    if (a.computerKind == 1 && a.path >= 0 && a.target >= 0 && !(a.needs & kNeedArmor)) a.path = a.point = -1;

    if (a.waitClock > 0.0f) a.waitClock = std::max(0.0f, a.waitClock - dt);
    // The capacity test comes before the table is read, and a flag beyond the table ends the wait.
    if (a.waitFlag >= 0 && (a.waitFlag >= kTriggerCapacity || firedThisPass[a.waitFlag] == 1)) a.waitFlag = -1;

    // During a wait no movement or turn is worked out, but a fire flag set earlier in the call
    // stands.
    if (isComputer && a.waitClock <= 0.0f && a.waitFlag < 0) {
        chooseGoalBy(*this, slot, dt);
        aimBy(*this, a, dt);
        moveTowardGoalBy(a);
        turnTowardAimBy(a, dt);
    }
    if (a.computerKind == 1) a.control.boost = 1;
}

void Stage::chooseWaypointBy(int slot) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    const float radius = a.wayPointSearchRadius;
    const Vector3 own = a.current.position;
    struct Candidate {
        int path, point;
        bool isVisible;
    } candidates[kCandidateCount];
    int count = 0;
    for (int path = 0; path < numOfTrigger; ++path) {
        if (path == a.lastAbandonedPath) continue;
        for (int point = 0; point < trigger[path].wayPointCount; ++point) {
            const WayPoint* p = wayPointOf(*this, path, point);
            if (!p) break;
            const Vector3 d = p->position - own;
            // The radius spans a box around the actor, not a sphere.
            if (!(std::fabs(d.x) <= radius && std::fabs(d.y) <= radius && std::fabs(d.z) <= radius)) continue;
            const bool visible = isLineClear(*this, own, p->position);
            if (count < kCandidateCount) {
                candidates[count++] = {path, point, visible};
                continue;
            }
            if (!visible) continue;
            // A point in sight takes the place of one out of sight, tried twice at random.
            bool replaced = false;
            // With two of five candidates out of sight, each try succeeds with 2 in 5, so both
            // together replace one in 64 of 100 cases.
            for (int attempt = 0; attempt < 2 && !replaced; ++attempt) {
                Candidate& c = candidates[drawRandomBelow(count)];
                if (!c.isVisible) {
                    c = {path, point, true};
                    replaced = true;
                }
            }
            // After a replacement the rest of this path is skipped, so a long path cannot fill the
            // list this way.
            if (replaced) break;
        }
    }
    if (count == 0) {
        // The path stays unset and later calls look wider: 1500, 2250, 3375 and so on.
        a.wayPointSearchRadius = radius * kWayPointRadiusGrowth;
        return;
    }
    const Candidate& chosen = candidates[drawRandomBelow(count)];
    a.path = chosen.path;
    a.point = chosen.point;
    a.isBackward = static_cast<int32_t>(drawRandom() & 1);
    // The abandoned path is barred for one successful choice and may be drawn again afterwards.
    a.lastAbandonedPath = -1;
    a.wayPointSearchRadius = kWayPointRadius;
}
