#include "world/Console.h"

void Console::resetTeamSlots() {
    // A single-player team game hands the slots out as the teams first appear.
    const bool onFirstUse = playKind == 0 && stage.isTeamGame;
    for (int slot = 0; slot < kTeamSlotCount; ++slot) teamSlots[slot] = onFirstUse ? -1 : slot;
}

int Console::findTeamSlotBy(int team) const {
    if (team < 0) return -1;
    for (int slot = 0; slot < kTeamSlotCount; ++slot)
        if (teamSlots[slot] == team) return slot;
    return -1;
}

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
