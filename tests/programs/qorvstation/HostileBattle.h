#pragma once
// qorvstation's hostile battle forms: a station that speaks battle records for its own slot
// (or, as a host, for the host's) with what its records claim or ask set to hostile values, and
// counts what the other stations send back.
#include <csignal>
#include <string>

#include "platform/session/SessionNetwork.h"
#include "tests/programs/qorvstation/HostileStation.h"

// Forms of a joined station, each at --rate records a second (the living ones send their
// player's set-up first and then its mech's state 20 times a second beside the form):
//   ask-emblem, ask-entry    statuses asking every player for its emblem or entry again
//   emblem-none              empty emblem chunks (a player without an emblem)
//   unknown-state            states of its mech, never an entry
//   claim-frags              living; statuses claiming 32767 frags
//   false-kills              living; its mech destroyed by --target's weapon, placed again, ...
//   respawn                  living; its mech placed anew every record
//   take-items               living; statuses naming item points 0-15 taken, one after another
//   huge-clocks              living; statuses whose clock fractions are 3e38, or whose clocks
//                            stand a frame from their largest
//   entry-flood              entries of another set-up every record
//   connected, chat          connected events or chat lines
//   listen                   connects once and only listens
// and of a host, which plays the host's part of a battle on the session port of its settings
// store (its status and map) to the joiners that join it:
//   host-clocks              statuses whose clocks are as huge-clocks' once a joiner's mech lives,
//                            for --seconds (10 unless told), then the end of the game
bool isBattleForm(const std::string& form);
bool isBattleHostForm(const std::string& form);

// Run the form, in the session instance found or as the host; print, besides HostileStation.h's
// lines:
//   hostile heard=S:T:N,...         every second: records heard by sender slot and type
//   hostile item-timers taken=N     the host's first item timers: the points it has taken
//   hostile joiner alive            host-clocks: a joiner's mech lives
//   hostile game ended              host-clocks: the end of the game went out
int runBattleForm(const HostileOptions& options, const platform::SessionId& instance,
                  const volatile std::sig_atomic_t& stop);
int runBattleHost(const HostileOptions& options, const volatile std::sig_atomic_t& stop);
