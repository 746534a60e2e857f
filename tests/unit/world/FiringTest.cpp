#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/world/CombatFixture.h"

namespace {

// The local player (slot 0, team 0) faces +z with a rifle (item 0: 30MM, one shot a cycle,
// 0.1 s) in slot 0 and a burst cannon (item 6: 60MM, three shots 0.05 s apart) in slot 3; its
// muzzle is a part 300 in front of it. A foe (slot 1) stands ahead.
class Firing : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        weapon(0, 0);
        weapon(6, 1, 1, 3, 0.5f).setFloatAt(itemWord::burstInterval, 0.05f);
        weapon(13, 3).setFloatAt(itemWord::lockTime, 1.0f);
        giveType(0, 0, {0, -1, -1, 6, 13, -1});
        giveType(1, 1, {0, -1, -1, -1, -1, -1});
        Actor& a = place(0, 0, {20000, 500, 5000});
        place(1, 1, {20000, 500, 25000});
        for (int k = 0; k < 4; ++k) a.ammo[k] = 50;
        a.age = 5.0f;
        a.raise = 1.0f;
        muzzleAt(0, 300.0f);
        soundsPlayed();
    }
    void TearDown() override {
        for (int slot = 0; slot < Stage::kActorCount; ++slot)
            if (actor(slot).units[MODEL_GUN].parts == muzzle[slot]) actor(slot).units[MODEL_GUN].clear();
        CombatWorld::TearDown();
    }
    // The gun's only part, ahead of the actor's position: where its shots leave.
    void muzzleAt(int slot, float ahead) {
        Unit& gun = actor(slot).units[MODEL_GUN];
        gun.clear();
        muzzle[slot][0] = UnitPart{};
        muzzle[slot][0].matrix = Matrix4::identity;
        const Vector3 at = actor(slot).current.position + Vector3{0, 0, ahead};
        translateMatrixBy(muzzle[slot][0].matrix, at.x, at.y, at.z);
        gun.parts = muzzle[slot];
        gun.partCount = 1;
    }
    // Step 10's firing with the fire control held (or not), then the fire phase's update.
    void frame(float dt, int fire = 1, int slot = 0) {
        Actor& a = actor(slot);
        a.control.fire = fire;
        stage().processFiringBy(slot, dt);
        a.current.firePhase = a.next.firePhase;
        const ActorItemInfo* item = stage().actorItemInfo.find(a.weaponItemIndex);
        if (a.next.firePhase > 0.0f && item) {
            a.next.firePhase += dt / item->floatAt(itemWord::fireInterval);
            if (a.next.firePhase >= 1.0f) a.next.firePhase = 0.0f;
        }
    }
    int liveBullets() {
        int n = 0;
        for (int i = 0; i < stage().bulletPool.count; ++i) n += stage().bulletPool[i].isUsed ? 1 : 0;
        return n;
    }
    void clearShots(int slot = 0) {
        stage().clearBullets();
        for (int32_t& b : actor(slot).shotBullet) b = -1;
    }

    UnitPart muzzle[Stage::kActorCount][1];
};

TEST_F(Firing, AShotLeavesTheMuzzleAlongTheView) {
    frame(1.0f / 60.0f);
    ASSERT_EQ(liveBullets(), 1);
    const BulletInfo& b = stage().bulletPool[0];
    EXPECT_EQ(b.start, (Vector3{20000, 500, 5300}));
    EXPECT_EQ(b.owner, 0);
    EXPECT_EQ(b.target, -1);
    EXPECT_EQ(b.muzzleMatrix, &muzzle[0][0].matrix);
    EXPECT_NEAR(b.velocity.z, 10000.0f, 1.0f);
    EXPECT_EQ(actor(0).ammo[0], 49);
    EXPECT_EQ(actor(0).shotBullet[0], 0);
    EXPECT_EQ(actor(0).networkShot[0].isFired, 1);
    EXPECT_NEAR(actor(0).current.firePhase, 1.0f / 6.0f, 1e-5f);  // a sixth of the interval gone
    EXPECT_EQ(actor(0).isFireHeld, 1);
}

TEST_F(Firing, ALongFrameFiresEveryCycleInIt) {
    frame(0.25f);  // 0.1 s cycles: three
    EXPECT_EQ(liveBullets(), 3);
    EXPECT_EQ(actor(0).ammo[0], 47);
    // The fire phase then holds fire until the update has run it out.
    clearShots();
    frame(0.25f);
    EXPECT_EQ(liveBullets(), 0);
}

TEST_F(Firing, AnIntervalThatIsNoDivisorFiresOneCycleOrAsManyAsTheSlotsHold) {
    struct Row {
        float interval;
        int shots;
    } rows[] = {{0.0f, 1}, {-1.0f, 1}, {NAN, 1}, {1e-30f, 5}};
    for (const Row& r : rows) {
        clearShots();
        item(0).setFloatAt(itemWord::fireInterval, r.interval);
        actor(0).current.firePhase = 0.0f;
        frame(0.05f);
        EXPECT_EQ(liveBullets(), r.shots) << r.interval;
    }
}

TEST_F(Firing, FiveShotsInFlightStopASixth) {
    for (int i = 0; i < 8; ++i) {
        actor(0).current.firePhase = 0.0f;
        frame(1.0f / 60.0f);
    }
    EXPECT_EQ(liveBullets(), 5);
    EXPECT_EQ(actor(0).ammo[0], 45);
    stage().removeBulletBy(actor(0).shotBullet[2]);
    actor(0).current.firePhase = 0.0f;
    frame(1.0f / 60.0f);
    EXPECT_EQ(liveBullets(), 5);
    EXPECT_EQ(actor(0).ammo[0], 44);
}

TEST_F(Firing, NothingBeforeTheWeaponIsUpOrTheActorHasFadedIn) {
    struct Row {
        const char* what;
        void (*set)(Actor&);
    } rows[] = {
        {"still raising", [](Actor& a) { a.raise = 0.9f; }},
        {"lowering", [](Actor& a) { a.isLowering = 1; }},
        {"fading in", [](Actor& a) { a.age = 2.9f; }},
        {"no armour", [](Actor& a) { a.armor = 0; }},
        {"destroyed", [](Actor& a) { a.lifeState = LIFE_DESTROYED; }},
    };
    for (const Row& r : rows) {
        Actor& a = actor(0);
        a.raise = 1.0f;
        a.isLowering = 0;
        a.age = 5.0f;
        a.armor = 200;
        a.lifeState = LIFE_ALIVE;
        r.set(a);
        frame(1.0f / 60.0f);
        EXPECT_EQ(liveBullets(), 0) << r.what;
    }
}

TEST_F(Firing, ABurstSpreadsItsShotsOverTheFramesThatFollow) {
    stage().selectWeaponBy(0, 3);
    std::vector<int> perFrame;
    for (int i = 0; i < 6; ++i) {
        const int before = liveBullets();
        frame(0.03f, i == 0 ? 1 : 0);
        perFrame.push_back(liveBullets() - before);
    }
    // One at once, then one each 0.05 s.
    EXPECT_EQ(perFrame, (std::vector<int>{1, 1, 0, 1, 0, 0}));
    EXPECT_EQ(actor(0).burstShotsLeft, 0);
    EXPECT_EQ(actor(0).ammo[1], 47);
}

TEST_F(Firing, UnlimitedAmmunitionForComputerKindTwo) {
    Actor& c = place(2, 1, {30000, 500, 5000}, 2);
    c.age = 5.0f;
    c.raise = 1.0f;
    c.ammo[0] = 0;
    for (int i = 0; i < 3; ++i) {
        c.current.firePhase = 0.0f;
        frame(1.0f / 60.0f, 1, 2);
    }
    EXPECT_EQ(liveBullets(), 3);
    EXPECT_EQ(c.ammo[0], 0);
}

TEST_F(Firing, OutOfAmmunitionOncePerPressThenTheNextWeapon) {
    Actor& a = actor(0);
    a.ammo[0] = 0;
    frame(1.0f / 60.0f);
    EXPECT_STREQ(a.noticeText, "OUT OF AMMO!");
    EXPECT_EQ(a.noticeClock, 1.0f / 60.0f);
    EXPECT_EQ(a.isLowering, 1);
    EXPECT_EQ(a.pendingSlot, 3);
    a.noticeText[0] = '\0';
    a.isLowering = 0;
    frame(1.0f / 60.0f);  // still held: nothing new
    EXPECT_EQ(a.noticeText[0], '\0');
    EXPECT_EQ(a.isLowering, 0);
    frame(1.0f / 60.0f, 0);
    frame(1.0f / 60.0f);  // a new press
    EXPECT_STREQ(a.noticeText, "OUT OF AMMO!");
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{165, 165}));
    EXPECT_EQ(liveBullets(), 0);
}

TEST_F(Firing, AMuzzleInsideAWallFiresNothing) {
    wallAcross(5200);
    frame(1.0f / 60.0f);
    frame(1.0f / 60.0f);
    EXPECT_EQ(liveBullets(), 0);
    EXPECT_EQ(actor(0).ammo[0], 50);
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{165}));  // once per press
}

TEST_F(Firing, TheLocalPlayersShotsGoToItsLocksInTurn) {
    place(2, 1, {30000, 500, 25000});
    stage().selectWeaponBy(0, 4);
    weapon(13, 3, 1, 3).setFloatAt(itemWord::lockTime, 1.0f);
    stage().lockCount = 2;
    stage().lockList[0] = {2.0f, 2};
    stage().lockList[1] = {1.0f, 1};
    frame(1.0f / 60.0f);
    ASSERT_EQ(liveBullets(), 3);
    EXPECT_EQ(stage().bulletPool[0].target, 2);
    EXPECT_EQ(stage().bulletPool[1].target, 1);
    EXPECT_EQ(stage().bulletPool[2].target, 2);
}

TEST_F(Firing, AComputerPlayerHoldsFireBehindWallsAndTooClose) {
    weapon(13, 3).setFloatAt(itemWord::minFireDistance, 8000.0f);
    giveType(1, 1, {0, -1, -1, -1, 13, -1});
    Actor& c = place(2, 1, {20000, 500, 15000}, 1);
    c.age = 5.0f;
    c.raise = 1.0f;
    c.ammo[0] = c.ammo[3] = 10;
    c.target = 0;
    muzzleAt(2, -300.0f);
    wallAcross(10000);
    frame(1.0f / 60.0f, 1, 2);
    EXPECT_EQ(liveBullets(), 0);  // the wall: no shot, nor any switch
    EXPECT_EQ(c.isLowering, 0);

    stage().selectWeaponBy(2, 4);
    c.current.position = {20000, 500, 9000};  // on the near side of the wall
    muzzleAt(2, -300.0f);
    frame(1.0f / 60.0f, 1, 2);
    EXPECT_EQ(liveBullets(), 0);  // 4000 is nearer than the missile's 8000
    EXPECT_EQ(c.isLowering, 1);
    EXPECT_EQ(c.pendingSlot, 0);
}

TEST_F(Firing, ReportedShotsOfARemoteActorAreReplayed) {
    Actor& r = placeRemote(5, 1, {10000, 500, 20000});
    stage().selectWeaponBy(5, 0);
    muzzleAt(5, 300.0f);
    r.networkFire = 1;
    NetworkShot& shot = r.networkShot[1];
    shot = NetworkShot{1, 1, 1, 1, 0, {10000, 500, 30000}};
    frame(1.0f / 60.0f, 0, 5);
    ASSERT_EQ(r.shotBullet[1], 0);
    BulletInfo& b = stage().bulletPool[0];
    EXPECT_EQ(b.start, (Vector3{10000, 500, 20300}));
    EXPECT_EQ(b.endPoint, (Vector3{10000, 500, 30000}));
    EXPECT_EQ(b.reportedHead, b.endPoint);
    EXPECT_EQ(b.hasMoved, 1);
    EXPECT_EQ(b.hitActor, 1);
    EXPECT_EQ(b.hitPlane, &stage().collisionVolume.plane(1));
    EXPECT_EQ(shot.isFired, 0);
    EXPECT_GT(r.current.firePhase, 0.0f);

    // A later report ends the flight; one naming nothing here names nothing.
    b.age = 0.3f;
    shot.hitActor = 77;
    shot.hitPlaneIndex = 100000;
    shot.isEnded = 1;
    shot.endPoint = {10000, 500, 25000};
    stage().processFiringBy(5, 0.02f);
    EXPECT_EQ(b.hitActor, -1);
    EXPECT_EQ(b.hitPlane, nullptr);
    EXPECT_FLOAT_EQ(b.flightTime, 0.28f);
    EXPECT_EQ(b.endPoint, (Vector3{10000, 500, 25000}));

    // A newer shot in the slot replaces the old projectile; a point that is no number fires
    // nothing and leaves the slot free.
    shot.isFired = 1;
    shot.endPoint = {NAN, 0, 0};
    stage().processFiringBy(5, 0.02f);
    EXPECT_EQ(r.shotBullet[1], -1);
    EXPECT_EQ(liveBullets(), 0);
}

TEST_F(Firing, ARemoteMissileBringsRetaliationAndTheLocalAlarm) {
    Actor& r = placeRemote(5, 1, {10000, 500, 20000});
    Actor& c = place(2, 0, {30000, 500, 20000}, 1);
    c.target = -1;
    const int missile = stage().bulletPool.take();
    stage().bulletPool[missile].owner = 5;
    stage().bulletPool[missile].target = 2;
    stage().processIncomingMissilesBy(2, 0.02f);
    EXPECT_EQ(c.target, 5);
    EXPECT_EQ(c.lockGraceClock, 10.5f);
    EXPECT_EQ(c.isMissileIncoming, 1);

    // Warned once: dropping the target does not take it again until the warning is over.
    c.target = -1;
    stage().processIncomingMissilesBy(2, 0.02f);
    EXPECT_EQ(c.target, -1);

    // The local player hears the alarm every half second while it lasts.
    stage().bulletPool[missile].target = 0;
    soundsPlayed();
    for (int i = 0; i < 30; ++i) stage().processIncomingMissilesBy(0, 0.02f);
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{17, 17}));
    stage().removeBulletBy(missile);
    stage().processIncomingMissilesBy(0, 0.02f);
    EXPECT_EQ(actor(0).missileAlarmClock, 0.0f);
    (void)r;
}

}  // namespace
