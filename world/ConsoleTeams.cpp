/*
 * Maps team numbers to a few slots, which also select the team colours, and ranks the players by
 * score. electKing rebuilds the whole ranking from the actor pool and then names the king or the
 * team commanders for the modes that have them. getLeaderActorPtr only reads the order electKing
 * left, so it is as fresh as the last election. resetScores clears the scores and teams and runs
 * an election to empty the ranking.
 */
#include "engine/SoundTable.h"
#include "net/PacketChannel.h"
#include "world/Console.h"

void Console::resetTeamSlots() {
    // A single-player team game hands the slots out as the teams first appear.
    const bool onFirstUse = playKind == 0 && stage.isTeamGame;
    // -1 marks a free slot. Otherwise slot and team are the same number, and no slot is left to
    // claim.
    for (int slot = 0; slot < kTeamSlotCount; ++slot) teamSlots[slot] = onFirstUse ? -1 : slot;
}

int Console::findTeamSlotBy(int team) const {
    // Needed because free slots hold -1: a search for team -1 would find one of them and report it
    // as held.
    if (team < 0) return -1;
    for (int slot = 0; slot < kTeamSlotCount; ++slot)
        if (teamSlots[slot] == team) return slot;
    return -1;
}

// Can change the table: with all slots free, team 7 asked first gets slot 0 and team 3 gets slot
// 1, and both keep them until the next reset. The result is -1 when the team has no slot and none
// is free.
int Console::getTeamSlotBy(int team) {
    if (team < 0) return -1;
    const int held = findTeamSlotBy(team);
    if (held >= 0) return held;
    for (int slot = 0; slot < kTeamSlotCount; ++slot) {
        if (teamSlots[slot] == -1) {
            teamSlots[slot] = team;
            return slot;
        }
    }
    return -1;
}

int Console::getTeamOfSlotBy(int slot) const { return slot >= 0 && slot < kTeamSlotCount ? teamSlots[slot] : -1; }

namespace {
constexpr int kPlayers = Stage::kPlayerCount;

// Ahead in the ranking: more frags, then fewer deaths (equal ones are tied).
bool ranksAbove(const Actor& a, const Actor& b) {
    return a.frags > b.frags || (a.frags == b.frags && a.deaths < b.deaths);
}
}  // namespace

void Console::resetScores() {
    for (int p = 0; p < kPlayers; ++p) {
        Actor& a = stage.actorPool[p];
        a.frags = a.deaths = a.points = 0;
        a.reportedFrags = a.reportedDeaths = a.reportedPoints = 0;
        a.playSeconds = 0;
        // Without a team a player is left out of the ranking, so the election at the end finds
        // nobody and sets every rank to -1.
        a.team = -1;
    }
    if (playKind == 1)
        for (ActorType& t : stage.actorType) t.team = -1;
    stage.clearTeamFrags();
    electKing();
}

uint32_t Console::activeStationMask() const {
    uint32_t mask = 0;
    for (int p = 0; p < kPlayers; ++p)
        if (pnIsPeerActive(p)) mask |= 1u << p;
    return mask;
}

void Console::electKing() {
    Actor* actors = stage.actorPool.records;
    teamMemberCount[0] = teamMemberCount[1] = 0;
    spectatorCount = 0;
    countedStations = activeStationMask();
    for (int p = 0; p < kPlayers; ++p) {
        if (actors[p].team < 0) {
            // A player without a team counts as a spectator only while his station is active; an
            // empty place counts as nothing.
            if (pnIsPeerActive(p)) ++spectatorCount;
            continue;
        }
        // May claim a slot, so teams not seen before get theirs in player order.
        const int slot = getTeamSlotBy(actors[p].team);
        if (slot == 0 || slot == 1) ++teamMemberCount[slot];
    }

    for (int p = 0; p < kPlayers; ++p) rankOrder[p] = rankOfPlayer[p] = -1;
    numOfRankedPlayer = 0;
    bool ranked[kPlayers] = {};
    for (int r = 0; r < kPlayers; ++r) {
        int best = -1;
        for (int p = 0; p < kPlayers; ++p) {
            if (ranked[p] || actors[p].team < 0) continue;
            // Only a strictly better player takes over, so among tied ones the lowest index comes
            // first.
            if (best < 0 || ranksAbove(actors[p], actors[best])) best = p;
        }
        if (best < 0) break;
        ranked[best] = true;
        rankOrder[r] = best;
        numOfRankedPlayer = r + 1;
    }
    for (int r = 0; r < numOfRankedPlayer; ++r) {
        const int p = rankOrder[r];
        const bool newRank = r == 0 || ranksAbove(actors[rankOrder[r - 1]], actors[p]);
        // Tied players share a rank and the next one keeps his place: frags 5, 5 and 3 with equal
        // deaths give ranks 1, 1 and 3.
        rankOfPlayer[p] = newRank ? r + 1 : rankOfPlayer[rankOrder[r - 1]];
    }
    if (localPlayerIndex >= 0 && localPlayerIndex < kPlayers) localRank = rankOfPlayer[localPlayerIndex];

    if (stage.isKingOfTheHill) {
        for (int p = 0; p < kPlayers; ++p) {
            Actor& a = actors[p];
            if (a.team < 0) continue;
            const bool local = p == localPlayerIndex;
            // One king only: of two players tied at rank 1, the first in the order gets it.
            if (numOfRankedPlayer > 0 && p == rankOrder[0]) {
                // isKing still holds the last election's result here, so the message and sound
                // come only on a change and must precede the assignment below.
                if (!a.isKing) {
                    if (local) {
                        setCenterMessageBy("YOU ARE THE NEW KING!");
                        playSoundBy(6, 100);
                    } else {
                        setCenterMessageBy("%s IS THE NEW KING!", a.name);
                        playSoundBy(7, 100);
                    }
                }
                a.isKing = 1;
                stage.setActorTypeTeamBy(p, 0);
                stage.kingActorIndex = p;
                if (local) localTeam = 0;
            } else {
                a.isKing = 0;
                stage.setActorTypeTeamBy(p, 1);
                if (local) localTeam = 1;
            }
        }
    }

    if (stage.isPlatoon) {
        for (int team = 0; team < 2; ++team) {
            int chosen = -1;
            for (int p = 0; p < kPlayers; ++p) {
                const Actor& a = actors[p];
                const int score = a.frags + a.points;
                // A score of 0 or less never makes a commander, so a team may have none, and its
                // index is then -1.
                if (a.team != team || score <= 0) continue;
                if (chosen < 0 || score > actors[chosen].frags + actors[chosen].points) chosen = p;
            }
            // The chosen player's flag is left alone, since the check below uses it to announce
            // only a new commander.
            for (int p = 0; p < kPlayers; ++p)
                if (actors[p].team == team && p != chosen) actors[p].isCommander = 0;
            stage.teamCommanderIndex[team] = chosen;
            if (chosen < 0 || actors[chosen].isCommander) continue;
            actors[chosen].isCommander = 1;
            if (chosen == localPlayerIndex) {
                setCenterMessageBy("YOU ARE THE NEW COMMANDER!");
                playSoundBy(6, 100);
            } else {
                setCenterMessageBy("%s IS THE NEW COMMANDER!", actors[chosen].name);
                playSoundBy(7, 100);
            }
        }
    }
}

Actor* Console::getLeaderActorPtr() {
    Actor* actors = stage.actorPool.records;
    Actor* local = localPlayerIndex >= 0 && localPlayerIndex < Stage::kActorCount ? &actors[localPlayerIndex] : nullptr;
    if (stage.isTeamGame) {
        // Equal team frags count as a lead for team 0.
        const int team = stage.teamFragCount[0] < stage.teamFragCount[1] ? 1 : 0;
        for (int r = 0; r < numOfRankedPlayer; ++r)
            if (actors[rankOrder[r]].team == team) return &actors[rankOrder[r]];
        // Reached when the leading team has no ranked player; the result is null if there is no
        // local actor either.
        return local;
    }
    return numOfRankedPlayer > 0 ? &actors[rankOrder[0]] : local;
}
