/*
 * Converts stage-file records between packed bytes and structs one field at a time, so struct
 * padding does not reach the file. Each decode function moves a Reader through the bytes in the
 * same order as its encode partner moves a Writer, and the two must be changed together. Neither
 * cursor knows where the buffer ends, so callers must supply a whole record. Decoding does not
 * judge the values; loaders check ranges themselves and use allFinite for floats. The remaining
 * functions and table hold item rules, paint presets and forced loadouts.
 */
#include "world/StageFileFormat.h"

#include <cmath>
#include <cstring>

#include "engine/ByteOrder.h"

// These sums list the fields in file order, here 36 bytes. They catch a changed record size but
// not two swapped fields of equal size.
static_assert(kPlayPointRecordSize == 4 * 4 + 12 + 4 + 4);
static_assert(kMissionCommandSize == 4 + sizeof(MissionCommand::operandBytes));
static_assert(kWayPointRecordSize == 12 + 4 + 4);
static_assert(kTriggerRecordSize == 7 * 4);
static_assert(kActorTypeInfoSize == 4 + 4 + 32 + 4 + 20 + 24);
static_assert(kActorSpawnInfoSize == 23 * 4);
static_assert(sizeof(ItemPoint) == 40);

namespace {

// A cursor over one record's bytes.
struct Reader {
    const unsigned char* p;
    int32_t i32() {
        int32_t v = loadI32(p);
        p += 4;
        return v;
    }
    float f32() {
        float v = loadF32(p);
        p += 4;
        return v;
    }
    Vector3 vec() {
        Vector3 v;
        v.x = f32();
        v.y = f32();
        v.z = f32();
        return v;
    }
    // The last byte is overwritten with zero, so a 32-byte field yields at most 31 characters even
    // if the file has no terminator.
    template <size_t N>
    void text(char (&out)[N]) {
        std::memcpy(out, p, N);
        out[N - 1] = 0;
        p += N;
    }
};

struct Writer {
    unsigned char* p;
    void i32(int32_t v) {
        storeI32(p, v);
        p += 4;
    }
    void f32(float v) {
        storeF32(p, v);
        p += 4;
    }
    void vec(const Vector3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    template <size_t N>
    void text(const char (&in)[N]) {
        // Stopping at N - 1 leaves room for the terminator, and clearing the field first makes the
        // bytes after the text zero instead of leftovers.
        const size_t length = strnlen(in, N - 1);
        std::memset(p, 0, N);
        std::memcpy(p, in, length);
        p += N;
    }
};

}  // namespace

void decodePlayPointRecord(const unsigned char* bytes, PlayPointRecord& out) {
    Reader r{bytes};
    out.kind = r.i32();
    out.itemType = r.i32();
    out.link = r.i32();
    out.pitchTenth = r.i32();
    out.position = r.vec();
    out.pitch = r.f32();
    out.yaw = r.f32();
}

void encodePlayPointRecord(const PlayPointRecord& record, unsigned char* bytes) {
    Writer w{bytes};
    w.i32(record.kind);
    w.i32(record.itemType);
    w.i32(record.link);
    w.i32(record.pitchTenth);
    w.vec(record.position);
    w.f32(record.pitch);
    w.f32(record.yaw);
}

// Operands count from 1 in four-byte steps, so operand 3 starts at byte 8. n is not checked; 0
// would read before the array.
int32_t MissionCommand::intOperand(int n) const { return loadI32(operandBytes + 4 * (n - 1)); }
float MissionCommand::floatOperand(int n) const { return loadF32(operandBytes + 4 * (n - 1)); }

// The view points into this command's own bytes, so it must not outlive the command or a change to
// its operands. Text without a terminator ends at the array's end.
std::string_view MissionCommand::textOperand(int n) const {
    const size_t start = 4 * static_cast<size_t>(n - 1);
    const char* text = reinterpret_cast<const char*>(operandBytes + start);
    return {text, strnlen(text, sizeof operandBytes - start)};
}

void MissionCommand::setIntOperand(int n, int32_t value) { storeI32(operandBytes + 4 * (n - 1), value); }
void MissionCommand::setFloatOperand(int n, float value) { storeF32(operandBytes + 4 * (n - 1), value); }

// Text may run across several operands: ten characters at operand 2 fill bytes 4 to 13, with the
// terminator at 14. Text that does not fit, or holds a zero that would cut it short on reading, is
// refused with nothing written.
bool MissionCommand::setTextOperand(int n, std::string_view text) {
    const size_t start = 4 * static_cast<size_t>(n - 1);
    if (text.size() + 1 > sizeof operandBytes - start || text.find('\0') != std::string_view::npos) return false;
    std::memcpy(operandBytes + start, text.data(), text.size());
    operandBytes[start + text.size()] = 0;
    return true;
}

void decodeMissionCommand(const unsigned char* bytes, MissionCommand& out) {
    out.opcode = loadI32(bytes);
    // Operands stay as raw bytes; the typed accessors convert them when used.
    std::memcpy(out.operandBytes, bytes + 4, sizeof out.operandBytes);
}

void encodeMissionCommand(const MissionCommand& command, unsigned char* bytes) {
    storeI32(bytes, command.opcode);
    std::memcpy(bytes + 4, command.operandBytes, sizeof command.operandBytes);
}

void decodeWayPoint(const unsigned char* bytes, WayPoint& out) {
    Reader r{bytes};
    out.position = r.vec();
    out.commandCount = r.i32();
    out.firstCommand = r.i32();
}

void encodeWayPoint(const WayPoint& point, unsigned char* bytes) {
    Writer w{bytes};
    w.vec(point.position);
    w.i32(point.commandCount);
    w.i32(point.firstCommand);
}

void decodeTrigger(const unsigned char* bytes, Trigger& out) {
    Reader r{bytes};
    out.wayPointCount = r.i32();
    out.firstWayPoint = r.i32();
    out.enabled = r.i32();
    out.conditionFlags = r.i32();
    out.time = r.f32();
    out.radiusSquared = r.f32();
    out.fired = r.i32();
}

void encodeTrigger(const Trigger& trigger, unsigned char* bytes) {
    Writer w{bytes};
    w.i32(trigger.wayPointCount);
    w.i32(trigger.firstWayPoint);
    w.i32(trigger.enabled);
    w.i32(trigger.conditionFlags);
    w.f32(trigger.time);
    w.f32(trigger.radiusSquared);
    w.i32(trigger.fired);
}

void decodeActorTypeInfo(const unsigned char* bytes, ActorTypeInfo& out) {
    Reader r{bytes};
    out.unused = r.i32();
    out.character = r.i32();
    r.text(out.name);
    out.team = r.i32();
    // The arrays set how many values are read, so they must hold five parts and six items, 20 + 24
    // bytes, to end exactly at the record's end.
    for (int32_t& part : out.parts) part = r.i32();
    for (int32_t& item : out.items) item = r.i32();
}

void encodeActorTypeInfo(const ActorTypeInfo& info, unsigned char* bytes) {
    Writer w{bytes};
    w.i32(info.unused);
    w.i32(info.character);
    w.text(info.name);
    w.i32(info.team);
    for (int32_t part : info.parts) w.i32(part);
    for (int32_t item : info.items) w.i32(item);
}

void decodeActorSpawnInfo(const unsigned char* bytes, ActorSpawnInfo& out) {
    Reader r{bytes};
    out.actorType = r.i32();
    out.position = r.vec();
    out.pitch = r.f32();
    out.yaw = r.f32();
    out.computerKind = r.i32();
    out.spareValue = r.i32();
    out.armor = r.i32();
    out.shield = r.i32();
    out.topSpeed = r.f32();
    out.turnRate = r.f32();
    out.range = r.f32();
    out.spareFactor = r.f32();
    out.aimSpread = r.f32();
    // An integer among floats: reading it out of turn would reinterpret the bits of its
    // neighbours.
    out.missionFlag = r.i32();
    out.strafeWidth = r.f32();
    out.climbWidth = r.f32();
    out.strafePeriod = r.f32();
    out.climbPeriod = r.f32();
    out.keepDistance = r.f32();
    out.burstPause = r.f32();
    out.burstLength = r.f32();
}

void encodeActorSpawnInfo(const ActorSpawnInfo& info, unsigned char* bytes) {
    Writer w{bytes};
    w.i32(info.actorType);
    w.vec(info.position);
    w.f32(info.pitch);
    w.f32(info.yaw);
    w.i32(info.computerKind);
    w.i32(info.spareValue);
    w.i32(info.armor);
    w.i32(info.shield);
    w.f32(info.topSpeed);
    w.f32(info.turnRate);
    w.f32(info.range);
    w.f32(info.spareFactor);
    w.f32(info.aimSpread);
    w.i32(info.missionFlag);
    w.f32(info.strafeWidth);
    w.f32(info.climbWidth);
    w.f32(info.strafePeriod);
    w.f32(info.climbPeriod);
    w.f32(info.keepDistance);
    w.f32(info.burstPause);
    w.f32(info.burstLength);
}

// An empty list counts as finite.
bool allFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Returns the item type to place, or -1 for none. The rules run in order and each sees the type
// the previous one left, so their sequence matters when several flags are set.
int applyItemRulesBy(int type, bool suddenDeath, bool shotgunArena, bool ionCannonArena, bool rocketArena,
                     bool gladiator) {
    // An empty point stays empty: its division by 10 would read as an ammunition cell.
    if (type < 0) return -1;
    if (suddenDeath) {
        if (itemCategoryOf(type) == 0)
            type = 0;
        else if (itemCategoryOf(type) == 1)
            type = -1;
        if (type == 30 || type == 31 || type == 37) type = -1;
        // Leaves before the later category tests, which must not see -1.
        if (type < 0) return -1;
    }
    if (shotgunArena && itemCategoryOf(type) == 0) type = 2;
    if (ionCannonArena) {
        // Category 0 becomes type 3, and 15 to 19 move down to 10 to 14: 17 becomes 12.
        if (itemCategoryOf(type) == 0)
            type = 3;
        else if (type >= 15 && type <= 19)
            type -= 5;
    }
    if (rocketArena && itemCategoryOf(type) == 0) type = 5;
    // Coming last, this also removes a category 0 item that an earlier rule put in.
    if (gladiator && itemCategoryOf(type) == 0) type = -1;
    return type;
}

// Indexed by the character after the loader has subtracted the file's 1. Each row holds hue,
// saturation and value for two colours; a row left out would be filled with zeros.
const PaintPreset characterPaintPresets[kCharacterPresetCount] = {
    {240, 0.8f, 0.5f, 40, 0.8f, 0.5f},    {0, 0.8f, 0.5f, 0, 0.8f, 0.5f},
    {90, 0.5f, 0.5f, 230, 0.5f, 0.5f},    {260, 0.5f, 0.8f, 45, 0.5f, 0.58f},
    {45, 0.8f, 0.3f, 45, 0.8f, 0.2f},     {100, 0.58f, 0.25f, 10, 0.6f, 0.25f},
    {220, 0.58f, 0.5f, 185, 0.6f, 0.6f},  {220, 0.53f, 0.3f, 220, 0.8f, 0.5f},
    {270, 0.8f, 0.53f, 350, 0.8f, 0.8f},  {0, 0, 0, 0, 0, 0},
};

// On false, slot0 keeps the caller's value, so callers should set it beforehand; slot1 becomes -1
// in either case, and only types 10 and 11 then fill it.
bool forcedLoadoutOf(int gameType, int& slot0, int& slot1) {
    slot1 = -1;
    switch (gameType) {
        case 2:
        case 3:
            slot0 = 3;
            return true;
        case 4:
        case 5:
            slot0 = 5;
            return true;
        case 6:
        case 7:
            slot0 = 36;
            return true;
        case 8:
        case 9:
            slot0 = 25;
            return true;
        case 10:
        case 11:
            slot0 = 22;
            slot1 = 23;
            return true;
        default:
            return false;
    }
}
