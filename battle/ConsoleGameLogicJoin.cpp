// Who plays and where: a joining station takes its slot, the player joins the battle (choosing
// a team where the game has teams) and is placed at a start point; the computer mechs of a
// mission come back when they fall.
#include <cstdio>

#include "battle/BattleTimes.h"
#include "engine/MathFunction.h"
#include "net/PacketChannel.h"
#include "world/Console.h"

namespace {
constexpr float kPlayerKeepOut = 5.0f;    // no living mech within this many of its radii
constexpr float kComputerKeepOut = 2.0f;

bool isPlayerSlot(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }

// The colours of the five team slots (red, blue, green, white, black), both zones.
struct TeamColour {
    float hue, saturation, value;
};
constexpr TeamColour kTeamColours[Console::kTeamSlotCount] = {
    {0.0f, 1.0f, 1.0f}, {240.0f, 1.0f, 1.0f}, {120.0f, 1.0f, 1.0f}, {0.0f, -1.0f, 1.0f}, {0.0f, -1.0f, 0.0f}};
constexpr TeamColour kTeamSecondZone{0.0f, -1.0f, 0.999f};

void paintInTeamColours(Stage& stage, int type, int teamSlot) {
    if (teamSlot < 0 || teamSlot >= Console::kTeamSlotCount) return;
    const TeamColour& c = kTeamColours[teamSlot];
    for (int part = 0; part < 5; ++part)
        stage.setActorTypeColorBy(type, part, c.hue, c.saturation, c.value, kTeamSecondZone.hue,
                                  kTeamSecondZone.saturation, kTeamSecondZone.value);
}
}  // namespace

void Console::takePlayerSlot() {
    if (localPlayerIndex != -1 || !pnIsSendEnabled()) return;
    const int slot = pnGetMySlot();
    if (!isPlayerSlot(slot)) return;
    stage.loadActorComponentInfoFrom("Data/Component.dat");
    localPlayerIndex = slot;
    stage.resetActorBy(slot);
    stage.setActorTypeNameBy(slot, localPlayerName);
    Actor& a = stage.actorPool[slot];
    std::snprintf(a.name, sizeof a.name, "%s", localPlayerName);
    a.actorType = slot;
    announceConnectedBy(slot);
    queueConnectedEventBy(slot, stage.actorType[slot].name);
    sendEvents();  // the others learn of this station at once
}

void Console::processJoining() {
    if (!isPlayerSlot(localPlayerIndex) || stage.isActorUsedBy(localPlayerIndex) || resultPhase) return;
    // A network player's emblem must have gone out whole first; a single player's is complete.
    // Only the first round counts: the others may ask for it again at any time.
    const ActorType& own = stage.actorType[localPlayerIndex];
    if (own.emblemSendPosition != ActorType::kEmblemPixelCount && !own.isEmblemSentWhole) return;
    if (!commands.firePressed && !joinRequested) return;
    if (!stage.isTeamGame || (localTeam >= 0 && findTeamSlotBy(localTeam) >= 0)) {
        if (localTeam < 0) {
            // Without teams every player is a team of its own.
            setLocalPlayerTeamBy(localPlayerIndex);
            announceJoinBy(localPlayerIndex, localTeam);
            queueJoinTeamEventBy(localPlayerIndex, localTeam, localPlayerName);
        }
        spawnRequested = 1;
    } else {
        openTeamPage();  // a team game without a valid team
    }
    joinRequested = 0;
}

int Console::chooseStartPointBy(float radiusFactor) {
    const int count = stage.numOfMultiPlayStartPoint;
    if (count <= 0 || count > kMultiPlayStartCapacity) return -1;
    const int first = static_cast<int>(drawRandom() % static_cast<uint32_t>(count));
    int point = first;
    for (int tries = 0; tries < count + 1; ++tries) {
        const Vector3& at = stage.multiPlayStartPoint[point].position;
        bool taken = false;
        for (int slot = 0; slot < stage.actorPool.count && !taken; ++slot) {
            const Actor& a = stage.actorPool[slot];
            if (!stage.isActorUsedBy(slot) || !a.isAlive()) continue;
            const float keepOut = radiusFactor * a.radius;
            const Vector3 d = a.current.position - at;
            taken = dotProduct(d, d) < keepOut * keepOut;
        }
        if (!taken) return point;
        point = (point + 1) % count;
    }
    // Every point is taken: the tries ended one step past the random first choice.
    return point;
}

void Console::placeLocalActor() {
    const int slot = localPlayerIndex;
    if (!isPlayerSlot(slot)) {
        spawnRequested = 0;
        return;
    }
    if (!isLocalActorTypeSet) {
        stage.setActorTypeBy(slot, localPlayerName, localCharacterIndex, localTeam, localPartIndex[0],
                             localPartIndex[1], localPartIndex[2], localPartIndex[3], localPartIndex[4],
                             localItemIndex[0], localItemIndex[1], localItemIndex[2], localItemIndex[3],
                             localItemIndex[4], localItemIndex[5]);
        isLocalActorTypeSet = 1;
    }
    Actor& a = stage.actorPool[slot];
    if (stage.isTeamGame) {
        paintInTeamColours(stage, slot, getTeamSlotBy(localTeam));
    } else if (!a.hasEntered) {
        for (int part = 0; part < 5; ++part)
            stage.setActorTypeColorBy(slot, part, localPaintHue[2 * part], localPaintSaturation[2 * part],
                                      localPaintValue[2 * part], localPaintHue[2 * part + 1],
                                      localPaintSaturation[2 * part + 1], localPaintValue[2 * part + 1]);
    }

    const int point = chooseStartPointBy(kPlayerKeepOut);
    const StartPoint& start = point >= 0 ? stage.multiPlayStartPoint[point] : stage.startPoint;
    stage.addLocalActorBy(slot, -1, slot, ActorInit{slot, 0, start.position, start.pitch, start.yaw});
    if (isRecording) statusRequests[slot].sendEntry = 1;  // the recording holds the entry

    isLocalActorPlaced = 1;
    setCenterMessageBy("PREPARE THE BATTLE");
    countdownTimer = kStartCountdownSeconds;
    countdownShown = -1;
    electKing();
    commands.cameraReset = 1;
    spawnRequested = 0;
}

void Console::processMissionRespawns() {
    if (playKind != 0 || resultPhase || !isPlayerSlot(localPlayerIndex)) return;
    if (!stage.actorPool[localPlayerIndex].hasEntered) return;
    const int records = stage.numOfActorSpawnInfo < kActorSpawnCapacity ? stage.numOfActorSpawnInfo : kActorSpawnCapacity;
    for (int i = 0; i < records && i < Stage::kActorCount; ++i) {
        const ActorSpawnInfo& record = stage.actorSpawnInfo[i];
        // The player's own slot is never a computer's, whatever the stage file says.
        if (record.missionFlag != 1 || i == localPlayerIndex) continue;
        if (stage.isActorUsedBy(i) && stage.actorPool[i].lifeState != LIFE_DEAD) continue;
        if (stage.isTeamGame && record.actorType >= 0 && record.actorType < Stage::kActorTypeCount)
            paintInTeamColours(stage, record.actorType, getTeamSlotBy(stage.actorType[record.actorType].team));
        ActorSpawnInfo copy = record;
        const int point = chooseStartPointBy(kComputerKeepOut);
        copy.position = point >= 0 ? stage.multiPlayStartPoint[point].position : stage.startPoint.position;
        stage.spawnActorBy(i, copy);
    }
}
