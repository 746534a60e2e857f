#include <gtest/gtest.h>

#include <cmath>

#include "tests/unit/world/ActorFixture.h"
#include "tests/unit/world/CollisionFixture.h"

using actortest::ActorStage;

namespace {

// The collision fixture's room (a floor in y = 0, a wall in x = 0) as the stage, and mechs
// whose parts give a top speed of 1000, a control rate of 2, an acceleration of 3000 per
// second and 100 armour.
class ActorMotion : public ActorStage {
protected:
    void SetUp() override {
        ActorStage::SetUp();
        coltest::buildRoomIn(s().collisionVolume);
        s().areaMin = s().moveAreaMin = {-20000, 0, -20000};
        s().areaMax = s().moveAreaMax = {coltest::kRoom, coltest::kRoom, coltest::kRoom};
        chest().setFloatAt(chestWord::loadCapacity, 1000.0f);
        chest().setIntAt(chestWord::armor, 100);
        booster().setFloatAt(boosterWord::topSpeed, 1000.0f);
        booster().setFloatAt(boosterWord::boostForward, 2000.0f);
        booster().setFloatAt(boosterWord::boostDuration, 1.0f);
        booster().setFloatAt(boosterWord::rechargeTime, 2.0f);
        booster().setFloatAt(boosterWord::rechargeDelay, 1.0f);
        leg().setFloatAt(legWord::controlRate, 2.0f);
        leg().setFloatAt(legWord::acceleration, 3.0f);
    }
    // Frames of dt with the local actor's controls held.
    void run(int frames, float dt, int forward, int climb, int boost, int stepLeft = 0) {
        for (int i = 0; i < frames; ++i) {
            s().setActorControlBy(0, forward, 0, stepLeft, 0, 0.0f, 0.0f, 0, climb, boost, -1, 0, 0);
            s().processActors(dt);
        }
    }
};

TEST_F(ActorMotion, ALongFrameMovesOnlyAFrameOfAFifthOfASecond) {
    placeLocal({5000, 600, 5000});
    actor(0).next.forwardFactor = 1.0f;
    actor(0).velocity = {0, 0, 1000};
    run(1, 0.1f, 1, 0, 0);
    EXPECT_FLOAT_EQ(actor(0).next.position.z - actor(0).current.position.z, 50.0f);
    EXPECT_FLOAT_EQ(actor(0).motion.z, 50.0f);
    EXPECT_EQ(actor(0).motion.x, 0.0f);
}

TEST_F(ActorMotion, ForwardAndClimbRiseStraightUp) {
    placeLocal({5000, 600, 5000});
    run(120, 1.0f / 60, 1, 1, 0);
    const Actor& a = actor(0);
    EXPECT_FLOAT_EQ(a.next.climbFactor, 1.0f);
    EXPECT_FLOAT_EQ(a.next.forwardFactor, 1.0f);
    EXPECT_NEAR(a.velocity.y, 1000.0f, 1e-2f);
    EXPECT_NEAR(a.velocity.x, 0.0f, 1e-2f);
    EXPECT_NEAR(a.velocity.z, 0.0f, 1e-2f);
    EXPECT_NEAR(a.motion.y, 1000.0f / 60, 1e-2f);
    EXPECT_GT(a.next.position.y, 1000.0f);
    EXPECT_EQ(a.next.bodyLean, 0.0f);  // no lean while climbing
    // Backward and climb sink.
    for (int i = 0; i < 120; ++i) {
        s().setActorControlBy(0, 0, 1, 0, 0, 0.0f, 0.0f, 0, 1, 0, -1, 0, 0);
        s().processActors(1.0f / 60);
    }
    EXPECT_NEAR(actor(0).velocity.y, -1000.0f, 1e-2f);
}

TEST_F(ActorMotion, AnExhaustedBoosterIgnoresTheBoostUntilHalfFull) {
    placeLocal({5000, 600, 5000});
    run(62, 1.0f / 60, 1, 0, 1);  // one second of boosting drains it
    Actor& a = actor(0);
    EXPECT_EQ(a.isBoostExhausted, 1);
    EXPECT_EQ(a.boostEnergy, 0.0f);
    const float boost = a.next.boostFactor;
    EXPECT_GT(boost, 0.9f);
    // Held on: no boost while exhausted; refilled after the 1 s delay, usable again at 0.5.
    int framesExhausted = 0;
    for (int i = 0; i < 240 && a.isBoostExhausted; ++i, ++framesExhausted) {
        run(1, 1.0f / 60, 1, 0, 1);
        EXPECT_LE(a.next.boostFactor, boost);
    }
    EXPECT_NEAR(framesExhausted, 120, 2);  // 1 s delay, then 1 s to half of a 2 s refill
    EXPECT_EQ(a.next.boostFactor, 0.0f);
    EXPECT_GE(a.boostEnergy, 0.5f);
    run(10, 1.0f / 60, 1, 0, 1);
    EXPECT_GT(a.next.boostFactor, 0.0f);
    EXPECT_GT(a.next.forwardFactor, 1.0f);  // boosting lifts the forward limit
}

TEST_F(ActorMotion, AMechSlidesAlongTheWall) {
    placeLocal({1500, 600, 5000});
    actor(0).next.yaw = 3600 - 450;  // toward -x and +z
    run(120, 1.0f / 60, 1, 0, 0);
    const Actor& a = actor(0);
    EXPECT_NEAR(a.next.position.x, 500.0f, 1.0f);
    EXPECT_GT(a.next.position.z, 5000.0f + 1000.0f);
    EXPECT_NEAR(a.next.position.y, 600.0f, 1.0f);
}

TEST_F(ActorMotion, ARemoteMechFollowsItsStateThroughWallsAndTimesOut) {
    placeLocal({5000, 600, 5000});
    ASSERT_EQ(s().addActorBy(3, -1, 3, initOf(0, {2000, 500, 2000})), 3);
    s().setCameraActorBy(3);
    actor(3).network.position = {-3000, 500, 2000};
    actor(3).network.yaw = 3500;
    for (int i = 0; i < 30; ++i) s().processActors(1.0f / 60);
    EXPECT_LT(actor(3).next.position.x, 0.0f);  // through the wall: no collision test
    EXPECT_GT(actor(3).next.yaw, 3000.0f);
    for (int i = 0; i < 60 && s().isActorUsedBy(3); ++i) s().processActors(1.0f / 60);
    EXPECT_FALSE(s().isActorUsedBy(3));  // no news for longer than its deadline
    EXPECT_EQ(s().cameraActorIndex, -1);
    EXPECT_TRUE(s().isActorUsedBy(0));  // the local actor's deadline moves on
}

TEST_F(ActorMotion, TwoMechsStopThreeQuartersOfTheirRadiiApart) {
    placeLocal({5000, 600, 5000});
    ASSERT_EQ(s().addActorBy(1, -1, 0, initOf(0, {5000, 600, 8000})), 1);
    run(240, 1.0f / 60, 1, 0, 0);
    EXPECT_NEAR(actor(1).current.position.z - actor(0).next.position.z, 750.0f, 0.5f);
    EXPECT_EQ(actor(0).next.position.x, 5000.0f);
    // Beside it the mech slides past.
    actor(1).next.position = actor(1).current.position = {5300, 600, 9500};
    run(240, 1.0f / 60, 1, 0, 0);
    EXPECT_GT(actor(0).next.position.z, 10000.0f);
    EXPECT_LT(actor(0).next.position.x, 5000.0f);
}

TEST_F(ActorMotion, PitchIsHeldWithinItsRangeAndTheClocksRun) {
    placeLocal({5000, 600, 5000});
    Actor& a = actor(0);
    a.powerUpClock[POWER_DAMAGE_AMP] = 0.05f;
    a.hitClock = 0.5f;
    for (int i = 0; i < 90; ++i) {
        s().setActorControlBy(0, 0, 0, 0, 0, 20.0f, 50.0f, 0, 0, 0, -1, 0, 0);
        s().processActors(1.0f / 60);
    }
    EXPECT_EQ(a.next.pitch, 890.0f);
    EXPECT_FLOAT_EQ(a.next.yaw, 4500.0f);  // not wrapped
    EXPECT_EQ(a.hitClock, 0.0f);
    EXPECT_EQ(a.powerUpClock[POWER_DAMAGE_AMP], 0.0f);
    EXPECT_EQ(a.playSeconds, 1);
    EXPECT_EQ(s().missionTime, 1);
    EXPECT_EQ(a.boundUnits, 7);
    EXPECT_EQ(a.flags & (ACTOR_ARMOR_FULL | ACTOR_SHIELD_FULL | ACTOR_SHIELD_EMPTY),
              ACTOR_ARMOR_FULL | ACTOR_SHIELD_FULL | ACTOR_SHIELD_EMPTY);  // shield 0 of 0
}

TEST_F(ActorMotion, AWaitingSpawnComesWithTheFirstUpdateThatHasALocalActor) {
    ActorSpawnInfo r{};
    r.actorType = 0;
    r.position = {7000, 500, 7000};
    r.computerKind = 1;
    s().spawnActorBy(4, r);
    s().processActors(1.0f / 60);
    EXPECT_FALSE(s().isActorUsedBy(4));
    placeLocal({5000, 600, 5000});
    s().processActors(1.0f / 60);
    ASSERT_TRUE(s().isActorUsedBy(4));
    EXPECT_EQ(actor(4).computerKind, 1);
    EXPECT_EQ(actor(4).ownerSlot, 0);
    EXPECT_EQ(s().isSpawnPending[4], 0);
}

}  // namespace
