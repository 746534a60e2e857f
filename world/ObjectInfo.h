#pragma once
#include <cstdint>
#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/PackedColor.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

// One placed object of a stage file's object section (176 bytes on file, little-endian).
constexpr int kObjectRecordSize = 176;
constexpr int kObjectNameSize = 64;

enum ObjectFlag : int32_t {
    OBJECT_FLARE = 1,             // flare with a visibility fade
    OBJECT_INVISIBLE = 2,         // never drawn or shaded
    OBJECT_NO_COLLISION = 4,      // no collision planes
    OBJECT_NEAR_TRIGGERED = 8,    // animation started by nearby actors
    OBJECT_TIMER_TRIGGERED = 16,  // animation started by a timer
};

struct ObjectInfo {
    char modelName[kObjectNameSize];  // the mesh, and the object type's name
    int32_t flags;                    // ObjectFlag
    int32_t triggerValue;             // hundreds of world units (flag 8) or of seconds (flag 16)
    int32_t duration;                 // animation milliseconds
    char animationName[kObjectNameSize];
    Vector3 position;
    Quaternion orientation;
    int32_t flareSize;
    PackedColor flareColor;
};
static_assert(sizeof(ObjectInfo) == kObjectRecordSize);  // decoded field by field all the same

// Names are kept as stored; a name without its NUL is cut to 63 characters.
inline void decodeObjectRecord(const unsigned char* p, ObjectInfo& o) {
    std::memcpy(o.modelName, p, kObjectNameSize);
    o.modelName[kObjectNameSize - 1] = 0;
    o.flags = loadI32(p + 64);
    o.triggerValue = loadI32(p + 68);
    o.duration = loadI32(p + 72);
    std::memcpy(o.animationName, p + 76, kObjectNameSize);
    o.animationName[kObjectNameSize - 1] = 0;
    o.position = {loadF32(p + 140), loadF32(p + 144), loadF32(p + 148)};
    o.orientation = {loadF32(p + 152), loadF32(p + 156), loadF32(p + 160), loadF32(p + 164)};
    o.flareSize = loadI32(p + 168);
    o.flareColor = {p[172], p[173], p[174], p[175]};
}

inline void encodeObjectRecord(const ObjectInfo& o, unsigned char* p) {
    std::memset(p, 0, kObjectRecordSize);
    std::memcpy(p, o.modelName, strnlen(o.modelName, kObjectNameSize - 1));
    storeI32(p + 64, o.flags);
    storeI32(p + 68, o.triggerValue);
    storeI32(p + 72, o.duration);
    std::memcpy(p + 76, o.animationName, strnlen(o.animationName, kObjectNameSize - 1));
    storeF32(p + 140, o.position.x);
    storeF32(p + 144, o.position.y);
    storeF32(p + 148, o.position.z);
    storeF32(p + 152, o.orientation.x);
    storeF32(p + 156, o.orientation.y);
    storeF32(p + 160, o.orientation.z);
    storeF32(p + 164, o.orientation.w);
    storeI32(p + 168, o.flareSize);
    p[172] = o.flareColor.red;
    p[173] = o.flareColor.green;
    p[174] = o.flareColor.blue;
    p[175] = o.flareColor.alpha;
}
