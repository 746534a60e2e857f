/*
 * Tests how Stage fills its collision volume from the floor, ground layers and object slots, and
 * how its sphere and line queries use the result. The later cases set the area, layers and objects
 * first, then call build, then query. An object at rest is met through its planes in the volume;
 * an animated one has those planes disabled and is met through the list of moving objects instead.
 * Build reports pass through the global progressHandler into the file-level reports vector.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Matrix4.h"
#include "tests/support/ErrorCapture.h"
#include "tests/unit/world/CollisionFixture.h"
#include "world/Stage.h"

using namespace coltest;

namespace {
std::unique_ptr<Stage> initialisedStage() {
    auto stage = std::make_unique<Stage>();
    stage->initBy("Stage", "Map", "Texture", "Shape", "Skeleton", "Actor", "Bullet", "Effect", "Scene");
    return stage;
}

// The room's floor and wall in the Stage's own volume.
void buildRoom(Stage& s) {
    buildRoomIn(s.collisionVolume);
    s.areaMin = {0, 0, 0};
    s.areaMax = {kRoom, kRoom, kRoom};
    // 450 is less than the radius of 500 used with this room, so the wall at x = 0 stops a sphere
    // before the move area's limit does.
    s.moveAreaMin = {450, 0, 0};
    s.moveAreaMax = {30000, kRoom, kRoom};
}
}  // namespace

TEST(CollisionStage, SetUpLeavesAOneCellVolumeOverTheArea) {
    auto s = initialisedStage();
    EXPECT_EQ(s->collisionVolume.owned, 0);
    EXPECT_EQ(s->collisionVolume.dataMemory, s->collisionVolumeMemory);
    EXPECT_EQ(s->collisionVolume.planes.capacity, 40000);
    EXPECT_EQ(s->collisionVolume.cellCount, 1);
    EXPECT_EQ(s->collisionVolume.boxMax.x, 100000.0f);
    EXPECT_EQ(s->collisionVolume.margin, 0.0f);
}

TEST(CollisionStage, MovesEndInsideTheMoveArea) {
    auto s = initialisedStage();
    buildRoom(*s);
    Vector3 end, slide;
    float remaining, plane[4];
    // Beyond the move area's far face: stopped on it, no contact.
    EXPECT_EQ(s->moveSphereBy(500, {29000, 600, 2000}, {2000, 0, 0}, 500, 0, end, slide, remaining, plane, nullptr), 0);
    // The target x = 31000 is cut back to 30000 while the result stays 0, so the return value
    // alone does not tell a caller that the move was shortened.
    EXPECT_EQ(end, (Vector3{30000, 600, 2000}));
    // Shortened to x = 450, the motion meets the wall later along it, and slides on less.
    ASSERT_EQ(s->moveSphereBy(500, {1500, 600, 2000}, {-2000, 0, 1000}, 500, 0, end, slide, remaining, plane, nullptr),
              1);
    // The target (-500, 600, 3000) is cut in x only, leaving the motion (-1050, 0, 1000). The wall
    // stops x at 500 after 1000 / 1050 of it, so z = 2000 + 952.4 and 47.6 is left to slide.
    // Uncut, contact would come halfway, at z = 2500.
    EXPECT_NEAR(end.x, 500.0f, 1e-2f);
    EXPECT_NEAR(end.z, 2952.4f, 0.5f);
    EXPECT_NEAR(slide.z, 47.6f, 0.5f);
    EXPECT_EQ(slide.x, 0.0f);
}

namespace {
struct Report {
    int kind;
    int value;
    std::string text;
};
// At file level because recordReport is installed as a plain function and has no object to write
// to.
std::vector<Report> reports;
void recordReport(int kind, int value, const char* text) { reports.push_back({kind, value, text}); }

// Reports of a build go to the recorder for the scope.
struct RecordedReports {
    RecordedReports() {
        reports.clear();
        progressHandler = recordReport;
    }
    // Without the reset, builds in later tests would go on adding to reports.
    ~RecordedReports() { progressHandler = nullptr; }
};

Matrix4 translation(const Vector3& t) {
    Matrix4 m = Matrix4::identity;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    return m;
}

// A flat 2 x 2 layer of 8000-unit cells at height y.
void addLayer(Stage& s, int type, float y) {
    GroundLayerInfo info{};
    info.type = type;
    info.origin = {-8000, y, -8000};
    info.nx = info.nz = 2;
    info.cellSize = 8000;
    info.heightScale = 1;
    info.textureSize = 8000;
    // An all-zero picture leaves every vertex at the height origin.y.
    static std::vector<unsigned char> picture(kHeightPictureSize, 0);
    GroundLayer& layer = s.groundLayers[s.groundLayerCount++];
    layer.setInfoBy(info);
    layer.buildBy(picture.data(), s.layerDataHeap);
}

// An object slot showing shape at position, at rest.
void placeObject(Stage& s, int slot, Shape& shape, const Vector3& position, int shown, int flags) {
    ObjectInstance& o = s.objectPool[slot];
    o = ObjectInstance{};
    o.isShown = shown;
    o.flags = flags;
    // Only the address is kept, so the caller's Shape must outlive the Stage's use of it.
    o.shape = &shape;
    o.position = position;
    o.baseMatrix = o.currentMatrix = translation(position);
    o.inverseBaseMatrix = o.inverseCurrentMatrix = translation(-position);
    o.motionMatrix = o.inverseMotionMatrix = Matrix4::identity;
    // The count is one past the highest slot placed, so slots can be filled in any order.
    if (slot >= s.objectCount) s.objectCount = slot + 1;
}

// The object animated to stand offset from its placement, its volume planes disabled.
void moveObject(Stage& s, int slot, const Vector3& offset) {
    ObjectInstance& o = s.objectPool[slot];
    o.isAnimated = 1;
    // Needs a build first, which gives the object its collisionUnit. Left enabled, the planes
    // would go on blocking where the object stood when built.
    o.collisionUnit->disablePlanes(s.collisionVolume);
    o.currentMatrix = translation(o.position + offset);
    o.inverseCurrentMatrix = translation(-(o.position + offset));
    // The volume's planes already stand at the placement, so the motion matrix holds the offset
    // alone. Placed at 5000 and moved by 3000, the current matrix holds 8000 and this one 3000.
    o.motionMatrix = translation(offset);
    o.inverseMotionMatrix = translation(-offset);
}

std::unique_ptr<Stage> arenaStage() {
    auto s = initialisedStage();
    s->areaMin = {-20000, 0, -20000};
    s->areaMax = {20000, 20000, 20000};
    s->moveAreaMin = s->areaMin;
    s->moveAreaMax = s->areaMax;
    s->floorType = FLOOR_STILL;
    s->layerDataHeap.clear();
    return s;
}

// Cells of 20000 a side divide the arena of 40000 x 20000 x 40000 into 2 x 1 x 2.
void build(Stage& s) { s.initCollisionVolume(20000, 20000, 20000, 500, 16, 3); }
}  // namespace

TEST(CollisionStage, BuildAddsTheFloorTheSolidLayersAndTheShownObjects) {
    auto s = arenaStage();
    addLayer(*s, GROUND_LAYER_FLOOR, 100);
    addLayer(*s, GROUND_LAYER_CEILING, 15000);
    addLayer(*s, GROUND_LAYER_DECORATION, 5000);
    auto wall = loadShape(wallShape(0, 0, 2000));
    placeObject(*s, 0, *wall, {1000, 0, 1000}, 1, 0);
    placeObject(*s, 1, *wall, {2000, 0, 1000}, 1, OBJECT_NO_COLLISION);
    placeObject(*s, 2, *wall, {3000, 0, 1000}, 0, 0);
    placeObject(*s, 3, *wall, {4000, 0, 1000}, 1, OBJECT_INVISIBLE);
    placeObject(*s, 4, *wall, {5000, 0, 1000}, 1, 0);
    RecordedReports recorded;
    build(*s);

    const CollisionVolume& v = s->collisionVolume;
    EXPECT_EQ(v.cellCount, 2 * 2 * 1);
    // Two floor triangles, eight for each of the two solid layers and two for each of slots 0, 3
    // and 4 make 24; the decoration layer adds none. They are stored in that order: 0-1, 2-9,
    // 10-17 and 18-23.
    ASSERT_EQ(v.planes.used, 2 + 8 + 8 + 3 * 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(v.plane(i).flags, 16u);
        EXPECT_EQ(v.plane(i).p[0].y, 0.0f);
        EXPECT_EQ(v.plane(i).normal, (Vector3{0, 1, 0}));
    }
    EXPECT_EQ(v.plane(0).p[1], (Vector3{-20000, 0, 20000}));
    // Floor layer cell (0, 0): V(0,0), V(1,0), V(0,1), then V(0,1), V(1,0), V(1,1).
    EXPECT_EQ(v.plane(2).p[0], (Vector3{-8000, 100, -8000}));
    EXPECT_EQ(v.plane(2).p[1], (Vector3{-8000, 100, 0}));
    EXPECT_EQ(v.plane(2).p[2], (Vector3{0, 100, -8000}));
    EXPECT_EQ(v.plane(3).p[2], (Vector3{0, 100, 0}));
    for (int i = 2; i < 10; ++i) EXPECT_EQ(v.plane(i).normal, (Vector3{0, 1, 0})) << i;
    for (int i = 10; i < 18; ++i) EXPECT_EQ(v.plane(i).normal, (Vector3{0, -1, 0})) << i;
    // A ceiling cell takes its second corner along x where the floor layer takes it along z, which
    // reverses the winding and turns the normal down.
    EXPECT_EQ(v.plane(10).p[1], (Vector3{0, 15000, -8000}));

    // Slot 3 is invisible yet solid. Slot 1 is left out by its flag, slot 2 because it is not
    // shown.
    for (int slot : {0, 3, 4}) {
        ASSERT_NE(s->objectPool[slot].collisionUnit, nullptr) << slot;
        EXPECT_EQ(s->objectPool[slot].collisionUnit->id, slot);
        EXPECT_EQ(unitPlanes(v, *s->objectPool[slot].collisionUnit).size(), 2u);
    }
    EXPECT_EQ(s->objectPool[1].collisionUnit, nullptr);
    EXPECT_EQ(s->objectPool[2].collisionUnit, nullptr);
    EXPECT_EQ(v.plane(18).p[0].x, 1000.0f);

    std::vector<std::string> texts;
    for (const Report& r : reports) {
        EXPECT_EQ(r.kind, 0);
        texts.push_back(r.text);
    }
    // Slot 3 adds its planes without a report, so object reports do not count the units.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "init. collision volume", "add floor planes", "add layer floor type planes row 0",
                         "add layer floor type planes row 1", "add layer ceiling type planes row 0",
                         "add layer ceiling type planes row 1", "add object 0 planes", "add object 4 planes"}));
    EXPECT_EQ(reports[3].value, 1);
    EXPECT_EQ(reports.back().value, 4);
}

TEST(CollisionStage, TheAreaDecidesTheGrid) {
    auto s = arenaStage();
    s->floorType = FLOOR_NONE;
    s->areaMin = {-100000, -100000, -100000};
    s->areaMax = {100000, 100000, 100000};
    build(*s);
    // 200000 / 20000 gives 10 cells an axis, and 1000 cells is exactly the table's limit.
    EXPECT_EQ(s->collisionVolume.cellCount, 1000);
    EXPECT_EQ(s->collisionVolume.planes.used, 0);
    s->areaMax.x = 120000;
    // x now spans 220000, so 11 cells and 1100 in all. The text lists the counts in the order z,
    // x, y.
    EXPECT_EQ(terminationOf([&] { build(*s); }), "blockIndexTable overflow((10x11x10=1100)/1000) - setBy()");
    s->areaMax.x = -100000 + 19999;
    // 19999 / 20000 is cut down to 0 cells. A NaN extent counts as 0 too and meets the same
    // refusal.
    EXPECT_EQ(terminationOf([&] { build(*s); }), "non-zero size required(10x0x10)-setBy()");
    s->areaMax.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(terminationOf([&] { build(*s); }), "non-zero size required(10x0x10)-setBy()");

    // A box read from a stage file is that file's fault: the same refusals name it.
    std::snprintf(s->groundFile, sizeof s->groundFile, "Map/Box.bfd");
    const struct {
        float maxX;
        const char* text;
    } read[] = {
        {120000, "blockIndexTable overflow((10x11x10=1100)/1000) in file Map/Box.bfd - initCollisionVolume()"},
        {-100000 + 19999, "non-zero size required(10x0x10) in file Map/Box.bfd - initCollisionVolume()"},
        {std::numeric_limits<float>::quiet_NaN(),
         "non-zero size required(10x0x10) in file Map/Box.bfd - initCollisionVolume()"},
        // A flipped exponent: the grid's count saturates instead of wrapping round.
        {3.0e38f, "blockIndexTable overflow((10x2147483647x10=214748364700)/1000) in file Map/Box.bfd - "
                  "initCollisionVolume()"},
    };
    // With groundFile set, the refusal comes from initCollisionVolume and not from setBy. The last
    // product, 10 * 2147483647 * 10, does not fit in 32 bits.
    for (const auto& r : read) {
        s->areaMax.x = r.maxX;
        EXPECT_EQ(terminationOf([&] { build(*s); }), r.text);
    }
}

TEST(CollisionStage, AnAnimatedObjectBlocksThroughTheListWhereItStandsNow) {
    auto s = arenaStage();
    auto wall = loadShape(wallShape(0, 0, 4000));
    placeObject(*s, 0, *wall, {5000, 0, 0}, 1, 0);
    build(*s);
    Vector3 end, slide, point;
    float remaining, plane[4];
    // At rest it blocks through the volume.
    EXPECT_EQ(s->moveSphereBy(500, {6000, 1000, 1000}, {-1000, 0, 0}, 500, 0, end, slide, remaining, plane, nullptr),
              1);
    EXPECT_EQ(s->movingObjectCount, 0);
    EXPECT_NEAR(end.x, 5500.0f, 1e-2f);

    // The wall goes from x = 5000 to x = 8000, so the sphere now passes the old place and stops at
    // 8000 + 500.
    moveObject(*s, 0, {3000, 0, 0});
    EXPECT_EQ(s->moveSphereBy(500, {6000, 1000, 1000}, {-1000, 0, 0}, 500, 0, end, slide, remaining, plane, nullptr),
              0);
    ASSERT_EQ(s->moveSphereBy(500, {9000, 1000, 1000}, {-1000, 0, 0}, 500, 0, end, slide, remaining, plane, nullptr),
              1);
    EXPECT_EQ(s->movingObjectCount, 1);
    EXPECT_NEAR(end.x, 8500.0f, 1e-2f);
    // Beyond the shape's box grown by the reach, the object is left out of the list.
    EXPECT_EQ(s->moveSphereBy(500, {9000, 1000, 5600}, {-1000, 0, 0}, 500, 0, end, slide, remaining, plane, nullptr),
              0);
    // The wall ends at z = 4000, 1600 short of the sphere's path, more than radius and motion
    // together (500 + 1000). The count falls from 1 to 0, so the list does not carry over from the
    // query before.
    EXPECT_EQ(s->movingObjectCount, 0);

    const CollisionPlane* hit = s->getLineHitBy({9000, 1000, 1500}, {7000, 1000, 1500}, point);
    ASSERT_NE(hit, nullptr);
    // The hit names the object's unit, though the contact lies at the moved x = 8000 and not at
    // 5000, where its planes were built.
    EXPECT_EQ(hit->unit, s->collisionVolume.indexOf(s->objectPool[0].collisionUnit));
    EXPECT_NEAR(point.x, 8000.0f, 1e-2f);
    // A segment that passes beside its box leaves it out.
    EXPECT_EQ(s->getLineHitBy({9000, 1000, 5000}, {7000, 1000, 5000}, point), nullptr);
    EXPECT_EQ(s->movingObjectCount, 0);
    // This segment crosses x = 5000, where the wall stood when built; the disabled planes there
    // are passed over.
    EXPECT_EQ(s->getLineHitBy({6000, 1000, 1500}, {4000, 1000, 1500}, point), nullptr);
}
