/*
 * These tests exercise a stage's projectile pool from launch to removal, along with the effects,
 * sounds and damage that shots leave behind. The usual path is to register a weapon, place actors,
 * launch through addBulletBy, advance time with processBullets or processBulletBy, then read the
 * projectile record and the live effects. A launch may itself add a muzzle effect, so several
 * tests clear the effects before counting tracers or impacts. A flight's end is handled a step
 * later: one step brings the head to its end point, and the next makes any impact and frees the
 * slot. Effect types follow the weapon's kind: 10 + kind at the muzzle, 20 + kind for the trail,
 * 30 + kind for the impact and 40 + kind for the scorch mark.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "shell/SettingsRecords.h"
#include "tests/unit/world/CollisionFixture.h"
#include "tests/unit/world/EffectFixture.h"

namespace {

using Bullets = EffectWorld;

// Both vectors are taken by value, so normalizing them leaves the caller's alone. The clamp
// matters for parallel vectors: rounding can push the dot product just past 1, where acos returns
// NaN.
float degreesBetween(Vector3 a, Vector3 b) {
    a.normalize();
    b.normalize();
    return static_cast<float>(std::acos(std::clamp(dotProduct(a, b), -1.0f, 1.0f)) * 180.0 / M_PI);
}

// Both pools keep the same rules, so one table drives both. Slots are handed out in ascending
// order, a full pool answers -1, and a freed slot is used again before anything else.
TEST_F(Bullets, BothPoolsTakeTheirLastSlotThenRefuseAndReuse) {
    const int gun = addWeapon({});
    placeActor(0, Vector3::zero);
    struct Table {
        const char* name;
        int capacity;
        std::function<int()> add;
        std::function<void(int)> remove;
        // The two counters are read through calls that return references, so each check sees the
        // pool's present value and not one copied when the table was built.
        std::function<int&()> count;
        std::function<int&()> firstFree;
    };
    Stage& s = stage();
    // The projectiles are launched with salvo number 1, not 0, because only the first shot of a
    // salvo makes a muzzle effect. The effect pool is still almost full from the row before.
    const Table tables[] = {
        {"effects", Stage::kEffectCount, [&] { return s.addEffectBy(request(77)); },
         [&](int i) { s.removeEffectBy(i); }, [&]() -> int& { return s.effectPool.count; },
         [&]() -> int& { return s.effectPool.firstFree; }},
        {"projectiles", Stage::kBulletCount,
         [&] { return s.addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 1); },
         [&](int i) { s.removeBulletBy(i); }, [&]() -> int& { return s.bulletPool.count; },
         [&]() -> int& { return s.bulletPool.firstFree; }},
    };
    for (const Table& t : tables) {
        for (int i = 0; i < t.capacity; ++i) ASSERT_EQ(t.add(), i) << t.name;
        EXPECT_EQ(t.add(), -1) << t.name;
        EXPECT_EQ(t.count(), t.capacity) << t.name;
        EXPECT_EQ(t.firstFree(), t.capacity) << t.name;
        // The middle slot is the only free one, so the next add must return it. With the pool full
        // again, freeing the second and third slots from the end leaves count alone. Freeing the
        // last one then lets count drop past all three, from capacity to capacity - 3.
        t.remove(t.capacity / 2);
        EXPECT_EQ(t.add(), t.capacity / 2) << t.name;
        t.remove(t.capacity - 3);
        t.remove(t.capacity - 2);
        EXPECT_EQ(t.count(), t.capacity) << t.name;  // a middle record lowers only the hint
        t.remove(t.capacity - 1);
        EXPECT_EQ(t.count(), t.capacity - 3) << t.name;
        EXPECT_EQ(t.firstFree(), t.capacity - 3) << t.name;
    }
    // Serials start at 0 and a refused launch uses none up. Filling the pool takes 0 to
    // kBulletCount - 1, so the shot that reused the middle slot gets kBulletCount.
    EXPECT_EQ(bullet(Stage::kBulletCount / 2).serial, Stage::kBulletCount);
}

TEST_F(Bullets, RemovingAProjectileFreesItsOwnersShotSlot) {
    const int gun = addWeapon({});
    Actor& a = placeActor(3, Vector3::zero);
    // A first argument of 7 is kept as the shot's serial; passing -1, as elsewhere, has the stage
    // number the shot itself.
    const int i = stage().addBulletBy(7, 3, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
    EXPECT_EQ(bullet(i).serial, 7);
    // The link from actor to projectile is set by hand here. Removal has to clear the entry that
    // holds this index, or the actor would go on pointing at a slot that a later shot may take.
    a.shotBullet[2] = i;
    stage().removeBulletBy(i);
    EXPECT_EQ(a.shotBullet[2], -1);
    EXPECT_EQ(stage().bulletPool.count, 0);
}

TEST_F(Bullets, APlayStartEmptiesBothPools) {
    const int gun = addWeapon({});
    placeActor(0, Vector3::zero);
    stage().addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
    ASSERT_EQ(stage().bulletPool.count, 1);
    ASSERT_EQ(stage().effectPool.count, 1);  // the muzzle flash
    // The reset must also return the serial counter to 0, so that numbering starts afresh with
    // each play.
    stage().resetPlayState();
    EXPECT_EQ(stage().bulletPool.count, 0);
    EXPECT_EQ(stage().bulletPool.serial, 0);
    EXPECT_EQ(stage().effectPool.count, 0);
    EXPECT_EQ(bullet(0).isUsed, 0);
}

TEST_F(Bullets, RequestsNamingNoWeaponOrNoPointsFireNothing) {
    const int gun = addWeapon({});
    placeActor(0, Vector3::zero);
    // In a given request the direction field holds the end point of the flight, not a unit vector,
    // so this shot runs from the origin to z = 5000.
    BulletSpawnInfo given = aimedShot(gun, Vector3::zero, {0, 0, 5000});
    given.isGiven = 1;
    // The two items lie just outside the valid range: one below the first weapon and one past the
    // last one added.
    for (int item : {-1, gun + 1}) {
        BulletSpawnInfo r = given;
        r.item = item;
        EXPECT_EQ(stage().addBulletBy(-1, 0, -1, r, 0), -1) << item;
    }
    given.direction.x = NAN;
    EXPECT_EQ(stage().addBulletBy(-1, 0, -1, given, 0), -1);
    // Slot 100 lies outside the actor pool, so this shot has no owner to fire it.
    EXPECT_EQ(stage().addBulletBy(-1, 100, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0), -1);
    EXPECT_EQ(stage().bulletPool.count, 0);
    // Refusal comes before any side effect: a rejected request must not leave a muzzle flash
    // behind.
    EXPECT_EQ(stage().effectPool.count, 0);
}

// An accuracy of 10 cancels the spread entirely. At 5, with a spread of 100, each axis moves by
// (roll % 100 - 50) * 0.001, so the rolls 41, 67 and 34 give -0.009, 0.017 and -0.016.
TEST_F(Bullets, SpreadGrowsAsTheArmIsLessAccurate) {
    const int gun = addWeapon({.spread = 100});
    Actor& a = placeActor(0, Vector3::zero);
    a.armAccuracy = 10;
    const int sharp = stage().addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
    EXPECT_EQ(randomCounter, 4u);  // drawn all the same, then the muzzle flash's roll
    EXPECT_EQ(bullet(sharp).velocity, (Vector3{0, 0, 10000}));

    // Rewinding the counter makes the second shot draw table entries 0, 1 and 2, the ones checked
    // below.
    randomCounter = 0;
    a.armAccuracy = 5;
    const int loose = stage().addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
    EXPECT_EQ(randomTable[0] % 100, 41u);
    EXPECT_EQ(randomTable[1] % 100, 67u);
    EXPECT_EQ(randomTable[2] % 100, 34u);
    Vector3 expected{-9 * 0.001f, 17 * 0.001f, 1 - 16 * 0.001f};
    // The offset direction is normalized before the speed is applied, so spread turns a shot
    // without changing how fast it flies.
    expected.normalize();
    expectNear(bullet(loose).velocity, expected * 10000.0f, 0.01f);
}

// A plain shot's time is range over speed: 10000 / 2000 gives 5 s, while 30000 / 2000 gives 15 s,
// which is over the limit and becomes 0. A homing shot gets the full ten seconds whatever its
// range, because its path is not known at launch.
TEST_F(Bullets, FlightTimeFollowsTheSpeedAndStaysWithinTenSeconds) {
    placeActor(0, Vector3::zero);
    struct Row {
        Weapon weapon;
        float flightTime;
    };
    const Row rows[] = {
        {{.speed = 0, .range = 5000}, 0.0f},                     // at once
        {{.speed = 2000, .range = 10000}, 5.0f},                 // a plain shot's flight
        {{.speed = 2000, .range = 30000}, 0.0f},                 // 15 s: at once
        {{.speed = 2000, .range = 30000, .homing = 50}, 10.0f},  // a homing shot flies 10 s
    };
    for (const Row& row : rows) {
        const int item = addWeapon(row.weapon);
        const BulletInfo& b = bullet(stage().addBulletBy(-1, 0, -1, aimedShot(item, Vector3::zero, Vector3::unitZ), 0));
        EXPECT_EQ(b.flightTime, row.flightTime) << row.weapon.speed << " " << row.weapon.range;
        EXPECT_EQ(b.endPoint, (Vector3{0, 0, row.weapon.range}));
        // At speed 0 the velocity holds the whole way from start to end point instead of a rate
        // per second.
        if (row.weapon.speed == 0) {
            EXPECT_EQ(b.velocity, b.endPoint - b.start);
        }
    }
}

TEST_F(Bullets, AShotIntoTheWorldEndsAtTheWallItHits) {
    coltest::buildRoomIn(stage().collisionVolume);
    placeActor(0, Vector3::zero);
    const int gun = addWeapon({.speed = 2000});
    // The wall stands at x = 0, so the shot covers 5000 at 2000 a second and the flight is cut to
    // 2.5 s.
    const BulletInfo& b = bullet(stage().addBulletBy(-1, 0, -1, aimedShot(gun, {5000, 1000, 2000}, {-1, 0, 0}), 0));
    ASSERT_NE(b.hitPlane, nullptr);
    expectNear(b.endPoint, {0, 1000, 2000}, 1e-2f);
    EXPECT_NEAR(b.flightTime, 2.5f, 1e-5f);

    // A given shot carries the plane it was given, or none past the planes in use.
    BulletSpawnInfo given = aimedShot(gun, {5000, 1000, 2000}, {0, 1000, 2000});
    given.isGiven = 1;
    given.planeNumber = 2;
    const BulletInfo& g = bullet(stage().addBulletBy(-1, 0, -1, given, 0));
    EXPECT_EQ(g.hitPlane, &stage().collisionVolume.plane(2));
    // The given shot has the same 5000 to cover at the same speed, yet it is allowed 10 s rather
    // than 2.5.
    EXPECT_EQ(g.flightTime, 10.0f);
    given.planeNumber = 4;
    EXPECT_EQ(bullet(stage().addBulletBy(-1, 0, -1, given, 0)).hitPlane, nullptr);
}

// The roll may swing the launch round the reversed aim, but its angle from that axis and its speed
// stay fixed. Spacing the counter by 97 samples eight different places in the random table.
TEST_F(Bullets, KindThreeLeavesBackwardsOutOfItsCone) {
    placeActor(0, Vector3::zero);
    const int rocket = addWeapon({.kind = 3, .speed = 1000});
    Vector3 aim{1, 0.5f, 2};
    aim.normalize();
    for (int n = 0; n < 8; ++n) {
        randomCounter = static_cast<uint32_t>(n * 97);
        const BulletInfo& b = bullet(stage().addBulletBy(-1, 0, -1, aimedShot(rocket, Vector3::zero, aim), 0));
        EXPECT_NEAR(degreesBetween(b.velocity, -aim), 8.13f, 0.01f);
        EXPECT_NEAR(b.velocity.length(), 1000.0f, 0.1f);
    }
}

TEST_F(Bullets, OneTriggerPullMakesOneMuzzleEffectAndOneSound) {
    loadSounds({5});
    placeActor(0, Vector3::zero);
    const int gun = addWeapon({.kind = 1, .effectSize = 30, .fireSound = 5});
    // The matrix is declared outside the loop so that its address stays valid for all three
    // requests.
    const Matrix4 muzzle = Matrix4::identity;
    // The last argument of addBulletBy is the shot's number within one trigger pull. All three
    // shots enter the pool, but only number 0 brings the muzzle effect, sized by the weapon's
    // effectSize, and the sound.
    for (int salvo = 0; salvo < 3; ++salvo) {
        BulletSpawnInfo r = aimedShot(gun, Vector3::zero, Vector3::unitZ);
        r.muzzleMatrix = &muzzle;
        stage().addBulletBy(-1, 0, -1, r, salvo);
    }
    EXPECT_EQ(stage().bulletPool.count, 3);
    EXPECT_EQ(liveEffectTypes(), (std::vector<int>{11}));
    EXPECT_EQ(effect(0).param, 0);
    EXPECT_EQ(effect(0).size, 30.0f);
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{5}));
}

// At 1000 a second with a range of 1500 the flight lasts 1.5 s, so the second step would
// overshoot. The head is held at 1500, the owner is told of the arrival in that step, and the slot
// is freed in the third.
TEST_F(Bullets, APlainShotLandsOnItsEndPointAndLeavesATracerPerStep) {
    Actor& owner = placeActor(0, Vector3::zero);
    const int gun = addWeapon({.speed = 1000, .range = 1500, .effectSize = 5});
    const int i = stage().addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
    // This drops the muzzle effect, so that only tracers are counted below.
    stage().clearEffects();
    stage().processBullets(1.0f);
    EXPECT_EQ(bullet(i).head, (Vector3{0, 0, 1000}));
    stage().processBullets(1.0f);
    EXPECT_EQ(bullet(i).head, (Vector3{0, 0, 1500}));  // not 2000: the step stops on the end
    EXPECT_EQ(owner.hasShotArrived, 1);
    const auto tracers = liveEffectsOf(EFFECT_TRACER);
    ASSERT_EQ(tracers.size(), 2u);
    // Each tracer spans the head's movement in one step, so the second starts where the first
    // ended.
    EXPECT_EQ(tracers[1]->position, (Vector3{0, 0, 1000}));
    EXPECT_EQ(tracers[1]->target, (Vector3{0, 0, 1500}));
    EXPECT_EQ(tracers[1]->size, 5.0f);
    stage().processBullets(1.0f);
    EXPECT_EQ(stage().bulletPool.count, 0);
    EXPECT_EQ(liveEffectTypes().size(), 2u);  // out of range: no impact
}

TEST_F(Bullets, AnInstantShotDrawsOneTrailFromMuzzleToEnd) {
    placeActor(0, Vector3::zero);
    const int rail = addWeapon({.kind = 1, .speed = 0, .range = 8000});
    stage().addBulletBy(-1, 0, -1, aimedShot(rail, {0, 100, 0}, Vector3::unitZ), 0);
    stage().clearEffects();
    // The first step draws the trail over the full 8000 at once, however short the step is; the
    // second only frees the slot.
    stage().processBullets(0.02f);
    stage().processBullets(0.02f);
    EXPECT_EQ(stage().bulletPool.count, 0);
    const auto tracers = liveEffectsOf(21);
    ASSERT_EQ(tracers.size(), 1u);
    EXPECT_EQ(tracers[0]->position, (Vector3{0, 100, 0}));
    EXPECT_EQ(tracers[0]->target, (Vector3{0, 100, 8000}));
}

TEST_F(Bullets, TheCamerasOwnFreshShotIsHidden) {
    stage().cameraActorIndex = 0;
    placeActor(0, Vector3::zero);
    // A range of 500 at 100 a second is a 5 s flight, so the shot is still in the air through all
    // three steps.
    const int gun = addWeapon({.speed = 100, .range = 500});
    stage().addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
    stage().clearEffects();
    for (int frame = 0; frame < 3; ++frame) stage().processBullets(0.02f);
    std::vector<int> params;
    for (const EffectInfo* e : liveEffectsOf(EFFECT_TRACER)) params.push_back(e->param);
    EXPECT_EQ(params, (std::vector<int>{1, 1, 0}));  // ages 0, 0.02, 0.04
}

// Candidates are tested against the path covered in one step. An actor must be older than 3 s, as
// exactly 3.0 is still refused, and neither suspended nor destroyed; the shooter never counts.
// Equal distances go to the lower slot, in whatever order the actors were placed.
TEST_F(Bullets, TheNearestActorAlongTheStepIsStruck) {
    const int gun = addWeapon({.speed = 10000, .effectSize = 10});
    struct Row {
        const char* what;
        std::function<void()> place;
        int struck;
    };
    const Row rows[] = {
        {"the nearer of two",
         [&] {
             placeActor(1, {0, 0, 6000}), placeActor(2, {0, 0, 3000});
         },
         2},
        {"equal distances: the lower slot",
         [&] {
             placeActor(2, {0, 0, 3000}), placeActor(1, {0, 0, 3000});
         },
         1},
        {"younger than 3 s",
         [&] {
             placeActor(1, {0, 0, 3000}).age = 3.0f;
         },
         -1},
        {"suspended",
         [&] {
             placeActor(1, {0, 0, 3000}).isSuspended = 1;
         },
         -1},
        {"destroyed",
         [&] {
             placeActor(1, {0, 0, 3000}).lifeState = LIFE_DESTROYED;
         },
         -1},
    };
    for (const Row& row : rows) {
        // Actors and shots from the row before must go, or they could be struck or take the slot
        // expected here.
        stage().resetActorPool();
        stage().clearBullets();
        placeActor(0, {0, 0, 3000});  // the owner, standing in its own line of fire
        row.place();
        const int i = stage().addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
        // Half a second at 10000 would carry the shot to z = 5000, beyond the contact.
        stage().processBullets(0.5f);
        EXPECT_EQ(bullet(i).hitActor, row.struck) << row.what;
        if (row.struck >= 0) {
            // The shot stops on contact, 510 short of the actor's centre at 3000. Setting
            // flightTime to 0 marks the flight as over, so the next step deals with the hit.
            EXPECT_EQ(bullet(i).endPoint, (Vector3{0, 0, 2490})) << row.what;
            EXPECT_EQ(bullet(i).head, bullet(i).endPoint) << row.what;
            EXPECT_EQ(bullet(i).flightTime, 0.0f) << row.what;
        }
    }
}

// The speed factor is (4 * age - 1)^4 + 0.1: 1.1 at launch, 0.1 at 0.25 s, 1.1 again at 0.5 s and
// 16.1 at 0.75 s. The missile therefore almost stops before it races off.
TEST_F(Bullets, HomingKindThreeFollowsItsSpeedCurve) {
    placeActor(0, Vector3::zero);
    placeActor(1, {0, 30000, 0}).age = 1.0f;  // too young to be struck
    const int rocket = addWeapon({.kind = 3, .speed = 1000, .homing = 800});
    const int i = stage().addBulletBy(-1, 0, 1, aimedShot(rocket, Vector3::zero, Vector3::unitZ), 0);
    BulletInfo& b = bullet(i);
    for (float age : {0.0f, 0.25f, 0.5f, 0.75f}) {
        b.age = age;
        // Steering runs when this timer has run out and then reloads it with a fifteenth of a
        // second. Without clearing it, the 0.001 s steps here would not steer again. The speed
        // comes from the age before the step is added.
        b.homingTimer = 0.0f;
        stage().processBulletBy(i, 0.001f);
        const float factor = b.velocity.length() / 1000.0f;
        EXPECT_NEAR(factor, std::pow(4 * age - 1, 4.0f) + 0.1f, 1e-3f) << age;
        EXPECT_FLOAT_EQ(b.homingTimer, 0.06666667f);
    }
    // At 1 s it turns an eighth of its rate: 10 degrees toward a goal far behind it.
    b.age = 1.0f;
    // The homing value counts tenths of a degree per steering update: 800 is 80 degrees, and an
    // eighth of that is 10. The missile is sent straight down while its goal lies above, so the
    // turn is cut to that limit.
    b.homingTimer = 0.0f;
    b.velocity = {0, -1000, 0};
    stage().processBulletBy(i, 0.001f);
    EXPECT_NEAR(degreesBetween(b.velocity, {0, -1, 0}), 10.0f, 0.01f);
}

// A homing value of 900 allows 90 degrees, and the goal lies 45 degrees off the launch line, so
// one update lines the missile up exactly with no overshoot.
TEST_F(Bullets, HomingWithinItsTurnFliesStraightAtTheGoal) {
    placeActor(0, Vector3::zero);
    placeActor(1, {10000, 0, 10000}).age = 1.0f;
    const int missile = addWeapon({.kind = 6, .speed = 1000, .homing = 900});
    const int i = stage().addBulletBy(-1, 0, 1, aimedShot(missile, Vector3::zero, Vector3::unitZ), 0);
    stage().processBulletBy(i, 0.01f);
    Vector3 along = bullet(i).velocity;
    along.normalize();
    expectNear(along, Vector3{1, 0, 1} * (1.0f / std::sqrt(2.0f)), 1e-5f);
    // A turn of half a circle or more limits nothing.
    const int wild = addWeapon({.kind = 6, .speed = 1000, .homing = 5000});
    // This launch points 135 degrees away from the goal, but 5000 allows 500 degrees, so a single
    // update turns it all the way.
    const int j = stage().addBulletBy(-1, 0, 1, aimedShot(wild, Vector3::zero, {-1, 0, 0}), 0);
    stage().processBulletBy(j, 0.01f);
    along = bullet(j).velocity;
    along.normalize();
    expectNear(along, Vector3{1, 0, 1} * (1.0f / std::sqrt(2.0f)), 1e-5f);
}

// A target somewhere no stage reaches (a damaged state of another station) gives no direction:
// the missile flies on as it flew, whatever its turn.
TEST_F(Bullets, AHomingShotKeepsItsFlightWhenItsTargetIsNowhere) {
    placeActor(0, Vector3::zero);
    const float inf = std::numeric_limits<float>::infinity();
    // Normalizing a vector with an infinite or NaN component yields NaN, which would spread to the
    // velocity and then to the head.
    const Vector3 nowhere[] = {{inf, 0, 0}, {inf, -inf, 0}, {std::nanf(""), 0, 0}};
    // Both ways of turning are tried: 900 limits the turn, while 5000 takes the goal's direction
    // outright.
    for (float homing : {900.0f, 5000.0f}) {
        for (const Vector3& at : nowhere) {
            placeActor(1, at).age = 1.0f;
            const int missile = addWeapon({.kind = 6, .speed = 1000, .homing = homing});
            const int i = stage().addBulletBy(-1, 0, 1, aimedShot(missile, Vector3::zero, Vector3::unitZ), 0);
            stage().processBulletBy(i, 0.01f);
            EXPECT_TRUE(isFiniteVector(bullet(i).velocity)) << homing << " " << at.x << " " << at.y;
            EXPECT_TRUE(isFiniteVector(bullet(i).head)) << homing;
            stage().removeBulletBy(i);
        }
    }
}

TEST_F(Bullets, AHomingShotEndsWhereItsOwnFlightMeetsTheWorld) {
    coltest::buildRoomIn(stage().collisionVolume);
    placeActor(0, {5000, 1000, 2000});
    // Launched backwards at the wall, a kind-3 missile turns away toward its aim: its launch
    // line's end at the wall is not where it bursts.
    const int rocket = addWeapon({.kind = 3, .speed = 2000, .range = 20000, .homing = 600});
    // The launch goes backwards, toward the wall at x = 0, even though the aim is along +x. No
    // plane is stored at launch, and the flight gets the full ten seconds of a homing shot.
    const int i = stage().addBulletBy(-1, 0, -1, aimedShot(rocket, {5000, 1000, 2000}, {1, 0, 0}), 0);
    EXPECT_EQ(bullet(i).hitPlane, nullptr);
    EXPECT_EQ(bullet(i).flightTime, 10.0f);
    // Aimed at the wall, a homing missile bursts on it when its step reaches it.
    const int missile = addWeapon({.kind = 6, .speed = 4000, .range = 20000, .homing = 300});
    const int j = stage().addBulletBy(-1, 0, -1, aimedShot(missile, {5000, 1000, 2000}, {-1, 0, 0}), 0);
    // The wall is 5000 away at 4000 a second, so the burst is due after about 1.25 s. The bound of
    // 120 frames, 5.4 s, only keeps a failing run from looping forever.
    for (int frame = 0; frame < 120 && bullet(j).isUsed; ++frame) stage().processBullets(0.045f);
    EXPECT_EQ(bullet(j).isUsed, 0);
    const auto impacts = liveEffectsOf(36);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_NEAR(impacts[0]->position.x, 0.0f, 1.0f);
    EXPECT_GT(bullet(i).head.x, 5000.0f);  // turned round, away from the wall
    EXPECT_TRUE(liveEffectsOf(33).empty());
}

// The victim's owner slot decides which station may lower its armor: 0 is this station, 1 is
// another. Impact, spark and knockback happen in both cases, so that every station shows the same
// hit.
TEST_F(Bullets, AStruckActorIsDamagedOnlyWhereItIsSimulated) {
    const int gun = addWeapon({.kind = 2, .speed = 10000, .effectSize = 10, .damage = 40, .knockback = 2});
    for (int ownerSlot : {0, 1}) {
        stage().clearBullets();
        stage().clearEffects();
        placeActor(0, Vector3::zero);
        Actor& victim = placeActor(1, {0, 0, 3000}, ownerSlot);
        // With the shield marked empty, the whole 40 comes off the armor: 1000 - 40 = 960.
        victim.flags = ACTOR_SHIELD_EMPTY;
        stage().addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
        stage().clearEffects();
        stage().processBullets(0.5f);
        stage().processBullets(0.5f);
        EXPECT_EQ(stage().bulletPool.count, 0);
        EXPECT_EQ(victim.armor, ownerSlot == 0 ? 960 : 1000) << ownerSlot;
        EXPECT_EQ(victim.hitClock, ownerSlot == 0 ? 0.5f : 0.0f) << ownerSlot;
        // Effects and push everywhere.
        const auto impact = liveEffectsOf(32);
        const auto spark = liveEffectsOf(EFFECT_HIT_SPARK);
        ASSERT_EQ(impact.size(), 1u);
        ASSERT_EQ(spark.size(), 1u);
        EXPECT_EQ(impact[0]->position, (Vector3{0, 0, 2490}));
        // The impact faces back along the flight, against the shot's +z direction.
        EXPECT_EQ(impact[0]->target, (Vector3{0, 0, -1}));
        // The spark carries the victim's flags as its parameter.
        EXPECT_EQ(spark[0]->param, ACTOR_SHIELD_EMPTY);
        EXPECT_EQ(victim.knockBack, (Vector3{0, 0, 20}));
    }
}

// A hit on a shot fired elsewhere arrives as fields written into the projectile, and the same
// report may come in several frames. hasExploded remembers that it was dealt with, so armor and
// impact effect change once.
TEST_F(Bullets, ARepeatedHitReportDamagesOnce) {
    const int gun = addWeapon({.speed = 10000, .damage = 40});
    placeActor(2, {0, 0, -5000}, 2);  // the shooter, on another station
    Actor& victim = placeActor(1, {0, 0, 3000});
    BulletSpawnInfo given = aimedShot(gun, {0, 0, -5000}, {0, 0, 20000});
    given.isGiven = 1;
    const int i = stage().addBulletBy(-1, 2, -1, given, 0);
    for (int frame = 0; frame < 3; ++frame) {
        BulletInfo& b = bullet(i);
        b.hitActor = 1;
        // The reported head and the end point are written together, as a report from the shooter's
        // station would do.
        b.reportedHead = b.endPoint = {0, 0, 2500};
        b.hasMoved = 1;
        stage().processBullets(0.05f);
    }
    EXPECT_EQ(victim.armor, 960);
    EXPECT_EQ(liveEffectsOf(30).size(), 1u);
    EXPECT_EQ(bullet(i).isUsed, 1);  // the reports did not end its flight

    // A report naming no used slot strikes nobody.
    bullet(i).hitActor = 7;
    // Clearing the mark lets the next report be looked at again; otherwise it would be skipped as
    // a repeat and the empty slot never tested.
    bullet(i).hasExploded = 0;
    stage().processBullets(0.05f);
    EXPECT_EQ(bullet(i).hitActor, -1);
}

// The damage falls in a straight line from full at the centre to half at the radius: damage * (1 -
// distance / (2 * splash)). At 500 of 1000 that is 75, at 600 it is 70. At the radius itself the
// victim is left out.
TEST_F(Bullets, TheSplashFallsToHalfAtItsEdge) {
    coltest::buildRoomIn(stage().collisionVolume);
    placeActor(0, {5000, 1000, 2000});
    struct Row {
        float distance;
        int damage;
        int lost;  // -1: not called
    };
    const Row rows[] = {{500, 100, 75}, {600, 100, 70}, {1000, 100, -1}, {600, 1, 0}};
    for (const Row& row : rows) {
        stage().clearBullets();
        const int rocket = addWeapon({.kind = 5, .speed = 10000, .range = 10000, .splash = 1000, .damage = row.damage});
        // The impact is at x = 0, so a victim at -distance stands exactly that far from it.
        Actor& victim = placeActor(1, {-row.distance, 1000, 2000});  // behind the wall it strikes
        stage().addBulletBy(-1, 0, -1, aimedShot(rocket, {5000, 1000, 2000}, {-1, 0, 0}), 0);
        for (int frame = 0; frame < 3; ++frame) stage().processBullets(0.5f);
        ASSERT_EQ(stage().bulletPool.count, 0);
        EXPECT_EQ(1000 - victim.armor, row.lost < 0 ? 0 : row.lost) << row.distance;
        // The hit clock tells a hit that costs nothing from no hit at all: 1 damage at 600 comes
        // to 0.7, which is cut to 0, yet the victim still counts as struck.
        EXPECT_EQ(victim.hitClock, row.lost < 0 ? 0.0f : 0.5f) << row.distance;
    }
}

TEST_F(Bullets, ScorchMarksNeitherOnFloorsNorAtLowDetail) {
    coltest::buildRoomIn(stage().collisionVolume);
    placeActor(0, Vector3::zero);
    const int gun = addWeapon({.kind = 4, .speed = 0, .effectSize = 50});
    // The detail level is a global setting, so it is saved here and put back at the end for the
    // tests that follow.
    const int savedDetail = videoSettings.polygonDetail;
    struct Row {
        Vector3 from, direction;
        int detail;
        size_t marks;
    };
    const Row rows[] = {{{5000, 1000, 2000}, {-1, 0, 0}, 1, 1},
                        {{5000, 1000, 2000}, {-1, 0, 0}, 0, 0},
                        {{5000, 1000, 2000}, {0, -1, 0}, 1, 0}};
    for (const Row& row : rows) {
        videoSettings.polygonDetail = row.detail;
        stage().clearEffects();
        stage().addBulletBy(-1, 0, -1, aimedShot(gun, row.from, row.direction), 0);
        stage().processBullets(0.02f);
        stage().processBullets(0.02f);
        // The impact effect appears in every row; only the scorch mark depends on the surface and
        // the detail level.
        EXPECT_EQ(liveEffectsOf(34).size(), 1u);
        const auto marks = liveEffectsOf(44);
        ASSERT_EQ(marks.size(), row.marks);
        if (row.marks) {
            // A mark on the world's own wall keeps world coordinates and needs no matrix, and its
            // target is the wall's normal.
            EXPECT_EQ(marks[0]->vertex[0], (Vector3{0, 0, 0}));
            EXPECT_EQ(marks[0]->target, (Vector3{1, 0, 0}));
            EXPECT_EQ(marks[0]->matrixRef, nullptr);
        }
    }
    videoSettings.polygonDetail = savedDetail;
}

// Two limits cut the trail. Thirty steps of 0.01 s span only 0.3 s, so the number of sections
// binds: 18 segments * 4 + 4 = 76. Twelve steps of 0.125 s span 1.5 s, so age binds: 9 * 4 + 4 =
// 40.
TEST_F(Bullets, TheSmokeTrailDrawsAtMostEighteenCrossSectionsAndNothingOlderThanASecond) {
    placeActor(0, Vector3::zero);
    const int rocket = addWeapon({.kind = 3, .speed = 1000, .range = 10000, .effectSize = 20});
    struct Row {
        int frames;
        float dt;
        int quads;
    };
    // Each segment four quads and the cap four; the nose segment is the cone.
    const Row rows[] = {{0, 0.0f, 0}, {5, 0.01f, 20}, {30, 0.01f, 76}, {12, 0.125f, 40}};
    for (const Row& row : rows) {
        stage().clearBullets();
        const int i = stage().addBulletBy(-1, 0, -1, aimedShot(rocket, Vector3::zero, Vector3::unitZ), 0);
        for (int f = 0; f < row.frames; ++f) stage().processBulletBy(i, row.dt);
        // ringCount goes up with every step and is not held at the number drawn, so it reads 30
        // while the trail stops at its limit.
        EXPECT_EQ(bullet(i).ringCount, row.frames);
        queue().clear();
        stage().renderBullets(queue());
        EXPECT_EQ(queue().quadCount, row.quads) << row.frames << " at " << row.dt;
    }
}

TEST_F(Bullets, TwoStationsDrawOneExplosionAndDamageOnce) {
    // Station A (this Console) simulates the shooter; station B simulates the victim.
    auto other = std::make_unique<Console>();
    Stage& a = stage();
    Stage& b = other->stage;
    const int gun = addWeapon({.kind = 0, .speed = 10000, .effectSize = 10, .damage = 40});
    // The weapon is copied to the same index, since a shot names its weapon only by number and
    // both stations must mean the same one.
    b.actorItemInfo.records[gun] = a.actorItemInfo.records[gun];
    b.actorItemInfo.count = a.actorItemInfo.count;
    b.clearBullets();
    b.clearEffects();
    // Station B runs actor 1, so the victim's armor may change there and not on A.
    b.localActorIndex = 1;
    placeActor(0, Vector3::zero, 0);
    placeActor(1, {0, 0, 3000}, 1);
    // Station B needs its own copy of both actors, with matching age, radius and owner, so that
    // both stations judge the hit alike.
    for (int slot : {0, 1}) {
        b.actorPool.takeAt(slot);
        Actor& mirror = b.actorPool[slot];
        const Actor& source = a.actorPool[slot];
        mirror.lifeState = LIFE_ALIVE;
        mirror.age = source.age;
        mirror.radius = source.radius;
        mirror.next = source.next;
        mirror.ownerSlot = source.ownerSlot;
        mirror.team = source.team;
        mirror.isSuspended = 0;
        mirror.isInvulnerable = 0;
        mirror.armor = 1000;
        mirror.shield = 0;
    }

    const int shotA = a.addBulletBy(-1, 0, -1, aimedShot(gun, Vector3::zero, Vector3::unitZ), 0);
    // A given shot carries the end point in its direction field, so B receives where A's flight
    // ends, not where it was aimed.
    BulletSpawnInfo given = aimedShot(gun, Vector3::zero, a.bulletPool[shotA].endPoint);
    given.isGiven = 1;
    const int shotB = b.addBulletBy(-1, 0, -1, given, 0);
    for (int frame = 0; frame < 2; ++frame) {
        a.processBullets(0.5f);
        // A runs first in each frame. It finds the hit in the first one, and the report is written
        // into B's projectile before B takes its own step.
        if (b.bulletPool[shotB].isUsed && a.bulletPool[shotA].hitActor >= 0) {
            // A's report of the hit: it ends the flight on B in this frame.
            BulletInfo& r = b.bulletPool[shotB];
            r.hitActor = a.bulletPool[shotA].hitActor;
            r.reportedHead = r.endPoint = a.bulletPool[shotA].endPoint;
            r.hasMoved = 1;
            // A flight time below the current age makes B treat the flight as over in this step.
            r.flightTime = r.age - 0.5f;
        }
        b.processBullets(0.5f);
    }
    EXPECT_EQ(a.bulletPool.count, 0);
    EXPECT_EQ(b.bulletPool.count, 0);
    // Only B's copy loses armor, 1000 - 40 = 960, while each station shows one impact at the same
    // point.
    EXPECT_EQ(a.actorPool[1].armor, 1000);
    EXPECT_EQ(b.actorPool[1].armor, 960);
    // The stage is passed in because the fixture's liveEffectsOf takes none, and two separate
    // pools have to be compared.
    auto impactsOf = [](Stage& s) {
        std::vector<Vector3> points;
        for (int i = 0; i < s.effectPool.count; ++i)
            if (s.effectPool[i].isUsed && s.effectPool[i].type == 30) points.push_back(s.effectPool[i].position);
        return points;
    };
    EXPECT_EQ(impactsOf(a), (std::vector<Vector3>{{0, 0, 2490}}));
    EXPECT_EQ(impactsOf(b), impactsOf(a));
}

TEST_F(Bullets, AScorchMarkOnAnObjectLiesOnItsMeshAndMovesWithIt) {
    Stage& s = stage();
    s.areaMin = {-20000, 0, -20000};
    s.areaMax = {20000, 20000, 20000};
    s.floorType = 0;
    // The object keeps only a raw pointer to this shape, so wall must stay alive until the last
    // render below.
    auto wall = coltest::loadShape(coltest::wallShape(0, 0, 4000));
    ObjectInstance& o = s.objectPool[0];
    o = ObjectInstance{};
    o.isShown = 1;
    o.shape = wall.get();
    o.position = {5000, 0, 0};
    o.baseMatrix = o.currentMatrix = translation(o.position);
    o.inverseBaseMatrix = o.inverseCurrentMatrix = translation(-o.position);
    o.motionMatrix = o.inverseMotionMatrix = Matrix4::identity;
    s.objectCount = 1;
    // The object and its base matrices must be in place first: the collision data is built from
    // them, including the collisionUnit used below.
    s.initCollisionVolume(20000, 20000, 20000, 500, 16, 3);
    // Moved 3000 along x by its animation: its planes travel with it.
    o.isAnimated = 1;
    o.collisionUnit->disablePlanes(s.collisionVolume);
    // The three matrices must agree: the base places the wall at 5000, the motion adds 3000, and
    // the current one is their product at 8000. Each inverse is set with its matrix.
    o.currentMatrix = translation({8000, 0, 0});
    o.inverseCurrentMatrix = translation({-8000, 0, 0});
    o.motionMatrix = translation({3000, 0, 0});
    o.inverseMotionMatrix = translation({-3000, 0, 0});

    const int savedDetail = videoSettings.polygonDetail;
    videoSettings.polygonDetail = 1;
    placeActor(0, Vector3::zero);
    const int gun = addWeapon({.speed = 0, .range = 5000, .effectSize = 50});
    // Fired from x = 12000 with a range of 5000, the shot gets no further than 7000. It can meet
    // the wall at 8000 but could not reach its old place at 5000.
    const BulletInfo& b = bullet(s.addBulletBy(-1, 0, -1, aimedShot(gun, {12000, 1000, 1500}, {-1, 0, 0}), 0));
    ASSERT_NE(b.hitPlane, nullptr);
    s.processBullets(0.02f);
    s.processBullets(0.02f);
    videoSettings.polygonDetail = savedDetail;

    const auto marks = liveEffectsOf(40);
    ASSERT_EQ(marks.size(), 1u);
    const EffectInfo& mark = *marks[0];
    // The mark points at the object's live matrix, so later movement carries it along with no
    // update to the effect.
    EXPECT_EQ(mark.matrixRef, &o.currentMatrix);
    EXPECT_EQ(mark.size, 0.0f);
    EXPECT_NEAR(mark.position.x, 8000.0f, 1e-2f);
    const ShapePart& part = wall->part(b.hitPlane->partIndex);
    // The struck plane names a mesh part and three vertex indices. The mark takes those vertices
    // unchanged, in model space, which is why x is 0 here although the hit was at 8000.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mark.vertex[k], part.positions()[b.hitPlane->vertexIndex[k]]);
    EXPECT_EQ(mark.vertex[0].x, 0.0f);  // model coordinates, not the world's

    queue().clear();
    s.renderEffects(queue());
    ASSERT_EQ(queue().triangleCount, 1);
    // Drawing passes on the same matrix pointer, so the triangle is placed by the object's current
    // position.
    EXPECT_EQ(queue().triangles[0].model, &o.currentMatrix);
}

}  // namespace
