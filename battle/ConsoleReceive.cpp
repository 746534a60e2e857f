// The receiver of the battle messages: the common steps, and the actor state, status and player
// entry messages. Every field a peer sends is checked before it is used: a station speaks only
// for its own player slot (never for this station's), the game itself is the host's (slot 0),
// and a message with a field out of range changes nothing. A station is believed about its own
// mech only: the scores here are the falls this station credits, and what it asks of this
// station is charged to it (ConsoleReceiveAsks.cpp).
#include <cstring>

#include "battle/BattleMessage.h"
#include "battle/BattleRules.h"
#include "shell/CharacterProfiles.h"
#include "shell/MapInfo.h"
#include "world/Console.h"
#include "world/GameSettings.h"

namespace {

constexpr float kStateDeadline = 10.0f;  // a mech whose station falls silent goes after this
constexpr float kHitClockSeconds = 0.5f;
constexpr int kLastCharacter = 8;
constexpr int kLowestLevel = 1;
constexpr int kHighestLevel = 20;
constexpr int kLastGameType = 14;
constexpr int32_t kSwitchAfterSeconds = 30;  // a host map other than ours restarts loading after this

bool isMapOrNone(int map) { return map >= -1 && map < mapCount; }
bool isGameTypeOrNone(int type) { return type >= -1 && type <= kLastGameType; }

}  // namespace

void Console::receiveBattleMessageBy(int sender, int length, const uint8_t* message) {
    if (length != kBattleMessageSize || !message) return;
    if (isRecording) appendAutoPlayRecordBy(sender, length, message);
    // Only a player slot sends; a record from anywhere else is nobody's.
    if (!isPlayerSlot(sender)) return;
    BattleMessage m;
    std::memcpy(m.bytes, message, sizeof m.bytes);
    // While loading only the host's status counts: it names the stage.
    if (mode == 1 && m.type() != BMSG_STATUS) return;
    switch (m.type()) {
    case BMSG_ACTOR_STATE: receiveActorStateBy(sender, m); break;
    case BMSG_STATUS: receiveStatusBy(sender, m); break;
    case BMSG_PLAYER_ENTRY: receivePlayerEntryBy(sender, m); break;
    case BMSG_SERVER_END:
    case BMSG_FRAG_LIMIT:
    case BMSG_TIME_LIMIT:
    case BMSG_COUNTDOWN: receiveGameEventBy(sender, m); break;
    case BMSG_CHEAT:
    case BMSG_CHAT:
    case BMSG_CONNECTED:
    case BMSG_LEFT:
    case BMSG_JOIN_TEAM:
    case BMSG_CHANGE_TEAM: receivePlayerEventBy(sender, m); break;
    case BMSG_EMBLEM: receiveEmblemBy(sender, m); break;
    case BMSG_ITEM_TIMERS: receiveItemTimersBy(sender, m); break;
    default: break;
    }
}

void Console::receiveActorStateBy(int sender, const BattleMessage& message) {
    const ActorStateFields f = readActorState(message);
    const int s = f.actor;
    if (!speaksFor(*this, sender, s)) return;
    const bool hit = (f.hitReport & kHitReported) != 0;
    if (hit && f.hitWeapon != kHitWithoutWeapon && f.hitWeapon >= stage.actorItemInfo.count) return;

    const Vector3 position{positionOf(f.x), positionOf(f.y), positionOf(f.z)};
    const float yaw = angleOf(f.yaw);
    const float pitch = angleOf(f.pitch);
    if (!stage.actorType[s].isUsed) {
        // A player we do not know yet: our next status asks it for its set-up, at once while
        // its budget for that lasts.
        if (isPlayerSlot(localPlayerIndex) && spendAskBy(s, ASK_STATUS))
            statusRequests[localPlayerIndex].sendStatus = 1;
        statusRequests[s].askEntry = 1;
        return;
    }
    Actor& a = stage.actorPool[s];
    // Another parity of the spawn count: the mech was spawned anew there. A new mech is built
    // here only as often as an honest station's falls and warps come; the record waits else.
    const bool respawned = (f.flags & ACTOR_ODD_SERIAL) != (a.flags & ACTOR_ODD_SERIAL);
    if (f.isAlive && (respawned || !stage.isActorUsedBy(s)) && !spendAskBy(s, ASK_LIFE)) return;
    if (respawned) {
        // A fall reported in the same frame is scored before its mech makes way, so that the
        // score does not hang on how the records fell into frames here.
        stage.processDestructionBy(s);
        stage.removeActorBy(s);
    }
    if (!stage.isActorUsedBy(s) && f.isAlive) {
        stage.addActorBy(s, -1, sender, ActorInit{s, 0, position, pitch, yaw});
        electKing();
    }

    a.networkFire = 1;
    a.deadline = a.age + kStateDeadline;
    a.flags = f.flags;
    if (f.weaponField == 6) {
        a.chatIndicator = 1;
    } else if (f.weaponField == 7) {
        a.chatIndicator = 2;
    } else {
        a.chatIndicator = 0;
        stage.selectWeaponBy(s, f.weaponField);
    }
    a.network = ActorNetworkState{position,          pitch,
                                  yaw,               speedOf(f.speed[0]),
                                  speedOf(f.speed[1]), blendOf(f.blend[0]),
                                  thirdAngleOf(f.thirdAngle), blendOf(f.blend[1])};

    if (hit) {
        a.lastAttacker = f.hitReport & 15;
        a.lastDamageValue = f.hitWeapon == kHitWithoutWeapon ? -1 : f.hitWeapon;
        if ((f.hitReport & kHitDestroyed) && a.armor > 0) a.armor = 0;
        a.hitClock = kHitClockSeconds;
    } else if (!f.isAlive && a.armor > 0) {
        a.armor = 0;
        a.hitClock = kHitClockSeconds;
    }

    for (int k = 0; k < kGuidedRecordCount; ++k) {
        const GuidedRecord& g = f.guided[k];
        NetworkShot& shot = a.networkShot[k];
        const bool atActor = (g.flags & GUIDED_AT_ACTOR) != 0;
        // What the record names must exist here: an actor of the pool, or a plane of this
        // stage's collision volume (0 for none).
        const bool named = atActor ? g.target < Stage::kActorCount : g.target <= stage.collisionVolume.planes.used;
        if (!(g.flags & GUIDED_ACTIVE) || a.team < 0 || !named) {
            shot.isActive = 0;
            continue;
        }
        // The shots its own records show are what a fall it claims to have caused is judged
        // by: one fired now (or first seen, its fired record lost), or one still flying.
        const bool fired = (g.flags & GUIDED_FIRED) || !shot.isActive;
        stage.noteShotBy(s, fired ? a.weaponItemIndex : a.shotRecord[k].item, fired);
        shot.isActive = 1;
        shot.isFired = (g.flags & GUIDED_FIRED) ? 1 : 0;
        shot.hitActor = atActor ? g.target : -1;
        shot.hitPlaneIndex = atActor ? -1 : static_cast<int32_t>(g.target) - 1;
        shot.isEnded = (g.flags & GUIDED_ARRIVED) ? 1 : 0;
        shot.endPoint = Vector3{positionOf(g.x), positionOf(g.y), positionOf(g.z)};
    }
}

void Console::receiveStatusBy(int sender, const BattleMessage& message) {
    const StatusFields f = readStatus(message);
    const int p = f.slot;
    if (!speaksFor(*this, sender, p)) return;
    if (!isMapOrNone(f.map) || !isMapOrNone(f.nextMap) || !isGameTypeOrNone(f.gameType) ||
        !isGameTypeOrNone(f.nextGameType))
        return;
    // A map is always sent with its game type.
    if (f.map >= 0 && f.gameType < 0) return;
    if (!isClockSeconds(f.missionTime) || !isClockFraction(f.missionFraction) || !isClockSeconds(f.playSeconds) ||
        !isPlayTimeFraction(f.playFraction))
        return;

    if (p == 0) {
        stage.missionTime = f.missionTime;
        stage.missionTimeFraction = f.missionFraction;
        if (f.map >= 0) {
            // A replay stays on the map its header named.
            if (f.map != gameSettings.map && playKind != 3 &&
                (gameSettings.map < 0 || isWaitingForStageInfo || f.missionTime > kSwitchAfterSeconds)) {
                // The host plays another map: load it.
                gameSettings.map = f.map;
                nextMapIndex = f.nextMap;
                nextGameType = f.nextGameType;
                setStageNameBy(mapInfo[f.map].name);
                mode = 1;
                modeFrameCount = 0;
                stage.setGameTypeBy(f.gameType);
                isWaitingForStageInfo = 0;
                return;
            }
            nextMapIndex = f.nextMap;
            nextGameType = f.nextGameType;
        }
    }

    Actor& a = stage.actorPool[p];
    a.playSeconds = f.playSeconds;
    a.playFraction = f.playFraction;
    // What it asks of this station is charged to it.
    if (isPlayerSlot(localPlayerIndex)) {
        const uint32_t bit = 1u << localPlayerIndex;
        if ((f.askEntryMask & bit) && spendAskBy(p, ASK_ENTRY)) statusRequests[localPlayerIndex].sendEntry = 1;
        if ((f.askEmblemMask & bit) && spendAskBy(p, ASK_EMBLEM)) resendLocalEmblem();
    }
    // Its frags and deaths are not its to say: they are what falls this station credited. A
    // replay, which may begin halfway through a battle, shows the scores its recording heard.
    if (playKind == 3) {
        if (a.frags != f.frags || a.deaths != f.deaths) stage.isPlayerListChanged = 1;
        a.frags = f.frags;
        a.deaths = f.deaths;
    }
    if (p == 0) {
        stage.teamFragCount[0] = f.teamFrags[0];
        stage.teamFragCount[1] = f.teamFrags[1];
    }
    if (playKind != 3) stage.takeReportedItemBy(p, f.takenItemPoint);
}

void Console::receivePlayerEntryBy(int sender, const BattleMessage& message) {
    PlayerEntryFields f;
    if (!readPlayerEntry(message, f)) return;
    const int s = f.slot;
    if (!speaksFor(*this, sender, s)) return;
    if (f.character < 0 || f.character > kLastCharacter || f.level < kLowestLevel || f.level > kHighestLevel ||
        !isTeamOrNone(*this, f.team))
        return;
    for (int part = 0; part < 5; ++part)
        if (!stage.isComponentIndexValidBy(part, f.part[part] - 1)) return;
    for (int slot = 0; slot < 6; ++slot)
        if (!stage.isComponentIndexValidBy(5, f.item[slot] - 1)) return;

    Actor& a = stage.actorPool[s];
    ActorType& type = stage.actorType[s];
    a.actorType = s;
    stage.setActorTypeNameBy(s, f.name);
    stage.setActorTypeCharacterBy(s, f.character);
    if (type.team != f.team) stage.isPlayerListChanged = 1;
    stage.setActorTypeTeamBy(s, f.team);
    for (int part = 0; part < 5; ++part) stage.setActorTypePartBy(s, part, f.part[part] - 1);
    // The same item again would rebuild the weapon model for nothing.
    for (int slot = 0; slot < 6; ++slot)
        if (type.itemIndex[slot] != f.item[slot] - 1) stage.setActorTypeItemInfoBy(s, slot, f.item[slot] - 1);
    a.level = f.level;
    std::snprintf(a.name, sizeof a.name, "%s", f.name);
    a.shownLevel = a.level;
    for (int part = 0; part < 5; ++part) {
        const int z0 = part * 2;
        const int z1 = z0 + 1;
        stage.setActorTypePackedColorBy(s, part, static_cast<int8_t>(f.hue[z0]), static_cast<int8_t>(f.saturation[z0]),
                                        static_cast<int8_t>(f.value[z0]), static_cast<int8_t>(f.hue[z1]),
                                        static_cast<int8_t>(f.saturation[z1]), static_cast<int8_t>(f.value[z1]));
    }
    // A spectator's set-up is known but not in play: no mech of it stays, and none comes back
    // from a late state until its entry names a team again.
    if (type.team >= 0) {
        stage.useActorTypeBy(s);
    } else {
        type.isUsed = 0;
        stage.removeActorBy(s);
    }
}
