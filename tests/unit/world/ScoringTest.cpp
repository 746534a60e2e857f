/*
 * Checks what a kill changes: frags, deaths, experience points, levels, team counts, king and
 * commander indexes, and the local player's status line. Tests start from the same four players,
 * set the game type and the victim's role, then bring the victim down through kill() and read the
 * counters back. The kill is settled by the stage's destruction step, which reads the attacker and
 * the damage from the victim, so those fields have to be set before it runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/world/CombatFixture.h"

namespace {

// Slot 0 is the local player (team 0), slots 1-3 are computer players simulated here: 1 and 2
// on team 1, 3 on team 0.
class Scoring : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        arrange();
    }
    // Fresh players and counters, for each row of a table too.
    void arrange() {
        stage().resetPlayers();
        stage().clearEffects();
        stage().setGameTypeBy(0);
        stage().isLadderGame = 0;
        giveType(0, 0, {-1, -1, -1, -1, -1, -1});
        giveType(1, 1, {-1, -1, -1, -1, -1, -1});
        place(0, 0, {5000, 500, 5000});
        place(1, 1, {10000, 500, 5000}, 1);
        place(2, 1, {15000, 500, 5000}, 1);
        place(3, 0, {20000, 500, 5000}, 1);
        // A deadline far ahead of the clock, so that nobody's age runs out during a test; a death
        // then shows as the age being moved up to it.
        for (int slot = 0; slot < 4; ++slot) actor(slot).deadline = 1000.0f;
        // The status line is emptied so that a later check sees text from the kill alone.
        stage().setStatusLineBy("%s", "");
        // Called to drop the sounds recorded during the setup; the result is not needed.
        soundsPlayed();
    }
    // The victim's armour gone to the killer's hit by a shot it has just fired, then its
    // destruction step.
    void kill(int victim, int killer) {
        constexpr int kWeapon = 3;
        stage().noteShotBy(killer, kWeapon, true);
        // With the armour at 0 the destruction step finds the victim beaten, whoever the attacker
        // is.
        actor(victim).armor = 0;
        actor(victim).lastAttacker = killer;
        actor(victim).lastDamageValue = kWeapon;
        stage().processDestructionBy(victim);
    }
    std::string status() { return stage().statusLine; }
};

TEST_F(Scoring, DeathMatchKill) {
    actor(1).level = 3;  // worth 15 points
    kill(1, 0);
    const Actor& v = actor(1);
    EXPECT_EQ(v.lifeState, LIFE_DESTROYED);
    EXPECT_EQ(v.deaths, 1);
    EXPECT_EQ(v.killPending, 1);
    EXPECT_EQ(v.deathPosition, (Vector3{10000, 500, 5000}));
    EXPECT_EQ(actor(0).frags, 1);
    EXPECT_EQ(actor(0).points, 15);
    // 15 points are still below the 100 that level 2 needs.
    EXPECT_EQ(actor(0).level, 1);
    EXPECT_EQ(stage().teamFragCount[0], 1);
    EXPECT_EQ(stage().lastKilledActorIndex, 1);
    EXPECT_EQ(stage().isPlayerListChanged, 1);
    EXPECT_EQ(status(), "+1 FRAG");
    // A blast and twenty wreck parts of the victim's type.
    int blasts = 0, wrecks = 0;
    for (int i = 0; i < stage().effectPool.count; ++i) {
        const EffectInfo& e = stage().effectPool[i];
        // The count can cover slots that have been freed, so the flag decides whether an entry is
        // live.
        if (!e.isUsed) continue;
        if (e.type == EFFECT_LARGE_EXPLOSION) ++blasts;
        if (e.type == EFFECT_WRECK_PART && e.param == 1) ++wrecks;
    }
    EXPECT_EQ(blasts, 1);
    EXPECT_EQ(wrecks, 20);

    // Once: the next step only runs the clock, and 2 s later it is dead, its age at its deadline.
    stage().processDestructionBy(1);
    EXPECT_EQ(actor(0).frags, 1);
    actor(1).lifeClock = 2.01f;
    stage().processDestructionBy(1);
    EXPECT_EQ(actor(1).lifeState, LIFE_DEAD);
    EXPECT_EQ(actor(1).lifeClock, 0.0f);
    EXPECT_EQ(actor(1).age, actor(1).deadline);
}

// Level 3 is worth 15 and a level 1 killer gets it whole, while stronger killers get less: 7 at
// level 6 and 3 at level 10 in game type 2. In game type 0 a level 15 victim is worth 80, and a
// level 19 killer gets 40 of it. The points are added with or without the ladder flag; the flag
// adds the EXP part to the notice.
TEST_F(Scoring, ExperienceByGameTypeAndLevels) {
    struct Row {
        const char* what;
        int gameType, ladder, victimLevel, killerLevel;
        int points;
        const char* notice;
    } rows[] = {
        {"death match", 0, 0, 3, 1, 15, "+1 FRAG"},
        {"ladder death match", 0, 1, 3, 1, 15, "+1 FRAG +15 EXP"},
        {"sudden death, level 3 by level 10", 2, 1, 3, 10, 3, "+1 FRAG +3 EXP"},
        {"sudden death, level 3 by level 6", 2, 1, 3, 6, 7, "+1 FRAG +7 EXP"},
        {"a far stronger killer", 0, 1, 15, 19, 40, "+1 FRAG +40 EXP"},
        {"a reported level past the table", 0, 1, 99, 1, 150, "+1 FRAG +150 EXP"},
    };
    for (const Row& r : rows) {
        // The reset comes before the row's own settings because it puts game type and ladder flag
        // back to 0. It also clears the points, so the expected values do not add up from row to
        // row.
        arrange();
        stage().setGameTypeBy(r.gameType);
        stage().isLadderGame = r.ladder;
        actor(1).level = r.victimLevel;
        actor(0).level = r.killerLevel;
        kill(1, 0);
        EXPECT_EQ(actor(0).points, r.points) << r.what;
        EXPECT_EQ(status(), r.notice) << r.what;
    }
}

TEST_F(Scoring, TheKillersLevelFollowsItsExperienceWhenSimulatedHere) {
    actor(2).points = 95;
    actor(1).level = 1;  // 5 more: 100 points is level 2
    kill(1, 2);
    EXPECT_EQ(actor(2).level, 2);
    EXPECT_TRUE(status().empty());  // the killer is not the local player
    // Killer and victim are both on team 1 here; in game type 0 the kill still counts for that
    // team.
    EXPECT_EQ(stage().teamFragCount[1], 1);
}

TEST_F(Scoring, SelfKillAndTheCheat) {
    stage().setGameTypeBy(1);  // a team game
    stage().teamFragCount[0] = 4;
    kill(0, 0);
    // A self kill costs the player and the team one frag each, 4 to 3 for the team, but is not
    // counted as a death.
    EXPECT_EQ(actor(0).frags, -1);
    EXPECT_EQ(actor(0).deaths, 0);
    EXPECT_EQ(stage().teamFragCount[0], 3);
    EXPECT_EQ(status(), "-1 FRAG");
    EXPECT_TRUE(soundsPlayed().empty());  // the kill sound is for a death by another

    actor(3).shield = 0;  // nothing left to hold the pierce
    actor(3).cheatCommand = 4;
    // The command has to run before the destruction step, which then settles its effect. Like the
    // self kill it costs a frag, but this time the death is counted.
    stage().processCheatCommandBy(3);
    stage().processDestructionBy(3);
    EXPECT_EQ(actor(3).lifeState, LIFE_DESTROYED);
    EXPECT_EQ(actor(3).frags, -1);
    EXPECT_EQ(actor(3).deaths, 1);
}

TEST_F(Scoring, NobodyIsCreditedForAKillerThatIsNoActor) {
    // A negative index, a slot that arrange() does not fill and a number far beyond the players
    // are treated alike: the victim's death counts, and no frag goes to a player or team.
    for (int killer : {-1, 40, 200}) {
        arrange();
        kill(1, killer);
        EXPECT_EQ(actor(1).lifeState, LIFE_DESTROYED) << killer;
        EXPECT_EQ(actor(1).deaths, 1) << killer;
        for (int slot : {0, 2, 3}) EXPECT_EQ(actor(slot).frags, 0) << killer;
        for (int team = 0; team < 2; ++team) EXPECT_EQ(stage().teamFragCount[team], 0) << killer;
    }
}

TEST_F(Scoring, TheKingIsWorthFiveFrags) {
    stage().setGameTypeBy(12);
    actor(1).isKing = 1;
    actor(1).level = 4;  // worth 20 points
    stage().kingActorIndex = 1;
    std::snprintf(actor(1).name, sizeof actor(1).name, "Crown");
    kill(1, 0);
    EXPECT_EQ(actor(0).frags, 5);
    // Five times the 20 points that a level 4 victim is worth.
    EXPECT_EQ(actor(0).points, 100);
    EXPECT_EQ(status(), "YOU FRAGED KING Crown, +1(x5) FRAGS");
    EXPECT_EQ(stage().kingActorIndex, -1);

    // The ladder flag adds the experience to the notice. The king index is still -1 from the first
    // kill, so the factor of five comes from the victim's isKing flag. The frags add up: 5 and 5
    // make 10.
    stage().isLadderGame = 1;
    actor(2).isKing = 1;
    actor(2).level = 2;
    std::snprintf(actor(2).name, sizeof actor(2).name, "Throne");
    kill(2, 0);
    EXPECT_EQ(status(), "YOU FRAGED KING Throne, +1(x5) FRAGS +10(x5) EXP");
    EXPECT_EQ(actor(0).frags, 10);
}

TEST_F(Scoring, PlatoonScoresOnlyTheCommander) {
    stage().setGameTypeBy(13);
    actor(2).level = 1;  // soldier first: nothing
    kill(2, 0);
    EXPECT_EQ(actor(0).frags, 0);
    EXPECT_EQ(actor(2).deaths, 1);
    EXPECT_TRUE(status().empty());

    // The commander of team 1: n = 2 actors on the team, S = 20 + 5.
    actor(1).isCommander = 1;
    actor(1).level = 4;
    actor(2).level = 1;
    stage().teamCommanderIndex[1] = 1;
    std::snprintf(actor(1).name, sizeof actor(1).name, "Chief");
    kill(1, 2);
    // The reward goes to both members of the other team, not to the one who fired: actor 2 shot
    // its own commander and gets nothing. Actor 2 was destroyed above and still counts in n,
    // giving 2 frags and 25 points to each opponent.
    for (int slot : {0, 3}) {
        EXPECT_EQ(actor(slot).frags, 2) << slot;
        EXPECT_EQ(actor(slot).points, 25) << slot;
    }
    EXPECT_EQ(actor(2).frags, 0);
    // The team's count grows by n once, not once per rewarded member.
    EXPECT_EQ(stage().teamFragCount[0], 2);
    EXPECT_EQ(stage().teamCommanderIndex[1], -1);
    EXPECT_EQ(status(), "YOU FRAGED COMMANDER Chief, +1(x2) FRAG(S)");
}

TEST_F(Scoring, ThePlatoonSeesItsCommanderFall) {
    stage().setGameTypeBy(13);
    stage().isLadderGame = 1;
    actor(3).isCommander = 1;
    std::snprintf(actor(3).name, sizeof actor(3).name, "Lead");
    kill(3, 1);
    EXPECT_EQ(status(), "YOUR COMMANDER Lead HAS BEEN KILLED!");
    // Team 0 has two actors, slots 0 and 3, so its commander's fall is worth 2 to the other team.
    EXPECT_EQ(stage().teamFragCount[1], 2);
}

}  // namespace
