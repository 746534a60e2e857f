#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/world/ActorFixture.h"
#include "tests/unit/world/CollisionFixture.h"

using actortest::ActorStage;

namespace {

// A camera at the local actor's place looking along +z over the collision fixture's room, the
// local actor on team 0 holding item 1, which locks in 2 s within a cone of 10 degrees.
class ActorCamera : public ActorStage {
protected:
    void SetUp() override {
        ActorStage::SetUp();
        coltest::buildRoomIn(s().collisionVolume);
        head().setFloatAt(headWord::lockAngle, 100.0f);
        item(1).setFloatAt(itemWord::lockTime, 2.0f);
        s().setActorTypeItemInfoBy(0, 0, 1);
        s().setActorTypeTeamBy(0, 0);
        s().setActorTypeBy(1, "Foe", 0, 1, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1);
        placeLocal({5000, 600, 1000});
        s().viewRange = 50000.0f;
    }
    void look(const Vector3& eye, const Vector3& direction, float dt = 0.1f) {
        s().setCameraBy(eye, direction, {0, 1, 0}, 60.0f, 640, 480, 10.0f, 100000.0f, dt);
    }
    void lookAlongZ(float dt = 0.1f) { look({5000, 600, 1000}, {0, 0, 1}, dt); }
    int foe(Vector3 at, int type = 1) {
        const int slot = s().actorPool.count;
        EXPECT_EQ(s().addActorBy(slot, -1, slot, initOf(type, at)), slot);
        return slot;
    }
};

TEST_F(ActorCamera, AnActorOnTheAxisIsInTheMiddleOfTheScreen) {
    const int near = foe({5000, 600, 6000});
    const int far = foe({5000, 600, 30000});
    const int behind = foe({5000, 600, -3000});
    s().setCameraActorBy(0);
    actor(0).current.position = {5000, 600, 3000};  // in view, but the camera's own
    lookAlongZ();
    const Actor& a = actor(near);
    EXPECT_NEAR(a.screen.position.x, 320.0f, 1e-3f);
    EXPECT_NEAR(a.screen.position.y, 240.0f, 1e-3f);
    EXPECT_NEAR(a.screen.position.z, 5000.0f, 1e-2f);
    EXPECT_EQ(a.screen.isVisible, 1);
    // 500 either side at 5000 ahead, 80 degrees across: 640 x 0.1 / tan 40 degrees.
    EXPECT_NEAR(a.screen.right.x - a.screen.left.x, 76.27f, 0.05f);
    EXPECT_EQ(a.detailLevel, 0);
    EXPECT_EQ(a.closeViewClock, 3.0f);
    EXPECT_EQ(actor(far).detailLevel, 1);  // under 30 pixels: the far models
    EXPECT_EQ(actor(far).closeViewClock, 0.0f);
    EXPECT_EQ(actor(behind).screen.isVisible, 0);
    // The camera actor itself is never on the screen.
    EXPECT_EQ(actor(0).screen.isVisible, 0);
}

TEST_F(ActorCamera, AimTimeGrowsOnAVisibleEnemyInTheConeWithALockingWeapon) {
    const int enemy = foe({5000, 600, 6000});
    const int mate = foe({5100, 600, 6000}, 0);
    const int wide = foe({7000, 600, 6000});  // 21.8 degrees off the view
    for (int i = 0; i < 3; ++i) lookAlongZ();
    EXPECT_NEAR(actor(enemy).aimTime, 0.3f, 1e-5f);
    EXPECT_EQ(actor(mate).aimTime, 0.0f);
    EXPECT_EQ(actor(wide).aimTime, 0.0f);
    EXPECT_EQ(actor(wide).screen.isVisible, 1);

    // A cloak at the local actor's sensor level hides it from the lock.
    actor(enemy).flags |= ACTOR_CLOAKING_FIELD;
    lookAlongZ();
    EXPECT_EQ(actor(enemy).aimTime, 0.0f);
    actor(enemy).sensorLevel = actor(0).sensorLevel - 1;
    lookAlongZ();
    EXPECT_NEAR(actor(enemy).aimTime, 0.1f, 1e-6f);

    // A weapon that does not lock lets nothing grow.
    item(1).setFloatAt(itemWord::lockTime, 0.0f);
    lookAlongZ();
    EXPECT_EQ(actor(enemy).aimTime, 0.0f);
}

TEST_F(ActorCamera, NoLockBuildsThroughAWall) {
    const int enemy = foe({-3000, 600, 5000});
    for (int i = 0; i < 3; ++i) look({2000, 600, 5000}, {-1, 0, 0});
    EXPECT_EQ(actor(enemy).screen.isVisible, 0);
    EXPECT_EQ(actor(enemy).aimTime, 0.0f);
    const int open = foe({9000, 600, 5000});
    for (int i = 0; i < 3; ++i) look({2000, 600, 5000}, {1, 0, 0});
    EXPECT_EQ(actor(open).screen.isVisible, 1);
    EXPECT_GT(actor(open).aimTime, 0.0f);
}

TEST_F(ActorCamera, WithoutALocalActorNothingIsAimedAtAndCloaksHide) {
    const int enemy = foe({5000, 600, 6000});
    s().localActorIndex = -1;
    actor(enemy).flags |= ACTOR_CLOAKING_FIELD;
    EXPECT_TRUE(s().isCloakedToLocalBy(enemy));
    lookAlongZ();
    EXPECT_EQ(actor(enemy).aimTime, 0.0f);
    actor(enemy).flags = 0;
    lookAlongZ();
    EXPECT_EQ(actor(enemy).aimTime, 0.0f);
}

TEST_F(ActorCamera, TheViewAndProjectionComeBackFromTheStacks) {
    lookAlongZ();
    const Matrix4 first = s().cameraViewMatrix;
    look({0, 0, 0}, {0, 0, -1});
    EXPECT_EQ(s().cameraPreviousEye, (Vector3{5000, 600, 1000}));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s().cameraPreviousViewMatrix[i], first[i]);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(s().cameraViewMatrix[i], Matrix4::identity[i]);
    EXPECT_FLOAT_EQ(s().cameraProjectionMatrix[11], -1.0f);
    s().setViewRangeBy(2000.0f);
    EXPECT_EQ(s().viewRange, 2000.0f);
    EXPECT_FLOAT_EQ(s().viewRangeDepth, s().cameraCombinedMatrix[14] - 2000.0f * s().cameraCombinedMatrix[10]);
}

TEST_F(ActorCamera, EveryUsedActorLightsByItsGlow) {
    const int other = foe({5000, 600, 6000});
    actor(other).glow = 0.5f;
    actor(other).lifeState = LIFE_DEAD;  // still lights until its slot is freed
    s().processDynamicLights();
    EXPECT_EQ(s().dynamicLightCount, 1);
    ASSERT_EQ(s().dynamicLight.count, 2);
    EXPECT_EQ(s().dynamicLight.factorPool[0].range, 2500.0f);
    EXPECT_EQ(s().dynamicLight.factorPool[1].range, 3750.0f);
    EXPECT_EQ(s().dynamicLight.factorPool[1].position, (Vector3{5000, 600, 6000}));
    EXPECT_EQ(s().dynamicLight.factorPool[1].kind, LIGHT_POINT);
    // A full pool of effects with lights besides: the actors first, then up to 1024 factors.
    for (int i = 0; i < Stage::kActorCount; ++i) s().addActorBy(i, -1, i, initOf(1, {float(i), 0, 0}));
    for (int i = 0; i < 1000; ++i) {
        EffectSpawnInfo light{};
        light.type = EFFECT_SMOKE;
        light.position = {0, float(i), 0};
        const int index = s().addEffectBy(light);
        ASSERT_GE(index, 0);
        s().effectPool[index].lightRadius = 700.0f;
    }
    s().processDynamicLights();
    EXPECT_EQ(s().dynamicLight.count, Light::kPoolSize);
    EXPECT_EQ(s().dynamicLight.factorPool[99].position, (Vector3{99, 0, 0}));
    EXPECT_EQ(s().dynamicLight.factorPool[100].range, 700.0f);
    EXPECT_EQ(s().dynamicLight.factorPool[1023].position, (Vector3{0, 923, 0}));
    s().clearDynamicLight();
    EXPECT_EQ(s().dynamicLightCount, 0);
    EXPECT_EQ(s().dynamicLight.count, 0);
}

// One layer of one cell, every vertex on its border (normal straight up, or down for a
// ceiling), with a skirt; its colours begin as what a heap left.
class LayerLight : public ActorStage {
protected:
    void make(int type) {
        GroundLayerInfo info{};
        info.type = type;
        info.nx = info.nz = 1;
        info.cellSize = 500.0f;
        info.heightScale = 1.0f;
        info.textureSize = 1000.0f;
        info.skirt = 1;
        s().layerDataHeap.clear();
        GroundLayer& layer = s().groundLayers[0];
        layer.setInfoBy(info);
        std::vector<unsigned char> picture(kHeightPictureSize, 0);
        layer.buildBy(picture.data(), s().layerDataHeap);
        for (int v = 0; v < 4; ++v) layer.colors()[v] = PackedColor{9, 9, 9, 9};
        for (PackedColor& c : layer.skirtColors) c = PackedColor{9, 9, 9, 9};
        s().stageLight.clear();
    }
    GroundLayer& layer() { return s().groundLayers[0]; }
};

TEST_F(LayerLight, DirectionalFactorsLightTheVerticesAndTheSkirt) {
    const PackedColor orange{200, 100, 50, 0};
    const PackedColor grey{100, 100, 100, 0};
    const Vector3 down{0, -1, 0}, up{0, 1, 0};
    struct Case {
        int type;
        std::vector<std::pair<PackedColor, Vector3>> lights;
        PackedColor vertex, skirt;
    } cases[] = {
        {0, {{orange, down}}, {200, 100, 50, 255}, {200, 100, 50, 255}},  // facing against: the full colour
        {0, {{orange, up}}, {0, 0, 0, 255}, {0, 0, 0, 255}},              // along the normal: black
        {0, {{orange, down}, {grey, down}}, {255, 200, 150, 255}, {255, 200, 150, 255}},  // added, capped
        {1, {{orange, down}}, {0, 0, 0, 255}, {0, 0, 0, 255}},            // a ceiling faces down
        {1, {{orange, up}}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {0, {}, {0, 0, 0, 255}, {0, 0, 0, 255}},                          // no directional factor
        {2, {{orange, up}}, {255, 255, 255, 255}, {255, 255, 255, 255}},  // decoration: unlit white
    };
    for (const Case& c : cases) {
        make(c.type);
        s().stageLight.addAmbientFactorBy(grey);
        s().stageLight.addPointFactorBy(grey, 100.0f, {0, 0, 0});
        for (const auto& [colour, direction] : c.lights) s().stageLight.addDirectionalFactorBy(colour, direction);
        s().computeGroundLayerLightBy(0);
        for (int v = 0; v < 4; ++v) EXPECT_EQ(layer().colors()[v], c.vertex) << c.type << " " << c.lights.size();
        EXPECT_EQ(layer().skirtColors[11], c.skirt) << c.type << " " << c.lights.size();
    }
}

TEST_F(LayerLight, PartialRowsAddAndUnknownFactorKindsEnd) {
    make(0);
    s().stageLight.addDirectionalFactorBy({40, 40, 40, 0}, {0, -1, 0});
    // Row 1 only, added to what is there.
    s().computeLayerLightBy(0, layer().colors(), 0, 1, 0, 1, 1);
    EXPECT_EQ(layer().colors()[0], (PackedColor{9, 9, 9, 9}));
    EXPECT_EQ(layer().colors()[2], (PackedColor{49, 49, 49, 255}));
    // A facing point light is skipped like a point light; other kinds end the program.
    LightFactor facing{};
    facing.kind = LIGHT_POINT_FACING;
    s().stageLight.addFactorBy(facing);
    s().computeGroundLayerLightBy(0);
    LightFactor odd{};
    odd.kind = 7;
    s().stageLight.addFactorBy(odd);
    EXPECT_EQ(terminationOf([&] { s().computeGroundLayerLightBy(0); }),
              "light factor type(7) not yet implemented-computeLayerLightBy()");
}

}  // namespace
