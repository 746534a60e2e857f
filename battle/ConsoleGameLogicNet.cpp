// The battle's side of the network: the records waiting from the other stations, what this
// station owes them, chat, and the link's health.
#include <cstdint>
#include <cstdio>

#include "battle/BattleTimes.h"
#include "engine/Music.h"
#include "net/PacketChannel.h"
#include "shell/InterfaceText.h"
#include "shell/MainWindow.h"
#include "world/Console.h"

namespace {
constexpr int kRecordsPerFrame = 256;  // more wait for the next frame
constexpr float kStatusSeconds = 3.0f;
constexpr float kEntrySeconds = 15.0f;
constexpr float kNoSendSeconds = 5.0f;
constexpr float kGapSignSeconds = 1.0f;
constexpr int kChatLength = 56;

constexpr float kSendPeriod = 0.05f;  // the actor state's period

bool isPlayerSlot(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }
}  // namespace

void Console::receiveBattleMessages() {
    for (int n = 0; n < kRecordsPerFrame; ++n) {
        pnPump();
        int sender = 0;
        int length = 0;
        uint8_t record[64] = {};
        const int result = pnReceivePacketData(&sender, &length, record);
        if (result == 0) break;
        if (result != 1) continue;  // a resend request the channel answered
        receiveBattleMessageBy(sender, length, record);
    }
}

void Console::sendBattleMessages() {
    const int local = localPlayerIndex;
    if (!isPlayerSlot(local)) return;
    statusTimer -= frameTime;
    if (!(statusTimer > 0.0f)) {
        statusRequests[local].sendStatus = 1;
        statusTimer = kStatusSeconds;
    }
    if (stage.actorPool[local].team >= 0) {
        entryTimer -= frameTime;
        if (!(entryTimer > 0.0f)) {
            statusRequests[local].sendEntry = 1;
            entryTimer = kEntrySeconds;
        }
    }
    while (events.hasPendingEvents) sendEvents();
    // An emblem chunk goes out once a period beside the actor states, never in their place:
    // any peer may ask for the emblem again at any time, and one that kept asking would keep
    // this station's mechs silent until the others let them go.
    bool emblemSent = false;
    bool stateSent = false;
    const bool due = sendTimer > kSendPeriod;
    for (int slot = 0; slot < Stage::kPlayerCount; ++slot) {
        if (statusRequests[slot].sendStatus) sendStatusBy(slot);
        if (statusRequests[slot].sendEntry) sendPlayerEntryBy(slot);
        if (!pnIsPeerActive(slot)) continue;
        if (due && !emblemSent && stage.actorType[local].emblemSendPosition < ActorType::kEmblemPixelCount) {
            sendEmblemBy(local);
            emblemSent = true;
        }
        if (!stage.isActorUsedBy(slot)) continue;
        const Actor& a = stage.actorPool[slot];
        if (a.ownerSlot != local) continue;
        if (sendTimer > kSendPeriod || a.firedThisFrame || a.noticeClock == 0.0f) {
            sendActorStateBy(slot);
            sendTimer = -frameTime;
            stateSent = true;
        }
    }
    if (emblemSent && !stateSent) sendTimer = -frameTime;
    sendTimer += frameTime;
}

void Console::processChat() {
    const int local = localPlayerIndex;
    if (!isPlayerSlot(local)) return;
    Actor& a = stage.actorPool[local];
    if (chatMode == 0) {
        if (commands.talk || commands.teamTalk) {
            chatMode = commands.talk ? 1 : 2;
            openGameTextEntry(0, 0, kChatLength);
            a.chatIndicator = chatMode;  // the others see who is typing, and to whom
        }
        return;
    }
    if (textEntryActive) return;
    const int team = chatMode == 2 ? localTeam : -1;
    const bool toAll = chatMode == 1;
    chatMode = 0;
    closeGameTextEntry();
    if (gameTextLine[0] != '\0') {
        // Cheat phrases only count in single play; elsewhere the line is plain chat.
        const int cheat = toAll && playKind == 0 ? checkCheatPhraseBy(local, gameTextLine) : -1;
        if (cheat >= 0) {
            announceCheatBy(local, cheat);
        } else {
            char macro[kChatMacroSize + 1] = {};
            const int expanded = expandChatMacroBy(gameTextLine, macro);
            const char* text = expanded == 0 ? gameTextLine : (expanded == 1 ? macro : nullptr);
            if (text) {
                showChatBy(local, text, team);
                queueChatEventBy(local, text, team);
            }
        }
    }
    a.chatIndicator = 0;
}

void Console::checkNetworkHealth() {
    if (!gameEnded && !pnIsSendEnabled()) {
        noSendTimer += frameTime;
        if (noSendTimer > kNoSendSeconds) {
            std::fprintf(stderr, "join: the host gave this station no slot within %.0f s of battle; the game ends\n",
                         static_cast<double>(kNoSendSeconds));
            announceConnectionLost();
            gameEnded = 1;
            leaveTimer = kLeaveSeconds;
            stopMusic();
        }
    }
    // Only this station's own link to the session ends its game: a sender whose records gap
    // of themselves costs its own link (the host drops it), never the others' battle.
    if (!gameEnded && pnIsLinkUnstable()) {
        pnResetGapCount();
        announceUnstableNetwork();
        gameEnded = 1;
        leaveTimer = kLeaveSeconds;
        stopMusic();
    }
    if (pnGapCount() > 0) {
        pnResetGapCount();
        gapIndicatorTimer = kGapSignSeconds;
    } else {
        gapIndicatorTimer -= frameTime;
        if (gapIndicatorTimer < 0.0f) gapIndicatorTimer = 0.0f;
    }
}
