/*
 * Runs the decisions of one computer player step by step and checks what it wants to do: its
 * target, its route and the movement, turn and fire requests in its control. A test sets the
 * actor's clocks, position or route directly, calls think one or more times and reads the fields
 * back. Search, waiting, bursts and the stuck check each run on their own clock, so a test gives
 * the search clock a large value to keep target searches out of the behaviour it looks at.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/world/CombatFixture.h"

namespace {

// The local player (slot 0, team 0) and a computer player of kind 1 (slot 1, team 1) with a
// rifle in slot 0 and missiles in slot 4, in the room, with two routes: route 0 of three
// points near the computer player and route 1 of one point far away.
class ComputerPlayer : public CombatWorld {
protected:
    // The items and the type must be set before the actors are placed, since a placed actor refers
    // to its type by number.
    void SetUp() override {
        CombatWorld::SetUp();
        weapon(0, 0);
        weapon(13, 3);
        giveType(1, 1, {0, -1, -1, -1, 13, -1});
        place(0, 0, {5000, 500, 35000});
        Actor& c = place(1, 1, {20000, 500, 10000}, 1);
        // Ammunition is indexed by kind, not by weapon slot: item 0 uses kind 0, and item 13,
        // though carried in slot 4, uses kind 3.
        c.ammo[0] = c.ammo[3] = 10;
        // The square of 1,000,000, far more than the roughly 29,155 between the two actors, so
        // range never rules out the target.
        c.rangeSquared = 1.0e12f;
        c.age = 5.0f;
        setRoute(0, {{21000, 500, 10000}, {24000, 500, 10000}, {24000, 500, 14000}});
        setRoute(1, {{38000, 500, 38000}});
    }
    // Routes are triggers that own a run of consecutive way points in one shared array. New points
    // go at its end: route 1 starts three places after route 0. Setting a route a second time
    // would append again and leave its old points unused. The points carry no commands.
    void setRoute(int path, std::vector<Vector3> points) {
        Stage& s = stage();
        Trigger& t = s.trigger[path];
        t.firstWayPoint = s.numOfWayPoint;
        t.wayPointCount = static_cast<int>(points.size());
        for (const Vector3& p : points) s.wayPoint[s.numOfWayPoint++] = WayPoint{p, 0, 0};
        s.numOfTrigger = std::max(s.numOfTrigger, path + 1);
    }
    Actor& cp() { return actor(1); }
    // One decision step without the rest of the actor update. The control is cleared first, so
    // what a test reads afterwards was requested in this step alone.
    void think(float dt = 1.0f / 60.0f) {
        cp().control = ActorControl{};  // as the actor update's second step leaves it
        cp().control.weaponRequest = -1;
        stage().processActorAiBy(1, dt);
    }
};

// A search clock of 0 makes the step search at once and then wait 0.5 before the next search.
// Taking the target starts the burst pause, which already loses one frame in the same step.
TEST_F(ComputerPlayer, TakesAVisibleEnemyInRangeAndReacts) {
    cp().target = -1;
    cp().searchClock = 0.0f;
    randomCounter = 0;
    think();
    EXPECT_EQ(cp().target, 0);
    EXPECT_EQ(cp().searchClock, 0.5f);
    EXPECT_NEAR(cp().burstPauseClock, cp().burstPause - 1.0f / 60.0f, 1e-5f);  // and the pause runs
    // Behind a wall it is lost once the grace has run out.
    wallAcross(30000);
    // Both clocks have to be 0: the first lets the target go without delay, the second makes this
    // step look for it again.
    cp().lockGraceClock = 0.0f;
    cp().searchClock = 0.0f;
    think();
    EXPECT_EQ(cp().target, -1);
}

TEST_F(ComputerPlayer, ACloakedPlayerOfEqualSensorIsNotSeen) {
    actor(0).flags |= ACTOR_CLOAKING_FIELD;
    actor(0).sensorLevel = 2;
    cp().sensorLevel = 2;
    cp().searchClock = 0.0f;
    think();
    EXPECT_EQ(cp().target, -1);
    cp().sensorLevel = 3;  // a better sensor sees through it
    cp().searchClock = 0.0f;
    think();
    EXPECT_EQ(cp().target, 0);
}

TEST_F(ComputerPlayer, AHitTurnsItOnTheAttacker) {
    // Keeps the regular search from running, so the target can only come from the hit.
    cp().searchClock = 5.0f;
    stage().damageActorBy(0, 1, 0, 1, 10, -1);
    think();
    EXPECT_EQ(cp().target, 0);
    EXPECT_EQ(cp().lockGraceClock, 10.5f);
    // Nobody as the attacker is never a target.
    cp().target = -1;
    cp().lastAttacker = -1;
    cp().hitClock = 0.5f;
    think();
    EXPECT_EQ(cp().target, -1);
}

// Both ammunition kinds the actor uses are emptied; that sets bit 2 of its needs, and a target it
// already has is given up in the same step.
TEST_F(ComputerPlayer, WithoutAmmunitionItDropsItsTargetAndLooksForWayPoints) {
    cp().ammo[0] = cp().ammo[3] = 0;
    cp().target = 0;
    cp().searchClock = 0.0f;
    think();
    EXPECT_EQ(cp().needs & 2, 2);
    EXPECT_EQ(cp().target, -1);
    EXPECT_EQ(cp().path, 0);  // the near route
    think();
    EXPECT_EQ(cp().target, -1);  // and no longer searches
}

// The radius starts at 1500 and grows by the factor 1.5: 2250, 3375, 5062.5. From the first
// position every route point is over 27,000 away. From the second the nearest is about 2236 away,
// beyond 1500 but within the grown radius, and finding it sets the radius back to 1500.
TEST_F(ComputerPlayer, TheSearchRadiusGrowsByHalfPerEmptyCall) {
    cp().current.position = {2000, 500, 30000};
    for (float want : {2250.0f, 3375.0f, 5062.5f}) {
        stage().chooseWaypointBy(1);
        EXPECT_EQ(cp().path, -1);
        EXPECT_EQ(cp().wayPointSearchRadius, want);
    }
    cp().current.position = {20000, 500, 12000};
    stage().chooseWaypointBy(1);
    EXPECT_EQ(cp().path, 0);
    EXPECT_EQ(cp().wayPointSearchRadius, 1500.0f);
    EXPECT_EQ(cp().lastAbandonedPath, -1);
}

TEST_F(ComputerPlayer, StuckForASecondItAbandonsTheRouteAndSkipsItNextTime) {
    cp().path = 0;
    cp().point = 1;
    cp().searchClock = 100.0f;
    cp().stuckClock = 1.0f;
    cp().motion = {4.0f, 0.0f, 0.0f};  // 240 in a second
    // 62 steps of 1/60 are slightly more than a second, so the stuck clock surely runs out once.
    // The limit lies between the 240 moved here and the 600 moved below.
    for (int i = 0; i < 62; ++i) think();
    EXPECT_EQ(cp().path, -1);
    EXPECT_EQ(cp().lastAbandonedPath, 0);
    // Wide enough for both routes, so the nearer route 0 would win if it were not the one just
    // abandoned.
    cp().wayPointSearchRadius = 100000.0f;
    stage().chooseWaypointBy(1);
    EXPECT_EQ(cp().path, 1);

    // Moving enough keeps the route.
    cp().path = 0;
    cp().stuckClock = 1.0f;
    cp().motion = {10.0f, 0.0f, 0.0f};  // 600 in a second
    for (int i = 0; i < 62; ++i) think();
    EXPECT_EQ(cp().path, 0);
}

TEST_F(ComputerPlayer, StandingStillWhileItWaitsKeepsTheRoute) {
    struct Row {
        const char* name;
        float waitClock;
        int waitFlag;
    };
    for (const Row& row : {Row{"a wait clock", 100.0f, -1}, Row{"a trigger", 0.0f, 3}}) {
        SCOPED_TRACE(row.name);
        cp().path = 0;
        cp().point = 1;
        cp().searchClock = 100.0f;
        cp().stuckClock = 1.0f;
        cp().stuckSum = {};
        cp().motion = {};
        cp().waitClock = row.waitClock;
        cp().waitFlag = row.waitFlag;
        // 150 steps are 2.5 seconds, more than twice the time after which standing still would
        // normally cost the route.
        for (int i = 0; i < 150; ++i) think();
        EXPECT_EQ(cp().path, 0);
        // The wait's end starts a new second; a full second more standing still gives it up.
        cp().waitClock = 0.0f;
        stage().firedThisPass[3] = 1;
        // 40 steps are about 0.67 seconds, too short to give up if the second starts at the end of
        // the wait. The 30 steps that follow bring it to about 1.17.
        for (int i = 0; i < 40; ++i) think();
        stage().firedThisPass[3] = 0;
        EXPECT_EQ(cp().waitFlag, -1);
        EXPECT_EQ(cp().path, 0);
        for (int i = 0; i < 30; ++i) think();
        // Whether it then has no route or another one does not matter here, only that route 0 is
        // dropped.
        EXPECT_NE(cp().path, 0);
    }
}

// The actor is put at or near each point in turn. The second and third positions are 500 short of
// their points and still count as reached; after the last point both the point and the route
// become -1.
TEST_F(ComputerPlayer, WalksItsRouteToTheEnd) {
    cp().path = 0;
    cp().point = 0;
    cp().isBackward = 0;
    cp().target = -1;
    cp().searchClock = 100.0f;
    std::vector<int> points;
    for (const Vector3& at : {Vector3{21000, 500, 10000}, Vector3{24000, 500, 10500}, Vector3{24000, 500, 13500}}) {
        cp().current.position = at;
        think();
        points.push_back(cp().point);
    }
    EXPECT_EQ(points, (std::vector<int>{1, 2, -1}));
    EXPECT_EQ(cp().path, -1);
}

TEST_F(ComputerPlayer, RunsTheCommandsOfEachPointOnce) {
    // Point 0 of route 0 fires trigger 1.
    Stage& s = stage();
    MissionCommand& fire = s.missionCommand[0];
    fire.opcode = COMMAND_FIRE_TRIGGER;
    fire.setIntOperand(1, 1);
    s.numOfMissionCommand = 1;
    // One command, starting at command 0; it fires trigger 1.
    s.wayPoint[s.trigger[0].firstWayPoint] = WayPoint{{21000, 500, 10000}, 1, 0};
    cp().path = 0;
    cp().point = 0;
    cp().searchClock = 100.0f;
    cp().current.position = {21000, 500, 10400};
    think();
    EXPECT_EQ(s.trigger[1].fired, 1);
    EXPECT_EQ(cp().point, 1);
    // Cleared so that a second run of the command would show. The actor has not moved and still
    // stands 400 from point 0, but it is now heading for point 1.
    s.trigger[1].fired = 0;
    for (int i = 0; i < 3; ++i) think();
    EXPECT_EQ(s.trigger[1].fired, 0);
}

// The two waits are independent and both must end. The clock of 0.05 is used up within the five
// steps and stops at exactly 0, yet the actor stands until trigger 3 fires, and then moves in that
// same step.
TEST_F(ComputerPlayer, WaitsForItsClockAndForTheTriggerItWaitsOn) {
    cp().searchClock = 100.0f;
    cp().followActor = 0;
    actor(0).current.position = {20000, 500, 20000};
    cp().waitClock = 0.05f;
    cp().waitFlag = 3;
    for (int i = 0; i < 5; ++i) think();
    EXPECT_EQ(cp().control.forward, 0);
    EXPECT_EQ(cp().waitClock, 0.0f);
    stage().firedThisPass[3] = 1;
    think();
    EXPECT_EQ(cp().waitFlag, -1);
    EXPECT_EQ(cp().control.forward, 1);
}

TEST_F(ComputerPlayer, MovesByTheDominantDirectionOfItsGoal) {
    cp().searchClock = 100.0f;
    cp().followActor = 0;
    cp().current.yaw = 0.0f;  // looking along +z; +x is on its left
    // The offset from the actor decides: for the left row it is 10000 in x against 1000 in z, so
    // it steps sideways only. The last row is 2900 away, inside the 3000 at which it holds, though
    // boost is still requested.
    struct Row {
        const char* what;
        Vector3 followed;
        int forward, backward, left, right, climb;
    } rows[] = {
        {"ahead", {20000, 500, 20000}, 1, 0, 0, 0, 0},
        {"behind", {20000, 500, 1000}, 0, 1, 0, 0, 0},
        {"to the left", {30000, 500, 11000}, 0, 0, 1, 0, 0},
        {"to the right", {10000, 500, 9000}, 0, 0, 0, 1, 0},
        {"above", {20000, 9000, 10000}, 1, 0, 0, 0, 1},
        {"below", {20000, -8000, 10000}, 0, 1, 0, 0, 1},
        {"close by: it holds", {20000, 500, 12900}, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        actor(0).current.position = r.followed;
        cp().goalPosition = r.followed;  // within 3000 of the followed actor the goal is its own place
        think();
        const ActorControl& c = cp().control;
        EXPECT_EQ(c.forward, r.forward) << r.what;
        EXPECT_EQ(c.backward, r.backward) << r.what;
        EXPECT_EQ(c.stepLeft, r.left) << r.what;
        EXPECT_EQ(c.stepRight, r.right) << r.what;
        EXPECT_EQ(c.climb, r.climb) << r.what;
        EXPECT_EQ(c.boost, 1) << r.what;
    }
}

TEST_F(ComputerPlayer, WithinFiveHundredOfItsGoalItOnlyTurns) {
    cp().searchClock = 100.0f;
    cp().lookAtActor = 0;
    cp().current.yaw = 0.0f;
    // 900 a second over a step of 0.1 allows a turn of 90, the value expected below.
    cp().turnRate = 900.0f;
    // About 424 from the actor, inside the 500. The strafe and climb clocks are left running to
    // show that they cause no movement either.
    cp().goalPosition = cp().current.position + Vector3{300, 0, 300};
    cp().strafeClock = 10.0f;
    cp().climbClock = 10.0f;
    cp().target = 0;
    think(0.1f);
    const ActorControl& c = cp().control;
    EXPECT_EQ(c.forward + c.backward + c.stepLeft + c.stepRight + c.climb, 0);
    // The local player lies at yaw atan2(-15000, 25000), about -31 degrees: the turn is held
    // to 90 in the frame.
    EXPECT_EQ(c.turnYaw, -90.0f);
}

TEST_F(ComputerPlayer, BurstsArePausedAndHeldByTheCeaseFire) {
    cp().target = 0;
    cp().searchClock = 100.0f;
    cp().burstPauseClock = 0.0f;
    cp().aiBurstClock = 0.05f;
    think(0.02f);
    EXPECT_EQ(cp().control.fire, 1);
    // The burst clock stands still during a cease-fire. The first step leaves 0.03 of the 0.05,
    // the held step takes nothing, and the next two use up the rest, the second of them still
    // firing.
    stage().isCeaseFire = 1;
    think(0.02f);
    EXPECT_EQ(cp().control.fire, 0);
    stage().isCeaseFire = 0;
    think(0.02f);
    think(0.02f);
    EXPECT_EQ(cp().control.fire, 1);
    think(0.02f);  // the burst is over: a new pause begins
    EXPECT_EQ(cp().control.fire, 0);
    // Both clocks are back at their full lengths, and unlike the pause that starts with a new
    // target, this one loses nothing in the step that begins it.
    EXPECT_EQ(cp().burstPauseClock, cp().burstPause);
    EXPECT_EQ(cp().aiBurstClock, cp().burstLength);
}

}  // namespace
