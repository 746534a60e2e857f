/*
 * Puts player data and play data back to their empty values. resetPlayers empties the player
 * indexes, team frags, actor types and actors; resetPlayState clears what belongs to one play,
 * such as objects, bullets, camera and clock, and does not itself touch scores or teams.
 * clearPlayerSetups also empties the parts and items of each actor type. Indexes are emptied to
 * -1, because 0 is a valid index.
 */
#include <cstring>

#include "world/Stage.h"

namespace {
// The six player indexes, -1 each, and the player list marked as changed.
void clearPlayerIndexes(Stage& s) {
    s.localActorIndex = s.cameraActorIndex = s.silentActorIndex = -1;
    s.lastKilledActorIndex = s.suspendedActorIndex = s.spareActorIndex = -1;
    s.isPlayerListChanged = 1;
}

// Frags, deaths and the five counters after them.
void clearSevenScores(Actor& a) {
    a.frags = a.deaths = a.points = 0;
    a.reportedFrags = a.reportedDeaths = a.reportedPoints = 0;
    a.playSeconds = 0;
}
}  // namespace

void Stage::clearTeamFrags() {
    for (int32_t& frags : teamFragCount) frags = 0;
}

// The lock times lie outside the pool in an array with the same indexes, so they are cleared along
// with it; otherwise a new actor would inherit the lock on the old one.
void Stage::resetActorPool() {
    actorPool.clear();
    for (int i = 0; i < kActorCount; ++i) {
        Actor& a = actorPool[i];
        a.actorType = -1;
        a.lifeState = 0;
        lockTime[i] = 0.0f;
    }
}

void Stage::resetPlayers() {
    clearPlayerIndexes(*this);
    clearTeamFrags();
    resetActorTypes();
    resetActorPool();
    // Runs over all slots, used or not, and after resetActorPool, so the pool's own clearing
    // cannot undo these values.
    for (int i = 0; i < kActorCount; ++i) resetActorBy(i);
    for (int i = 0; i < kPlayerCount; ++i) forgetShotsBy(i);
}

void Stage::resetActorBy(int actor) {
    if (actor < 0 || actor >= kActorCount) return;
    Actor& a = actorPool[actor];
    a.name[0] = '\0';
    a.actorType = -1;
    a.character = 0;
    a.team = -1;
    a.hasEntered = a.level = a.shownLevel = 0;
    clearSevenScores(a);
    a.playFraction = 0.0f;
    a.lifeState = 0;
    a.lastDamageKind = 0;
    a.isBigHead = a.isKing = a.isCommander = 0;
}

void Stage::resetPlayState() {
    clearDynamicLight();
    for (float& t : lockTime) t = 0.0f;
    actorValueCount = 0;
    clearObjects();
    clearBullets();
    clearEffects();
    cameraEye = {0.0f, 0.0f, 0.0f};
    cameraDirection = {0.0f, 0.0f, -1.0f};
    cameraUp = {0.0f, 1.0f, 0.0f};
    cameraPreviousEye = {0.0f, 0.0f, 0.0f};
    cameraViewMatrix = Matrix4::identity;
    cameraPreviousViewMatrix = Matrix4::identity;
    numOfActorSpawnInfo = 0;
    numOfMultiPlayStartPoint = 0;
    numOfItemPoint = 0;
    lastTakenItemPoint = -1;
    std::memset(itemPointsNeared, 0, sizeof itemPointsNeared);
    // processObjectBy adds the mission time and its fraction, so both must return to 0 together or
    // looping objects would start out of step.
    missionTime = 0;
    missionTimeFraction = 0.0f;
    missionClockFlag = 0;
    statusLine[0] = '\0';
    kingActorIndex = -1;
    for (int32_t& commander : teamCommanderIndex) commander = -1;
    clearMissionMessages();
    stopScene();
    for (int32_t& pending : isSpawnPending) pending = 0;  // a spawn waiting for the last play's player
    setCollisionBounds();
    for (int32_t& v : hudTable) v = -1;
}

void Stage::clearPlayerSetups() {
    clearPlayerIndexes(*this);
    clearTeamFrags();
    for (ActorType& t : actorType) {
        t.isUsed = 0;
        t.team = -1;
        for (auto& n : t.partName) n[0] = '\0';
        for (auto& n : t.itemName) n[0] = '\0';
        // Names and indexes are emptied together, so no index is left pointing at a part or item
        // whose name is gone.
        for (int32_t& i : t.partIndex) i = -1;
        for (int32_t& i : t.itemIndex) i = -1;
        std::memset(t.paintHue, 0, sizeof t.paintHue);
        std::memset(t.paintSaturation, 0, sizeof t.paintSaturation);
        std::memset(t.paintValue, 0, sizeof t.paintValue);
    }
    numOfActorType = 0;
    resetActorPool();
    // Apart from clearing the pool, resetActorPool writes only type, life state and lock time, so
    // team, scores and roles are set here.
    for (Actor& a : actorPool.records) {
        a.team = -1;
        clearSevenScores(a);
        a.lifeState = 0;
        a.isBigHead = a.isKing = a.isCommander = 0;
    }
}
