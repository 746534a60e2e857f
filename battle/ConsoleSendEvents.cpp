// The event queue's sender: one pending event per call, in a fixed order of types, each slot
// holding the newest event of its type.
#include <cstring>

#include "battle/BattleMessage.h"
#include "world/Console.h"

namespace {

// A text cut to its message field, terminated.
template <size_t N>
void copyName(char (&out)[N], const char* text) {
    // The search stops at N - 1 bytes, so the terminator written below always lands inside the
    // field: a text of 40 characters for a field of 16 copies 15 and ends at index 15.
    const size_t length = strnlen(text, N - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

uint8_t slotByte(int32_t player) { return static_cast<uint8_t>(player); }
// Teams from -1 to 127 pass unchanged and anything else becomes -1. Without the test the cast
// would wrap, turning 200 into -56.
int8_t teamByte(int32_t team) { return static_cast<int8_t>(team < -1 || team > 127 ? -1 : team); }

}  // namespace

// The else-if chain picks the first pending slot, clears its flag and copies its fields, so a slot
// further down waits for a later call as long as one above it keeps filling.
void Console::sendEvents() {
    EventQueue& q = events;
    EventFields f;
    uint8_t type = 0;
    if (q.serverEndPending) {
        q.serverEndPending = 0;
        type = BMSG_SERVER_END;
    } else if (q.fragLimitPending) {
        q.fragLimitPending = 0;
        type = BMSG_FRAG_LIMIT;
    } else if (q.timeLimitPending) {
        q.timeLimitPending = 0;
        type = BMSG_TIME_LIMIT;
    } else if (q.cheat.pending) {
        q.cheat.pending = 0;
        type = BMSG_CHEAT;
        f.slot = slotByte(q.cheat.player);
        f.code = static_cast<uint8_t>(q.cheat.code);
    } else if (q.chat.pending) {
        q.chat.pending = 0;
        type = BMSG_CHAT;
        f.slot = slotByte(q.chat.player);
        copyName(f.text, q.chat.text);
        // The chat's value travels in the team field, so it is held to the same -1 to 127 range as
        // a real team.
        f.team = teamByte(q.chat.value);
    } else if (q.connected.pending) {
        q.connected.pending = 0;
        type = BMSG_CONNECTED;
        f.slot = slotByte(q.connected.player);
        copyName(f.name, q.connected.name);
    } else if (q.left.pending) {
        q.left.pending = 0;
        type = BMSG_LEFT;
        f.slot = slotByte(q.left.player);
    } else if (q.joinedTeam.pending) {
        q.joinedTeam.pending = 0;
        type = BMSG_JOIN_TEAM;
        f.slot = slotByte(q.joinedTeam.player);
        f.team = teamByte(q.joinedTeam.team);
        copyName(f.name, q.joinedTeam.name);
    } else if (q.changedTeam.pending) {
        q.changedTeam.pending = 0;
        type = BMSG_CHANGE_TEAM;
        f.slot = slotByte(q.changedTeam.player);
        f.team = teamByte(q.changedTeam.team);
        copyName(f.name, q.changedTeam.name);
    } else if (q.countdownPending) {
        q.countdownPending = 0;
        type = BMSG_COUNTDOWN;
    } else {
        q.hasPendingEvents = 0;
        return;
    }
    f.marker = kEventMarker;
    // Tested after the chosen flag was cleared, so the summary flag drops in the same call that
    // sends the last event. With a chat and a leave pending, the first call sends the chat and
    // keeps the flag, the second sends the leave and clears it. A new kind of event has to join
    // this test as well as the chain, or the flag could drop while it still waits.
    if (!(q.serverEndPending || q.fragLimitPending || q.timeLimitPending || q.cheat.pending || q.chat.pending ||
          q.connected.pending || q.left.pending || q.joinedTeam.pending || q.changedTeam.pending ||
          q.countdownPending))
        q.hasPendingEvents = 0;
    BattleMessage m;
    writeEvent(type, f, m);
    sendBattleMessage(m);
}
