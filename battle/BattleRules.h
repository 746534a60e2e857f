#pragma once
#include "world/Console.h"

// Who may say what in a battle message. Every real sender keeps to these, so peers and
// replays are unaffected; a forged message changes nothing.

inline bool isPlayerSlot(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }

// A station speaks only for its own player slot, and never for this station's.
inline bool speaksFor(const Console& console, int sender, int slot) {
    return isPlayerSlot(sender) && slot == sender && slot != console.localPlayerIndex;
}

// The game itself (its end, the restart countdown, the item timers) is the host's.
inline bool speaksAsHost(const Console& console, int sender) { return sender == 0 && console.localPlayerIndex != 0; }

// A player's team: -1 a spectator, else a team colour slot's team in team games, or the
// player's own slot as its team in the others.
inline bool isTeamOrNone(const Console& console, int team) {
    return team >= -1 && team <= (console.stage.isTeamGame ? Console::kTeamSlotCount - 1 : Stage::kPlayerCount - 1);
}

// Clocks a status carries: whole seconds from 0 up to a week of play (so that a clock counting
// on never overflows), and a fraction of a second in [0, 1). A play time's fraction moves into
// its seconds only once it is above 1, so 1 itself is one an honest station sends.
inline constexpr int32_t kLongestClockSeconds = 7 * 24 * 3600;
inline bool isClockSeconds(int32_t seconds) { return seconds >= 0 && seconds <= kLongestClockSeconds; }
inline bool isClockFraction(float fraction) { return fraction >= 0.0f && fraction < 1.0f; }
inline bool isPlayTimeFraction(float fraction) { return fraction >= 0.0f && fraction <= 1.0f; }
