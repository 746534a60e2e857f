#pragma once
#include <cstdint>

#include "engine/PackedColor.h"
#include "engine/Shape.h"
#include "engine/Vector3.h"
#include "world/GroundSectionFormat.h"

// The block every derived layer array is taken from, in the order the layers are read. The used
// count is the sum of the arrays' sizes (the limit applies to it); each array starts on 4 bytes,
// which the few bytes past the limit make room for.
struct LayerDataHeap {
    static constexpr int32_t kCapacity = 4000000;
    static constexpr int32_t kArraysPerLayer = 8;
    static constexpr int32_t kSlack = 3 * kArraysPerLayer * kGroundLayerLimit;

    void clear() {
        used = 0;
        end = 0;
    }
    // size bytes, or the termination "layer data heap overflow(%d/%d)-loadDataFrom()", naming
    // file when one is set.
    void* take(int32_t size);

    int32_t used = 0;
    int32_t end = 0;  // where the next array may start, before its alignment
    const char* file = nullptr;  // the stage file whose layers are built into the heap
    alignas(8) unsigned char bytes[kCapacity + kSlack];
};

// One height field of the ground. The front is the file's layer record; the rest is built when
// the layer is read. Array references are 32-bit offsets from this record, so the record keeps
// the file's 524 bytes; layer, heap and the drawing parts stay in one object (the Stage).
struct GroundLayer {
    static constexpr int kSkirtPointCount = 12;
    static constexpr int kSkirtFanCount = 4;
    static constexpr int kSkirtFanSize = 5;

    int32_t type;  // GroundLayerType
    Vector3 origin;
    int32_t spare[3];
    int32_t nz;  // cell rows, along z
    int32_t nx;  // cell columns, along x
    float cellSize;
    float heightScale;
    float textureSize;
    int32_t skirt;

    int32_t textureId;
    int32_t heightsOffset;
    int32_t cellFlagsOffset;
    int32_t verticesOffset;
    int32_t normalsOffset;
    int32_t colorsOffset;
    int32_t spareOffset;
    int32_t texCoordsOffset;
    int32_t indexCapacity;
    int32_t indicesOffset;
    int32_t indexCount;
    int32_t groupCapacity;  // primitiveBuffer
    int32_t groupsOffset;
    int32_t groupCount;

    Vector3 skirtPositions[kSkirtPointCount];
    PackedColor skirtColors[kSkirtPointCount];
    TexCoord skirtTexCoords[kSkirtPointCount];
    int32_t skirtIndices[kSkirtFanCount][kSkirtFanSize];
    PrimitiveGroup skirtGroups[kSkirtFanCount];

    void setInfoBy(const GroundLayerInfo& info);
    // Whether the record's counts and sizes can be built; why not in reason.
    static bool infoIsValid(const GroundLayerInfo& info, const char*& reason);

    int vertexCount() const { return (nx + 1) * (nz + 1); }
    int vertexIndexOf(int row, int column) const { return row * (nx + 1) + column; }

    unsigned char* heights() const { return relativeArray<unsigned char>(this, heightsOffset); }
    unsigned char* cellFlags() const { return relativeArray<unsigned char>(this, cellFlagsOffset); }
    Vector3* vertices() const { return relativeArray<Vector3>(this, verticesOffset); }
    Vector3* normals() const { return relativeArray<Vector3>(this, normalsOffset); }
    PackedColor* colors() const { return relativeArray<PackedColor>(this, colorsOffset); }
    TexCoord* texCoords() const { return relativeArray<TexCoord>(this, texCoordsOffset); }
    int32_t* indices() const { return relativeArray<int32_t>(this, indicesOffset); }
    PrimitiveGroup* primitiveBuffer() const { return relativeArray<PrimitiveGroup>(this, groupsOffset); }
    const Vector3& vertexAt(int row, int column) const { return vertices()[vertexIndexOf(row, column)]; }

    // Takes every derived array from the heap in the file's order and fills all but the colours
    // (white, the unlit colour, until the stage light relights them) from the 256 x 256 RGB picture.
    void buildBy(const unsigned char* picture, LayerDataHeap& heap);

    // The cells inside the square of half-width range around (x, z): columns c0..c1, rows r0..r1
    // (empty when c0 > c1 or r0 > r1).
    void getVisibleCellsBy(float x, float z, float range, int& c0, int& c1, int& r0, int& r1) const;
    // This frame's strips over the window: one triangle strip per run of drawn cells in a row.
    void buildStripsBy(int c0, int c1, int r0, int r1);
    // The fan groups of the skirt (the indices are fixed).
    void prepareSkirt();
    // The skirt's twelve points around the viewer: the window's corners and eight points at 1.5 far.
    void placeSkirtBy(float x, float z, float range, float far);
};
static_assert(sizeof(GroundLayer) == kGroundLayerRecordSize);
