/*
 * Turns hits into lost shield and armour, and lost armour into a fall with its wreck, score and
 * notices. damageActorBy just lowers the values and records who hit and with what;
 * processDestructionBy later finds armour below 1, settles the killer from that record and scores
 * by game mode, then carries the actor from destroyed to dead. Between the two calls the link is
 * lastAttacker and lastDamageValue. Levels are recomputed from points only on the station that
 * owns the actor.
 */
#include <algorithm>
#include <cmath>

#include "engine/MathFunction.h"
#include "engine/SoundTable.h"
#include "shell/CharacterProfiles.h"
#include "world/ActorValues.h"
#include "world/RankLevel.h"
#include "world/Stage.h"

namespace {

constexpr int kDamagePiercing = 1;
constexpr float kHitClock = 0.5f;
constexpr float kDeathDelay = 2.0f;
// Must stay above kPowerUpClock: processKingPowersBy knows a clock left over from a king by its
// being larger than an ordinary power-up's.
constexpr float kKingClock = 1000.0f;
constexpr float kPowerUpClock = 30.0f;
constexpr int kKingFrags = 5;
constexpr int kWreckParts = 20;
constexpr float kWreckSpeed = 2000.0f;
// Doubled for DAMAGE AMP this is 2000000000, which still fits a 32-bit int.
constexpr int kBiggestDamage = 1000000000;  // what any sum of the game's numbers stays below

constexpr int kSoundHit = 12;
constexpr int kSoundKilled = 13;

// The attacker's character bonus of a damage type: types 0-9 in four groups, none above.
int damageBonusOf(const Actor& attacker, int damageType) {
    // Indexed by damage type; type 5, for example, reads bonus group 2 of the attacker's profile.
    static const int kBonusOfType[10] = {0, 0, 1, 1, 1, 2, 2, 1, 3, 3};  // bonus 40, 44, 48, 52
    if (damageType < 0 || damageType > 9) return 0;
    const int character = attacker.character;
    if (character < 0 || character >= characterProfileCount) return 0;
    return characterProfiles[character].bonus[kBonusOfType[damageType]];
}

int clampedDamage(double d) {
    // The negated test turns a value that is not a number into 0 as well. The upper limit is
    // applied before the cast, because casting a double too large for an int is undefined.
    if (!(d > 0.0)) return 0;
    return d > kBiggestDamage ? kBiggestDamage : static_cast<int>(d);
}

}  // namespace

void Stage::damageActorBy(int attacker, int victim, int kind, int damage, int damageType, int value) {
    if (!actorPool.isUsed(victim)) return;
    Actor& v = actorPool[victim];
    // A hit on a dead or invulnerable actor leaves no trace, not even the hit clock or the sound.
    if (!v.isAlive() || v.isInvulnerable) return;

    // A peer may name any attacker: one that is no used slot gives no bonus, no DAMAGE AMP, is
    // on no team and is remembered as nobody.
    const Actor* a = actorPool.isUsed(attacker) ? &actorPool[attacker] : nullptr;
    // Negative damage becomes 0, so a hit cannot add shield or armour.
    int d = std::clamp(damage, 0, kBiggestDamage);
    // The bonus is a percentage, rounded to the nearest whole: damage 33 with bonus 10 gives 36.3,
    // plus 0.5 and cut to 36.
    if (a && damageType <= 9)
        d = clampedDamage(std::trunc(double(100 + damageBonusOf(*a, damageType)) * d * 0.01 + 0.5));
    if (a && (a->flags & ACTOR_DAMAGE_AMP)) d = std::min(d * 2, kBiggestDamage);
    // Applied after DAMAGE AMP, so the two cancel: 36 becomes 72 and then 36 again. An odd value
    // loses its half.
    if (v.flags & ACTOR_GRAVITY_ARMOR) d /= 2;

    // Team mates do no harm to each other, but an actor can harm itself, and an unknown attacker
    // counts as hostile. A team mate's hit still sets the hit clock below.
    if (!a || a->team != v.team || attacker == victim) {
        if (kind == kDamagePiercing) {
            // A piercing hit is taken in full by the shield and again at 70 percent by the armour:
            // damage 50 on shield 100 leaves shield 50 and costs 35 armour.
            if (v.shield >= d) {
                v.shield -= d;
                v.armor -= roundedOf(0.7 * d);
            } else {
                // A shield too weak passes on the rest: damage 50 on shield 20 costs armour 30
                // plus 14, so 44.
                v.armor -= (d - v.shield) + roundedOf(0.7 * v.shield);
                v.shield = 0;
            }
        } else {
            // An ordinary hit reaches the armour with just what the shield could not hold: damage
            // 50 on shield 20 gives -30, which is then added to the armour.
            v.shield -= d;
            if (v.shield < 0) {
                v.armor += v.shield;
                v.shield = 0;
            }
        }
        v.armor = std::max(v.armor, 0);
        v.shield = std::max(v.shield, 0);
        v.lastDamageKind = kind;
        v.lastAttacker = a ? attacker : -1;
        // processDestructionBy passes this on as the item when it asks whether the attacker could
        // have made the hit.
        v.lastDamageValue = value;
        v.hasHitEvent = 1;
    }
    v.hitClock = kHitClock;
    if (victim == localActorIndex) playSoundBy(kSoundHit, 100);
}

void Stage::processKingPowersBy(int slot) {
    if (!isKingOfTheHill || !actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    for (int power : {POWER_DAMAGE_AMP, POWER_OVERED_BOOSTER}) {
        // A king's clocks are refilled on every call. Once the crown is gone they stand above 30
        // and are cleared, while an ordinary power-up of 30 or less runs on.
        if (a.isKing == 1)
            a.powerUpClock[power] = kKingClock;
        else if (a.powerUpClock[power] > kPowerUpClock)
            a.powerUpClock[power] = 0.0f;
    }
}

void Stage::processCheatCommandBy(int slot) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    switch (a.cheatCommand) {
    case 0:
        a.armor = a.armorMax;
        a.shield = a.shieldMax;
        break;
    case 1:
        for (int k = 0; k < kAmmoKindCount; ++k) a.ammo[k] = a.ammoMax[k];
        break;
    case 2: a.isBigHead = 1; break;
    case 3: a.isBigHead = 0; break;
    case 4:
        // Self-destruction: a piercing hit of the armour's worth; a shield that holds it takes
        // its share, and the mech lives on with what the pierce left.
        ++a.deaths;
        // Attacker and victim are the same, which passes the team test and makes the fall the
        // actor's own. The death is counted before this hit because processDestructionBy adds none
        // for a self-kill.
        damageActorBy(slot, slot, kDamagePiercing, a.armor, 0, -1);
        break;
    default: break;
    }
    // Resetting to -1 makes a command act once.
    a.cheatCommand = -1;
}

namespace {

bool isSimulatedHere(const Stage& stage, const Actor& a) { return a.ownerSlot == stage.localActorIndex; }

void rederiveLevel(const Stage& stage, Actor& a) {
    if (isSimulatedHere(stage, a)) a.level = rankLevelFromPoints(a.points);
}

void addTeamFrags(Stage& stage, int team, int frags) {
    // Actors without a team, or with one outside the table, add to no count.
    if (team >= 0 && team < Stage::kTeamCount) stage.teamFragCount[team] += frags;
}

// Frags and experience of a destroyed actor's killer k (the victim itself for a self-kill,
// anything else for nobody), with the local player's notices in the status line.
void scoreKingOfTheHill(Stage& stage, int victim, int k) {
    Actor& v = stage.actorPool[victim];
    if (k == victim) {
        --v.frags;
        if (victim == stage.localActorIndex) stage.setStatusLineBy("-1 FRAG");
        return;
    }
    if (!stage.actorPool.isUsed(k)) return;
    Actor& killer = stage.actorPool[k];
    // The reward follows the victim's level, not the killer's, and sudden death halves it with the
    // fraction dropped.
    int experience = experienceOfLevelBy(v.level);
    if (stage.isSuddenDeath) experience /= 2;
    const bool wasKing = v.isKing == 1;
    // With an experience of 30, a king's fall brings 5 frags and 150 points, any other 1 frag and
    // 30 points.
    killer.frags += wasKing ? kKingFrags : 1;
    killer.points += wasKing ? kKingFrags * experience : experience;
    rederiveLevel(stage, killer);
    if (k != stage.localActorIndex) return;
    if (wasKing) {
        if (stage.isLadderGame)
            stage.setStatusLineBy("YOU FRAGED KING %s, +1(x%d) FRAGS +%d(x%d) EXP", v.name, kKingFrags, experience,
                                  kKingFrags);
        else
            stage.setStatusLineBy("YOU FRAGED KING %s, +1(x%d) FRAGS", v.name, kKingFrags);
        stage.kingActorIndex = -1;
    } else if (stage.isLadderGame) {
        stage.setStatusLineBy("+1 FRAG +%d EXP", experience);
    } else {
        stage.setStatusLineBy("+1 FRAG");
    }
}

void scorePlatoon(Stage& stage, int victim) {
    Actor& v = stage.actorPool[victim];
    // In this mode nothing is scored until a commander falls, and then it does not matter who made
    // the kill.
    if (v.isCommander != 1) return;
    int members = 0, experience = 0;
    // Counts the used slots of the team, living or dead, the commander included. A team of four
    // worth 10 each gives every opponent with a team 4 frags and 40 points.
    for (int j = 0; j < stage.actorPool.count; ++j)
        if (stage.actorPool.isUsed(j) && stage.actorPool[j].team == v.team) {
            ++members;
            experience += experienceOfLevelBy(stage.actorPool[j].level);
        }
    for (int j = 0; j < stage.actorPool.count; ++j) {
        if (!stage.actorPool.isUsed(j)) continue;
        Actor& b = stage.actorPool[j];
        if (b.team < 0 || b.team == v.team) continue;
        b.frags += members;
        b.points += experience;
        rederiveLevel(stage, b);
    }
    if (stage.actorPool.isUsed(stage.localActorIndex)) {
        const int localTeam = stage.actorPool[stage.localActorIndex].team;
        if (localTeam == v.team)
            stage.setStatusLineBy("YOUR COMMANDER %s HAS BEEN KILLED!", v.name);
        else if (localTeam >= 0 && stage.isLadderGame)
            stage.setStatusLineBy("YOU FRAGED COMMANDER %s, +1(x%d) FRAG(S) +%d(TOTAL) EXP", v.name, members,
                                  experience);
        else if (localTeam >= 0)
            stage.setStatusLineBy("YOU FRAGED COMMANDER %s, +1(x%d) FRAG(S)", v.name, members);
    }
    // Team 0's loss goes to team 1, and a loss of any other team goes to team 0.
    stage.teamFragCount[v.team == 0 ? 1 : 0] += members;
    if (v.team >= 0 && v.team < Stage::kTeamCount) stage.teamCommanderIndex[v.team] = -1;
}

void scoreOtherGames(Stage& stage, int victim, int k) {
    Actor& v = stage.actorPool[victim];
    if (k == victim) {
        --v.frags;
        if (victim == stage.localActorIndex) stage.setStatusLineBy("-1 FRAG");
        if (stage.isTeamGame) addTeamFrags(stage, v.team, -1);
        return;
    }
    if (!stage.actorPool.isUsed(k)) return;
    Actor& killer = stage.actorPool[k];
    int experience = experienceOfLevelBy(v.level);
    if (stage.isSuddenDeath) experience /= 2;
    // A victim more than three levels below the killer is worth half: level 5 against 9 is halved,
    // against 8 it is not. In sudden death both halvings apply, so 100 becomes 25.
    if (v.level + 3 < killer.level) experience /= 2;
    ++killer.frags;
    killer.points += experience;
    rederiveLevel(stage, killer);
    if (k == stage.localActorIndex) {
        if (stage.isLadderGame)
            stage.setStatusLineBy("+1 FRAG +%d EXP", experience);
        else
            stage.setStatusLineBy("+1 FRAG");
    }
    addTeamFrags(stage, killer.team, 1);
}

}  // namespace

void Stage::processDestructionBy(int slot) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    // The life state set below ends this condition, so a fall is scored once. A suspended actor is
    // left until it is released.
    if (a.isAlive() && !a.isSuspended && a.armor < 1) {
        a.deathPosition = a.current.position;
        EffectSpawnInfo blast{};
        blast.type = EFFECT_LARGE_EXPLOSION;
        blast.position = a.current.position;
        blast.target = a.next.position;
        addEffectBy(blast);
        for (int i = 0; i < kWreckParts; ++i) {
            // A velocity of fixed length turned by two random angles scatters the parts; it
            // travels in the request's target, where processEffectBy reads it.
            Vector3 velocity{0.0f, 0.0f, kWreckSpeed};
            velocity.rotateBy(1, drawRandomBelow(3600));
            velocity.rotateBy(2, drawRandomBelow(3600));
            EffectSpawnInfo part{};
            part.type = EFFECT_WRECK_PART;
            part.param = a.actorType;
            part.position = a.current.position;
            part.target = velocity;
            addEffectBy(part);
        }
        // A player's fall is another player's frag only where that player's shots could have
        // made it; the kill notice names the one credited.
        a.lastAttacker = creditedAttackerBy(slot, a.lastAttacker, a.lastDamageValue);
        // Read after the credit is settled, so sound, score and death count agree on the killer.
        const int k = a.lastAttacker;
        if (slot == localActorIndex && k != slot && actorPool.isUsed(k)) playSoundBy(kSoundKilled, 100);
        a.lifeState = LIFE_DESTROYED;
        a.lifeClock = 0.0f;
        isPlayerListChanged = 1;

        if (isKingOfTheHill)
            scoreKingOfTheHill(*this, slot, k);
        else if (isPlatoon)
            scorePlatoon(*this, slot);
        else
            scoreOtherGames(*this, slot, k);
        if (k != slot) ++a.deaths;
        lockTime[slot] = 0.0f;
        a.killPending = 1;
        lastKilledActorIndex = slot;
        return;
    }
    // The destroyed state lasts two seconds; the dead state then takes effect in the same call
    // through the test below.
    if (a.lifeState == LIFE_DESTROYED && a.lifeClock > kDeathDelay) {
        a.lifeState = LIFE_DEAD;
        a.lifeClock = 0.0f;
    }
    if (a.lifeState == LIFE_DEAD) a.age = a.deadline;
}

void Stage::processShieldRegenerationBy(int slot, float dt) {
    if (!actorPool.isUsed(slot)) return;
    Actor& a = actorPool[slot];
    const int perSecond = a.upgrade.shieldRegeneration;
    // The clock is cleared while nothing can be regained, so time spent at full shield is not paid
    // out after the next hit.
    if (a.shield >= a.shieldMax || perSecond <= 0) {
        a.shieldClock = 0.0f;
        return;
    }
    a.shieldClock += dt;
    if (a.shieldClock < 1.0f) return;
    // Whole seconds are paid and the fraction is kept: a clock of 2.5 at 10 a second adds 20 and
    // leaves 0.5.
    const int seconds = truncatedOf(a.shieldClock);
    // The sum is made in 64 bits, so a large rate or a long step cannot overflow before the
    // maximum cuts it.
    a.shield = static_cast<int32_t>(std::min<int64_t>(int64_t(a.shield) + int64_t(seconds) * perSecond, a.shieldMax));
    if (a.shield >= a.shieldMax)
        a.shieldClock = 0.0f;
    else
        a.shieldClock -= float(seconds);
}
