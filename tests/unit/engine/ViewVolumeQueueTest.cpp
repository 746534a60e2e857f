/*
 * Queues triangles, quads, lines, billboards and shapes into a ViewVolume and reads the queue
 * records back instead of drawing them. The queue fixture sets a perspective, hands over the
 * matrices and clears the volume before each test, since rejection depends on those matrices and
 * the counts carry on from one add to the next. Shape parts go into buckets chosen by texture and
 * are linked there in queue order. The other tests need no fixture: they call the outcode
 * function, check how the data block is measured and carved, and run the depth sorts on plain
 * lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/ViewVolume.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"
#include "tests/unit/engine/ViewVolumeFixture.h"

using vvtest::loadShape;
using vvtest::squarePart;

namespace {

const PackedColor white{255, 255, 255, 255};

class ViewVolumeQueue : public testing::Test {
protected:
    // The perspective comes first because the positions in the tests are chosen to fall inside or
    // outside its planes. Null matrices are passed, so a test that wants another modelview calls
    // setMatricesBy again.
    void SetUp() override {
        vvtest::setPerspective();
        volume->setMatricesBy(nullptr, nullptr);
        volume->clear();
    }

    // Queues one white triangle without a texture (-1). A clip of 0 switches rejection off, and a
    // null model means the corners are already placed relative to the current modelview.
    void addTriangle(const Vector3 (&p)[3], int clip, int pass = 2, const Matrix4* model = nullptr) {
        const PackedColor colors[3] = {white, white, white};
        volume->addTriangleBy(-1, nullptr, colors, p, model, pass, clip);
    }

    // Declared before the volume, so it is constructed first and destroyed last, and the volume
    // lives wholly within its lifetime.
    RecordingGl gl;
    std::unique_ptr<ViewVolume> volume = vvtest::gameViewVolume();
};

}  // namespace

// The planes lie at x and y = -w and w, but at z = 0 and w, so depth does not run from -w as x and
// y do. Of each opposite pair at most one bit is set. With w = -1 the point x = 0 meets both 0 <=
// 1 and 0 >= -1, yet the expected code holds only left; bottom and near win over top and far in
// the same way.
TEST(ViewVolumeClip, OutcodesOfThePlanes) {
    struct Case {
        ClipPosition p;
        uint32_t code;
    } cases[] = {
        {{0, 0, 0.5f, 1}, 0},
        {{-1, 0, 0.5f, 1}, CLIP_LEFT},  // on the plane counts as beyond it
        {{2, 0, 0.5f, 1}, CLIP_RIGHT},
        {{0, -3, 0.5f, 1}, CLIP_BOTTOM},
        {{0, 1, 0.5f, 1}, CLIP_TOP},
        {{0, 0, 0, 1}, CLIP_NEAR},
        {{0, 0, 1, 1}, CLIP_FAR},
        {{5, 5, 2, 1}, CLIP_RIGHT | CLIP_TOP | CLIP_FAR},
        {{0, 0, -1, -1}, CLIP_LEFT | CLIP_BOTTOM | CLIP_NEAR},  // behind the eye
    };
    for (const auto& c : cases)
        EXPECT_EQ(getClipOutcodeBy(c.p), c.code) << c.p.x << " " << c.p.y << " " << c.p.z << " " << c.p.w;
}

// A triangle is dropped when the outcodes of its three corners have a bit in common. Corners at x
// = -500, 500 and 600 give left, right, right, which share nothing, so the triangle stays although
// no corner is in view. One corner inside has the code 0 and keeps the triangle by itself.
TEST_F(ViewVolumeQueue, TrianglesAreRejectedOnlyWhenEveryCornerIsBeyondOnePlane) {
    // Eye space: near plane at z = -10, far at -10000, about 35 units of half-width at z = -100.
    struct Case {
        const char* what;
        Vector3 p[3];
        int clip;
        bool queued;
    } cases[] = {
        {"inside", {{0, 0, -100}, {10, 0, -100}, {0, 10, -100}}, 1, true},
        {"between the eye and the near plane", {{0, 0, -5}, {1, 0, -5}, {0, 1, -5}}, 1, false},
        {"the same without clipping", {{0, 0, -5}, {1, 0, -5}, {0, 1, -5}}, 0, true},
        {"straddling left and right", {{-500, 0, -100}, {500, 0, -100}, {600, 10, -100}}, 1, true},
        {"beyond the far plane", {{0, 0, -20000}, {10, 0, -20000}, {0, 10, -20001}}, 1, false},
        {"beyond far and near apart", {{0, 0, -20000}, {10, 0, -5}, {0, 10, -20001}}, 1, true},
        {"wholly left", {{-500, 0, -100}, {-400, 0, -100}, {-450, 10, -100}}, 1, false},
        {"one corner inside", {{-500, 0, -100}, {-400, 0, -100}, {0, 0, -100}}, 1, true},
    };
    for (const auto& c : cases) {
        // The count would otherwise add up over the cases, and each expects exactly 0 or 1.
        volume->clear();
        addTriangle(c.p, c.clip);
        EXPECT_EQ(volume->triangleCount, c.queued ? 1 : 0) << c.what;
    }
}

// Rejection must look at the corners after the model matrix: z = 50 lies behind the eye, and 50 -
// 100 = -50 lies in view.
TEST_F(ViewVolumeQueue, TheModelMatrixMovesTheTriangleBeforeRejection) {
    Matrix4 model = Matrix4::identity;
    // Element 14 is the z translation, as the matrix is stored by columns.
    model[14] = -100.0f;  // from behind the eye into view
    const Vector3 p[3] = {{0, 0, 50}, {10, 0, 50}, {0, 10, 50}};
    addTriangle(p, 1, 1, &model);
    // An assertion that stops the test, because the record read next exists only if the triangle
    // was queued.
    ASSERT_EQ(volume->triangleCount, 1);
    const RenderTriangleInfo& t = volume->triangles[0];
    EXPECT_FLOAT_EQ(t.eyePositions[1].z, -50.0f);
    // The direct pass keeps the given positions for the device to transform.
    EXPECT_EQ(t.positions[1].x, 10.0f);
    EXPECT_EQ(t.positions[1].z, 50.0f);
    EXPECT_EQ(t.positions[1].w, 1.0f);
    // The record holds the address of the caller's matrix, not a copy, so the matrix has to stay
    // alive and unchanged for as long as the queue is used.
    EXPECT_EQ(t.model, &model);

    // The same corners without the matrix stay at z = 50 and are rejected, which shows that the
    // matrix alone brought them into view.
    volume->clear();
    addTriangle(p, 1, 1, nullptr);
    EXPECT_EQ(volume->triangleCount, 0);
}

// An add to a full queue is ignored; it neither overwrites the last record nor wraps round to the
// first. The two triangles differ in depth, -100 and -200, so the surviving record tells which add
// wrote it.
TEST_F(ViewVolumeQueue, AFullQueueDropsUntilCleared) {
    const Vector3 p[3] = {{0, 0, -100}, {10, 0, -100}, {0, 10, -100}};
    const Vector3 q[3] = {{0, 0, -200}, {10, 0, -200}, {0, 10, -200}};
    for (int i = 0; i < vvtest::kTriangles; ++i) addTriangle(p, 1);
    addTriangle(q, 1);
    EXPECT_EQ(volume->triangleCount, vvtest::kTriangles);
    // The last slot still holds the triangle that filled the queue, not the one that came too
    // late.
    EXPECT_FLOAT_EQ(volume->triangles[vvtest::kTriangles - 1].eyePositions[0].z, -100.0f);

    volume->clear();
    // After clearing, records are written from slot 0 again, over the old ones.
    addTriangle(q, 1);
    EXPECT_EQ(volume->triangleCount, 1);
    EXPECT_FLOAT_EQ(volume->triangles[0].eyePositions[0].z, -200.0f);
}

// The centre goes through the modelview first and the corner offsets are added in eye space, so
// the billboard faces the eye. With the centre at x = 5 and offsets of -10 and 10, the corners run
// from -5 to 15. Their order is lower left, lower right, upper right, upper left.
TEST_F(ViewVolumeQueue, BillboardCornersRunFromLowerLeftToUpperRightAroundTheCentre) {
    Matrix4 mv = Matrix4::identity;
    mv[12] = 5.0f;  // the camera moved: the centre lands at eye (5, 0, -100)
    volume->setMatricesBy(nullptr, &mv);
    volume->addBillboardBy(-1, 0, 0, 1, 1, 50.0f, white, {-10, -10}, {10, 10}, {0, 0, -100}, 2, 1);
    ASSERT_EQ(volume->quadCount, 1);
    const RenderQuadInfo& q = volume->quads[0];
    // Only x and y of these are compared; the depth is the same for the four corners and is
    // checked against -50 by itself.
    const Vector3 expected[4] = {{-5, -10, 0}, {15, -10, 0}, {15, 10, 0}, {-5, 10, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(q.eyePositions[k].x, expected[k].x) << k;
        EXPECT_FLOAT_EQ(q.eyePositions[k].y, expected[k].y) << k;
        EXPECT_FLOAT_EQ(q.eyePositions[k].z, -50.0f) << k;  // moved 50 toward the eye
    }
    // Clip positions come from the projection alone: w is the distance in front of the eye.
    EXPECT_FLOAT_EQ(q.positions[2].w, 50.0f);

    // Moving the centre by 100 takes it from z = -100 to 0, so the count stays at 1.
    volume->addBillboardBy(-1, 0, 0, 1, 1, 100.0f, white, {-10, -10}, {10, 10}, {0, 0, -100}, 2, 1);
    EXPECT_EQ(volume->quadCount, 1);  // at the eye: behind the near plane
}

// Quads and lines are dropped under the same condition as triangles, when their corners or ends
// are all beyond one plane, and a clip of 0 lets them through here too.
TEST_F(ViewVolumeQueue, QuadsAndLinesShareTheRejectionRule) {
    const Vector3 inView[4] = {{-1, -1, -100}, {1, -1, -100}, {1, 1, -100}, {-1, 1, -100}};
    const Vector3 behind[4] = {{-1, -1, 100}, {1, -1, 100}, {1, 1, 100}, {-1, 1, 100}};
    volume->addQuadBy(-1, 0, 0, 1, 1, white, inView, 2, 1);
    volume->addQuadBy(-1, 0, 0, 1, 1, white, behind, 2, 1);
    volume->addQuadBy(-1, 0, 0, 1, 1, white, behind, 3, 0);
    EXPECT_EQ(volume->quadCount, 2);
    // The quad of pass 3 sits in slot 1, so the rejected one before it used up no slot.
    EXPECT_EQ(volume->quads[1].pass, 3);

    // The first line has an end in view and is kept, the second has both ends beyond the far plane
    // and is dropped, and the third is the same as the second without clipping.
    volume->addLineBy(white, {0, 0, -100}, {0, 0, -20000}, 1);   // leaves through the far plane
    volume->addLineBy(white, {0, 0, -20000}, {5, 0, -30000}, 1);  // wholly beyond it
    volume->addLineBy(white, {0, 0, -20000}, {5, 0, -30000}, 0);
    EXPECT_EQ(volume->lineCount, 2);
}

// The bucket index is the texture number plus one, so 40 goes to 41 and 7 to 8, which leaves
// bucket 0 for parts without a texture (-1). The used buckets are listed in the order of their
// first element, not by number.
TEST_F(ViewVolumeQueue, ShapesOfOneTextureShareABucketInQueueOrder) {
    auto x = loadShape({{squarePart(0, 0, 1, 1, -100)}});
    auto y = loadShape({{squarePart(0, 0, 1, 1, -100)}});
    auto z = loadShape({{squarePart(0, 0, 1, 1, -100)}});
    // The texture numbers are set before the shapes are added, since the bucket is chosen while a
    // part is queued.
    x->parts[0].textureId = 40;
    y->parts[0].textureId = 40;
    z->parts[0].textureId = 7;
    volume->addShapeBy(*x, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    volume->addShapeBy(*z, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    volume->addShapeBy(*y, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    ASSERT_EQ(volume->usedBucketCount, 2);
    EXPECT_EQ(volume->usedBuckets[0], 41);
    EXPECT_EQ(volume->usedBuckets[1], 8);
    const RenderElementInfo* first = volume->bucketFirst[41];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->part, &x->parts[0]);
    // Another texture was queued between these two shapes, and the link passes over it.
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->part, &y->parts[0]);
    EXPECT_EQ(first->next->next, nullptr);
    // The last element is kept beside the first, so that an append need not walk the chain.
    EXPECT_EQ(volume->bucketLast[41], first->next);

    // Without a model matrix each shape took a copy of the current modelview.
    EXPECT_EQ(volume->matrixCount, 3);

    volume->clear();
    EXPECT_EQ(volume->usedBucketCount, 0);
    EXPECT_EQ(volume->bucketFirst[41], nullptr);
    // This reuses the first element record, which earlier linked on to another part. The old link
    // has to be reset, or the bucket would run on into a stale record.
    volume->addShapeBy(*z, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    EXPECT_EQ(volume->bucketFirst[8]->next, nullptr);
}

// An override of 5 sends both parts to bucket 6, the part with texture 12 as well as the one with
// none. An override of -1, as in the other tests, leaves each part its own texture.
TEST_F(ViewVolumeQueue, ATextureOverrideChoosesTheBucketOfEveryPart) {
    auto shape = loadShape({{squarePart(0, 0, 1, 1, -100), squarePart(2, 0, 3, 1, -100)}});
    shape->parts[0].textureId = 12;
    shape->parts[1].textureId = -1;
    volume->addShapeBy(*shape, nullptr, nullptr, nullptr, nullptr, 1, 5, nullptr);
    ASSERT_EQ(volume->usedBucketCount, 1);
    EXPECT_EQ(volume->usedBuckets[0], 6);
    EXPECT_EQ(volume->elementCount, 2);
}

// Each part is tested by itself, so a shape may be queued in part. The records point at what the
// caller passed in, and those objects must outlive the queue.
TEST_F(ViewVolumeQueue, PartsAreRejectedByTheirBoxesAndKeepTheirCallersPointers) {
    auto shape = loadShape({{squarePart(0, 0, 1, 1, -100), squarePart(0, 0, 1, 1, 100), squarePart(0, 0, 1, 1, -50)}});
    // One colour for each vertex of the whole shape; a part finds its own by its first vertex.
    std::vector<PackedColor> colors(static_cast<size_t>(shape->vertexCount), white);
    Matrix4 model = Matrix4::identity, extra = Matrix4::identity;
    PackedColor tint{1, 2, 3, 4};
    volume->addShapeBy(*shape, colors.data(), &model, nullptr, &tint, 1, -1, &extra);
    ASSERT_EQ(volume->elementCount, 2);  // the part behind the eye is left out
    // The second record belongs to the third part, because the rejected one takes up no element.
    const RenderElementInfo& e = volume->elements[1];
    EXPECT_EQ(e.part, &shape->parts[2]);
    EXPECT_EQ(e.colors, colors.data() + shape->parts[2].firstVertex);
    EXPECT_EQ(e.model, &model);
    EXPECT_EQ(e.extra, &extra);
    EXPECT_EQ(e.tint, &tint);
    // A model matrix was given, so no copy of the modelview was needed.
    EXPECT_EQ(volume->matrixCount, 0);
}

// The range of colours a part would read is checked against the vertex count of the shape, and
// only the part that fails is skipped. Without a caller's array that check does not apply, so the
// second call adds both parts: 1 + 2 = 3.
TEST_F(ViewVolumeQueue, APartWhoseColoursLieOutsideTheCallersArrayIsLeftOut) {
    auto shape = loadShape({{squarePart(0, 0, 1, 1, -100), squarePart(2, 0, 3, 1, -100)}});
    shape->parts[1].firstVertex = 6;  // a damaged file: 6 + 4 > 8 vertices
    std::vector<PackedColor> colors(static_cast<size_t>(shape->vertexCount), white);
    volume->addShapeBy(*shape, colors.data(), nullptr, nullptr, nullptr, 1, -1, nullptr);
    ASSERT_EQ(volume->elementCount, 1);
    EXPECT_EQ(volume->elements[0].part, &shape->parts[0]);
    volume->addShapeBy(*shape, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);  // own colours: drawn
    EXPECT_EQ(volume->elementCount, 3);
}

// Room for three elements and one matrix. The first shape takes two elements and the only matrix
// slot; the second needs a matrix copy and is dropped whole. The third brings its own matrix, so
// it gets as far as the one free element, and its second part is dropped.
TEST_F(ViewVolumeQueue, FullElementAndMatrixQueuesDropTheRestOfTheShape) {
    auto shape = loadShape({{squarePart(0, 0, 1, 1, -100), squarePart(2, 0, 3, 1, -100)}});
    ViewVolume small;
    small.initBy(3, 1, 10, 10, 10, 10, nullptr, 0);
    small.setMatricesBy(nullptr, nullptr);
    small.clear();
    small.addShapeBy(*shape, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);
    small.addShapeBy(*shape, nullptr, nullptr, nullptr, nullptr, 1, -1, nullptr);  // no matrix slot left
    EXPECT_EQ(small.elementCount, 2);
    Matrix4 model = Matrix4::identity;
    small.addShapeBy(*shape, nullptr, &model, nullptr, nullptr, 1, -1, nullptr);  // one element left
    EXPECT_EQ(small.elementCount, 3);
    EXPECT_EQ(small.bucketFirst[0]->next->next->part, &shape->parts[0]);
}

// A block one byte too small ends in termination, while one of exactly the computed size is
// accepted. The six capacities must be the same in getDataSizeBy and initBy.
TEST(ViewVolumeStorage, TheReservedBlockMustHoldTheDataSize) {
    ErrorCapture capture;
    const int size = ViewVolume::getDataSizeBy(10, 1, 10, 10, 10, 10);
    // The division rounds down, so one more unit makes the block at least as large as the size.
    // Using max_align_t as the unit also gives it the alignment the queues need.
    std::vector<std::max_align_t> block(static_cast<size_t>(size) / sizeof(std::max_align_t) + 1);
    ViewVolume volume;
    try {
        volume.initBy(10, 1, 10, 10, 10, 10, block.data(), size - 1);
        FAIL() << "no termination";
    } catch (const Terminated& t) {
        EXPECT_EQ(t.message, "reserved dataMemory overflow(" + std::to_string(size) + "/" +
                                 std::to_string(size - 1) + ") - initBy()");
        EXPECT_NE(t.header.find("class ViewVolume"), std::string::npos);
    }
    // The same volume is initialised again after the failed call, which must not have left it
    // unusable.
    volume.initBy(10, 1, 10, 10, 10, 10, block.data(), size);
    EXPECT_EQ(volume.dataSize, size);
    EXPECT_EQ(volume.owned, 0);
    EXPECT_EQ(volume.dataMemory, reinterpret_cast<unsigned char*>(block.data()));
    // The block belongs to the vector (owned is 0), so release only lets go of the pointer and the
    // vector frees the memory.
    volume.release();
    EXPECT_EQ(volume.dataMemory, nullptr);
}

// Raising a capacity or enlarging a record type counts towards this limit of 2000000 bytes.
TEST(ViewVolumeStorage, TheGamesCapacitiesFitTheConsolesBlock) {
    EXPECT_LE(ViewVolume::getDataSizeBy(vvtest::kElements, vvtest::kMatrices, vvtest::kHeap, vvtest::kTriangles,
                                        vvtest::kQuads, vvtest::kLines),
              2000000);
}

// The table follows the order in which the queues lie in the block, and a new queue must be
// entered at its own place. Gaps are allowed, since each start is rounded up to the strictest
// alignment, but no queue may begin before the end of the previous one.
TEST(ViewVolumeStorage, QueuesAreCarvedInOrderWithoutOverlap) {
    ViewVolume volume;
    volume.initBy(vvtest::kElements, vvtest::kMatrices, vvtest::kHeap, vvtest::kTriangles, vvtest::kQuads,
                  vvtest::kLines, nullptr, 0);
    EXPECT_EQ(volume.owned, 1);
    struct Region {
        const void* start;
        size_t bytes;
    } regions[] = {
        {volume.elements, sizeof(RenderElementInfo) * vvtest::kElements},
        {volume.matrices, sizeof(Matrix4) * vvtest::kMatrices},
        {volume.shadingColorHeap, sizeof(PackedColor) * vvtest::kHeap},
        {volume.triangles, sizeof(RenderTriangleInfo) * vvtest::kTriangles},
        {volume.triangleDepthList, sizeof(DepthSortEntry) * vvtest::kTriangles},
        {volume.quads, sizeof(RenderQuadInfo) * vvtest::kQuads},
        {volume.quadDepthList, sizeof(DepthSortEntry) * vvtest::kQuads},
        {volume.overlayDepthList, sizeof(DepthSortEntry) * vvtest::kQuads},
        {volume.lines, sizeof(RenderLineInfo) * vvtest::kLines},
    };
    const auto* base = volume.dataMemory;
    const auto* cursor = base;
    for (const auto& r : regions) {
        const auto* start = static_cast<const unsigned char*>(r.start);
        EXPECT_GE(start, cursor);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % alignof(std::max_align_t), 0u);
        cursor = start + r.bytes;
    }
    // The last queue has to end inside the block, so the computed size must include the padding.
    EXPECT_LE(cursor, base + volume.dataSize);
}

namespace {

// The record pointers are just the numbers 1 to n, never dereferenced. They give each entry an
// identity that can be checked after sorting.
std::vector<DepthSortEntry> keyed(const std::vector<float>& keys) {
    std::vector<DepthSortEntry> list;
    for (size_t i = 0; i < keys.size(); ++i) list.push_back({reinterpret_cast<const void*>(i + 1), keys[i]});
    return list;
}

}  // namespace

// Ordered, reversed and equal keys are the inputs on which a quicksort with a poor pivot slows
// down and recurses deeply. The scattered keys are all different, as 4001 is prime: i = 1 gives
// 3918 - 2000 = 1918 and i = 2 gives 1835.
TEST(ViewVolumeSort, ListsOfEveryShapeComeOutAscending) {
    struct Case {
        const char* what;
        std::function<float(int)> key;
    } cases[] = {
        {"already in order", [](int i) { return static_cast<float>(i); }},
        {"reversed", [](int i) { return static_cast<float>(-i); }},
        {"all equal", [](int) { return -100.0f; }},
        {"two values", [](int i) { return i % 2 ? -1.0f : -2.0f; }},
        {"scattered", [](int i) { return static_cast<float>((i * 7919) % 4001) - 2000.0f; }},
    };
    for (const auto& c : cases) {
        std::vector<float> keys;
        for (int i = 0; i < 4000; ++i) keys.push_back(c.key(i));
        auto list = keyed(keys);
        // Both bounds are inclusive, hence the size minus one.
        ViewVolume::sortTriangleDepthList(list.data(), 0, static_cast<int>(list.size()) - 1);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [](const DepthSortEntry& a, const DepthSortEntry& b) { return a.key < b.key; }))
            << c.what;
        // Every record is still there once.
        std::vector<uintptr_t> records;
        for (const auto& e : list) records.push_back(reinterpret_cast<uintptr_t>(e.record));
        std::sort(records.begin(), records.end());
        for (size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i], i + 1) << c.what;
    }
}

// The entries outside the range, 9 in front and 0 behind, stay put although they are out of order.
TEST(ViewVolumeSort, OnlyTheGivenRangeIsSorted) {
    auto list = keyed({9, 3, 2, 1, 0});
    ViewVolume::sortQuadDepthList(list.data(), 1, 3);
    const float expected[] = {9, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[static_cast<size_t>(i)].key, expected[i]) << i;
    ViewVolume::sortQuadDepthList(list.data(), 3, 3);
    // An upper bound of -1 is what size minus one gives for no entries, so it must return without
    // touching the list.
    ViewVolume::sortQuadDepthList(list.data(), 0, -1);  // an empty list
    EXPECT_EQ(list[0].key, 9);
}
