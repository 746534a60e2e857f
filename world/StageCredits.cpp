// Who a player's fall is credited to. A station reports its own mech's hits, naming the
// attacker; the attacker's own records decide whether the hit was possible: its mech is here
// and it fired the item that hit lately, and has fired again since the last fall of the same
// victim credited to it. Otherwise the fall is the victim's own.
#include "world/Stage.h"

namespace {

bool isPlayer(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }

double missionClockOf(const Stage& stage) { return double(stage.missionTime) + double(stage.missionTimeFraction); }

}  // namespace

void Stage::noteShotBy(int slot, int item, bool fired) {
    if (!isPlayer(slot) || item < 0) return;
    ShotLedger& l = shotLedger[slot];
    if (fired) ++l.shots;
    const double now = missionClockOf(*this);
    int at = 0;
    for (int i = 0; i < 6; ++i) {
        if (l.item[i] == item + 1) {
            at = i;
            break;
        }
        // Else the slot of the item seen longest ago (a free one first).
        if (l.item[i] == 0 || (l.item[at] != 0 && l.clock[i] < l.clock[at])) at = i;
    }
    l.item[at] = item + 1;
    l.clock[at] = now;
}

int Stage::creditedAttackerBy(int victim, int attacker, int item) {
    if (!isPlayer(victim) || !isPlayer(attacker) || attacker == victim) return attacker;
    if (!actorPool.isUsed(attacker) || actorPool[attacker].team < 0) return victim;
    ShotLedger& l = shotLedger[attacker];
    const double now = missionClockOf(*this);
    bool fired = false;
    for (int i = 0; i < 6 && !fired; ++i) {
        // A clock ahead of now is the previous round's.
        const double age = now - l.clock[i];
        fired = item >= 0 && l.item[i] == item + 1 && age >= 0.0 && age <= kShotCreditSeconds;
    }
    if (!fired || l.shots == l.shotsAtCredit[victim]) return victim;
    l.shotsAtCredit[victim] = l.shots;
    return attacker;
}

void Stage::forgetShotsBy(int slot) {
    if (!isPlayer(slot)) return;
    ShotLedger& l = shotLedger[slot];
    l = ShotLedger{};
    for (ShotLedger& other : shotLedger) other.shotsAtCredit[slot] = 0;
}
