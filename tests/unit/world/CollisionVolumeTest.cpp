#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Matrix4.h"
#include "tests/support/ErrorCapture.h"
#include "tests/unit/world/CollisionFixture.h"

using namespace coltest;

namespace {
std::vector<int32_t> nodePlanes(const CollisionVolume& v, int32_t first) {
    std::vector<int32_t> out;
    for (int32_t n = first; n >= 0; n = v.node(n).next) out.push_back(v.node(n).plane);
    return out;
}

// A small triangle in the plane y = at, inside the box from lo to lo + size in x and z.
void addSmallTriangle(CollisionVolume& v, float lo, float at, float size = 1000) {
    v.addPlaneBy(0, {lo, at, lo}, {lo, at, lo + size}, {lo + size, at, lo}, nullptr, -1, -1, -1, -1);
}
}  // namespace

TEST(CollisionVolume, StageSizedPoolsFitTheThirtyTwoBitBudget) {
    EXPECT_EQ(CollisionVolume::getDataSizeBy(40000, 160000, 1000, 10000, 1000), 10062000);
    alignas(16) static unsigned char reserved[10062000];
    CollisionVolume v;
    v.initBy(40000, 160000, 1000, 10000, 1000, reserved, sizeof reserved);
    EXPECT_EQ(v.owned, 0);
    EXPECT_EQ(v.dataSize, 10062000);
    EXPECT_EQ(v.planes.freeHead, 0);
    EXPECT_EQ(v.plane(0).next, 1);
    EXPECT_EQ(v.plane(39999).next, -1);
    EXPECT_EQ(v.blockIndexTable[999], CollisionVolume::kEmptyCell);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(v.blockIndexTable), reserved + 10060000);

    EXPECT_EQ(terminationOf([&] { v.initBy(40000, 160000, 1000, 10000, 1000, reserved, 10061999); }),
              "reserved dataMemory overflow(10062000/10061999) - initBy()");
}

TEST(CollisionVolume, SetByRefusesGridsItCannotHold) {
    auto v = makeVolume(10, 10, 1, 10, 1000);
    struct Case {
        int32_t nz, nx, ny, depth;
        const char* expected;
    } cases[] = {
        {0, 10, 10, 3, "non-zero size required(0x10x10)-setBy()"},
        {-1, -1, 1, 3, "non-zero size required(-1x-1x1)-setBy()"},
        {11, 10, 10, 3, "blockIndexTable overflow((11x10x10=1100)/1000) - setBy()"},
        {INT32_MAX, INT32_MAX, INT32_MAX, 3,
         "blockIndexTable overflow((2147483647x2147483647x2147483647=2147483647)/1000) - setBy()"},
        {10, 10, 10, 9, "blockRecursionLimit overflow(9/8)-setBlockPtrBufferBy()"},
        {10, 10, 10, 8, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminationOf([&] {
                      v->setBy({0, 0, 0}, {1000, 1000, 1000}, c.nz, c.nx, c.ny, 0, 16, c.depth);
                  }),
                  c.expected)
            << c.nz << "x" << c.nx << "x" << c.ny << " depth " << c.depth;
    EXPECT_EQ(v->cellCount, 1000);
    EXPECT_FLOAT_EQ(v->sizeX, 100.0f);
}

TEST(CollisionVolume, TrianglesBeyondTheGrownBoxOrNotFiniteTakeNoPlane) {
    auto v = makeVolume();
    v->setBy({0, 0, 0}, {1000, 1000, 1000}, 1, 1, 1, 100, 16, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(v->addPlaneBy(0, {1100, 0, 0}, {1200, 0, 0}, {1100, 0, 100}, nullptr, -1, -1, -1, -1), nullptr);
    EXPECT_EQ(v->addPlaneBy(0, {0, -100, 0}, {100, -100, 0}, {0, -200, 100}, nullptr, -1, -1, -1, -1), nullptr);
    EXPECT_EQ(v->addPlaneBy(0, {0, nan, 0}, {100, 0, 0}, {0, 0, 100}, nullptr, -1, -1, -1, -1), nullptr);
    EXPECT_EQ(v->planes.used, 0);
    // Within the margin it is taken.
    EXPECT_NE(v->addPlaneBy(0, {1050, 0, 0}, {1060, 0, 0}, {1050, 0, 10}, nullptr, -1, -1, -1, -1), nullptr);
    EXPECT_EQ(v->planes.used, 1);
}

TEST(CollisionVolume, ATriangleOverFourCellsIsListedOnceInEach) {
    auto v = makeVolume();
    v->setBy({0, 0, 0}, {40000, 20000, 40000}, 2, 2, 1, 0, 16, 3);
    CollisionPlane* p =
        v->addPlaneBy(0, {19000, 10000, 19000}, {19000, 10000, 21500}, {21500, 10000, 19000}, nullptr, -1, -1, -1, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(v->blocks.used, 4);
    for (int z = 0; z < 2; ++z) {
        for (int x = 0; x < 2; ++x) {
            const int32_t b = v->cellBlockIndex(x, 0, z);
            ASSERT_GE(b, 0);
            EXPECT_EQ(nodePlanes(*v, v->block(b).nodeList), std::vector<int32_t>{0});
            EXPECT_EQ(v->block(b).min.x, 20000.0f * x);
            EXPECT_EQ(v->block(b).max.z, 20000.0f * (z + 1));
        }
    }
    // The same plane inserted again into one of those leaves is refused.
    EXPECT_EQ(v->insertPlaneBy(&v->block(v->cellBlockIndex(1, 0, 1)), p, 3), 0);
    EXPECT_EQ(v->nodes.used, 4);
}

TEST(CollisionVolume, ALeafOverItsSplitCountMovesItsPlanesIntoTheChildrenTheyTouch) {
    // Nine triangles in the lower-x eighth, eight in the upper-x one; depth 1 allows one split.
    auto v = makeVolume();
    v->setBy({0, 0, 0}, {16000, 16000, 16000}, 1, 1, 1, 0, 16, 1);
    for (int i = 0; i < 9; ++i) addSmallTriangle(*v, 1000, 1000.0f + 10.0f * i);
    for (int i = 0; i < 7; ++i)
        v->addPlaneBy(0, {9000, 1000.0f + 10 * i, 1000}, {9000, 1000.0f + 10 * i, 2000},
                      {10000, 1000.0f + 10 * i, 1000}, nullptr, -1, -1, -1, -1);
    const CollisionBlock& cell = v->block(v->cellBlockIndex(0, 0, 0));
    EXPECT_EQ(cell.nodeCount, 16);
    EXPECT_EQ(cell.split, 0);

    v->addPlaneBy(0, {9000, 1100, 1000}, {9000, 1100, 2000}, {10000, 1100, 1000}, nullptr, -1, -1, -1, -1);
    EXPECT_EQ(cell.split, 1);
    EXPECT_EQ(cell.nodeList, -1);
    EXPECT_EQ(cell.nodeCount, 0);
    EXPECT_EQ(v->block(cell.child[0]).nodeCount, 9);
    EXPECT_EQ(v->block(cell.child[1]).nodeCount, 8);
    EXPECT_EQ(v->block(cell.child[1]).min.x, 8000.0f);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(cell.child[i], -1) << i;
    EXPECT_EQ(v->blocks.used, 3);
    EXPECT_EQ(v->nodes.used, 17);
    // A later plane in an empty eighth gets a child of its own.
    v->addPlaneBy(0, {1000, 9000, 9000}, {1000, 9000, 10000}, {2000, 9000, 9000}, nullptr, -1, -1, -1, -1);
    EXPECT_EQ(nodePlanes(*v, v->block(cell.child[6]).nodeList), std::vector<int32_t>{17});
    EXPECT_EQ(v->blocks.used, 4);
}

TEST(CollisionVolume, SplittingStopsAtTheDepth) {
    auto v = makeVolume();
    v->setBy({0, 0, 0}, {16000, 16000, 16000}, 1, 1, 1, 0, 16, 3);
    for (int i = 0; i < 40; ++i) addSmallTriangle(*v, 100, 100.0f + 10.0f * i);
    // Cell, then three levels of lower eighths: the last leaf holds all 40.
    int32_t b = v->cellBlockIndex(0, 0, 0);
    for (int level = 0; level < 3; ++level) {
        ASSERT_EQ(v->block(b).split, 1) << level;
        b = v->block(b).child[0];
    }
    EXPECT_EQ(v->block(b).split, 0);
    EXPECT_EQ(v->block(b).nodeCount, 40);
    EXPECT_EQ(v->block(b).max.x, 2000.0f);
    EXPECT_EQ(v->blocks.used, 4);
    EXPECT_EQ(v->nodes.used, 40);
}

TEST(CollisionVolume, ASplitBlockWithoutAFreeBlockEndsTheBuildEvenForAnEighthThePlaneMisses) {
    // Nine blocks: the first cell's split takes eight children at once and keeps two; six more
    // cells take the rest. A plane in the first cell's lower eighth then finds no block for the
    // six eighths it misses: that ends the build, as taking one would; with one block more the
    // same plane leaves the pool as it was.
    for (int32_t blocks : {9, 10}) {
        auto v = makeVolume(64, 64, 4, blocks, 8);
        v->setBy({0, 0, 0}, {112000, 16000, 16000}, 1, 7, 1, 0, 16, 1);
        for (int i = 0; i < 9; ++i) addSmallTriangle(*v, 1000, 1000.0f + 10.0f * i);
        for (int i = 0; i < 8; ++i)
            v->addPlaneBy(0, {9000, 1000.0f + 10 * i, 1000}, {9000, 1000.0f + 10 * i, 2000},
                          {10000, 1000.0f + 10 * i, 1000}, nullptr, -1, -1, -1, -1);
        for (int k = 1; k < 7; ++k) {
            const float x = 16000.0f * k + 1000;
            v->addPlaneBy(0, {x, 1000, 1000}, {x, 1000, 2000}, {x + 1000, 1000, 1000}, nullptr, -1, -1, -1, -1);
        }
        ASSERT_EQ(v->blocks.used, 9);
        const std::string ended = terminationOf([&] { addSmallTriangle(*v, 1000, 1500); });
        if (blocks == 9) {
            EXPECT_EQ(ended, "not enoush free block-getNextFreeBlockPtrBy()\nplane:24/64\nnode:24/64\nunit:0/4\nblock:9/9");
        } else {
            EXPECT_EQ(ended, "");
            EXPECT_EQ(v->blocks.used, 9);
            EXPECT_EQ(v->blocks.freeHead, 9);
            EXPECT_EQ(v->block(9).prev, -1);
            EXPECT_EQ(v->nodes.used, 24);
        }
    }
}

// Each pool's free list runs through every record in array order, each record cleared.
template <typename T, typename Cleared>
void expectFreshPool(const char* name, const CollisionVolume::Pool<T>& pool, Cleared cleared) {
    EXPECT_EQ(pool.used, 0) << name;
    EXPECT_EQ(pool.freeHead, pool.capacity > 0 ? 0 : -1) << name;
    for (int32_t i = 0; i < pool.capacity; ++i) {
        const T& r = pool.array[i];
        ASSERT_EQ(r.prev, i - 1) << name << " " << i;
        ASSERT_EQ(r.next, i + 1 < pool.capacity ? i + 1 : -1) << name << " " << i;
        ASSERT_TRUE(cleared(r)) << name << " " << i;
    }
}

TEST(CollisionVolume, ANewStartLeavesEveryPoolAsFreshAsTheFirst) {
    // Splits give nodes back in the middle of the pool, and the free head after the last record
    // taken has lost its back link; the second fill reaches further than the first.
    auto v = makeVolume(200, 800, 16, 200, 64);
    for (int fill : {40, 90, 0}) {
        v->setBy({0, 0, 0}, {16000, 16000, 16000}, 1, 1, 1, 0, 16, 3);
        expectFreshPool("plane", v->planes, [](const CollisionPlane& p) { return p.flags == 0 && p.unit == -1; });
        expectFreshPool("node", v->nodes, [](const CollisionNode& n) { return n.plane == -1 && n.block == -1; });
        expectFreshPool("block", v->blocks, [](const CollisionBlock& b) { return b.nodeList == -1 && b.split == 0; });
        expectFreshPool("unit", v->units, [](const CollisionUnit& u) { return u.planeChain == -1; });
        for (int i = 0; i < fill; ++i) addSmallTriangle(*v, 100, 100.0f + 10.0f * i);
        v->getNextFreeUnitPtr()->planeChain = 0;
    }
}

TEST(CollisionVolume, EmptyPoolsTerminateWithEveryPoolsCount) {
    struct Case {
        int32_t planes, nodes, units, blocks;
        const char* expected;
    } cases[] = {
        {1, 8, 2, 8, "not enoush free plane-getNextFreePlanePtr()\nplane:1/1\nnode:1/8\nunit:1/2\nblock:1/8"},
        {8, 1, 2, 8, "not enoush free node-getNextFreeNodePtr()\nplane:2/8\nnode:1/1\nunit:1/2\nblock:2/8"},
        {8, 8, 1, 8, "not enoush free unit-getNextFreeUnitPtr()\nplane:0/8\nnode:0/8\nunit:1/1\nblock:0/8"},
        {8, 8, 2, 1, "not enoush free block-getNextFreeBlockPtrBy()\nplane:2/8\nnode:1/8\nunit:1/2\nblock:1/1"},
    };
    for (const Case& c : cases) {
        auto v = makeVolume(c.planes, c.nodes, c.units, c.blocks, 8);
        v->setBy({0, 0, 0}, {2000, 1000, 2000}, 1, 2, 1, 0, 16, 3);
        EXPECT_EQ(terminationOf([&] {
                      if (c.units == 1) {
                          v->getNextFreeUnitPtr();
                          v->getNextFreeUnitPtr();
                      }
                      v->getNextFreeUnitPtr();
                      // One triangle in the first cell, one in the second.
                      addSmallTriangle(*v, 100, 500, 500);
                      addSmallTriangle(*v, 1100, 500, 500);
                  }),
                  c.expected);
    }
}

TEST(CollisionVolume, ShapesAddStripsFansAndListsWithTheirPartsAndIndices) {
    qorvdata::ShpPartSource strip, fan, skipped, sorted;
    // Corners on a floor in y = 100; a strip a b c e and a fan a b c e f.
    strip.positions = {{0, 100, 0}, {0, 100, 100}, {100, 100, 0}, {100, 100, 100}};
    strip.groups = {{PRIMITIVE_TRIANGLE_STRIP, {0, 1, 2, 3}}};
    fan.positions = {{500, 100, 500}, {500, 100, 600}, {600, 100, 600}, {600, 100, 500}, {550, 100, 400}};
    fan.groups = {{PRIMITIVE_TRIANGLE_FAN, {0, 1, 2, 3, 4}}};
    skipped.flags = SHAPE_PART_NO_COLLISION;
    skipped.positions = strip.positions;
    skipped.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
    sorted.flags = SHAPE_PART_DEPTH_SORTED;
    sorted.positions = strip.positions;
    sorted.groups = {{PRIMITIVE_TRIANGLES, {3, 0, 1, 2}}, {7, {0, 1, 2}}};
    for (auto* p : {&strip, &fan, &skipped, &sorted}) p->normals.assign(p->positions.size(), {0, 1, 0});
    auto shape = loadShape({{strip, fan, skipped, sorted}});

    auto v = makeVolume();
    v->setBy({-1000, -1000, -1000}, {1000, 1000, 1000}, 1, 1, 1, 0, 16, 3);
    Matrix4 lift = Matrix4::identity;
    lift[13] = 50.0f;
    CollisionUnit* unit = v->addShapeBy(7, *shape, &lift);
    EXPECT_EQ(unit->id, 7);

    struct Expected {
        int32_t part, a, b, c;
        uint32_t flags;
    } expected[] = {
        {0, 0, 1, 2, 0}, {0, 2, 1, 3, 0}, {1, 0, 1, 2, 0}, {1, 0, 2, 3, 0}, {1, 0, 3, 4, 0}, {3, 3, 0, 1, 16},
    };
    auto planes = unitPlanes(*v, *unit);
    ASSERT_EQ(planes.size(), std::size(expected));
    // The chain runs from the last plane added to the first.
    for (size_t i = 0; i < planes.size(); ++i) {
        const Expected& e = expected[planes.size() - 1 - i];
        EXPECT_EQ(planes[i]->partIndex, e.part) << i;
        EXPECT_EQ(planes[i]->vertexIndex[0], e.a) << i;
        EXPECT_EQ(planes[i]->vertexIndex[1], e.b) << i;
        EXPECT_EQ(planes[i]->vertexIndex[2], e.c) << i;
        EXPECT_EQ(planes[i]->flags, e.flags) << i;
        EXPECT_EQ(planes[i]->unit, v->indexOf(unit)) << i;
        EXPECT_EQ(planes[i]->p[0].y, 150.0f) << i;
        // Every strip and fan triangle keeps the winding: all face up.
        EXPECT_NEAR(planes[i]->normal.y, 1.0f, 1e-6f) << i;
    }
    // One node per plane, in the chain's order, listed in no block.
    std::vector<int32_t> chain;
    for (auto* p : planes) chain.push_back(v->indexOf(p));
    EXPECT_EQ(nodePlanes(*v, unit->nodeList), chain);
    EXPECT_EQ(v->node(unit->nodeList).block, -1);

    unit->disablePlanes(*v);
    for (auto* p : planes) EXPECT_EQ(p->flags & COLLISION_PLANE_DISABLED, 1u);
    unit->enablePlanes(*v);
    for (auto* p : planes) EXPECT_EQ(p->flags & COLLISION_PLANE_DISABLED, 0u);
}

TEST(CollisionVolume, AShapeWithoutCollisionPartsStillTakesAUnit) {
    qorvdata::ShpPartSource part;
    part.flags = SHAPE_PART_NO_COLLISION;
    part.positions = {{0, 0, 0}, {0, 0, 100}, {100, 0, 0}};
    part.normals.assign(3, {0, 1, 0});
    part.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
    auto shape = loadShape({{part, part}});
    auto v = makeVolume();
    v->setBy({-1000, -1000, -1000}, {1000, 1000, 1000}, 1, 1, 1, 0, 16, 3);
    CollisionUnit* unit = v->addShapeBy(3, *shape, &Matrix4::identity);
    EXPECT_EQ(v->units.used, 1);
    EXPECT_EQ(unit->planeChain, -1);
    EXPECT_EQ(v->planes.used, 0);

    // An index that lies outside the part (a shape changed in memory) adds no triangle.
    shape->part(0).flags = 0;
    shape->part(0).groups()[0].indices()[1] = 3;
    v->addShapeBy(4, *shape, &Matrix4::identity);
    EXPECT_EQ(v->planes.used, 0);
}

TEST(CollisionVolume, PlaneLookupByIndexAnswersOnlyPlanesInUse) {
    auto v = makeRoom();
    EXPECT_EQ(v->findPlaneBy(0), &v->plane(0));
    EXPECT_EQ(v->findPlaneBy(3), &v->plane(3));
    EXPECT_EQ(v->findPlaneBy(4), nullptr);
    EXPECT_EQ(v->findPlaneBy(-1), nullptr);
    EXPECT_EQ(v->indexOf(v->findPlaneBy(2)), 2);
}
