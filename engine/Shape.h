#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/PackedColor.h"
#include "engine/Vector3.h"

class Light;
struct Matrix4;

struct TexCoord {
    float u;
    float v;
};

// Array references inside a shape's block are 32-bit offsets from the record that holds them,
// so the records keep their file sizes (and the blocks their budgets) in a 64-bit build.
template <typename T>
inline T* relativeArray(const void* record, int32_t offset) {
    return reinterpret_cast<T*>(const_cast<char*>(static_cast<const char*>(record)) + offset);
}
inline int32_t relativeOffset(const void* record, const void* target) {
    return static_cast<int32_t>(static_cast<const char*>(target) - static_cast<const char*>(record));
}

enum PrimitiveKind : int32_t { PRIMITIVE_TRIANGLES = 4, PRIMITIVE_TRIANGLE_STRIP = 5, PRIMITIVE_TRIANGLE_FAN = 6 };

struct PrimitiveGroup {
    int32_t kind;  // PrimitiveKind: the drawing interface's primitive codes
    int32_t indexCount;
    int32_t indicesOffset;

    int32_t* indices() const { return relativeArray<int32_t>(this, indicesOffset); }
};
constexpr int kPrimitiveGroupSize = 12;
static_assert(sizeof(PrimitiveGroup) == kPrimitiveGroupSize);

enum ShapePartFlag : int32_t {
    SHAPE_PART_DEPTH_SORTED = 1,
    SHAPE_PART_UNLIT = 2,
    SHAPE_PART_TWO_SIDED = 4,
    SHAPE_PART_CULL_FRONT = 8,
    SHAPE_PART_NO_DEPTH_TEST = 16,
    SHAPE_PART_NO_COLLISION = 32,
};

// One textured part of a shape with its own vertex arrays and primitive groups.
struct ShapePart {
    int32_t flags;
    char textureName[64];
    int32_t textureId;    // -1 until bound
    int32_t firstVertex;  // start of the part's slice in a colour buffer of the whole shape
    int32_t vertexCount;
    int32_t positionsOffset;
    int32_t normalsOffset;
    int32_t colorsOffset;
    int32_t texCoordsOffset;
    int32_t groupCount;
    int32_t groupsOffset;
    Vector3 boxMin;
    Vector3 boxMax;

    Vector3* positions() const { return relativeArray<Vector3>(this, positionsOffset); }
    Vector3* normals() const { return relativeArray<Vector3>(this, normalsOffset); }
    PackedColor* colors() const { return relativeArray<PackedColor>(this, colorsOffset); }
    TexCoord* texCoords() const { return relativeArray<TexCoord>(this, texCoordsOffset); }
    PrimitiveGroup* groups() const { return relativeArray<PrimitiveGroup>(this, groupsOffset); }
};
constexpr int kShapePartSize = 128;
constexpr int kOldShapePartSize = 104;  // files before the part box
static_assert(sizeof(ShapePart) == kShapePartSize);

constexpr int kShapeHeaderSize = 52;
constexpr int32_t kShapeVersion = 0x71110300;

// A static mesh of parts, in one block that it owns or that a ShapeManager lends it.
class Shape {
public:
    Shape() { clear(); }
    virtual ~Shape();
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    void clear();
    void release();

    // Picks the reader by the extension's first three letters: shp or obj.
    void loadFrom(const char* path, void* reservedMemory, int reservedSize);
    // Reads from the file's position. fileName names the source in error reports, and for an
    // item of an archive, archivePath the archive it lies in.
    void loadShpFormatFrom(FILE* file, void* reservedMemory, int reservedSize, const char* fileName = "",
                           const char* archivePath = nullptr);
    void loadObjFormatFrom(FILE* file, void* reservedMemory, int reservedSize, const char* fileName = "");
    // Part boxes from the origin out, centre and radius from them.
    void computeBounds();

    // Every part's texture id from its name, with "*suffix" appended when a suffix is given,
    // and the texture flags and two recolour zones (hue, saturation, value each).
    void bindTextureBy(const char* suffix, int flags, float hue1, float saturation1, float value1, float hue2,
                       float saturation2, float value2);
    // Makes every bound part texture resident and current once.
    void bindTextures();
    void recolourBy(float hue1, float saturation1, float value1, float hue2, float saturation2, float value2);
    // Each bound part texture loads its images again at its next bind.
    void reloadTextures();

    ShapePart& part(int index) const { return parts[index]; }

    // Vertex lighting and tint (ShapeLighting.cpp). Mode 1: the first light factor, or the
    // tint, replaces the colours; any other mode adds to them. inverse takes the lights into
    // the part's own space (null: used as stored).
    static void getShapeRenderingInfoShadingColorBufferBy(PackedColor* buffer, int mode, const ShapePart& part,
                                                          const Light& light, const Matrix4* inverse);
    static void getShadingColorBufferBy(PackedColor* buffer, int mode, const Shape& shape, const Light& light,
                                        const Matrix4* inverse);
    static void applyPartColorBy(PackedColor* buffer, int mode, const ShapePart& part, const PackedColor& tint);
    static void applyColorBy(PackedColor* buffer, int mode, const Shape& shape, const PackedColor& tint);
    // Whether the part's slice lies inside a colour buffer of the whole shape.
    static bool partSliceFits(const Shape& shape, const ShapePart& part);

    int32_t dataSize;
    unsigned char* data;
    int32_t owned;
    int32_t partCount;
    ShapePart* parts;
    int32_t vertexCount;
    int32_t triangleCount;
    Vector3 centre;
    float radius;
    int32_t version;
    Vector3 boxMin;
    Vector3 boxMax;

private:
    void computeShapeBox();
};
