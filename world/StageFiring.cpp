#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/MathFunction.h"
#include "engine/Skeleton.h"
#include "engine/SoundTable.h"
#include "world/ActorValues.h"
#include "world/Stage.h"

namespace {

constexpr float kFireAge = 3.0f;  // an actor fires only once it has faded in
constexpr float kFirePhaseStart = 0.0001f;
// No frame fires more shots than the projectile pool holds, whatever the weapon's numbers.
constexpr int kShotLimit = Stage::kBulletCount;

constexpr int kSoundBlocked = 165;
constexpr int kSoundMissileAlarm = 17;
constexpr float kMissileAlarmPeriod = 0.5f;
constexpr const char* kOutOfAmmo = "OUT OF AMMO!";

// A weapon's fire interval as a divisor: anything that is no positive number never divides.
bool hasFireInterval(const ActorItemInfo& item) { return item.floatAt(itemWord::fireInterval) > 0.0f; }

// The phase the next frame's state starts from: one fire interval long, ended at once without
// an interval.
float nextFirePhaseOf(const ActorItemInfo& item, float phase, float dt) {
    if (!hasFireInterval(item)) return 0.0f;
    phase += dt / item.floatAt(itemWord::fireInterval);
    return phase >= 1.0f ? 0.0f : phase;
}

// The phase after a frame that fired: the part of the interval this frame took, which stops
// fire until the update has run it past 1.
float firstFirePhaseOf(const ActorItemInfo& item, float dt) {
    return hasFireInterval(item) ? dt / item.floatAt(itemWord::fireInterval) : 0.0f;
}

int freeShotSlotOf(const Actor& a) {
    for (int s = 0; s < Actor::kShotSlots; ++s)
        if (a.shotBullet[s] < 0) return s;
    return -1;
}

// The view's unit direction: (0, 0, 1) turned by pitch about x and then by yaw about y.
Vector3 aimDirectionOf(float pitch, float yaw) {
    Vector3 d = Vector3::unitZ;
    d.rotateBy(1, truncatedOf(pitch));
    d.rotateBy(2, truncatedOf(yaw));
    return d;
}

int clampedShots(int64_t shots) {
    if (shots < 0) return 0;
    return shots > kShotLimit ? kShotLimit : static_cast<int>(shots);
}

}  // namespace

void Stage::getMuzzleBy(int slot, int shot, Vector3& outPoint, const Matrix4*& outMatrix) const {
    const Actor& a = actorPool[slot];
    const int model = a.weaponSlot == 4 ? MODEL_RIGHT_WEAPON : a.weaponSlot == 5 ? MODEL_LEFT_WEAPON : MODEL_GUN;
    const Unit& unit = a.units[model];
    outMatrix = &a.modelMatrix;
    outPoint = a.current.position;
    const ActorItemInfo* item = actorItemInfo.find(a.weaponItemIndex);
    if (!item || unit.partCount < 1) return;

    // The part that the muzzle node moves carries the barrel point into the world; a model
    // without the node fires from its first part.
    const int view = a.weaponView < 0 ? 0 : a.weaponView > 2 ? 2 : a.weaponView;
    const char* node = item->textAt((a.weaponSlot == 5 ? itemWord::secondMuzzleNode : itemWord::muzzleNode) + 16 * view);
    int part = 0;
    if (const Skeleton* skeleton = unit.currentSkeleton())
        for (int k = 0; k < skeleton->nodeCount && k < unit.partCount; ++k)
            if (std::strcmp(skeleton->node(k).name, node) == 0) {
                part = k;
                break;
            }
    const int perCycle = item->intAt(itemWord::shotsPerCycle);
    const float barrel = perCycle > 0 ? static_cast<float>(shot % perCycle) : 0.0f;
    outMatrix = &unit.parts[part].matrix;
    outPoint = transformPointBy(*outMatrix, item->vectorAt(itemWord::barrelStep) * barrel);
}

namespace {

// A remote actor's shots as its station reports them: each newly fired slot becomes a given
// projectile from this station's muzzle to the reported end, and every report updates the
// projectile's hit and end point.
void replayReportedShotsBy(Stage& stage, int slot, const ActorItemInfo& item, float dt) {
    Actor& a = stage.actorPool[slot];
    int salvo = 0;
    for (int s = 0; s < Actor::kShotSlots; ++s) {
        NetworkShot& shot = a.networkShot[s];
        if (!shot.isActive) continue;
        const bool hasEnd = isFiniteVector(shot.endPoint);
        if (shot.isFired) {
            shot.isFired = 0;
            if (a.shotBullet[s] >= 0) stage.removeBulletBy(a.shotBullet[s]);
            a.shotBullet[s] = -1;
            Vector3 muzzle;
            const Matrix4* muzzleMatrix;
            stage.getMuzzleBy(slot, 0, muzzle, muzzleMatrix);
            if (hasEnd && isFiniteVector(muzzle)) {
                a.shotRecord[s] = BulletSpawnInfo{1, a.weaponItemIndex, muzzle, shot.hitPlaneIndex, shot.endPoint,
                                                  muzzleMatrix};
                a.shotBullet[s] = stage.addBulletBy(-1, slot, -1, a.shotRecord[s], salvo++);
            }
            a.current.firePhase = kFirePhaseStart;
            a.next.firePhase = nextFirePhaseOf(item, a.next.firePhase, dt);
        }
        const int id = a.shotBullet[s];
        if (id < 0 || !stage.bulletPool.isUsed(id)) continue;
        BulletInfo& b = stage.bulletPool[id];
        // What a peer names is used only when it names something here.
        b.hitActor = stage.actorPool.isUsed(shot.hitActor) ? shot.hitActor : -1;
        b.hitPlane = stage.collisionVolume.findPlaneBy(shot.hitPlaneIndex);
        if (shot.isEnded == 1) b.flightTime = b.age - dt;
        if (hasEnd) {
            b.endPoint = shot.endPoint;
            b.reportedHead = shot.endPoint;
            b.hasMoved = 1;
        }
    }
}

}  // namespace

void Stage::processFiringBy(int slot, float dt) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    a.firedThisFrame = 0;
    a.hasShotArrived = 0;
    const ActorItemInfo* item = actorItemInfo.find(a.weaponItemIndex);

    if (a.ownerSlot != localActorIndex) {
        if (item && a.networkFire == 1) replayReportedShotsBy(*this, slot, *item, dt);
        a.isFireHeld = a.control.fire;
        return;
    }
    if (!a.isAlive() || !item) {
        a.isFireHeld = a.control.fire;
        return;
    }

    const int perCycle = item->intAt(itemWord::shotsPerCycle);
    const float interval = item->floatAt(itemWord::fireInterval);
    const float burstInterval = item->floatAt(itemWord::burstInterval);
    const bool bursts = burstInterval > 0.0f;

    a.firedThisFrame = a.control.fire && a.age > kFireAge && a.weaponSlot >= 0 && a.current.firePhase <= 0.0f &&
                a.raise >= 1.0f && !a.isLowering && a.armor > 0;
    int shots = 0;
    if (a.firedThisFrame) {
        // Whole fire intervals in this frame each fire a cycle; a burst spreads its cycle's
        // shots over the frames that follow.
        const int cycles =
            hasFireInterval(*item) ? std::min(truncatedOf(double(dt) / interval), kShotLimit) + 1 : 1;
        shots = clampedShots(int64_t(perCycle) * cycles + a.burstShotsLeft);
        if (bursts) {
            const float rest = hasFireInterval(*item) ? dt - float(cycles - 1) * interval : dt;
            const int k = std::min(truncatedOf(double(rest) / burstInterval), kShotLimit) + 1;
            if (perCycle > k) {
                a.burstClock = rest - float(k - 1) * burstInterval;
                a.burstShotsLeft = perCycle - k;
                shots = clampedShots(int64_t(shots) - a.burstShotsLeft);
            } else {
                a.burstShotsLeft = 0;
            }
        } else {
            a.burstShotsLeft = 0;
        }
    } else if (a.burstShotsLeft > 0) {
        if (!bursts) {
            shots = clampedShots(a.burstShotsLeft);
            a.burstShotsLeft = 0;
            a.burstClock = 0.0f;
        } else {
            a.burstClock += dt;
            if (a.burstClock >= burstInterval) {
                const int m = truncatedOf(double(a.burstClock) / burstInterval);
                if (m < a.burstShotsLeft) {
                    shots = m;
                    a.burstShotsLeft -= m;
                    a.burstClock -= float(m) * burstInterval;
                } else {
                    shots = clampedShots(a.burstShotsLeft);
                    a.burstShotsLeft = 0;
                    a.burstClock = 0.0f;
                }
            }
        }
    }

    const int ammoKind = item->intAt(itemWord::ammoKind);
    const int perShot = item->intAt(itemWord::ammoPerShot);
    const bool isLocal = slot == localActorIndex;
    for (int n = 0; n < shots; ++n) {
        const int shotSlot = freeShotSlotOf(a);
        if (shotSlot < 0) break;
        if (ammoKind < 0) {
            // Equipment fires nothing but runs the fire phase.
            a.current.firePhase = kFirePhaseStart;
            a.next.firePhase = firstFirePhaseOf(*item, dt);
            continue;
        }
        if (a.ammo[ammoKind] < perShot && a.computerKind != 2) {
            if (!a.isFireHeld) {
                if (isLocal) {
                    std::snprintf(a.noticeText, sizeof a.noticeText, "%s", kOutOfAmmo);
                    a.noticeClock = dt;
                    playSoundBy(kSoundBlocked, 100);
                }
                selectNextWeaponBy(slot);
            }
            break;
        }

        Vector3 muzzle;
        const Matrix4* muzzleMatrix;
        getMuzzleBy(slot, n, muzzle, muzzleMatrix);
        if (!isFiniteVector(muzzle)) break;
        float pitch = a.current.pitch, yaw = a.current.yaw;
        if (a.computerKind != 0) {
            pitch += float(drawRandomBelow(2 * a.aimSpread) - a.aimSpread);
            yaw += float(drawRandomBelow(2 * a.aimSpread) - a.aimSpread);
        }
        const Vector3 direction = aimDirectionOf(pitch, yaw);

        // A muzzle inside a wall fires nothing.
        Vector3 hit;
        if (getLineHitBy(a.current.position, muzzle, hit)) {
            if (isLocal && !a.isFireHeld) playSoundBy(kSoundBlocked, 100);
            break;
        }
        if (a.computerKind != 0 && actorPool.isUsed(a.target)) {
            const Vector3 goal = actorPool[a.target].current.position;
            if (getLineHitBy(a.current.position, goal, hit)) continue;
            const Vector3 d = goal - a.current.position;
            const float least = item->floatAt(itemWord::minFireDistance);
            if (least > 0.0f && dotProduct(d, d) < least * least) {
                // Too near for this weapon: the other one of the hand and the right shoulder.
                if (a.weaponSlot == 0 && getSlotItemBy(slot, 4)) switchWeaponBy(slot, 4);
                else if (a.weaponSlot == 4) switchWeaponBy(slot, 0);
                break;
            }
        }

        int target = -1;
        if (isLocal)
            target = lockCount > 0 ? lockList[n % lockCount].actor : -1;
        else
            target = a.target;
        a.shotRecord[shotSlot] = BulletSpawnInfo{0, a.weaponItemIndex, muzzle, -1, direction, muzzleMatrix};
        a.shotBullet[shotSlot] = addBulletBy(-1, slot, target, a.shotRecord[shotSlot], n);
        a.networkShot[shotSlot].isFired = 1;
        noteShotBy(slot, a.weaponItemIndex, true);
        if (a.computerKind != 2) a.ammo[ammoKind] -= perShot;
        a.current.firePhase = kFirePhaseStart;
        a.next.firePhase = firstFirePhaseOf(*item, dt);
    }
    a.isFireHeld = a.control.fire;
}
void Stage::processIncomingMissilesBy(int slot, float dt) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];

    int shooter = -1;
    for (int i = 0; i < bulletPool.count; ++i) {
        const BulletInfo& b = bulletPool[i];
        if (!b.isUsed || b.target != slot || !actorPool.isUsed(b.owner)) continue;
        if (actorPool[b.owner].ownerSlot == localActorIndex) continue;
        shooter = b.owner;
        break;
    }
    const int incoming = shooter >= 0 ? 1 : 0;

    // A computer player turns on a remote shooter, once per warning.
    if (incoming && a.computerKind != 0 && a.target < 0 && !a.isMissileIncoming) {
        const Actor& o = actorPool[shooter];
        if (o.team != a.team && o.isAlive() && isVisibleToSensorBy(slot, shooter)) {
            a.target = shooter;
            a.lockGraceClock = 10.5f;
            reactToLockBy(slot);
        }
    }
    a.isMissileIncoming = incoming;

    if (slot == localActorIndex) {
        if (incoming) {
            a.missileAlarmClock -= dt;
            if (a.missileAlarmClock < 0.0f) {
                playSoundBy(kSoundMissileAlarm, 100);
                a.missileAlarmClock = kMissileAlarmPeriod;
            }
        } else {
            a.missileAlarmClock = 0.0f;
        }
    }

    if (a.target >= 0 && !(actorPool.isUsed(a.target) && actorPool[a.target].isAlive())) {
        a.target = -1;
        a.lockGraceClock = 0.0f;
    }
}
