// The battle messages this station sends: its status, player entry, actor states, emblem
// chunks and, on the host, the item timers. Each leaves through sendBattleMessage.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/BattleMessage.h"
#include "battle/BattleRules.h"
#include "net/PacketChannel.h"
#include "world/Console.h"

namespace {

// The receiver multiplies each value by a step of the same size, so the two constants have to
// change together.
constexpr float kItemTimerStep = 10.0f;
// Caps what a receiver can set at 15 steps, or 150 seconds.
constexpr int kItemTimerMax = 15;

// A component or item index as its byte: index + 1, 0 for none (or one the byte cannot hold).
uint8_t indexByte(int32_t index) { return index >= 0 && index < 255 ? static_cast<uint8_t>(index + 1) : 0; }

// Out-of-range counts stick at the limit instead of wrapping: 40000 goes out as 32767, where a
// bare cast would give -25536.
int16_t narrowed(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }
int8_t narrowedByte(int32_t v) { return static_cast<int8_t>(std::clamp<int32_t>(v, INT8_MIN, INT8_MAX)); }

}  // namespace

// The send functions below all end here, so the replay check, the count and the recording apply to
// each kind of message alike.
void Console::sendBattleMessage(BattleMessage& message) {
    if (playKind == 3) return;  // a replay's messages are the file's, never sent
    pnSendPacketData(kBattleMessageSize, message.bytes);
    ++sentMessageCount;
    // Recorded as this station's also when the channel could not send it.
    if (isRecording) appendAutoPlayRecordBy(localPlayerIndex, kBattleMessageSize, message.bytes);
}

// Sends nothing unless sendStatus was raised for the slot, and lowers it again, so several
// requests before one call cost a single message.
void Console::sendStatusBy(int slot) {
    if (!isPlayerSlot(slot) || !statusRequests[slot].sendStatus) return;
    StatusFields f;
    f.slot = static_cast<uint8_t>(slot);
    // The cycle entry goes out only while its index is valid and no result countdown is running;
    // otherwise all five map and game type fields are -1.
    const bool cycle = mapCycleCount >= 1 && !(resultTimer > 0.0f) && mapCycleIndex >= 0 && mapCycleIndex < kMapCycleSize;
    if (cycle) {
        const MapCycleEntry& entry = mapCycle[mapCycleIndex];
        f.map = narrowedByte(entry.map);
        f.nextMap = narrowedByte(nextMapIndex);
        f.gameType = narrowedByte(entry.gameType);
        f.nextGameType = narrowedByte(nextGameType);
        f.stageMap = narrowed(stage.mapNumber);
    } else {
        f.map = f.nextMap = f.gameType = f.nextGameType = -1;
        f.stageMap = -1;
    }
    f.missionTime = stage.missionTime;
    f.missionFraction = stage.missionTimeFraction;
    const Actor& a = stage.actorPool[slot];
    f.playSeconds = a.playSeconds;
    f.playFraction = a.playFraction;
    // Asks go only to peers that are there to hear them; the others wait for a later status.
    for (int n = 0; n < Stage::kPlayerCount; ++n) {
        if (!pnIsPeerActive(n)) continue;
        StatusRequest& r = statusRequests[n];
        if (r.askEntry) {
            // Lowered as its bit goes into the message, so one request asks once. Bit n stands for
            // slot n: entries wanted from slots 1 and 3 give a mask of 2 + 8 = 10.
            r.askEntry = 0;
            f.askEntryMask |= 1u << n;
        }
        if (r.askEmblem) {
            r.askEmblem = 0;
            f.askEmblemMask |= 1u << n;
        }
    }
    f.frags = narrowed(a.frags);
    f.deaths = narrowed(a.deaths);
    f.teamFrags[0] = narrowed(stage.teamFragCount[0]);
    f.teamFrags[1] = narrowed(stage.teamFragCount[1]);
    f.takenItemPoint = narrowed(stage.lastTakenItemPoint);
    // Cleared once copied, so a taken item is reported in one status and not again in the next.
    stage.lastTakenItemPoint = -1;
    statusRequests[slot].sendStatus = 0;
    BattleMessage m;
    writeStatus(f, m);
    sendBattleMessage(m);
}

void Console::sendPlayerEntryBy(int slot) {
    if (!isPlayerSlot(slot) || !statusRequests[slot].sendEntry) return;
    const ActorType& type = stage.actorType[slot];
    PlayerEntryFields f;
    // Copies a fixed length, so a name that fills it brings no terminator; the next line adds one.
    std::memcpy(f.name, type.name, kMessageNameLength);
    f.name[kMessageNameLength] = '\0';
    f.character = narrowedByte(type.characterIndex);
    f.team = narrowedByte(type.team);
    f.level = narrowedByte(stage.actorPool[slot].level);
    f.slot = static_cast<uint8_t>(slot);
    // Index 0 travels as 1, which keeps 0 free to mean no part.
    for (int part = 0; part < 5; ++part) f.part[part] = indexByte(type.partIndex[part]);
    for (int item = 0; item < 6; ++item) f.item[item] = indexByte(type.itemIndex[item]);
    for (int i = 0; i < 10; ++i) {
        f.hue[i] = static_cast<uint8_t>(type.paintHue[i]);
        f.saturation[i] = static_cast<uint8_t>(type.paintSaturation[i]);
        f.value[i] = static_cast<uint8_t>(type.paintValue[i]);
    }
    statusRequests[slot].sendEntry = 0;
    BattleMessage m;
    writePlayerEntry(f, m);
    sendBattleMessage(m);
}

// Unlike the status and entry, this needs no request: each call for a player slot sends. It also
// uses up the pending hit and the fired marks, so a second call in a row would not repeat them.
void Console::sendActorStateBy(int actor) {
    if (!isPlayerSlot(actor)) return;
    Actor& a = stage.actorPool[actor];
    ActorStateFields f;
    f.flags = static_cast<uint16_t>(a.flags);
    f.actor = static_cast<uint8_t>(actor);
    f.isAlive = a.lifeState == LIFE_ALIVE ? 1 : 0;
    // The chat states share the weapon's field, using 6 and 7 because real slots end at 5. While
    // one shows, the weapon slot is not sent.
    if (a.chatIndicator == 1)
        f.weaponField = 6;
    else if (a.chatIndicator == 2)
        f.weaponField = 7;
    else
        f.weaponField = static_cast<uint8_t>(a.weaponSlot >= 0 && a.weaponSlot < 6 ? a.weaponSlot : 0);
    const ActorState& s = a.next;
    f.x = positionField(s.position.x);
    f.y = positionField(s.position.y);
    f.z = positionField(s.position.z);
    f.yaw = angleField(s.yaw);
    f.pitch = angleField(s.pitch);
    f.speed[0] = speedField(s.forwardFactor);
    f.speed[1] = speedField(s.sideFactor);
    f.blend[0] = blendField(s.climbFactor);
    f.blend[1] = blendField(s.boostFactor);
    f.thirdAngle = angleField(s.bodyLean);
    if (a.hasHitEvent == 1) {
        // A hit by nothing that names a player counts as the actor's own.
        const int attacker = isPlayerSlot(a.lastAttacker) ? a.lastAttacker : actor;
        // Flags and attacker share a byte, so the flag bits must stay clear of slot numbers. With
        // armor at 0 and slot 3 attacking, it holds both flags and 3.
        f.hitReport = static_cast<uint8_t>((a.armor > 0 ? kHitReported : kHitReported | kHitDestroyed) | attacker);
        f.hitWeapon = static_cast<uint8_t>(a.lastDamageValue);
        a.hasHitEvent = 0;
    }
    for (int k = 0; k < kGuidedRecordCount; ++k) {
        const int id = a.shotBullet[k];
        if (id < 0) continue;
        // The range test comes first, so the pool is never asked about an id outside it.
        if (id >= Stage::kBulletCount || !stage.bulletPool.isUsed(id)) {
            a.shotBullet[k] = -1;  // gone: the record stays empty
            continue;
        }
        const BulletInfo& b = stage.bulletPool[id];
        GuidedRecord& g = f.guided[k];
        g.flags = GUIDED_ACTIVE;
        if (a.networkShot[k].isFired == 1) {
            g.flags |= GUIDED_FIRED;
            a.networkShot[k].isFired = 0;
        }
        // The target's meaning hangs on GUIDED_AT_ACTOR: actor 4 is sent as 4, but plane 4 as 5,
        // since 0 means no plane.
        if (b.hitActor >= 0) {
            g.flags |= GUIDED_AT_ACTOR;
            g.target = static_cast<uint16_t>(b.hitActor);
        } else {
            const int32_t plane = stage.collisionVolume.indexOf(b.hitPlane);
            g.target = plane >= 0 && plane < UINT16_MAX ? static_cast<uint16_t>(plane + 1) : 0;
        }
        const bool arrived = b.age > b.flightTime;
        if (arrived) g.flags |= GUIDED_ARRIVED;
        // The end point is used only for a shot that has arrived at a plane; one aimed at an
        // actor, or still flying, gives its head.
        const Vector3& at = arrived && b.hitPlane ? b.endPoint : b.head;
        g.x = positionField(at.x);
        g.y = positionField(at.y);
        g.z = positionField(at.z);
    }
    BattleMessage m;
    writeActorState(f, m);
    sendBattleMessage(m);
}

// Each call sends one chunk and moves emblemSendPosition on, so a whole emblem takes repeated
// calls. With no emblem, or the round finished, the message carries -1, which the receiver accepts
// without storing pixels.
void Console::sendEmblemBy(int slot) {
    if (!isPlayerSlot(slot)) return;
    ActorType& type = stage.actorType[slot];
    EmblemFields f;
    f.slot = static_cast<uint8_t>(slot);
    const int first = type.emblemSendPosition;
    if ((type.hasEmblem || type.isEmblemChanged) && first >= 0 && first <= kEmblemLastChunk) {
        f.firstPixel = static_cast<int16_t>(first);
        // Only colour is sent; the receiver works out alpha itself, making black transparent.
        for (int i = 0; i < kEmblemChunkPixels; ++i)
            for (int c = 0; c < 3; ++c) f.rgb[i][c] = type.emblem[(first + i) * 4 + c];
        type.emblemSendPosition = first + kEmblemChunkPixels;
    } else {
        f.firstPixel = -1;
        type.emblemSendPosition = ActorType::kEmblemPixelCount;  // nothing more to send
    }
    // Also reached after a -1 message, so a resend that became due is picked up there too.
    if (type.emblemSendPosition >= ActorType::kEmblemPixelCount) {
        type.isEmblemSentWhole = 1;
        // Asked again while this round went out: the asker gets a whole round of its own.
        if (type.isEmblemResendDue) {
            type.isEmblemResendDue = 0;
            type.emblemSendPosition = 0;
        }
    }
    BattleMessage m;
    writeEmblem(f, m);
    sendBattleMessage(m);
}

void Console::sendItemTimers() {
    ItemTimerFields f;
    for (int i = 0; i < stage.numOfItemPoint && i < kItemTimerPoints; ++i) {
        const ItemPoint& point = stage.itemPoint[i];
        // Points passed over here get no timer. A taken one sends at least 1, because the receiver
        // reads 0 as present.
        if (point.type < 0 || point.state != kItemTaken) continue;
        // A timer that is not finite counts as 0, as converting it to int would be undefined.
        const float clock = std::isfinite(point.timer) ? std::max(point.timer, 0.0f) : 0.0f;
        // The inner limit of 100 keeps a huge timer within int before the cast. 37 seconds gives 3
        // + 1 = 4, which the receiver turns into 40; 200 seconds gives 21, cut to 15. Below the
        // cap the receiver's wait is thus never shorter than the host's, and at most one step
        // longer.
        f.value[i] = static_cast<uint8_t>(std::min(static_cast<int>(std::min(clock / kItemTimerStep, 100.0f)) + 1,
                                                   kItemTimerMax));
    }
    BattleMessage m;
    writeItemTimers(f, m);
    sendBattleMessage(m);
}
