#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/world/CombatFixture.h"

namespace {

// The local player (slot 0, team 0) with a rifle in slot 0, equipment in slot 1, a locking
// missile in slot 4 and an empty slot 2; a foe (slot 1) and a teammate (slot 2) in the room.
class Weapons : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        weapon(0, 0);
        weapon(13, 3).setFloatAt(itemWord::lockTime, 1.5f);
        weapon(3, 1);
        weapon(11, 2);
        giveType(0, 0, {0, 32, -1, 3, 13, 11});
        place(0, 0, {10000, 500, 10000});
        place(1, 1, {10000, 500, 30000});
        place(2, 0, {20000, 500, 30000});
        Actor& a = actor(0);
        for (int k = 0; k < 4; ++k) a.ammo[k] = 10;
        a.lockTimeFactor = 0.5f;
        a.lockHoldTime = 2.0f;
        soundsPlayed();
    }
    // The whole change: lowering, then raising, at 1/60 s frames; the frames it took.
    int changeFrames() {
        int frames = 0;
        const int slot = actor(0).pendingSlot;
        while (frames < 200 && (actor(0).isLowering || actor(0).raise < 1.0f || actor(0).weaponSlot != slot)) {
            stage().processWeaponChangeBy(0, 1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }
};

TEST_F(Weapons, TheSearchSkipsEmptySlotsEquipmentAndEmptyWeapons) {
    Actor& a = actor(0);
    ASSERT_EQ(a.weaponSlot, 0);
    struct Step {
        bool next;
        int wantPending;
    } steps[] = {
        {true, 3},   // slot 1 is equipment, slot 2 empty
        {true, 3},   // from slot 0 again: the same
        {false, 5},  // backward from 0: 5
    };
    for (const Step& s : steps) {
        a.isLowering = 0;
        a.pendingSlot = 0;
        if (s.next)
            stage().selectNextWeaponBy(0);
        else
            stage().selectPreviousWeaponBy(0);
        EXPECT_EQ(a.pendingSlot, s.wantPending);
        EXPECT_EQ(a.isLowering, 1);
        EXPECT_EQ(a.changeClock, 2.0f);
    }
    // Without ammunition slots 3 and 4 are passed over.
    a.ammo[1] = 0;
    a.ammo[3] = 0;
    a.pendingSlot = 0;
    stage().selectNextWeaponBy(0);
    EXPECT_EQ(a.pendingSlot, 5);

    // Requests of slots that are empty or hold equipment, or of the current slot, do nothing.
    for (int request : {0, 1, 2, 7, -3}) {
        a.isLowering = 0;
        a.pendingSlot = 0;
        stage().switchWeaponBy(0, request);
        EXPECT_EQ(a.isLowering, 0) << request;
        EXPECT_EQ(a.pendingSlot, 0) << request;
    }
}

TEST_F(Weapons, LoweringAndRaisingTakeAThirdOfASecondEach) {
    struct Row {
        int slot;
        int frames;  // at 60 a second: 20 down, then up at the weapon's rate
    } rows[] = {
        {4, 20 + 20},  // item 13
        {3, 20 + 27},  // item 3: 1 / 2.25 s
        {5, 20 + 31},  // item 11: 1 / 1.95 s
    };
    for (const Row& r : rows) {
        stage().switchWeaponBy(0, r.slot);
        EXPECT_NEAR(changeFrames(), r.frames, 1) << r.slot;
        EXPECT_EQ(actor(0).weaponSlot, r.slot);
        EXPECT_EQ(actor(0).weaponItemIndex, stage().actorType[0].itemIndex[r.slot]);
    }
    // The local player hears each lowering begin.
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{20, 20, 20}));
}

TEST_F(Weapons, TheLocalPlayerMovesOnFromAnEmptyWeaponOnceRaised) {
    Actor& a = actor(0);
    a.ammo[0] = 0;
    a.raise = 0.5f;
    stage().processWeaponRequestsBy(0);
    EXPECT_EQ(a.isLowering, 0);
    a.raise = 1.0f;
    stage().processWeaponRequestsBy(0);
    EXPECT_EQ(a.isLowering, 1);
    EXPECT_EQ(a.pendingSlot, 3);

    // Another actor waits for its own controls.
    weapon(0, 0);
    Actor& b = actor(2);
    b.raise = 1.0f;
    stage().processWeaponRequestsBy(2);
    EXPECT_EQ(b.isLowering, 0);
}

TEST_F(Weapons, ARemoteActorShowsTheWeaponItsStationReports) {
    Actor& r = placeRemote(5, 1, {1000, 500, 1000});
    r.weaponSlot = 4;
    stage().processWeaponRequestsBy(5);
    EXPECT_EQ(r.pendingSlot, 4);
    EXPECT_EQ(r.weaponView, r.detailLevel + 1);
}

class LockOn : public Weapons {
protected:
    void SetUp() override {
        Weapons::SetUp();
        stage().selectWeaponBy(0, 4);  // the missile: locks after 0.5 x 1.5 s
    }
    void frame(float aim) {
        for (int slot : {1, 2}) actor(slot).aimTime = aim;
        stage().processLockListBy(0, 0.1f);
    }
};

TEST_F(LockOn, OnlyEnemiesInTheConeLongEnough) {
    frame(0.75f);  // at the limit: not yet
    EXPECT_EQ(stage().lockCount, 0);
    frame(0.76f);
    ASSERT_EQ(stage().lockCount, 1);
    EXPECT_EQ(stage().lockList[0].actor, 1);  // the teammate never locks
    EXPECT_EQ(stage().lockTime[1], 2.0f);
    EXPECT_EQ(stage().lockTime[2], 0.0f);
    EXPECT_EQ(actor(1).lockFlash, 0.25f);
    frame(0.9f);  // held: no second sound
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{18}));

    // Out of the cone the lock holds for its hold time of 2 s.
    for (int i = 0; i < 18; ++i) frame(0.0f);
    EXPECT_EQ(stage().lockCount, 1);
    for (int i = 0; i < 3; ++i) frame(0.0f);
    EXPECT_EQ(stage().lockCount, 0);
}

TEST_F(LockOn, TheListIsSortedByTimeLeftAndClearedWithoutALockingWeapon) {
    Actor& c = place(3, 1, {30000, 500, 30000});
    actor(1).aimTime = 1.0f;
    stage().processLockListBy(0, 0.1f);
    actor(1).aimTime = 0.0f;
    c.aimTime = 1.0f;
    stage().processLockListBy(0, 0.5f);
    ASSERT_EQ(stage().lockCount, 2);
    EXPECT_EQ(stage().lockList[0].actor, 3);
    EXPECT_EQ(stage().lockList[1].actor, 1);
    EXPECT_EQ(stage().lockList[1].remaining, 1.5f);

    // A dead enemy leaves the list at once.
    c.lifeState = LIFE_DESTROYED;
    stage().processLockListBy(0, 0.1f);
    ASSERT_EQ(stage().lockCount, 1);
    EXPECT_EQ(stage().lockTime[3], 0.0f);

    // The rifle does not lock: every lock goes.
    stage().selectWeaponBy(0, 0);
    stage().processLockListBy(0, 0.1f);
    EXPECT_EQ(stage().lockCount, 0);
    EXPECT_EQ(stage().lockTime[1], 0.0f);
}

}  // namespace
