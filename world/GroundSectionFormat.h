#pragma once
#include <cstdint>
#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/RealColor.h"
#include "engine/Vector3.h"

// The ground section of a stage file: the last section, after the four length-prefixed ones and
// without a length of its own. Every byte passes through the scrambler; fields are
// little-endian. In file order:
//   texture folder (256 bytes, NUL-terminated), view range (float32),
//   the light block (Light::loadFrom / writeLightBlock),
//   GroundSettingsInfo (132 bytes),
//   per layer: a 524-byte layer record (GroundLayerInfo in its first 52 bytes) and a
//   256 x 256 RGB height picture.

constexpr int kGroundFolderSize = 256;
constexpr int kGroundHeadSize = kGroundFolderSize + 4;  // folder and view range
constexpr int kGroundSettingsSize = 132;
constexpr int kGroundLayerRecordSize = 524;
constexpr int kGroundLayerInfoSize = 52;  // the used front of a layer record
constexpr int kHeightPictureSide = 256;
constexpr int kHeightPictureSize = kHeightPictureSide * kHeightPictureSide * 3;
static_assert(kHeightPictureSize == 196608);

constexpr int kGroundLayerLimit = 4;   // layers a stage holds
constexpr int kGroundCellLimit = 255;  // cells along x or z of one layer
constexpr int32_t kStageFileVersion = 4609;

enum GroundLayerType : int32_t {
    GROUND_LAYER_FLOOR = 0,       // solid, lit, seen from above
    GROUND_LAYER_CEILING = 1,     // solid, lit, seen from below
    GROUND_LAYER_DECORATION = 2,  // not solid, unlit, two-sided
};

// Background kinds.
enum SphereType : int32_t { SPHERE_NONE = 0, SPHERE_BOX = 1, SPHERE_BOX_WITH_FLOOR = 2 };
enum SkyType : int32_t { SKY_NONE = 0, SKY_OUTER = 1, SKY_OUTER_AND_INNER = 2 };
enum SideType : int32_t { SIDE_NONE = 0, SIDE_LOW = 1, SIDE_HIGH = 2 };
enum FloorType : int32_t { FLOOR_NONE = 0, FLOOR_STILL = 1, FLOOR_ANIMATED = 2 };

// The block after the light: clearing, fog, background kinds, the area boxes and the layer count.
struct GroundSettingsInfo {
    int32_t clearFlag;
    RealColor clearColor;
    int32_t fogFlag;
    RealColor fogColor;
    float fogDensity;
    float fogStart;
    float fogEnd;
    int32_t sphereType;
    int32_t skyType;
    int32_t sideType;
    int32_t floorType;
    Vector3 areaMin;
    Vector3 areaMax;
    Vector3 moveAreaMin;
    Vector3 moveAreaMax;
    float unused;
    int32_t mapNumber;
    int32_t musicType;
    int32_t layerCount;
};
static_assert(sizeof(GroundSettingsInfo) == kGroundSettingsSize);  // offsets below end at 132

// The used front of a layer record.
struct GroundLayerInfo {
    int32_t type;  // GroundLayerType
    Vector3 origin;
    int32_t spare[3];
    int32_t nz;  // cell rows, along z
    int32_t nx;  // cell columns, along x
    float cellSize;
    float heightScale;
    float textureSize;
    int32_t skirt;  // 1: extended to the horizon
};
static_assert(sizeof(GroundLayerInfo) == kGroundLayerInfoSize);

namespace groundformat {

inline Vector3 loadVector3(const unsigned char* p) { return {loadF32(p), loadF32(p + 4), loadF32(p + 8)}; }
inline void storeVector3(unsigned char* p, const Vector3& v) {
    storeF32(p, v.x);
    storeF32(p + 4, v.y);
    storeF32(p + 8, v.z);
}
inline RealColor loadColor(const unsigned char* p) {
    return {loadF32(p), loadF32(p + 4), loadF32(p + 8), loadF32(p + 12)};
}
inline void storeColor(unsigned char* p, const RealColor& c) {
    storeF32(p, c.red);
    storeF32(p + 4, c.green);
    storeF32(p + 8, c.blue);
    storeF32(p + 12, c.alpha);
}

}  // namespace groundformat

inline void decodeGroundSettings(const unsigned char* p, GroundSettingsInfo& s) {
    using namespace groundformat;
    s.clearFlag = loadI32(p + 0);
    s.clearColor = loadColor(p + 4);
    s.fogFlag = loadI32(p + 20);
    s.fogColor = loadColor(p + 24);
    s.fogDensity = loadF32(p + 40);
    s.fogStart = loadF32(p + 44);
    s.fogEnd = loadF32(p + 48);
    s.sphereType = loadI32(p + 52);
    s.skyType = loadI32(p + 56);
    s.sideType = loadI32(p + 60);
    s.floorType = loadI32(p + 64);
    s.areaMin = loadVector3(p + 68);
    s.areaMax = loadVector3(p + 80);
    s.moveAreaMin = loadVector3(p + 92);
    s.moveAreaMax = loadVector3(p + 104);
    s.unused = loadF32(p + 116);
    s.mapNumber = loadI32(p + 120);
    s.musicType = loadI32(p + 124);
    s.layerCount = loadI32(p + 128);
}

inline void encodeGroundSettings(const GroundSettingsInfo& s, unsigned char* p) {
    using namespace groundformat;
    storeI32(p + 0, s.clearFlag);
    storeColor(p + 4, s.clearColor);
    storeI32(p + 20, s.fogFlag);
    storeColor(p + 24, s.fogColor);
    storeF32(p + 40, s.fogDensity);
    storeF32(p + 44, s.fogStart);
    storeF32(p + 48, s.fogEnd);
    storeI32(p + 52, s.sphereType);
    storeI32(p + 56, s.skyType);
    storeI32(p + 60, s.sideType);
    storeI32(p + 64, s.floorType);
    storeVector3(p + 68, s.areaMin);
    storeVector3(p + 80, s.areaMax);
    storeVector3(p + 92, s.moveAreaMin);
    storeVector3(p + 104, s.moveAreaMax);
    storeF32(p + 116, s.unused);
    storeI32(p + 120, s.mapNumber);
    storeI32(p + 124, s.musicType);
    storeI32(p + 128, s.layerCount);
}

inline void decodeGroundLayerInfo(const unsigned char* p, GroundLayerInfo& layer) {
    layer.type = loadI32(p + 0);
    layer.origin = groundformat::loadVector3(p + 4);
    for (int i = 0; i < 3; ++i) layer.spare[i] = loadI32(p + 16 + 4 * i);
    layer.nz = loadI32(p + 28);
    layer.nx = loadI32(p + 32);
    layer.cellSize = loadF32(p + 36);
    layer.heightScale = loadF32(p + 40);
    layer.textureSize = loadF32(p + 44);
    layer.skirt = loadI32(p + 48);
}

// Writes the whole 524-byte record; the run-time part after the first 52 bytes is zero.
inline void encodeGroundLayerRecord(const GroundLayerInfo& layer, unsigned char* p) {
    std::memset(p, 0, kGroundLayerRecordSize);
    storeI32(p + 0, layer.type);
    groundformat::storeVector3(p + 4, layer.origin);
    for (int i = 0; i < 3; ++i) storeI32(p + 16 + 4 * i, layer.spare[i]);
    storeI32(p + 28, layer.nz);
    storeI32(p + 32, layer.nx);
    storeF32(p + 36, layer.cellSize);
    storeF32(p + 40, layer.heightScale);
    storeF32(p + 44, layer.textureSize);
    storeI32(p + 48, layer.skirt);
}
