/*
 * Collects a frame's triangles, quads, billboards and lines in fixed-size queues carved from one
 * block, and sorts depth lists. initBy lays out the queues, and setMatricesBy must come before the
 * add calls, which transform each item at once. A full queue drops further items silently. An add
 * call fills the first free record but raises the count only when the item is accepted, so a
 * culled one is overwritten by the next. clear empties the queues and keeps the block.
 */
#include "engine/ViewVolume.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/ClassTags.h"
#include "engine/GL.h"

namespace {

constexpr std::size_t kRegionAlignment = alignof(std::max_align_t);

// A negative count takes no space. Sizes round up to a multiple of the alignment: with 16, 20
// bytes take (20 + 15) / 16 * 16 = 32.
std::int64_t alignedBytes(std::int64_t count, std::size_t recordSize) {
    std::int64_t bytes = std::max<std::int64_t>(count, 0) * static_cast<std::int64_t>(recordSize);
    return (bytes + kRegionAlignment - 1) / kRegionAlignment * kRegionAlignment;
}

// These terms must match the regions initBy carves, or the last ones would run past the block.
// Quads count two depth lists, for pass 2 and pass 3, each with room for every quad.
std::int64_t dataSizeOf(int e, int m, int h, int t, int q, int l) {
    return alignedBytes(e, sizeof(RenderElementInfo)) + alignedBytes(m, sizeof(Matrix4)) +
           alignedBytes(h, sizeof(PackedColor)) + alignedBytes(t, sizeof(RenderTriangleInfo)) +
           alignedBytes(t, sizeof(DepthSortEntry)) + alignedBytes(q, sizeof(RenderQuadInfo)) +
           2 * alignedBytes(q, sizeof(DepthSortEntry)) + alignedBytes(l, sizeof(RenderLineInfo));
}

// No constructor runs here, so a region's contents are undefined until something is written to
// them.
template <typename T>
T* carve(unsigned char*& cursor, int count) {
    T* region = reinterpret_cast<T*>(cursor);
    cursor += alignedBytes(count, sizeof(T));
    return region;
}

template <int N>
bool allBeyondOnePlane(const ClipPosition (&points)[N]) {
    // Only bits shared by every point survive. Two points at the left and one above the top give 1
    // & 1 & 4096 = 0, so that triangle is kept even though no corner is inside.
    uint32_t code = ~0u;
    for (const ClipPosition& p : points) code &= getClipOutcodeBy(p);
    return code != 0;
}

}  // namespace

// A point exactly on a plane counts as beyond it: with w 2, x -2 sets CLIP_LEFT. Each axis sets at
// most one bit.
uint32_t getClipOutcodeBy(const ClipPosition& p) {
    uint32_t code = 0;
    if (p.x <= -p.w)
        code |= CLIP_LEFT;
    else if (p.x >= p.w)
        code |= CLIP_RIGHT;
    if (p.y <= -p.w)
        code |= CLIP_BOTTOM;
    else if (p.y >= p.w)
        code |= CLIP_TOP;
    // Depth runs from 0 to w, not from -w to w as x and y do, hence the comparison with 0.
    if (p.z <= 0.0f)
        code |= CLIP_NEAR;
    else if (p.z >= p.w)
        code |= CLIP_FAR;
    return code;
}

ViewVolume::~ViewVolume() { release(); }

// Caps an oversized total at INT32_MAX, while initBy checks the uncapped sum and can still refuse
// it.
int ViewVolume::getDataSizeBy(int elements, int matrices, int heapEntries, int triangles, int quads, int lines) {
    std::int64_t size = dataSizeOf(elements, matrices, heapEntries, triangles, quads, lines);
    return size > INT32_MAX ? INT32_MAX : static_cast<int>(size);
}

// Sets every field without reading old values, so the constructor can use it. It frees nothing;
// release is the way to empty a volume that owns its block.
void ViewVolume::init() {
    dataSize = 0;
    dataMemory = nullptr;
    owned = 0;
    std::fill(std::begin(usedBuckets), std::end(usedBuckets), 0);
    usedBucketCount = 0;
    std::fill(std::begin(bucketFirst), std::end(bucketFirst), nullptr);
    std::fill(std::begin(bucketLast), std::end(bucketLast), nullptr);
    elementCapacity = elementCount = 0;
    elements = nullptr;
    matrixCapacity = matrixCount = 0;
    matrices = nullptr;
    heapCapacity = 0;
    shadingColorHeap = nullptr;
    triangleCapacity = triangleCount = 0;
    triangles = nullptr;
    quadCapacity = quadCount = 0;
    quads = nullptr;
    lineCapacity = lineCount = 0;
    lines = nullptr;
    triangleDepthList = quadDepthList = overlayDepthList = nullptr;
    triangleDepthCount = quadDepthCount = overlayDepthCount = 0;
    trianglesDrawn = elementsDrawn = textureBinds = 0;
    projection = modelview = projectionModelview = Matrix4{};
    std::fill(std::begin(scrollScratch), std::end(scrollScratch), Vector2{0.0f, 0.0f});
}

void ViewVolume::release() {
    // Only a block that initBy allocated with new[] is deleted; a lent one stays with its lender.
    // A second call finds owned at 0.
    if (owned) delete[] dataMemory;
    init();
}

void ViewVolume::initBy(int e, int m, int h, int t, int q, int l, void* reservedMemory, int reservedSize) {
    release();
    elementCapacity = std::max(e, 0);
    matrixCapacity = std::max(m, 0);
    heapCapacity = std::max(h, 0);
    triangleCapacity = std::max(t, 0);
    quadCapacity = std::max(q, 0);
    lineCapacity = std::max(l, 0);
    // The size is checked in 64 bits before it is narrowed to dataSize.
    std::int64_t size = dataSizeOf(e, m, h, t, q, l);
    if (size > INT32_MAX) viewVolumeTag.errorTermination("insufficient memory for dataMemory(%lld) - initBy()",
                                                          static_cast<long long>(size));
    dataSize = static_cast<int32_t>(size);

    if (reservedMemory) {
        if (reservedSize < dataSize)
            viewVolumeTag.errorTermination("reserved dataMemory overflow(%d/%d) - initBy()", dataSize, reservedSize);
        // The queues hold pointers and floats; a lent block must be aligned as an allocation is.
        if (reinterpret_cast<std::uintptr_t>(reservedMemory) % kRegionAlignment != 0)
            viewVolumeTag.errorTermination("reserved dataMemory misaligned - initBy()");
        dataMemory = static_cast<unsigned char*>(reservedMemory);
        owned = 0;
    } else {
        // The nothrow form returns null on failure, so the error can be reported through the tag
        // instead of an exception.
        dataMemory = new (std::nothrow) unsigned char[static_cast<std::size_t>(std::max(dataSize, 1))];
        if (!dataMemory) viewVolumeTag.errorTermination("insufficient memory for dataMemory(%d) - initBy()", dataSize);
        owned = 1;
    }

    unsigned char* cursor = dataMemory;
    elements = carve<RenderElementInfo>(cursor, elementCapacity);
    matrices = carve<Matrix4>(cursor, matrixCapacity);
    shadingColorHeap = carve<PackedColor>(cursor, heapCapacity);
    triangles = carve<RenderTriangleInfo>(cursor, triangleCapacity);
    triangleDepthList = carve<DepthSortEntry>(cursor, triangleCapacity);
    quads = carve<RenderQuadInfo>(cursor, quadCapacity);
    quadDepthList = carve<DepthSortEntry>(cursor, quadCapacity);
    overlayDepthList = carve<DepthSortEntry>(cursor, quadCapacity);
    lines = carve<RenderLineInfo>(cursor, lineCapacity);
    resetCounters();
}

// Clears the drawing statistics only; the queue counts belong to clear.
void ViewVolume::resetCounters() { trianglesDrawn = elementsDrawn = textureBinds = 0; }

// Points are transformed as they are queued, so new matrices affect only items added afterwards.
void ViewVolume::setMatricesBy(const Matrix4* p, const Matrix4* mv) {
    if (p)
        projection = *p;
    else
        qgl::glGetFloatv(qgl::GL_PROJECTION_MATRIX, projection.m);
    if (mv)
        modelview = *mv;
    else
        qgl::glGetFloatv(qgl::GL_MODELVIEW_MATRIX, modelview.m);
    multiplyMatrixBy(projectionModelview, projection, modelview);
}

void ViewVolume::clear() {
    // Resetting only the listed buckets avoids a walk over all 3073, but relies on every bucket in
    // use being listed. The count is zeroed afterwards because this loop needs it.
    for (int i = 0; i < usedBucketCount; ++i) {
        bucketFirst[usedBuckets[i]] = nullptr;
        bucketLast[usedBuckets[i]] = nullptr;
    }
    usedBucketCount = 0;
    elementCount = matrixCount = triangleCount = quadCount = lineCount = 0;
}

void ViewVolume::addTriangleBy(int textureId, const Vector2* texCoords, const PackedColor* colors,
                               const Vector3* positions, const Matrix4* model, int pass, int clip) {
    if (triangleCount >= triangleCapacity) return;
    RenderTriangleInfo& t = triangles[triangleCount];
    ClipPosition clipped[3];
    for (int k = 0; k < 3; ++k) {
        Vector3 p = model ? transformPointBy(*model, positions[k]) : positions[k];
        t.eyePositions[k] = transformPointBy(modelview, p);
        clipped[k] = getClipPositionBy(projectionModelview, p);
    }
    // Any clip value other than 1 queues the item without this test.
    if (clip == 1 && allBeyondOnePlane(clipped)) return;
    t.textureId = textureId;
    for (int k = 0; k < 3; ++k) {
        t.texCoords[k] = textureId >= 0 && texCoords ? texCoords[k] : Vector2{0.0f, 0.0f};
        t.colors[k] = colors[k];
        // The direct pass draws the given positions through the device with MV x M.
        t.positions[k] = pass == 1 ? ClipPosition{positions[k].x, positions[k].y, positions[k].z, 1.0f} : clipped[k];
    }
    // Only the pointer is kept, so the caller's matrix must stay valid and unchanged until the
    // queue is drawn.
    t.model = model;
    t.pass = pass;
    ++triangleCount;
}

namespace {
// What a queued quad keeps besides its corners; an untextured one keeps no coordinates.
void fillQuad(RenderQuadInfo& r, int textureId, float uA, float vA, float uB, float vB, PackedColor color, int pass) {
    r.textureId = textureId;
    r.texCoordA = textureId >= 0 ? Vector2{uA, vA} : Vector2{0.0f, 0.0f};
    r.texCoordB = textureId >= 0 ? Vector2{uB, vB} : Vector2{0.0f, 0.0f};
    r.color = color;
    r.pass = pass;
}
}  // namespace

// Takes no model matrix, so the corners must already be in the space that the stored modelview
// starts from.
void ViewVolume::addQuadBy(int textureId, float uA, float vA, float uB, float vB, PackedColor color,
                           const Vector3* corners, int pass, int clip) {
    if (quadCount >= quadCapacity) return;
    RenderQuadInfo& r = quads[quadCount];
    for (int k = 0; k < 4; ++k) {
        r.eyePositions[k] = transformPointBy(modelview, corners[k]);
        r.positions[k] = getClipPositionBy(projectionModelview, corners[k]);
    }
    if (clip == 1 && allBeyondOnePlane(r.positions)) return;
    fillQuad(r, textureId, uA, vA, uB, vB, color, pass);
    ++quadCount;
}

// Builds the quad in eye space, so it faces the viewer however the view is turned. a and b are
// opposite corners as offsets from the centre: with the centre at eye position (10, 5), a (-1, -1)
// and b (1, 1), the corners run (9, 4), (11, 4), (11, 6), (9, 6).
void ViewVolume::addBillboardBy(int textureId, float uA, float vA, float uB, float vB, float depthOffset,
                                PackedColor color, const Vector2& a, const Vector2& b, const Vector3& centre,
                                int pass, int clip) {
    if (quadCount >= quadCapacity) return;
    RenderQuadInfo& r = quads[quadCount];
    Vector3 c = transformPointBy(modelview, centre);
    float z = c.z + depthOffset;  // a positive offset moves it toward the eye
    r.eyePositions[0] = {c.x + a.x, c.y + a.y, z};
    r.eyePositions[1] = {c.x + b.x, c.y + a.y, z};
    r.eyePositions[2] = {c.x + b.x, c.y + b.y, z};
    r.eyePositions[3] = {c.x + a.x, c.y + b.y, z};
    // The corners are already in eye space, so only the projection is left to apply;
    // projectionModelview would apply the view twice.
    for (int k = 0; k < 4; ++k) r.positions[k] = getClipPositionBy(projection, r.eyePositions[k]);
    if (clip == 1 && allBeyondOnePlane(r.positions)) return;
    fillQuad(r, textureId, uA, vA, uB, vB, color, pass);
    ++quadCount;
}

void ViewVolume::addLineBy(PackedColor color, const Vector3& start, const Vector3& end, int clip) {
    if (lineCount >= lineCapacity) return;
    RenderLineInfo& r = lines[lineCount];
    r.eyePositions[0] = transformPointBy(modelview, start);
    r.eyePositions[1] = transformPointBy(modelview, end);
    r.positions[0] = getClipPositionBy(projectionModelview, start);
    r.positions[1] = getClipPositionBy(projectionModelview, end);
    // A line with ends beyond different planes is kept, since it may still cross the view.
    if (clip == 1 && allBeyondOnePlane(r.positions)) return;
    r.color = color;
    ++lineCount;
}

namespace {

// Quicksort on an explicit stack. The smaller side is handled first and the larger one waits,
// so at most log2(count) ranges are ever pending, even on a list already in order.
void sortDepthList(DepthSortEntry* list, int first, int last) {
    struct Range {
        int lo, hi;
    };
    Range pending[ViewVolume::kSortStackSize];
    int top = 0;
    int lo = first, hi = last;
    for (;;) {
        // A range of one entry or none needs no work, so an empty list given as 0 .. -1 passes
        // straight through.
        while (lo < hi) {
            float pivot = list[lo].key;
            // The upward scan needs its bound because every key may lie below the pivot. The
            // downward scan needs none, as the pivot itself waits at lo.
            int i = lo + 1, j = hi;
            for (;;) {
                while (i <= hi && list[i].key < pivot) ++i;
                while (list[j].key > pivot) --j;  // stops at lo at the latest
                // Equal keys stop both scans, so a run of them is split near the middle. They may
                // change their order, as the sort is not stable.
                if (i >= j) break;
                std::swap(list[i], list[j]);
                ++i;
                --j;
            }
            // Puts the pivot in its final place. Keys 3 5 1 4 have become 3 1 5 4 with j at 1, and
            // this swap gives 1 3 5 4.
            std::swap(list[lo], list[j]);
            // Sides lo .. j - 1 and j + 1 .. hi: keep the larger, go on with the smaller.
            if (j - lo < hi - j) {
                // Ranges of fewer than two entries are never stored, so each pending one still
                // needs sorting.
                if (j + 1 < hi) pending[top++] = {j + 1, hi};
                hi = j - 1;
            } else {
                if (lo < j - 1) pending[top++] = {lo, j - 1};
                lo = j + 1;
            }
        }
        if (top == 0) return;
        --top;
        lo = pending[top].lo;
        hi = pending[top].hi;
    }
}

}  // namespace

// Only keys are compared and only entries move, so one routine serves both lists whatever records
// they point to.
void ViewVolume::sortTriangleDepthList(DepthSortEntry* list, int first, int last) { sortDepthList(list, first, last); }

void ViewVolume::sortQuadDepthList(DepthSortEntry* list, int first, int last) { sortDepthList(list, first, last); }
