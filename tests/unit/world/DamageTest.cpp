/*
 * Checks what a hit does to shield, armour and hit records, and the per-actor steps for shield
 * regeneration, cheat commands and king powers. Each test starts from three actors: slot 0 is the
 * local player on team 1, slots 1 and 2 are together on team 0. Hits between 1 and 2 are therefore
 * friendly, while hits between either of them and 0 count. Tests set the actor fields directly,
 * call one stage method and compare the fields afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/world/CombatFixture.h"

namespace {

class Damage : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        place(0, 1, {10000, 500, 10000});  // the local player, team 1
        place(1, 0, {20000, 500, 10000});  // team 0
        place(2, 0, {30000, 500, 10000});  // team 0
        // The result is dropped on purpose: sounds from setting up must not count towards what a
        // test hears.
        soundsPlayed();
    }
};

// Damage is worked out first: bonus, then doubling, then halving, never below 0. With 21 points,
// 21 * 2 / 2 stays 21, whereas halving first would give 10 * 2 = 20. The shield then absorbs what
// it can and the rest reaches the armour. A piercing hit also takes 70 % of the absorbed part from
// the armour: 40 against a shield of 10 costs 30 + 7 = 37, leaving 163.
TEST_F(Damage, ArmourAndShieldByKindTypeBonusAndPowerUps) {
    // Character 3's bonuses: types 0 and 1 at +10 %, 2-4 and 7 at +20 %, 5 and 6 at +30 %,
    // 8 and 9 at +40 %.
    characterProfiles[3].bonus[0] = 10;
    characterProfiles[3].bonus[1] = 20;
    characterProfiles[3].bonus[2] = 30;
    characterProfiles[3].bonus[3] = 40;
    struct Row {
        const char* what;
        int kind, damage, type, shield, armor;
        int attackerFlags, victimFlags;
        int wantShield, wantArmor;
    } rows[] = {
        {"piercing, the shield holds", 1, 40, 10, 100, 200, 0, 0, 60, 172},
        {"piercing through a thin shield", 1, 40, 10, 10, 200, 0, 0, 0, 163},
        {"ordinary, the shield holds", 0, 40, 10, 100, 200, 0, 0, 60, 200},
        {"ordinary through the shield", 0, 40, 10, 10, 200, 0, 0, 0, 170},
        {"more than everything", 0, 500, 10, 10, 200, 0, 0, 0, 0},
        {"type 1 takes the bonus at 40", 0, 40, 1, 100, 200, 0, 0, 56, 200},
        {"type 7 takes the bonus at 44", 0, 40, 7, 100, 200, 0, 0, 52, 200},
        {"type 5 takes the bonus at 48", 0, 40, 5, 100, 200, 0, 0, 48, 200},
        {"type 9 takes the bonus at 52", 0, 40, 9, 100, 200, 0, 0, 44, 200},
        {"type 10 takes none", 0, 40, 10, 100, 200, 0, 0, 60, 200},
        {"DAMAGE AMP doubles", 0, 21, 10, 100, 200, ACTOR_DAMAGE_AMP, 0, 58, 200},
        {"GRAVITY ARMOR halves, whole points", 0, 21, 10, 100, 200, 0, ACTOR_GRAVITY_ARMOR, 90, 200},
        {"both: doubled before halved", 0, 21, 10, 100, 200, ACTOR_DAMAGE_AMP, ACTOR_GRAVITY_ARMOR, 79, 200},
        {"bonus, amp and armour: 44 x 2 / 2", 0, 40, 0, 100, 200, ACTOR_DAMAGE_AMP, ACTOR_GRAVITY_ARMOR, 56, 200},
        {"no negative damage", 0, -30, 10, 100, 200, 0, 0, 100, 200},
    };
    for (const Row& r : rows) {
        Actor& a = actor(1);
        Actor& v = actor(0);
        a.character = 3;
        a.flags = r.attackerFlags;
        v.flags = r.victimFlags;
        v.shield = r.shield;
        v.armor = r.armor;
        // Cleared for each row so that the check below sees this hit's event and not the previous
        // one's.
        v.hasHitEvent = 0;
        stage().damageActorBy(1, 0, r.kind, r.damage, r.type, 7);
        EXPECT_EQ(v.shield, r.wantShield) << r.what;
        EXPECT_EQ(v.armor, r.wantArmor) << r.what;
        EXPECT_EQ(v.lastAttacker, 1) << r.what;
        EXPECT_EQ(v.lastDamageKind, r.kind) << r.what;
        EXPECT_EQ(v.lastDamageValue, 7) << r.what;
        EXPECT_EQ(v.hasHitEvent, 1) << r.what;
        EXPECT_EQ(v.hitClock, 0.5f) << r.what;
    }
    // The local player hears every hit it takes.
    EXPECT_EQ(soundsPlayed(), std::vector<int>(std::size(rows), 12));
}

TEST_F(Damage, TeammatesOnlyFlash) {
    Actor& v = actor(2);
    // A marker naming another slot: had the hit been recorded, this would have become 1.
    v.lastAttacker = 0;
    stage().damageActorBy(1, 2, 1, 80, 10, 3);
    EXPECT_EQ(v.armor, 200);
    EXPECT_EQ(v.shield, 100);
    EXPECT_EQ(v.hitClock, 0.5f);
    EXPECT_EQ(v.hasHitEvent, 0);
    EXPECT_EQ(v.lastAttacker, 0);  // the hit starts the hit clock only
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(Damage, AnAttackerThatIsNoActorIsNobody) {
    // If an invalid attacker were read as character 0, the 50 % bonus would turn 40 into 60 and
    // leave a shield of 40. If it were read as team 0, the victim's own team, no damage would be
    // done at all.
    characterProfiles[0].bonus[0] = 50;
    for (int attacker : {-1, 7, 150}) {  // none, a free slot, outside the pool
        Actor& v = actor(2);
        v.shield = 100;
        v.lastAttacker = 1;
        stage().damageActorBy(attacker, 2, 0, 40, 0, 5);
        EXPECT_EQ(v.shield, 60) << attacker;  // no bonus, and on no team
        EXPECT_EQ(v.lastAttacker, -1) << attacker;
    }
}

TEST_F(Damage, TheDeadAndTheInvulnerableTakeNothing) {
    actor(1).lifeState = LIFE_DESTROYED;
    actor(2).isInvulnerable = 1;
    // The attacker is on the other team, so the teammate rule cannot be what spares slots 1 and 2.
    // Slot 9 was not placed here and -1 is outside the pool; both must be ignored.
    for (int victim : {1, 2, 9, -1}) stage().damageActorBy(0, victim, 0, 40, 10, -1);
    for (int victim : {1, 2}) {
        EXPECT_EQ(actor(victim).shield, 100);
        EXPECT_EQ(actor(victim).hitClock, 0.0f);
    }
}

TEST_F(Damage, ShieldRegenerationInWholeSeconds) {
    Actor& a = actor(0);
    a.upgrade.shieldRegeneration = 4;
    a.shield = 90;
    // Time gathers in shieldClock and pays out per whole second: 0.6 s gives nothing, then 2.2 s
    // gives 2 * 4 = 8 points and leaves 0.2 s.
    stage().processShieldRegenerationBy(0, 0.6f);
    EXPECT_EQ(a.shield, 90);
    stage().processShieldRegenerationBy(0, 1.6f);  // 2.2 s: two seconds' worth
    EXPECT_EQ(a.shield, 98);
    EXPECT_NEAR(a.shieldClock, 0.2f, 1e-5f);
    // The clock reaches 1.2 s and 96 + 4 is not the case here: 98 + 4 = 102 is cut to 100, and the
    // leftover 0.2 s is dropped too.
    stage().processShieldRegenerationBy(0, 1.0f);  // capped, which empties the clock
    EXPECT_EQ(a.shield, 100);
    EXPECT_EQ(a.shieldClock, 0.0f);
    a.shield = 50;
    // Without the upgrade the clock is emptied, so time gathered earlier cannot pay out later.
    a.upgrade.shieldRegeneration = 0;
    a.shieldClock = 0.7f;
    stage().processShieldRegenerationBy(0, 1.0f);
    EXPECT_EQ(a.shield, 50);
    EXPECT_EQ(a.shieldClock, 0.0f);
}

TEST_F(Damage, CheatCommands) {
    Actor& a = actor(0);
    a.armor = 3;
    a.shield = 0;
    a.ammoMax[2] = 70;
    struct Row {
        int command;
        bool (*check)(const Actor&);
    } rows[] = {
        {0, [](const Actor& x) { return x.armor == 200 && x.shield == 100; }},
        {1, [](const Actor& x) { return x.ammo[2] == 70; }},
        {2, [](const Actor& x) { return x.isBigHead == 1; }},
        {3, [](const Actor& x) { return x.isBigHead == 0; }},
        // Row 0 left armour 200 under a shield of 100: 100 goes past the shield, 70 through it.
        {4, [](const Actor& x) { return x.armor == 30 && x.shield == 0 && x.deaths == 1 && x.lastAttacker == 0; }},
    };
    // The rows share one actor and must run in this order, since the last one starts from the
    // armour and shield that command 0 filled.
    for (const Row& r : rows) {
        a.cheatCommand = r.command;
        stage().processCheatCommandBy(0);
        EXPECT_TRUE(r.check(a)) << r.command;
        // A command is used up when processed, so it does not run again on the next call.
        EXPECT_EQ(a.cheatCommand, -1);
    }
}

// Self-destruction pierces with the armour's worth: a shield that holds it saves 30 % of the
// armour; a weaker one lets through what it cannot hold.
TEST_F(Damage, TheSelfDestructCheatPiercesTheShield) {
    const struct {
        int armor, shield;
        int armorLeft, shieldLeft;
    } cases[] = {
        {200, 0, 0, 0},
        {200, 300, 60, 100},
        {200, 200, 60, 0},
        {200, 50, 15, 0},
    };
    // The damage equals the armour, 200. A shield of 50 lets 150 through and adds 70 % of 50,
    // which is 35, so 200 - 185 = 15 remains. A shield of 200 or more leaves 200 - 140 = 60.
    for (const auto& c : cases) {
        Actor& a = actor(0);
        a.armor = c.armor;
        a.shield = c.shield;
        a.deaths = 0;
        a.cheatCommand = 4;
        stage().processCheatCommandBy(0);
        EXPECT_EQ(a.armor, c.armorLeft) << c.armor << "/" << c.shield;
        EXPECT_EQ(a.shield, c.shieldLeft) << c.armor << "/" << c.shield;
        // The death is counted even in the cases where armour is left.
        EXPECT_EQ(a.deaths, 1);
    }
}

TEST_F(Damage, TheKingKeepsItsPowersAndTheOthersLoseLongOnes) {
    stage().setGameTypeBy(12);
    actor(1).isKing = 1;
    actor(2).powerUpClock[POWER_DAMAGE_AMP] = 200.0f;
    actor(2).powerUpClock[POWER_OVERED_BOOSTER] = 20.0f;
    // The king's clocks are set to 1000 even from nothing. For the others, 200 is cleared and 20
    // is kept, so a short power-up survives.
    for (int slot : {1, 2}) stage().processKingPowersBy(slot);
    EXPECT_EQ(actor(1).powerUpClock[POWER_DAMAGE_AMP], 1000.0f);
    EXPECT_EQ(actor(1).powerUpClock[POWER_OVERED_BOOSTER], 1000.0f);
    EXPECT_EQ(actor(2).powerUpClock[POWER_DAMAGE_AMP], 0.0f);
    EXPECT_EQ(actor(2).powerUpClock[POWER_OVERED_BOOSTER], 20.0f);
}

}  // namespace
