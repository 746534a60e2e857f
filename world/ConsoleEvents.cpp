/*
 * Fills and clears the queue of battle events waiting to be sent. Each kind has a single place, so
 * queuing a kind again before it is sent replaces the earlier event. Queuing stores the data, then
 * raises the kind's own flag and the shared hasPendingEvents, which tells that something is
 * waiting.
 */
#include <cstdio>
#include <cstring>

#include "world/Console.h"

namespace {
// N is deduced from the destination array, so the limit follows the field's size: chat text of 57
// bytes keeps at most 56 plus the terminator. Null text is stored as an empty string.
template <size_t N>
void copyText(char (&out)[N], const char* text) {
    std::snprintf(out, N, "%s", text ? text : "");
}
}  // namespace

// Drops the status requests of all player slots as well as the events. Names, text and numbers
// stay behind in the event slots, but mean nothing while their pending flag is 0.
void Console::clearPendingEvents() {
    for (StatusRequest& request : statusRequests) request = StatusRequest{};
    events.hasPendingEvents = 0;
    events.connected.pending = 0;
    events.left.pending = 0;
    events.chat.pending = 0;
    events.joinedTeam.pending = 0;
    events.changedTeam.pending = 0;
    events.serverEndPending = 0;
    events.fragLimitPending = 0;
    events.timeLimitPending = 0;
    events.cheat.pending = 0;
    events.countdownPending = 0;
}

void Console::queueConnectedEventBy(int player, const char* name) {
    events.connected.player = player;
    copyText(events.connected.name, name);
    events.connected.pending = 1;
    events.hasPendingEvents = 1;
}

void Console::queueLeftEventBy(int player) {
    events.left.player = player;
    events.left.pending = 1;
    events.hasPendingEvents = 1;
}

void Console::queueChatEventBy(int player, const char* text, int value) {
    events.chat.player = player;
    copyText(events.chat.text, text);
    events.chat.value = value;
    events.chat.pending = 1;
    events.hasPendingEvents = 1;
}

void Console::queueJoinTeamEventBy(int player, int team, const char* name) {
    events.joinedTeam.player = player;
    events.joinedTeam.team = team;
    copyText(events.joinedTeam.name, name);
    events.joinedTeam.pending = 1;
    events.hasPendingEvents = 1;
}

void Console::queueChangeTeamEventBy(int player, int team, const char* name) {
    events.changedTeam.player = player;
    events.changedTeam.team = team;
    copyText(events.changedTeam.name, name);
    events.changedTeam.pending = 1;
    events.hasPendingEvents = 1;
}

// This kind and the two limit events carry no data, so the flag is the whole event and queuing
// twice equals queuing once.
void Console::queueServerEndEvent() {
    events.serverEndPending = 1;
    events.hasPendingEvents = 1;
}

void Console::queueFragLimitEvent() {
    events.fragLimitPending = 1;
    events.hasPendingEvents = 1;
}

void Console::queueTimeLimitEvent() {
    events.timeLimitPending = 1;
    events.hasPendingEvents = 1;
}
