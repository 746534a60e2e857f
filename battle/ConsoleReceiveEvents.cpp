// The receiver's events, emblem chunks and item timers. Events that end or restart the game
// and the item timers count only from the host; the others only from the player they name.
#include <cstdio>
#include <cstring>

#include "battle/BattleMessage.h"
#include "battle/BattleRules.h"
#include "world/Console.h"

namespace {

constexpr int32_t kEarliestLimitSeconds = 31;  // a limit event before this is left over from the previous map
constexpr float kResultPhaseSeconds = 10.0f;
constexpr float kLeaveSeconds = 3.0f;
constexpr float kRestartCountdownSeconds = 5.0f;
constexpr float kEmblemTextureDelay = 5.0f;
constexpr int kLastCheatCode = 4;
constexpr float kItemTimerStep = 10.0f;

// Zone 1 of every part in a team game: the colour of the team's slot.
struct SlotColor {
    float hue, saturation, value;
};
constexpr SlotColor kTeamSlotColors[Console::kTeamSlotCount] = {
    {0.0f, 1.0f, 1.0f}, {240.0f, 1.0f, 1.0f}, {120.0f, 1.0f, 1.0f}, {0.0f, -1.0f, 1.0f}, {0.0f, -1.0f, 0.0f}};

}  // namespace

void Console::receiveGameEventBy(int sender, const BattleMessage& message) {
    EventFields f;
    readEvent(message, f);
    if (f.marker != kEventMarker || !speaksAsHost(*this, sender)) return;
    switch (message.type()) {
    case BMSG_SERVER_END:
        if (endCode == 2) return;
        endCode = 2;
        announceServerEnd();
        if (gameEnded == 0) {
            gameEnded = 1;
            leaveTimer = kLeaveSeconds;
            serverEndedGame = 1;
        }
        break;
    case BMSG_FRAG_LIMIT:
    case BMSG_TIME_LIMIT: {
        const int code = message.type() == BMSG_FRAG_LIMIT ? 0 : 1;
        if (stage.missionTime < kEarliestLimitSeconds || endCode == code) return;
        endCode = code;
        if (code == 0)
            announceFragLimit();
        else
            announceTimeLimit();
        if (resultPhase == 0) {
            if (stage.isTeamGame) {
                const int32_t red = stage.teamFragCount[0];
                const int32_t blue = stage.teamFragCount[1];
                winnerTeam = red > blue ? 0 : (red < blue ? 1 : -1);
            }
            resultPhase = 1;
            resultTimer = kResultPhaseSeconds;
        }
        break;
    }
    case BMSG_COUNTDOWN: restartCountdown = kRestartCountdownSeconds; break;
    default: break;
    }
}

void Console::receivePlayerEventBy(int sender, const BattleMessage& message) {
    EventFields f;
    if (!readEvent(message, f)) return;
    const int p = f.slot;
    if (!speaksFor(*this, sender, p)) return;
    Actor& a = stage.actorPool[p];
    ActorType& type = stage.actorType[p];
    // Every station's message log shows the line: a station says as many as its budget holds.
    auto line = [&] { return spendAskBy(p, ASK_LINE); };
    switch (message.type()) {
    case BMSG_CHEAT:
        if (f.code > kLastCheatCode) return;
        if (line()) announceCheatBy(p, f.code);
        break;
    case BMSG_CHAT:
        if (!isTeamOrNone(*this, f.team)) return;
        if (line()) showChatBy(p, f.text, f.team);
        break;
    case BMSG_CONNECTED: {
        // A station connects once a join; a replay keeps each join the recording heard.
        PeerLedger& ledger = peerLedgerOf(p);
        if (ledger.isJoinAnswered && playKind != 3) return;
        ledger.isJoinAnswered = 1;
        stage.releaseActorTypeBy(p);
        stage.setActorTypeNameBy(p, f.name);
        stage.resetActorBy(p);
        std::snprintf(a.name, sizeof a.name, "%s", f.name);
        a.actorType = p;
        // The newcomer learns this player's set-up, and from the host the item timers.
        if (isPlayerSlot(localPlayerIndex)) statusRequests[localPlayerIndex].sendEntry = 1;
        if (line()) announceConnectedBy(p);
        if (networkRole == 0) sendItemTimers();
        break;
    }
    case BMSG_LEFT:
        if (line()) announceLeftBy(p);
        stage.releaseActorTypeBy(p);
        stage.resetActorBy(p);
        type.name[0] = '\0';
        type.team = -1;
        stage.removeActorBy(p);
        break;
    case BMSG_JOIN_TEAM:
    case BMSG_CHANGE_TEAM:
        if (!isTeamOrNone(*this, f.team)) return;
        stage.setActorTypeTeamBy(p, f.team);
        if (stage.isTeamGame) {
            const int slot = getTeamSlotBy(f.team);
            if (slot >= 0 && slot < kTeamSlotCount) {
                const SlotColor& c = kTeamSlotColors[slot];
                for (int part = 0; part < 5; ++part)
                    stage.setActorTypeColorBy(p, part, c.hue, c.saturation, c.value, 0.0f, -1.0f, 0.999f);
            }
        }
        stage.setActorTypeNameBy(p, f.name);
        std::snprintf(a.name, sizeof a.name, "%s", f.name);
        a.actorType = p;
        if (line()) {
            if (message.type() == BMSG_JOIN_TEAM)
                announceJoinBy(p, f.team);
            else
                announceTeamChangeBy(p, f.team);
        }
        // A player who turned spectator leaves the battle, and that counts as a death.
        if (f.team < 0 && a.hasEntered == 1) {
            stage.removeActorBy(p);
            ++a.deaths;
        }
        break;
    default: break;
    }
}

void Console::receiveEmblemBy(int sender, const BattleMessage& message) {
    const EmblemFields f = readEmblem(message);
    const int p = f.slot;
    if (!speaksFor(*this, sender, p)) return;
    if (f.firstPixel < -1 || f.firstPixel > kEmblemLastChunk) return;
    ActorType& type = stage.actorType[p];
    if (f.firstPixel >= 0) {
        for (int i = 0; i < kEmblemChunkPixels; ++i) {
            uint8_t* pixel = &type.emblem[(f.firstPixel + i) * 4];
            pixel[0] = f.rgb[i][0];
            pixel[1] = f.rgb[i][1];
            pixel[2] = f.rgb[i][2];
            pixel[3] = (pixel[0] | pixel[1] | pixel[2]) != 0 ? 255 : 0;  // black is transparent
        }
    }
    if (type.isEmblemChanged) return;
    if (!type.hasEmblem && isPlayerSlot(localPlayerIndex)) {
        // A newcomer: it gets our emblem again, as often as its budget for that allows.
        const ActorType& local = stage.actorType[localPlayerIndex];
        if ((local.hasEmblem || local.isEmblemChanged) && spendAskBy(p, ASK_EMBLEM)) resendLocalEmblem();
    }
    // The textures follow the first chunk; chunks after it never put that off.
    if (!(emblemUpdateTimer > 0.0f)) emblemUpdateTimer = kEmblemTextureDelay;
    if (f.firstPixel >= 0) type.isEmblemChanged = 1;
}

void Console::receiveItemTimersBy(int sender, const BattleMessage& message) {
    if (!speaksAsHost(*this, sender) || itemTimersReceived) return;
    const ItemTimerFields f = readItemTimers(message);
    for (int i = 0; i < stage.numOfItemPoint && i < kItemTimerPoints; ++i) {
        ItemPoint& point = stage.itemPoint[i];
        if (point.type < 0) continue;
        if (f.value[i] == 0) {
            point.state = kItemPresent;
            point.timer = 0.0f;
        } else {
            point.state = kItemTaken;
            point.timer = static_cast<float>(f.value[i]) * kItemTimerStep;
        }
    }
    itemTimersReceived = 1;
}
