#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/PackedColor.h"
#include "engine/Vector3.h"

enum LightFactorKind : int32_t {
    LIGHT_AMBIENT = 0,
    LIGHT_DIRECTIONAL = 1,
    LIGHT_POINT = 2,
    LIGHT_POINT_FACING = 3,
};

// One light source; the same 44-byte layout is stored in the stage file.
struct LightFactor {
    int32_t index;
    int32_t used;
    int32_t kind;
    PackedColor color;
    Vector3 position;   // point kinds
    Vector3 direction;  // directional: where the light travels
    float range;        // point kinds: where the contribution ends
};

inline constexpr int kLightFactorFileSize = 44;
void decodeLightFactor(const unsigned char* bytes, LightFactor& factor);
void encodeLightFactor(const LightFactor& factor, unsigned char* bytes);

// The factors that vertex shading applies, in slot order 0 .. count - 1.
class Light {
public:
    static constexpr int kPoolSize = 1024;

    Light() = default;
    virtual ~Light() { clear(); }

    void clear() {
        count = 0;
        firstFree = 0;
    }
    void addFactorBy(const LightFactor& factor);
    void addAmbientFactorBy(PackedColor color);
    void addDirectionalFactorBy(PackedColor color, const Vector3& direction);
    void addPointFactorBy(PackedColor color, float range, const Vector3& position);

    // The light block of a stage file's ground section, read through the scrambler; path names
    // the file in reports.
    void loadFrom(FILE* file, const char* path);

    LightFactor factorPool[kPoolSize] = {};
    int32_t count = 0;
    int32_t firstFree = 0;
    int32_t changed = 0;
};

// Writes the block loadFrom reads (the stage writer and tests use it).
bool writeLightBlock(const Light& light, FILE* file);
