/*
 * Checks how adding an actor turns its type, part records, fitted items, character profile and the
 * game type into the actor's working values. A test writes its inputs first, mostly into record 0
 * of the component tables, and adds the actor afterwards, since the values are worked out during
 * the add. Where several cases share a test, the inputs are changed and the actor is added again
 * into the same slot, which replaces the one before.
 */
#include <gtest/gtest.h>

#include "tests/unit/world/ActorFixture.h"

using actortest::ActorStage;

namespace {

// giveParts() has to run before make(), because the fixture's records hold zeros. Tests that
// enlarge the database do so before giveParts(), so that the values go into the tables as they
// then stand.
class ActorInit : public ActorStage {
protected:
    // Parts weighing 100 + 200 + 300 + 400 on a chest that carries capacity; a booster whose
    // top speed is 1000, legs with control rate 2 and acceleration 3.
    void giveParts(float capacity) {
        head().setFloatAt(headWord::weight, 100.0f);
        arm().setFloatAt(armWord::weight, 200.0f);
        leg().setFloatAt(legWord::weight, 300.0f);
        booster().setFloatAt(boosterWord::weight, 400.0f);
        chest().setFloatAt(chestWord::loadCapacity, capacity);
        booster().setFloatAt(boosterWord::topSpeed, 1000.0f);
        booster().setFloatAt(boosterWord::boostForward, 2000.0f);
        booster().setFloatAt(boosterWord::boostBackward, 1500.0f);
        booster().setFloatAt(boosterWord::boostSide, 1200.0f);
        leg().setFloatAt(legWord::controlRate, 2.0f);
        leg().setFloatAt(legWord::acceleration, 3.0f);
    }
    // Adds the actor as type 0 with serial -1, which lets the stage number it. The reference is to
    // the pool slot, not to a copy: another make() for the same slot changes what an earlier
    // result shows, so read the values before the next call.
    const Actor& make(int slot = 1) {
        EXPECT_EQ(s().addActorBy(slot, -1, 0, initOf(0)), slot);
        return actor(slot);
    }
};

// The factor g fits 5 - 4 x weight / capacity: 1 at full load, 0 once the weight is a quarter over
// the capacity. For a capacity of 1000 / 1.1 the ratio is 1.1, so g = 5 - 4.4 = 0.6; for 500 the
// ratio is 2 and g = -3.
TEST_F(ActorInit, OverloadTakesTheSpeedAwayUpToAQuarter) {
    struct Case {
        float capacity;
        float g;  // what is left of the factors that need it
    } cases[] = {{1000.0f, 1.0f}, {1000.0f / 1.1f, 0.6f}, {800.0f, 0.0f}, {500.0f, -3.0f}};
    for (const Case& c : cases) {
        giveParts(c.capacity);
        const Actor& a = make();
        EXPECT_FLOAT_EQ(a.totalWeight, 1000.0f);
        EXPECT_FLOAT_EQ(a.loadCapacity, c.capacity);
        // Speed has a floor of 100, so an overloaded mech still crawls, while the control rate and
        // the boost factors go down to 0. Acceleration is a multiple of the final speed and
        // therefore keeps the floor too: 3 x 100 = 300.
        const float top = c.g * 1000.0f < 100.0f ? 100.0f : c.g * 1000.0f;
        EXPECT_NEAR(a.topSpeed, top, 0.01f) << c.capacity;
        EXPECT_NEAR(a.controlRate, c.g > 0 ? c.g * 2.0f : 0.0f, 1e-5f) << c.capacity;
        EXPECT_NEAR(a.acceleration, 3.0f * top, 0.05f) << c.capacity;
        // Boost factors are relative to the reduced top speed. At g = 0.6 that is 0.6 x 2000 / 600
        // = 2 forward and -0.6 x 1500 / 600 = -1.5 backward, the sign giving the direction.
        EXPECT_NEAR(a.boostForwardFactor, c.g > 0 ? c.g * 2000.0f / top : 0.0f, 1e-5f) << c.capacity;
        EXPECT_NEAR(a.boostBackwardFactor, c.g > 0 ? -c.g * 1500.0f / top : 0.0f, 1e-5f) << c.capacity;
        EXPECT_EQ(a.boostNegativeSideFactor, -a.boostSideFactor);
        EXPECT_EQ(a.baseSpeed, a.topSpeed);
    }
}

TEST_F(ActorInit, ItemWeightsCountOutsideTheArenaTypes) {
    folder.giveComponents(40);  // the arena types' own weapons too
    giveParts(2000.0f);
    item(1).setFloatAt(itemWord::weight, 50.0f);
    item(2).setFloatAt(itemWord::weight, 25.0f);
    for (int type : {0, 1, 2, 7, 11, 12, 13}) {
        // The game type comes before the items because the item setter itself swaps in the arena
        // loadout. Both items are set again in each round, as an arena round before it may have
        // replaced them. Types 2 to 11 leave item weight out; the others reach 1000 + 50 + 25 =
        // 1075.
        s().setGameTypeBy(type);
        s().setActorTypeItemInfoBy(0, 0, 1);
        s().setActorTypeItemInfoBy(0, 4, 2);
        const float expected = type >= 2 && type <= 11 ? 1000.0f : 1000.0f + 50.0f + 25.0f;
        EXPECT_FLOAT_EQ(make().totalWeight, expected) << type;
    }
}

// Each bonus is a signed percentage: 20 makes a speed of 1000 into 1200, and -10 makes a capacity
// of 1200 into 1080. Armour and shield are whole numbers and round to the nearest, halves upward.
TEST_F(ActorInit, BonusesArePercentagesOfTheParts) {
    giveParts(1000.0f);
    CharacterProfile& p = characterProfiles[3];
    p.bonus[4] = 10;   // offset 56: leg response
    p.bonus[5] = 20;   // 60: speed
    p.bonus[6] = 10;   // 64: armour and shield
    p.bonus[7] = 50;   // 68: sensor
    p.bonus[8] = -10;  // 72: capacity
    s().setActorTypeCharacterBy(0, 3);
    chest().setIntAt(chestWord::armor, 155);
    chest().setIntAt(chestWord::shield, 45);
    head().setFloatAt(headWord::range, 2000.0f);
    head().setFloatAt(headWord::lockAngle, 100.0f);
    // Raised from 1000 so that the -10 bonus still leaves 1080, above the weight of 1000. With 900
    // left, the overload rule would cut speed and control rate and hide their own bonuses.
    chest().setFloatAt(chestWord::loadCapacity, 1200.0f);
    const Actor& a = make();
    EXPECT_EQ(a.character, 3);
    EXPECT_EQ(a.armorMax, 171);  // 170.5 rounds up
    EXPECT_EQ(a.shieldMax, 50);  // 49.5
    // The range is kept squared: 2000 with the sensor bonus of 50 is 3000.
    EXPECT_FLOAT_EQ(a.rangeSquared, 3000.0f * 3000.0f);
    EXPECT_FLOAT_EQ(a.lockAngle, 150.0f);
    EXPECT_FLOAT_EQ(a.loadCapacity, 1080.0f);
    EXPECT_FLOAT_EQ(a.controlRate, 2.2f);
    EXPECT_FLOAT_EQ(a.topSpeed, 1200.0f);
    // A character outside 0-8 is character 0.
    s().setActorTypeCharacterBy(0, 9);
    EXPECT_EQ(make().character, 0);
}

TEST_F(ActorInit, UpgradeItemsFoldIntoTheValues) {
    // Records 27 to 35 of a database of 36, all of them equipment but 30.
    folder.giveComponents(36);
    giveParts(1000.0f);
    head().setIntAt(headWord::sensorLevel, 2);
    head().setFloatAt(headWord::range, 1000.0f);
    head().setFloatAt(headWord::lockTimeFactor, 1.0f);
    head().setFloatAt(headWord::lockHoldTime, 2.0f);
    chest().setIntAt(chestWord::shield, 100);
    arm().setIntAt(armWord::ammoMax + 0, 100);
    arm().setIntAt(armWord::ammoMax + 3, 20);
    booster().setFloatAt(boosterWord::boostDuration, 4.0f);
    booster().setFloatAt(boosterWord::rechargeTime, 6.0f);
    booster().setFloatAt(boosterWord::rechargeDelay, 2.0f);
    // An ammoKind of -1 marks a record as equipment. Record 30 gets a real kind and so counts as a
    // weapon, which must not act as an upgrade although its index lies among them.
    for (int i = 27; i <= 35; ++i) item(i).setIntAt(itemWord::ammoKind, i == 30 ? 1 : -1);
    const int fitted[6] = {32, 27, 31, 30, 33, 35};
    for (int i = 0; i < 6; ++i) s().setActorTypeItemInfoBy(0, i, fitted[i]);
    const Actor& a = make();
    EXPECT_EQ(a.sensorLevel, 5);
    EXPECT_FLOAT_EQ(a.rangeSquared, 11000.0f * 11000.0f);
    EXPECT_FLOAT_EQ(a.lockTimeFactor, 0.5f);
    EXPECT_FLOAT_EQ(a.lockHoldTime, 4.0f);
    EXPECT_EQ(a.ammoMax[0], 130);      // x 1.3, and item 29 is not fitted
    EXPECT_EQ(a.ammoMax[1], 0);        // item 30 is a weapon here: no + 100
    // The percentage comes before the flat addition: 20 x 1.3 = 26, then + 100 = 126. The other
    // order would give 156.
    EXPECT_EQ(a.ammoMax[3], 26 + 100);
    EXPECT_FLOAT_EQ(a.boostDuration, 6.0f);
    EXPECT_FLOAT_EQ(a.boostRechargeTime, 3.0f);
    EXPECT_FLOAT_EQ(a.boostRechargeDelay, 1.0f);
    EXPECT_EQ(a.shieldMax, 130);
    EXPECT_EQ(a.upgrade.shieldRegeneration, 4);
}

TEST_F(ActorInit, IdentityStateAndTheFixedSettings) {
    giveParts(1000.0f);
    s().setActorTypeTeamBy(0, 2);
    // The given serial 41 is kept and does not move the stage's counter: the first actor added
    // below without a serial still gets 0.
    ASSERT_EQ(s().addActorBy(9, 41, 3, initOf(0, {1, 2, 3}, 10.0f, 20.0f, 2)), 9);
    const Actor& a = actor(9);
    EXPECT_STREQ(a.name, "Ace");
    EXPECT_EQ(a.serialId, 41);
    EXPECT_EQ(a.flags, ACTOR_ODD_SERIAL);
    EXPECT_EQ(a.ownerSlot, 3);
    EXPECT_EQ(a.team, 2);
    EXPECT_EQ(a.computerKind, 2);
    EXPECT_EQ(a.hasEntered, 1);
    EXPECT_EQ(a.deadline, 1.0f);
    EXPECT_EQ(a.radius, 500.0f);
    EXPECT_EQ(a.next.position, (Vector3{1, 2, 3}));
    EXPECT_EQ(a.network.yaw, 20.0f);
    EXPECT_EQ(a.deathPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(a.goalPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(a.control.weaponRequest, -1);
    EXPECT_EQ(a.noticeClock, -10000.0f);
    EXPECT_EQ(a.lastAttacker, -1);
    EXPECT_EQ(a.turnRate, 900.0f);
    EXPECT_EQ(a.aimSpread, 10);
    EXPECT_EQ(a.keepDistance, 4000.0f);
    EXPECT_EQ(a.wayPointSearchRadius, 1500.0f);
    EXPECT_EQ(a.stuckClock, 1.0f);
    for (int i = 0; i < Actor::kShotSlots; ++i) EXPECT_EQ(a.shotBullet[i], -1);
    // Serials from the counter when none is given: even ones carry no flag.
    EXPECT_EQ(make(10).serialId, 0);
    EXPECT_EQ(actor(10).flags & ACTOR_ODD_SERIAL, 0);
    EXPECT_EQ(make(11).serialId, 1);
    EXPECT_EQ(actor(11).flags & ACTOR_ODD_SERIAL, ACTOR_ODD_SERIAL);
}

// Outside the arena an actor starts with half its ammunition, rounded down, so 21 gives 10. In the
// arena cases armour and shield limits are fixed numbers instead of the chest's 200 and 80, and
// the shield starts empty. At most one ammunition kind is supplied there, with its limit set to
// 100; the other limits stay as the arm gives them.
TEST_F(ActorInit, SupplyByGameType) {
    folder.giveComponents(40);
    giveParts(1000.0f);
    chest().setIntAt(chestWord::armor, 200);
    chest().setIntAt(chestWord::shield, 80);
    // Four different limits, odd and even, show a mixed-up kind as well as wrong rounding.
    for (int k = 0; k < 4; ++k) arm().setIntAt(armWord::ammoMax + k, 21 + k);
    struct Case {
        int type;
        int armorMax, shieldMax, armor, shield;
        int ammo[4];
        int ammoMax[4];
    } cases[] = {
        {0, 200, 80, 200, 80, {10, 11, 11, 12}, {21, 22, 23, 24}},
        {3, 10, 10, 10, 0, {10, 0, 0, 0}, {100, 22, 23, 24}},
        {4, 150, 150, 150, 0, {0, 50, 0, 0}, {21, 100, 23, 24}},
        {7, 150, 150, 150, 0, {0, 0, 50, 0}, {21, 22, 100, 24}},
        {8, 150, 150, 150, 0, {0, 0, 0, 50}, {21, 22, 23, 100}},
        {11, 150, 150, 150, 0, {0, 0, 0, 0}, {21, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        s().setGameTypeBy(c.type);
        const Actor& a = make();
        EXPECT_EQ(a.armorMax, c.armorMax) << c.type;
        EXPECT_EQ(a.shieldMax, c.shieldMax) << c.type;
        EXPECT_EQ(a.armor, c.armor) << c.type;
        EXPECT_EQ(a.shield, c.shield) << c.type;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(a.ammo[k], c.ammo[k]) << c.type << " " << k;
            EXPECT_EQ(a.ammoMax[k], c.ammoMax[k]) << c.type << " " << k;
        }
    }
}

TEST_F(ActorInit, AMissingPartGivesZeroValuesAndNoModel) {
    giveParts(1000.0f);
    // Written straight into the type because the part setters ignore -1 and terminate on an index
    // past the table. Reading such an index must count as a part of zeros: weight 100 + 200 = 300,
    // speed at its floor of 100, control rate 0.
    s().actorType[0].partIndex[4] = -1;  // no booster
    s().actorType[0].partIndex[3] = 7;   // past the table
    const Actor& a = make();
    EXPECT_FLOAT_EQ(a.totalWeight, 300.0f);  // head and arm only
    EXPECT_EQ(a.topSpeed, 100.0f);
    EXPECT_EQ(a.controlRate, 0.0f);
    EXPECT_EQ(a.units[MODEL_BOOSTER].partCount, 0);
    EXPECT_EQ(a.units[MODEL_LEG].partCount, 0);
}

}  // namespace
