// What other stations may make this one do. Every answer a received record asks for (this
// station's emblem or entry again, its status at once, a line in everyone's message log, a new
// mech built here) is charged to the asker: a budget per asker and kind that fills with the
// mission clock, so that an asker that asks without end costs only its own answers.
#include <algorithm>

#include "battle/BattleRules.h"
#include "net/SessionMessages.h"
#include "world/Console.h"

namespace {

struct AskBudget {
    float burst;          // answers that may come at once
    float refillSeconds;  // then one each this long
};
// An honest station asks for an emblem or an entry when it joins or starts a recording, says a
// line now and then, and gets a new mech at most once per fall (a 2-second wreck first) or warp
// (2 seconds apart).
constexpr AskBudget kAskBudgets[kPeerAskCount] = {
    {2.0f, 10.0f},  // ASK_EMBLEM
    {2.0f, 2.0f},   // ASK_ENTRY
    {2.0f, 1.0f},   // ASK_STATUS
    {4.0f, 3.0f},   // ASK_LINE: the log shows five lines, so another's stays 15 s at least
    {3.0f, 2.0f},   // ASK_LIFE
};

constexpr double kNewRoundSeconds = 10.0;

double missionClockOf(const Stage& stage) { return double(stage.missionTime) + double(stage.missionTimeFraction); }

}  // namespace

PeerLedger& Console::peerLedgerOf(int slot) {
    PeerLedger& l = peerLedgers[isPlayerSlot(slot) ? slot : 0];
    const uint32_t player = isPlayerSlot(slot) ? playerSlots[slot].dpid : 0;
    const double now = missionClockOf(stage);
    if (!l.isOpened || l.player != player) {
        l = PeerLedger{};
        l.isOpened = 1;
        l.player = player;
        for (int k = 0; k < kPeerAskCount; ++k) l.left[k] = kAskBudgets[k].burst;
        l.filledAt = now;
    }
    // A joiner's clock runs on between the host's statuses and is set back by them: only time
    // past what the budgets were filled to counts, so every station fills them alike. A clock
    // far back is a new round or map, which starts with full budgets.
    if (now < l.filledAt - kNewRoundSeconds) {
        for (int k = 0; k < kPeerAskCount; ++k) l.left[k] = kAskBudgets[k].burst;
        l.filledAt = now;
    }
    if (now > l.filledAt) {
        const double elapsed = now - l.filledAt;
        for (int k = 0; k < kPeerAskCount; ++k)
            l.left[k] = std::min(kAskBudgets[k].burst, l.left[k] + float(elapsed / kAskBudgets[k].refillSeconds));
        l.filledAt = now;
    }
    return l;
}

bool Console::spendAskBy(int slot, PeerAsk kind) {
    if (!isPlayerSlot(slot) || kind < 0 || kind >= kPeerAskCount) return false;
    PeerLedger& l = peerLedgerOf(slot);
    if (l.left[kind] < 1.0f) return false;
    l.left[kind] -= 1.0f;
    return true;
}

void Console::resendLocalEmblem() {
    if (!isPlayerSlot(localPlayerIndex)) return;
    ActorType& local = stage.actorType[localPlayerIndex];
    // Starting again mid-way would take from whoever waits for the rest of this round.
    if (local.emblemSendPosition >= ActorType::kEmblemPixelCount)
        local.emblemSendPosition = 0;
    else
        local.isEmblemResendDue = 1;
}
