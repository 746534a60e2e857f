#include <gtest/gtest.h>

#include <memory>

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
    s.groundAreaMin = {450, 0, 0};
    s.groundAreaMax = {30000, kRoom, kRoom};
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
    EXPECT_EQ(end, (Vector3{30000, 600, 2000}));
    // Shortened to x = 450, the motion meets the wall later along it, and slides on less.
    ASSERT_EQ(s->moveSphereBy(500, {1500, 600, 2000}, {-2000, 0, 1000}, 500, 0, end, slide, remaining, plane, nullptr),
              1);
    EXPECT_NEAR(end.x, 500.0f, 1e-2f);
    EXPECT_NEAR(end.z, 2952.4f, 0.5f);
    EXPECT_NEAR(slide.z, 47.6f, 0.5f);
    EXPECT_EQ(slide.x, 0.0f);
}
