/*
 * Checks the life of a slot in the actor pool: adding, removing, spawning from a record,
 * respawning the local player, and choosing the camera and suspended actor. The pool's count is
 * one more than the highest slot in use, and firstFree is a hint for the lowest free slot; adding
 * and removing must keep both right. Spawning also depends on a local actor, which becomes the
 * owner of what it spawns, so the spawn tests place it first unless its absence is the point. A
 * last test covers the segment and sphere hit on its own, without a stage.
 */
#include <gtest/gtest.h>

#include "tests/unit/world/ActorFixture.h"
#include "world/SphereHit.h"

using actortest::ActorStage;

namespace {

TEST_F(ActorStage, AddingASlotAboveTheCountFreesTheSlotsBetween) {
    // Slot 7 in an empty pool takes the count from 0 to 8, so slots 0 to 6 come within the range
    // that is in use and have to read as free.
    ASSERT_EQ(s().addActorBy(7, -1, 0, initOf(0)), 7);
    EXPECT_EQ(s().actorPool.count, 8);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(s().isActorUsedBy(i)) << i;
    EXPECT_TRUE(s().isActorUsedBy(7));
    EXPECT_EQ(s().actorPool.firstFree, 0);
    EXPECT_EQ(actor(7).lifeState, LIFE_ALIVE);
    EXPECT_EQ(s().isPlayerListChanged, 1);

    // Outside the pool, or from no set-up: refused, nothing changes.
    for (int slot : {-1, 100}) EXPECT_EQ(s().addActorBy(slot, -1, 0, initOf(0)), -1);
    // Actor types run from 0 to 15. A bad one is refused before slot 3 or the count is touched.
    for (int type : {-1, 16}) EXPECT_EQ(s().addActorBy(3, -1, 0, initOf(type)), -1);
    EXPECT_EQ(s().actorPool.count, 8);
    EXPECT_FALSE(s().isActorUsedBy(3));
}

// Removal in the middle leaves a gap, because the slot number is the actor's identity and the
// others cannot move down. With 2, 5 and 9 taken and 5 removed, taking out 9 lets the count drop
// from 10 past 8 to 3, down to 3.
TEST_F(ActorStage, RemovingShrinksTheCountOnlyFromTheTop) {
    for (int slot : {2, 5, 9}) ASSERT_EQ(s().addActorBy(slot, -1, 0, initOf(0)), slot);
    struct Step {
        int removed;
        int count;
        int firstFree;
    } steps[] = {
        {5, 10, 0},  // a middle slot: the count stays
        {9, 3, 0},   // the top: down past the free slots to one above slot 2
        {9, 3, 0},   // a free slot: nothing
        {2, 0, 0},
    };
    for (const Step& step : steps) {
        s().removeActorBy(step.removed);
        EXPECT_EQ(s().actorPool.count, step.count) << step.removed;
        EXPECT_EQ(s().actorPool.firstFree, step.firstFree) << step.removed;
        EXPECT_EQ(actor(step.removed).lifeState, LIFE_FREE);
    }
    // The hint comes down to a freed slot below it.
    for (int slot : {0, 1, 2, 3}) s().addActorBy(slot, -1, 0, initOf(0));
    EXPECT_EQ(s().actorPool.firstFree, 4);
    s().removeActorBy(1);
    EXPECT_EQ(s().actorPool.firstFree, 1);
}

TEST_F(ActorStage, RemovalLetsGoOfTheKingTheCommanderAndTheLock) {
    // Set before the actor is added: it takes its team from the type at that moment, and the
    // commander entry to be cleared is the one of that team.
    s().setActorTypeTeamBy(0, 3);
    s().addActorBy(4, -1, 0, initOf(0));
    s().kingActorIndex = 4;
    s().teamCommanderIndex[3] = 4;
    s().lockTime[4] = 2.0f;
    actor(4).aimTime = 1.0f;
    actor(4).screen.isVisible = 1;
    s().isPlayerListChanged = 0;
    // A re-creation into the taken slot lets go of the same things first.
    s().addActorBy(4, -1, 0, initOf(0));
    EXPECT_EQ(s().kingActorIndex, -1);
    EXPECT_EQ(s().teamCommanderIndex[3], -1);
    EXPECT_EQ(s().lockTime[4], 0.0f);
    EXPECT_EQ(actor(4).aimTime, 0.0f);
    EXPECT_EQ(actor(4).screen.isVisible, 0);
    EXPECT_TRUE(s().isActorUsedBy(4));
    EXPECT_EQ(s().actorPool.count, 5);
}

// Lengths and speeds partly use other units than the actor: strafe and climb widths and the range
// are in metres, at 100 units each, while position and keepDistance are already in units. The
// fields hold differing, mostly non-default values, so that one copied to the wrong place shows
// up.
ActorSpawnInfo spawnRecord() {
    ActorSpawnInfo r{};
    r.actorType = 0;
    r.position = {100.0f, 200.0f, 300.0f};
    r.pitch = 50.0f;
    r.yaw = 900.0f;
    r.computerKind = 1;
    r.spareValue = 7;
    r.armor = 321;
    r.shield = 45;
    // 36 km/h is 10 metres a second, hence 1000 units a second in the actor.
    r.topSpeed = 36.0f;
    r.turnRate = 90.0f;
    // 30 metres are 3000 units, and the actor keeps the square, 9000000.
    r.range = 30.0f;
    r.spareFactor = 2.5f;
    r.aimSpread = 1.55f;
    r.missionFlag = 1;
    r.strafeWidth = 12.0f;
    r.climbWidth = 4.0f;
    r.strafePeriod = 3.0f;
    r.climbPeriod = 1.5f;
    r.keepDistance = 2500.0f;
    r.burstPause = 4.0f;
    r.burstLength = 0.75f;
    return r;
}

TEST_F(ActorStage, ASpawnRecordOverridesTheComputerPlayerSettings) {
    // Without a local actor the spawn would be put off and return -1.
    placeLocal();
    ASSERT_EQ(s().spawnActorBy(20, spawnRecord()), 20);
    const Actor& a = actor(20);
    EXPECT_EQ(a.ownerSlot, 0);  // simulated by the station that spawned it
    EXPECT_EQ(a.computerKind, 1);
    EXPECT_EQ(a.current.position, (Vector3{100.0f, 200.0f, 300.0f}));
    EXPECT_EQ(a.current.pitch, 50.0f);
    EXPECT_EQ(a.current.yaw, 900.0f);
    EXPECT_EQ(a.spareSpawnValue, 7);
    // The record sets the limit and the current value together, so a spawned actor starts full
    // whatever its chest part says.
    EXPECT_EQ(a.armorMax, 321);
    EXPECT_EQ(a.armor, 321);
    EXPECT_EQ(a.shieldMax, 45);
    EXPECT_EQ(a.shield, 45);
    EXPECT_FLOAT_EQ(a.topSpeed, 1000.0f);  // 36 km/h
    EXPECT_EQ(a.baseSpeed, a.topSpeed);
    EXPECT_EQ(a.turnRate, 900.0f);
    EXPECT_EQ(a.rangeSquared, 9000000.0f);  // 30 m
    EXPECT_EQ(a.spareSpawnFactor, 2.5f);
    EXPECT_EQ(a.aimSpread, 15);  // 15.5 truncated
    EXPECT_EQ(a.missionFlag, 1);
    EXPECT_EQ(a.strafeWidth, 1200.0f);
    EXPECT_EQ(a.climbWidth, 400.0f);
    EXPECT_EQ(a.strafePeriod, 3.0f);
    EXPECT_EQ(a.climbPeriod, 1.5f);
    EXPECT_EQ(a.keepDistance, 2500.0f);
    EXPECT_EQ(a.burstPause, 4.0f);
    EXPECT_EQ(a.burstLength, 0.75f);
    EXPECT_EQ(a.path, -1);
    EXPECT_EQ(a.point, -1);
    EXPECT_EQ(a.waitFlag, -1);  // waits for no trigger
}

// Slot 0 holds the local player and slot 3 one simulated elsewhere; both refuse the spawn and
// leave one error report. The dead computer player in slot 5 gives way without a report, and slot
// 100 lies outside the pool and is refused silently.
TEST_F(ActorStage, ASpawnNeverReplacesAPlayerButReusesADeadSlot) {
    placeLocal();
    s().addActorBy(3, -1, 3, initOf(0));  // a player simulated on station 3
    s().spawnActorBy(5, spawnRecord());
    actor(5).lifeState = LIFE_DEAD;
    const int serial = actor(5).serialId;
    struct Case {
        int slot;
        int result;
        int owner;
    } cases[] = {{0, -1, 0}, {3, -1, 3}, {5, 5, 0}, {100, -1, 0}};
    for (const Case& c : cases) {
        // Cleared in each round so that the number of reports belongs to this case alone.
        folder.errors.clear();
        EXPECT_EQ(s().spawnActorBy(c.slot, spawnRecord()), c.result) << c.slot;
        if (c.slot < 100) {
            EXPECT_EQ(actor(c.slot).ownerSlot, c.owner) << c.slot;
        }
        EXPECT_EQ(folder.errors.reports().size(), c.slot == 0 || c.slot == 3 ? 1u : 0u) << c.slot;
    }
    EXPECT_EQ(actor(0).computerKind, 0);
    EXPECT_EQ(actor(5).lifeState, LIFE_ALIVE);
    // A new serial shows that the slot was filled anew and the dead actor was not just revived.
    EXPECT_NE(actor(5).serialId, serial);
}

// The record is kept as pending for its slot, and the -1 tells the caller that there is no actor
// yet.
TEST_F(ActorStage, ASpawnBeforeTheLocalActorWaits) {
    EXPECT_EQ(s().spawnActorBy(6, spawnRecord()), -1);
    EXPECT_FALSE(s().isActorUsedBy(6));
    EXPECT_EQ(s().isSpawnPending[6], 1);
    EXPECT_TRUE(folder.errors.reports().empty());  // no termination either
}

TEST_F(ActorStage, TheLocalActorAndItsRespawnAtTheOrigin) {
    // Fitted before the actor is placed, since the weapon in hand is picked from the type's items
    // as it is created.
    s().setActorTypeItemInfoBy(0, 0, 2);
    placeLocal({5.0f, 6.0f, 7.0f});
    EXPECT_EQ(s().localActorIndex, 0);
    EXPECT_EQ(actor(0).weaponSlot, 0);
    EXPECT_EQ(actor(0).weaponItemIndex, 2);
    // Copied now because the respawn reuses slot 0 and overwrites the serial. The new one is the
    // next from the counter, so its parity changes and the odd flag must follow it.
    const int serial = actor(0).serialId;
    actor(0).next.position = {1.0f, 2.0f, 3.0f};
    s().respawnLocalActor();
    EXPECT_EQ(actor(0).current.position, (Vector3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(actor(0).ownerSlot, 0);
    EXPECT_EQ(actor(0).serialId, serial + 1);
    EXPECT_EQ(actor(0).flags & ACTOR_ODD_SERIAL, (serial + 1) % 2 ? ACTOR_ODD_SERIAL : 0);
}

TEST_F(ActorStage, CameraAndSuspendTakeOnlyLivingActors) {
    s().addActorBy(1, -1, 0, initOf(0));
    s().addActorBy(2, -1, 0, initOf(0));
    actor(2).lifeState = LIFE_DESTROYED;
    s().setCameraActorBy(2);
    EXPECT_EQ(s().cameraActorIndex, -1);
    s().setCameraActorBy(1);
    EXPECT_EQ(s().cameraActorIndex, 1);
    s().setCameraActorBy(-1);
    EXPECT_EQ(s().cameraActorIndex, -1);

    s().suspendActorBy(1, 9, 1);
    EXPECT_EQ(s().suspendedActorIndex, 1);
    EXPECT_EQ(s().suspendValue, 9);
    EXPECT_EQ(actor(1).isSuspended, 1);
    s().suspendActorBy(2, 4, 1);  // not alive: the first is released, nobody takes its place
    EXPECT_EQ(actor(1).isSuspended, 0);
    EXPECT_EQ(s().suspendedActorIndex, 1);
    // -1 names no actor and resets the index, which the refused call above left at 1.
    s().suspendActorBy(-1, -1, 0);
    EXPECT_EQ(s().suspendedActorIndex, -1);
}

// Only a way in from outside, within the segment, counts as a hit. In the first case the centre is
// 300 off the line, so half the chord is the root of 500 squared - 300 squared = 400, and the
// entry lies at 500 - 400 = 100. In the fourth the line would enter at 1100, past the end at 1000.
TEST(SphereHit, EntryPointsOfASegment) {
    struct Case {
        Vector3 a, b, c;
        float r;
        int hit;
        Vector3 point;
        float distance;
    } cases[] = {
        {{0, 0, 0}, {1000, 0, 0}, {500, 300, 0}, 500, 1, {100, 0, 0}, 100},
        {{0, 0, 0}, {1000, 0, 0}, {-10, 0, 0}, 500, 0, {}, 0},     // the centre behind a, a inside
        {{0, 0, 0}, {1000, 0, 0}, {1400, 0, 0}, 500, 1, {900, 0, 0}, 900},  // beyond b, b inside
        {{0, 0, 0}, {1000, 0, 0}, {1600, 0, 0}, 500, 0, {}, 0},    // beyond b, b outside
        {{0, 0, 0}, {1000, 0, 0}, {500, 500, 0}, 500, 0, {}, 0},   // touching is no entry
    };
    for (const Case& c : cases) {
        // The direction is handed in at unit length, so the distance comes out in the same units
        // as the points.
        Vector3 d = c.b - c.a;
        d.normalize();
        Vector3 point{-1, -1, -1};
        float distance = -1;
        EXPECT_EQ(getSphereHitBy(c.a, c.b, d, c.c, c.r, point, distance), c.hit) << c.c.x << " " << c.c.y;
        // On a miss the point and the distance are left unchecked; callers should go by the return
        // value.
        if (!c.hit) continue;
        EXPECT_NEAR(point.x, c.point.x, 1e-3);
        EXPECT_NEAR(point.y, c.point.y, 1e-3);
        EXPECT_NEAR(distance, c.distance, 1e-3);
    }
}

}  // namespace
