/*
 * Packs the fields of a battle message into its 64 bytes and unpacks them again. A writer first
 * clears the record and sets its type through start, then stores its fields at the offsets in
 * namespace at; the matching reader loads from the same offsets, so both sides must change
 * together. Game values pass through the encoders, such as positionField, before they are written,
 * and through the decoders, such as positionOf, after they are read. Readers check text
 * termination but no value ranges, which leaves those to the caller.
 */
#include "battle/BattleMessage.h"

#include <cmath>
#include <cstring>

#include "engine/ByteOrder.h"

namespace {

// Offsets of the fields, as the record lays them out.
namespace at {
// Offsets count from the start of the record, and types reuse the same bytes: byte 3 is the map in
// a status but the first character in a chat. An offset is valid only for its own type.
constexpr int type = 1;
// type 0
constexpr int flags = 2, lifeWeaponActor = 4, x = 5, y = 7, z = 9, yaw = 11, pitch = 12, speed = 13, blends = 15,
              thirdAngle = 16, hitReport = 17, hitWeapon = 18, guided = 19;
// type 1
constexpr int slot = 2, map = 3, nextMap = 4, gameType = 5, nextGameType = 6, stageMap = 7, missionTime = 9,
              missionFraction = 13, playSeconds = 17, playFraction = 21, askEntry = 25, askEmblem = 29, frags = 33,
              deaths = 35, teamFrags = 37, takenItemPoint = 41;
// type 2
constexpr int entryName = 2, character = 19, team = 20, level = 21, entrySlot = 22, parts = 23, items = 28, hue = 34,
              saturation = 44, value = 54;
// events
constexpr int marker = 2, eventSlot = 2, code = 3, chatText = 3, chatTeam = 60, connectedName = 3, eventTeam = 3,
              teamName = 4;
// type 12
constexpr int firstPixel = 3, pixels = 5;
// type 14
constexpr int timers = 2;
}  // namespace at

void putI16(BattleMessage& m, int offset, int16_t v) { storeU16(m.bytes + offset, static_cast<uint16_t>(v)); }
int16_t getI16(const BattleMessage& m, int offset) { return static_cast<int16_t>(loadU16(m.bytes + offset)); }
void putI8(BattleMessage& m, int offset, int8_t v) { m.bytes[offset] = static_cast<uint8_t>(v); }
int8_t getI8(const BattleMessage& m, int offset) { return static_cast<int8_t>(m.bytes[offset]); }

void start(BattleMessage& m, uint8_t type) {
    // The writers rely on this clearing: putText stores no NUL, writeItemTimers ORs into its
    // bytes, and unused bytes must go out as 0. It also wipes byte 0, so the channel's sequence
    // number has to be set after the writer has run.
    std::memset(m.bytes, 0, sizeof m.bytes);
    m.bytes[at::type] = type;
}

// A text field of size bytes: the text's characters and its NUL, the rest 0.
void putText(BattleMessage& m, int offset, int size, const char* text) {
    // Longer texts are cut to size - 1 characters, which leaves the last byte as the NUL from
    // start. A null text gives an empty field.
    const size_t length = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
    if (length > 0) std::memcpy(m.bytes + offset, text, length);
}

// True when the field holds its NUL; out always ends terminated.
bool getText(const BattleMessage& m, int offset, int size, char* out) {
    // The search stays within the field, so a missing NUL cannot run into the next one. A 17-byte
    // name without a NUL gives its first 16 characters and false. out needs room for size bytes.
    const void* end = std::memchr(m.bytes + offset, '\0', static_cast<size_t>(size));
    const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - (m.bytes + offset))
                              : static_cast<size_t>(size - 1);
    std::memcpy(out, m.bytes + offset, length);
    out[length] = '\0';
    return end != nullptr;
}

// v truncated toward zero and held within [low, high]; a non-number gives 0.
int saturated(float v, int low, int high) {
    // Bounds are tested before the cast, because converting a float that int cannot hold is
    // undefined.
    if (!std::isfinite(v)) return std::isnan(v) ? 0 : (v > 0 ? high : low);
    if (v <= static_cast<float>(low)) return low;
    if (v >= static_cast<float>(high)) return high;
    return static_cast<int>(v);
}

// One subtraction is enough because decoded angles lie within 0 to 3600: 2700 becomes -900, while
// 1800 stays.
float wrapped(float tenths) { return tenths > 1800.0f ? tenths - 3600.0f : tenths; }

}  // namespace

// 12345 is sent as 1234 and comes back as 12340. The range ends near 327,670 either way.
int16_t positionField(float v) { return static_cast<int16_t>(saturated(v / 10.0f, INT16_MIN, INT16_MAX)); }

uint8_t angleField(float tenths) {
    // An infinite angle has no direction and fmod would make it a NaN, so it gives 0 here instead
    // of a bound.
    if (!std::isfinite(tenths)) return 0;
    float a = std::fmod(tenths, 3600.0f);
    // fmod keeps the sign of its input: -1000 becomes 2600 and is sent as 184, which angleOf reads
    // as -1012.5. A tiny negative angle can round up to 3600 in this sum; the bound of 255 below
    // keeps it from wrapping to 0.
    if (a < 0.0f) a += 3600.0f;
    return static_cast<uint8_t>(saturated(a * 0.07111111f, 0, 255));
}

// Speeds beyond the field's range are held: 20 is sent as 127 and read as about 12.7.
int8_t speedField(float v) { return static_cast<int8_t>(saturated(v * 10.0f, INT8_MIN, INT8_MAX)); }
// 0.5 gives 7.5, is sent as 7 and comes back as about 0.47; 15 is the most a nibble holds.
uint8_t blendField(float v) { return static_cast<uint8_t>(saturated(v * 15.0f, 0, 15)); }
float positionOf(int16_t field) { return static_cast<float>(field) * 10.0f; }
float angleOf(uint8_t field) { return wrapped(static_cast<float>(field) * 14.0625f); }
float thirdAngleOf(uint8_t field) { return wrapped(static_cast<float>(field) * 3600.0f / 255.0f); }
float speedOf(int8_t field) { return static_cast<float>(field) * 0.1f; }
float blendOf(uint8_t nibble) { return static_cast<float>(nibble) * 0.06666667f; }

void writeActorState(const ActorStateFields& f, BattleMessage& m) {
    start(m, BMSG_ACTOR_STATE);
    storeU16(m.bytes + at::flags, f.flags);
    // The masks keep an oversized value out of its neighbours' bits. Actor 5 with weapon field 3,
    // alive, packs as 0x50 + 0x06 + 0x01 = 0x57.
    m.bytes[at::lifeWeaponActor] =
        static_cast<uint8_t>((f.actor & 15) << 4 | (f.weaponField & 7) << 1 | (f.isAlive ? 1 : 0));
    putI16(m, at::x, f.x);
    putI16(m, at::y, f.y);
    putI16(m, at::z, f.z);
    m.bytes[at::yaw] = f.yaw;
    m.bytes[at::pitch] = f.pitch;
    putI8(m, at::speed, f.speed[0]);
    putI8(m, at::speed + 1, f.speed[1]);
    m.bytes[at::blends] = static_cast<uint8_t>((f.blend[0] & 15) << 4 | (f.blend[1] & 15));
    m.bytes[at::thirdAngle] = f.thirdAngle;
    m.bytes[at::hitReport] = f.hitReport;
    // Without the hit bit the weapon goes out as 0, which is also a possible item index, so a
    // receiver must look at the bit first.
    m.bytes[at::hitWeapon] = f.hitReport & kHitReported ? f.hitWeapon : 0;
    for (int k = 0; k < kGuidedRecordCount; ++k) {
        // Records follow each other without padding. The fifth starts at 19 + 36 = 55 and ends at
        // byte 63, so the message has no room for another.
        const int o = at::guided + kGuidedRecordSize * k;
        const GuidedRecord& g = f.guided[k];
        m.bytes[o] = g.flags;
        // The target sits right after the one-byte flags, unlike in GuidedRecord, where alignment
        // can add padding. Hence the field-by-field copy.
        storeU16(m.bytes + o + 1, g.target);
        putI16(m, o + 3, g.x);
        putI16(m, o + 5, g.y);
        putI16(m, o + 7, g.z);
    }
}

ActorStateFields readActorState(const BattleMessage& m) {
    ActorStateFields f;
    f.flags = loadU16(m.bytes + at::flags);
    // Unpacking bounds these three by their bits: life 0-1, weapon 0-7, actor 0-15.
    const uint8_t b = m.bytes[at::lifeWeaponActor];
    f.isAlive = b & 1;
    f.weaponField = (b >> 1) & 7;
    f.actor = b >> 4;
    f.x = getI16(m, at::x);
    f.y = getI16(m, at::y);
    f.z = getI16(m, at::z);
    f.yaw = m.bytes[at::yaw];
    f.pitch = m.bytes[at::pitch];
    f.speed[0] = getI8(m, at::speed);
    f.speed[1] = getI8(m, at::speed + 1);
    f.blend[0] = m.bytes[at::blends] >> 4;
    f.blend[1] = m.bytes[at::blends] & 15;
    f.thirdAngle = m.bytes[at::thirdAngle];
    f.hitReport = m.bytes[at::hitReport];
    f.hitWeapon = m.bytes[at::hitWeapon];
    for (int k = 0; k < kGuidedRecordCount; ++k) {
        const int o = at::guided + kGuidedRecordSize * k;
        GuidedRecord& g = f.guided[k];
        g.flags = m.bytes[o];
        g.target = loadU16(m.bytes + o + 1);
        g.x = getI16(m, o + 3);
        g.y = getI16(m, o + 5);
        g.z = getI16(m, o + 7);
    }
    return f;
}

void writeStatus(const StatusFields& f, BattleMessage& m) {
    start(m, BMSG_STATUS);
    m.bytes[at::slot] = f.slot;
    putI8(m, at::map, f.map);
    putI8(m, at::nextMap, f.nextMap);
    putI8(m, at::gameType, f.gameType);
    putI8(m, at::nextGameType, f.nextGameType);
    putI16(m, at::stageMap, f.stageMap);
    storeI32(m.bytes + at::missionTime, f.missionTime);
    storeF32(m.bytes + at::missionFraction, f.missionFraction);
    storeI32(m.bytes + at::playSeconds, f.playSeconds);
    storeF32(m.bytes + at::playFraction, f.playFraction);
    storeU32(m.bytes + at::askEntry, f.askEntryMask);
    storeU32(m.bytes + at::askEmblem, f.askEmblemMask);
    putI16(m, at::frags, f.frags);
    putI16(m, at::deaths, f.deaths);
    putI16(m, at::teamFrags, f.teamFrags[0]);
    putI16(m, at::teamFrags + 2, f.teamFrags[1]);
    putI16(m, at::takenItemPoint, f.takenItemPoint);
}

// The clocks come back exactly as received, so a fraction can be a NaN or out of range. The tests
// in BattleRules.h are false for a NaN too.
StatusFields readStatus(const BattleMessage& m) {
    StatusFields f;
    f.slot = m.bytes[at::slot];
    f.map = getI8(m, at::map);
    f.nextMap = getI8(m, at::nextMap);
    f.gameType = getI8(m, at::gameType);
    f.nextGameType = getI8(m, at::nextGameType);
    f.stageMap = getI16(m, at::stageMap);
    f.missionTime = loadI32(m.bytes + at::missionTime);
    f.missionFraction = loadF32(m.bytes + at::missionFraction);
    f.playSeconds = loadI32(m.bytes + at::playSeconds);
    f.playFraction = loadF32(m.bytes + at::playFraction);
    f.askEntryMask = loadU32(m.bytes + at::askEntry);
    f.askEmblemMask = loadU32(m.bytes + at::askEmblem);
    f.frags = getI16(m, at::frags);
    f.deaths = getI16(m, at::deaths);
    f.teamFrags[0] = getI16(m, at::teamFrags);
    f.teamFrags[1] = getI16(m, at::teamFrags + 2);
    f.takenItemPoint = getI16(m, at::takenItemPoint);
    return f;
}

void writePlayerEntry(const PlayerEntryFields& f, BattleMessage& m) {
    start(m, BMSG_PLAYER_ENTRY);
    putText(m, at::entryName, kMessageNameLength + 1, f.name);
    putI8(m, at::character, f.character);
    putI8(m, at::team, f.team);
    putI8(m, at::level, f.level);
    m.bytes[at::entrySlot] = f.slot;
    // These five arrays lie back to back from byte 23 to byte 63, and the lengths come from the
    // struct: enlarging one there would overwrite the next field or run past the record.
    std::memcpy(m.bytes + at::parts, f.part, sizeof f.part);
    std::memcpy(m.bytes + at::items, f.item, sizeof f.item);
    std::memcpy(m.bytes + at::hue, f.hue, sizeof f.hue);
    std::memcpy(m.bytes + at::saturation, f.saturation, sizeof f.saturation);
    std::memcpy(m.bytes + at::value, f.value, sizeof f.value);
}

bool readPlayerEntry(const BattleMessage& m, PlayerEntryFields& f) {
    // Clearing first leaves zeros behind the name's NUL. The remaining fields are filled even when
    // the name is unterminated and the result is false.
    f = PlayerEntryFields{};
    const bool terminated = getText(m, at::entryName, kMessageNameLength + 1, f.name);
    f.character = getI8(m, at::character);
    f.team = getI8(m, at::team);
    f.level = getI8(m, at::level);
    f.slot = m.bytes[at::entrySlot];
    std::memcpy(f.part, m.bytes + at::parts, sizeof f.part);
    std::memcpy(f.item, m.bytes + at::items, sizeof f.item);
    std::memcpy(f.hue, m.bytes + at::hue, sizeof f.hue);
    std::memcpy(f.saturation, m.bytes + at::saturation, sizeof f.saturation);
    std::memcpy(f.value, m.bytes + at::value, sizeof f.value);
    return terminated;
}

void writeEvent(uint8_t type, const EventFields& f, BattleMessage& m) {
    start(m, type);
    switch (type) {
    case BMSG_SERVER_END:
    case BMSG_FRAG_LIMIT:
    case BMSG_TIME_LIMIT:
    // The marker is sent as the caller gave it; kEventMarker is not filled in here.
    case BMSG_COUNTDOWN: m.bytes[at::marker] = f.marker; break;
    case BMSG_CHEAT:
        m.bytes[at::eventSlot] = f.slot;
        m.bytes[at::code] = f.code;
        break;
    case BMSG_CHAT:
        m.bytes[at::eventSlot] = f.slot;
        // The text field takes bytes 3 to 59, directly before the team at 60.
        putText(m, at::chatText, kMessageChatLength + 1, f.text);
        putI8(m, at::chatTeam, f.team);
        break;
    case BMSG_CONNECTED:
        m.bytes[at::eventSlot] = f.slot;
        putText(m, at::connectedName, kMessageNameLength + 1, f.name);
        break;
    case BMSG_LEFT: m.bytes[at::eventSlot] = f.slot; break;
    case BMSG_JOIN_TEAM:
    case BMSG_CHANGE_TEAM:
        m.bytes[at::eventSlot] = f.slot;
        putI8(m, at::eventTeam, f.team);
        putText(m, at::teamName, kMessageNameLength + 1, f.name);
        break;
    // Other types leave a record with its type set and an empty payload.
    default: break;
    }
}

bool readEvent(const BattleMessage& m, EventFields& f) {
    f = EventFields{};
    switch (m.type()) {
    case BMSG_SERVER_END:
    case BMSG_FRAG_LIMIT:
    case BMSG_TIME_LIMIT:
    // True here means just that the type was known; comparing the marker with kEventMarker is the
    // caller's part.
    case BMSG_COUNTDOWN: f.marker = m.bytes[at::marker]; return true;
    case BMSG_CHEAT:
        f.slot = m.bytes[at::eventSlot];
        f.code = m.bytes[at::code];
        return true;
    case BMSG_CHAT:
        f.slot = m.bytes[at::eventSlot];
        f.team = getI8(m, at::chatTeam);
        // On false the slot, the team and the cut text are still in f.
        return getText(m, at::chatText, kMessageChatLength + 1, f.text);
    case BMSG_CONNECTED:
        f.slot = m.bytes[at::eventSlot];
        return getText(m, at::connectedName, kMessageNameLength + 1, f.name);
    case BMSG_LEFT: f.slot = m.bytes[at::eventSlot]; return true;
    case BMSG_JOIN_TEAM:
    case BMSG_CHANGE_TEAM:
        f.slot = m.bytes[at::eventSlot];
        f.team = getI8(m, at::eventTeam);
        return getText(m, at::teamName, kMessageNameLength + 1, f.name);
    default: return false;
    }
}

void writeEmblem(const EmblemFields& f, BattleMessage& m) {
    start(m, BMSG_EMBLEM);
    m.bytes[at::slot] = f.slot;
    putI16(m, at::firstPixel, f.firstPixel);
    // A negative first pixel announces that there is no emblem, so the pixels stay 0. Otherwise 16
    // pixels of 3 bytes fill bytes 5 to 52; the 384 pixels of an emblem take 24 messages.
    if (f.firstPixel >= 0) std::memcpy(m.bytes + at::pixels, f.rgb, sizeof f.rgb);
}

EmblemFields readEmblem(const BattleMessage& m) {
    EmblemFields f;
    f.slot = m.bytes[at::slot];
    // firstPixel can be any 16-bit value here, so it needs checking before it serves as an index.
    f.firstPixel = getI16(m, at::firstPixel);
    std::memcpy(f.rgb, m.bytes + at::pixels, sizeof f.rgb);
    return f;
}

void writeItemTimers(const ItemTimerFields& f, BattleMessage& m) {
    start(m, BMSG_ITEM_TIMERS);
    for (int i = 0; i < kItemTimerPoints; ++i) {
        // The mask keeps a value out of the neighbouring nibble but wraps it: 16 would go out as
        // 0, which means present.
        const uint8_t n = f.value[i] & 15;
        // Even points take the low nibble and odd ones the high: point 5 is the high nibble of
        // byte 2 + 2 = 4. The 124 points fill bytes 2 to 63 exactly.
        m.bytes[at::timers + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? n : n << 4);
    }
}

ItemTimerFields readItemTimers(const BattleMessage& m) {
    ItemTimerFields f;
    for (int i = 0; i < kItemTimerPoints; ++i) {
        const uint8_t b = m.bytes[at::timers + i / 2];
        f.value[i] = i % 2 == 0 ? b & 15 : b >> 4;
    }
    return f;
}
