#pragma once
#include <cstdint>

#include "engine/Matrix4.h"
#include "engine/PackedColor.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class Light;
class Shape;
class Texture;
struct ShapePart;

// A point in the projection's clip space (depth from 0 at the near plane to w at the far one).
struct ClipPosition {
    float x, y, z, w;
};

// One queued mesh part. Every pointer is the caller's and must stay valid until the flush.
struct RenderElementInfo {
    const ShapePart* part;
    const PackedColor* colors;  // the part's slice of the caller's colours, or null
    const Light* light;
    const PackedColor* tint;
    const Matrix4* model;
    const Matrix4* extra;
    RenderElementInfo* next;  // next element of the same bucket
};

struct RenderTriangleInfo {
    int32_t textureId;  // negative: untextured
    int32_t pass;       // 1 drawn directly, 2 depth-sorted (beside the id: no padding)
    Vector2 texCoords[3];
    PackedColor colors[3];
    ClipPosition positions[3];  // pass 2: clip space; pass 1: the given positions, w 1
    Vector3 eyePositions[3];
    const Matrix4* model;
};

struct RenderQuadInfo {
    int32_t textureId;
    Vector2 texCoordA;
    Vector2 texCoordB;
    PackedColor color;
    ClipPosition positions[4];
    Vector3 eyePositions[4];
    int32_t pass;  // 2 depth-sorted with the triangles, 3 overlay; others are never drawn
};

struct RenderLineInfo {
    PackedColor color;
    ClipPosition positions[2];
    Vector3 eyePositions[2];
};

struct DepthSortEntry {
    const void* record;  // a RenderTriangleInfo or a RenderQuadInfo
    float key;
};

// Outcode of a clip-space point; items whose points share a bit lie beyond one plane.
enum ClipOutcode : uint32_t {
    CLIP_LEFT = 1,
    CLIP_RIGHT = 16,
    CLIP_BOTTOM = 256,
    CLIP_TOP = 4096,
    CLIP_NEAR = 65536,
    CLIP_FAR = 1048576,
};
uint32_t getClipOutcodeBy(const ClipPosition& p);
// m x (p, 1), all four components.
inline ClipPosition getClipPositionBy(const Matrix4& m, const Vector3& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
}

// The render queue of a frame: mesh parts in texture buckets, triangles, quads, billboards and
// lines, transformed when queued and drawn by renderBy in five passes. Every queue is carved
// from one block.
class ViewVolume {
public:
    static constexpr int kBucketCount = 3073;  // untextured, then the 3072 texture ids
    static constexpr int kSortStackSize = 2048;
    static constexpr int kScrollScratchSize = 1000;

    ViewVolume() { init(); }
    virtual ~ViewVolume();
    ViewVolume(const ViewVolume&) = delete;
    ViewVolume& operator=(const ViewVolume&) = delete;

    // Bytes of the block for these capacities (each queue aligned for its records).
    static int getDataSizeBy(int elements, int matrices, int heapEntries, int triangles, int quads, int lines);

    void init();
    void release();
    // reservedMemory: a block of at least the data size, aligned as new gives it; null allocates.
    void initBy(int elements, int matrices, int heapEntries, int triangles, int quads, int lines,
                void* reservedMemory, int reservedSize);
    void resetCounters();

    // Null takes the drawing interface's current projection or modelview.
    void setMatricesBy(const Matrix4* projection, const Matrix4* modelview);
    void clear();

    void addShapeBy(const Shape& shape, const PackedColor* colors, const Matrix4* model, const Light* light,
                    const PackedColor* tint, int clip, int textureOverride, const Matrix4* extra);
    // texCoords may be null for an untextured triangle.
    void addTriangleBy(int textureId, const Vector2* texCoords, const PackedColor* colors, const Vector3* positions,
                       const Matrix4* model, int pass, int clip);
    void addQuadBy(int textureId, float uA, float vA, float uB, float vB, PackedColor color, const Vector3* corners,
                   int pass, int clip);
    void addBillboardBy(int textureId, float uA, float vA, float uB, float vB, float depthOffset, PackedColor color,
                        const Vector2& offsetA, const Vector2& offsetB, const Vector3& centre, int pass, int clip);
    void addLineBy(PackedColor color, const Vector3& start, const Vector3& end, int clip);

    // mode 0 normal, 1 wire frame, 2 untextured; scroll moves the coordinates of scrolling textures.
    void renderBy(int renderMode, float scroll);

    // Ascending keys over entries first .. last.
    static void sortTriangleDepthList(DepthSortEntry* list, int first, int last);
    static void sortQuadDepthList(DepthSortEntry* list, int first, int last);
    // The set of a texture id through the game's texture manager, or null.
    static Texture* textureSetOf(int textureId);

    int32_t dataSize;
    unsigned char* dataMemory;
    int32_t owned;

    int32_t usedBuckets[kBucketCount];  // in order of first use this frame
    int32_t usedBucketCount;
    RenderElementInfo* bucketFirst[kBucketCount];
    RenderElementInfo* bucketLast[kBucketCount];

    int32_t elementCapacity, elementCount;
    RenderElementInfo* elements;
    int32_t matrixCapacity, matrixCount;
    Matrix4* matrices;
    int32_t heapCapacity;
    PackedColor* shadingColorHeap;
    int32_t triangleCapacity, triangleCount;
    RenderTriangleInfo* triangles;
    int32_t quadCapacity, quadCount;
    RenderQuadInfo* quads;
    int32_t lineCapacity, lineCount;
    RenderLineInfo* lines;

    DepthSortEntry* triangleDepthList;
    int32_t triangleDepthCount;
    DepthSortEntry* quadDepthList;  // pass 2
    int32_t quadDepthCount;
    DepthSortEntry* overlayDepthList;  // pass 3
    int32_t overlayDepthCount;

    int32_t trianglesDrawn, elementsDrawn, textureBinds;

    Matrix4 projection;
    Matrix4 modelview;
    Matrix4 projectionModelview;

private:
    void renderShapeParts(int renderMode, float scroll);
    void renderElementBy(const RenderElementInfo& element, int bucket, int renderMode, float scroll);
    void renderDirectTriangles(int renderMode);
    void renderLines();
    void renderSortedItems(int renderMode);
    void renderOverlayQuads(int renderMode);
    void drawQuad(const RenderQuadInfo& quad);
    void bindTextureBy(int textureId, int renderMode);

    Vector2 scrollScratch[kScrollScratchSize];
};
