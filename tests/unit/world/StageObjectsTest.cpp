/*
 * Places objects in a Stage and steps them through time, checking their slots, colours, animation,
 * drawing and collision planes. The fixture builds small archives with one triangle and one
 * sliding skeleton, so the expected positions can be worked out by hand. addObjectBy() fills a
 * slot from a record, animateObjectBy() sets the speed of its phase, and processObjectBy() moves
 * the phase by speed times seconds and updates matrices and colours from it. Triggers, flares and
 * planes build on that same step. A test therefore sets clock, actors or camera first, then
 * processes, then looks at the slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/MathFunction.h"
#include "engine/Rotation.h"
#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/ViewVolume.h"
#include "shell/SettingsRecords.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/ShapeTextures.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/ShpWriter.h"
#include "tools/qorvdata/SkeWriter.h"
#include "world/Stage.h"

namespace {

// Data/Shape.dat with a triangle "BOX" and Data/Skeleton.dat with a one-node slide "STAGE\S\OPEN"
// (the stage folder "STAGE", the stage name "S"), and a Stage whose object managers read them.
struct ObjectFolder {
    // dir has to come first: cd is initialised from it, and the members after cd are built with
    // the new working folder in place.
    TempDir dir;
    ScopedChdir cd{dir.path()};
    ShapeTextures textures{{"TEXTURE\\WALL"}};
    ErrorCapture errors;
    std::unique_ptr<Stage> stage = std::make_unique<Stage>();

    // Uses EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot
    // be used in a constructor.
    ObjectFolder() {
        progressHandler = nullptr;  // outside loading the reports draw nothing
        qorvdata::ShpPartSource part;
        part.textureName = "TEXTURE\\WALL";
        part.positions = {{0, 0, 0}, {200, 0, 0}, {0, 200, 0}};
        part.normals.assign(3, Vector3::unitZ);
        part.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
        std::string shp, ske, error;
        EXPECT_TRUE(qorvdata::encodeShp({{part}}, shp, error)) << error;
        qorvdata::SkeSource slide;
        slide.duration = 1000;
        qorvdata::SkeNodeSource node;
        node.name = "door";
        // The node rises 400 units over the whole slide, so phase 0.5 means 200. The two rotation
        // keys are equal, which leaves a pure movement along y.
        node.positionKeys = {{0, {0, 0, 0}}, {1000, {0, 400, 0}}};
        node.rotationKeys = {{0, {0, 0, 1, 0}}, {1000, {0, 0, 1, 0}}};
        slide.nodes = {node};
        EXPECT_TRUE(qorvdata::encodeSke(slide, ske, error)) << error;
        EXPECT_TRUE(qorvdata::writeArchive(dir.file("Data/Shape.dat"), {{"BOX", shp}}));
        // The archive key has backslashes, while the tests ask for "STAGE/S/OPEN" with slashes;
        // the lookup has to treat both as the same.
        EXPECT_TRUE(qorvdata::writeArchive(dir.file("Data/Skeleton.dat"), {{"STAGE\\S\\OPEN", ske}}));
        // The item files belong to the manager classes and not to this Stage. Closing first drops
        // a file left open from another folder, so that opening picks up the archives just written
        // here.
        ShapeManager::closeItemFile();
        ShapeManager::openItemFile();
        SkeletonManager::closeItemFile();
        SkeletonManager::openItemFile();
        stage->objectShapeManager.initBy(nullptr, 4, SHAPE_SOURCE_ARCHIVE, 4096, nullptr, 0);
        stage->objectSkeletonManager.initBy(nullptr, 4, SKELETON_SOURCE_ARCHIVE, 4096, nullptr, 0);
        std::snprintf(stage->stageFolder, sizeof stage->stageFolder, "STAGE");
        std::snprintf(stage->stageName, sizeof stage->stageName, "S");
        // Ambient light alone makes the colours independent of normals and position: 100 from the
        // stage light, and 20 more from the dynamic one.
        stage->stageLight.clear();
        stage->stageLight.addAmbientFactorBy({100, 100, 100, 255});
        stage->dynamicLight.clear();
        stage->dynamicLight.addAmbientFactorBy({20, 20, 20, 255});
        stage->clearObjects();
    }
    // Runs before the members are destroyed, so the archives are closed while their folder still
    // exists.
    ~ObjectFolder() {
        ShapeManager::closeItemFile();
        SkeletonManager::closeItemFile();
    }
};

ObjectInfo record(const char* model, int flags = 0, const char* animation = "") {
    ObjectInfo o{};
    std::snprintf(o.modelName, sizeof o.modelName, "%s", model);
    std::snprintf(o.animationName, sizeof o.animationName, "%s", animation);
    o.flags = flags;
    // The identity quaternion. The zeroed value from the initialiser would not be a rotation.
    o.orientation = {0, 0, 0, 1};
    return o;
}

class StageObjects : public testing::Test {
protected:
    // Runs once, before the first test builds its ObjectFolder, and from a temporary folder of its
    // own.
    static void SetUpTestSuite() {
        TempDir dir;
        ScopedChdir cd(dir.path());
        initMathFunction();
    }
    Stage& stage() { return *folder.stage; }
    ObjectInstance& object(int slot) { return stage().objectPool[slot]; }
    ObjectFolder folder;
};

TEST_F(StageObjects, PoolTakesAThousandAndReportsTheNext) {
    // Slots are handed out in order from 0, so the return value is both the check and the index.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(stage().addObjectBy(record("")), i);
    // A full pool is reported and answered with -1. The load can go on, unlike the type table and
    // the colour heap below, which terminate.
    EXPECT_EQ(stage().addObjectBy(record("")), -1);
    ASSERT_EQ(folder.errors.reports().size(), 1u);
    EXPECT_EQ(folder.errors.reports()[0].message, "objectPool overflow(1001/1000)-addObjectBy()");
    EXPECT_EQ(stage().objectCount, 1000);
    EXPECT_EQ(stage().objectFirstFree, 1000);
    EXPECT_EQ(object(999).serial, 999);
    EXPECT_EQ(stage().objectTypeCount, 1);  // one name, one type

    // Clearing also starts the serials again, so the next object gets slot 0 and serial 0.
    stage().clearObjects();
    EXPECT_EQ(stage().objectCount, 0);
    EXPECT_EQ(stage().objectShadingColorCount, 0);
    EXPECT_EQ(object(5).isShown, 0);
    EXPECT_EQ(stage().addObjectBy(record("")), 0);
    EXPECT_EQ(object(0).serial, 0);
}

TEST_F(StageObjects, TypesAreSharedByNameUpToAThousand) {
    // Names starting with '.' load no mesh.
    EXPECT_EQ(object(stage().addObjectBy(record(".A"))).type, 0);
    EXPECT_EQ(object(stage().addObjectBy(record("BOX"))).type, 1);
    EXPECT_EQ(object(stage().addObjectBy(record(".A"))).type, 0);
    // Sets the count instead of adding a thousand names; the next unknown name then finds the
    // table full.
    stage().objectTypeCount = 1000;
    EXPECT_EQ(terminationOf([&] { stage().addObjectBy(record("new")); }),
              "object type buffer overflow (1000) - initObjectBy()");
}

TEST_F(StageObjects, PlacementLightingAndTheShadingHeap) {
    ObjectInfo r = record("BOX", 0, "open");
    r.position = {1000, 0, 500};
    // A quarter turn about y.
    Rotation turn{1.5707964f, 0, 1, 0};
    r.orientation.setRotationBy(turn);
    const int slot = stage().addObjectBy(r);
    const ObjectInstance& o = object(slot);
    EXPECT_STREQ(o.skeletonName, "STAGE/S/open");
    ASSERT_NE(o.shape, nullptr);
    // Elements 12 to 14 hold the translation, so the turn does not change them.
    EXPECT_EQ(o.baseMatrix[12], 1000.0f);
    EXPECT_EQ(o.baseMatrix[14], 500.0f);
    Matrix4 product;
    multiplyMatrixBy(product, o.baseMatrix, o.inverseBaseMatrix);
    // The tolerance allows for float rounding at translations of about 1000.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], Matrix4::identity[i], 1e-3f);
    EXPECT_EQ(o.centre.x, transformPointBy(o.baseMatrix, o.shape->centre).x);
    // Static and dynamic colours one after the other; the static ones lit by the stage light.
    EXPECT_EQ(o.staticColors, stage().objectShapeElementShadingColorHeap);
    // The triangle has 3 vertices, so each object takes 3 static and 3 dynamic colours, 6 in all.
    EXPECT_EQ(o.dynamicColors, o.staticColors + 3);
    EXPECT_EQ(stage().objectShadingColorCount, 6);
    EXPECT_EQ(o.staticColors[0].red, 100);
    // The dynamic colours are worked out anew from the static ones, 100 + 20 = 120, and the static
    // ones must stay as they are or the light would add up with each pass.
    stage().processObjectBy(slot, 0.016f);
    EXPECT_EQ(o.dynamicColors[0].red, 120);  // plus the dynamic light
    EXPECT_EQ(o.staticColors[0].red, 100);

    // With a shading cache the heap already holds the static colours.
    stage().isObjectShadingCacheLoaded = 1;
    // The first object used entries 0 to 5, so the next object's static colours start at 6. The
    // value 7 must survive, where lighting would have given 100.
    stage().objectShapeElementShadingColorHeap[6] = {7, 7, 7, 255};
    const int cached = stage().addObjectBy(record("BOX"));
    EXPECT_EQ(object(cached).staticColors[0].red, 7);

    // The dynamic colours no longer fit: the heap termination names the object.
    stage().objectShadingColorCount = 1000000 - 4;
    EXPECT_EQ(terminationOf([&] { stage().addObjectBy(record("BOX")); }),
              "object(2) objectShapeElementShadingColorHeap overflow(1000002/1000000) - initObjectBy()");
}

TEST_F(StageObjects, AnimationSpeedFromTheDuration) {
    const int slot = stage().addObjectBy(record("BOX"));
    // The speed is 1 / duration with the sign kept: 2 s gives 0.5 and -4 s gives -0.25. A duration
    // at or near zero gives 1 or -1, so nothing is divided by it. Kind 0 or an empty name stops
    // the object.
    struct Case {
        float duration;
        int kind;
        const char* name;
        float speed;
    } cases[] = {
        {2.0f, 1, "STAGE/S/OPEN", 0.5f},    {0.0f, 1, "STAGE/S/OPEN", 1.0f}, {-1e-9f, 1, "STAGE/S/OPEN", -1.0f},
        {-4.0f, 3, "STAGE/S/OPEN", -0.25f}, {2.0f, 0, "STAGE/S/OPEN", 0.0f}, {2.0f, 1, "", 0.0f},
    };
    for (const Case& c : cases) {
        // Starts from 9, which no row expects, so a call that leaves the speed alone fails.
        object(slot).phaseSpeed = 9.0f;
        stage().animateObjectBy(slot, c.name, c.duration, c.kind);
        EXPECT_EQ(object(slot).phaseSpeed, c.speed) << c.duration << " kind " << c.kind << " '" << c.name << "'";
    }
    stage().animateObjectBy(slot, "STAGE/S/OPEN", 1.0f, 1);
    EXPECT_NE(object(slot).skeleton, nullptr);
    EXPECT_EQ(object(slot).isAnimated, 1);
    // Slots a mission command names outside the pool are ignored.
    stage().animateObjectBy(-1, "STAGE/S/OPEN", 1.0f, 1);
    stage().animateObjectBy(1000, "STAGE/S/OPEN", 1.0f, 1);
    // Slot 77 is within the pool's thousand but holds no object here, and -3 lies below it. There
    // is nothing to compare; the calls just have to return.
    stage().showObjectBy(77);
    stage().hideObjectBy(-3);
}

TEST_F(StageObjects, PlayKindsAtTheirEnds) {
    // Playing once stops at the end it reaches: 0.9 + 0.5 * 0.5 is held at 1 and stays animated,
    // 0.1 - 0.5 is held at 0 and counts as back at rest. A loop takes its phase from the mission
    // clock, not from dt: speed 0.5 is a round of 2 s, and 5.5 s is 1.5 s into one, so 0.75. At
    // speed 2000 a round is shorter than a millisecond and the phase is 0.
    struct Case {
        const char* what;
        int kind;
        float phase, speed, dt;
        float missionTime;
        float phaseAfter, speedAfter;
        int animatedAfter;
    } cases[] = {
        {"once past the end", 1, 0.9f, 0.5f, 0.5f, 0, 1.0f, 0.0f, 1},
        {"once back past the start", 1, 0.1f, -1.0f, 0.5f, 0, 0.0f, 0.0f, 0},
        {"loop with the mission clock", 2, 0.0f, 0.5f, 0.016f, 5.5f, 0.75f, 0.5f, 1},
        {"loop faster than a millisecond", 2, 0.3f, 2000.0f, 0.016f, 5.5f, 0.0f, 2000.0f, 1},
        {"return past the end", 3, 0.9f, 1.0f, 0.5f, 0, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage().clearObjects();
        const int slot = stage().addObjectBy(record("BOX"));
        stage().animateObjectBy(slot, "STAGE/S/OPEN", 1.0f, c.kind);
        ObjectInstance& o = object(slot);
        // Set after animateObjectBy(), which writes the speed itself.
        o.phase = c.phase;
        o.phaseSpeed = c.speed;
        // The mission clock is kept as whole seconds and a fraction, so 5.5 is stored as 5 and
        // 0.5.
        stage().missionTime = int32_t(c.missionTime);
        stage().missionTimeFraction = c.missionTime - float(int32_t(c.missionTime));
        stage().processObjectBy(slot, c.dt);
        EXPECT_NEAR(o.phase, c.phaseAfter, 1e-5f);
        EXPECT_EQ(o.phaseSpeed, c.speedAfter);
        EXPECT_EQ(o.isAnimated, c.animatedAfter);
        EXPECT_EQ(o.matricesDirty, 0);
    }
}

TEST_F(StageObjects, AnimatedObjectMovesWithItsSkeleton) {
    const int slot = stage().addObjectBy(record("BOX", 0, "OPEN"));
    stage().animateObjectBy(slot, object(slot).skeletonName, 1.0f, 1);
    stage().processObjectBy(slot, 0.5f);
    const ObjectInstance& o = object(slot);
    EXPECT_NEAR(o.phase, 0.5f, 1e-6f);
    // Half of the 400 units along y. The object stands at the origin without a turn, so its
    // current and motion matrices move by the same amount, the inverse by its negative.
    EXPECT_NEAR(o.currentMatrix[13], 200.0f, 1e-3f);
    EXPECT_NEAR(o.motionMatrix[13], 200.0f, 1e-3f);
    EXPECT_NEAR(o.inverseMotionMatrix[13], -200.0f, 1e-3f);
    EXPECT_NEAR(o.centre.y, o.shape->centre.y + 200.0f, 1e-3f);
}

TEST_F(StageObjects, NothingMovesWhileAPausingSceneRuns) {
    const int slot = stage().addObjectBy(record("BOX", 0, "OPEN"));
    stage().animateObjectBy(slot, object(slot).skeletonName, 1.0f, 1);
    // Both values are set for the pause; clearing isScenePausing alone is enough to let the
    // objects move again, with the scene type still 2.
    stage().sceneType = 2;
    stage().isScenePausing = 1;
    stage().processObjects(0.5f);
    EXPECT_EQ(object(slot).phase, 0.0f);
    stage().isScenePausing = 0;
    stage().processObjects(0.5f);
    EXPECT_NEAR(object(slot).phase, 0.5f, 1e-6f);
}

TEST_F(StageObjects, InvisibleObjectsAreNeverDrawnOrShaded) {
    const int invisible = stage().addObjectBy(record("BOX", OBJECT_INVISIBLE));
    const int visible = stage().addObjectBy(record("BOX"));
    // A marker colour: if the pass shaded this object, the light would overwrite it.
    object(invisible).dynamicColors[0] = {1, 2, 3, 4};
    stage().viewRange = 1000.0f;
    stage().cameraEye = {0, 0, 500};
    qgl::glMatrixMode(qgl::GL_PROJECTION);
    qgl::glLoadIdentity();
    qgl::gluPerspective(60.0, 4.0 / 3.0, 10.0, 100000.0);
    qgl::glMatrixMode(qgl::GL_MODELVIEW);
    qgl::glLoadIdentity();
    qgl::gluLookAt(0, 0, 500, 0, 0, 0, 0, 1, 0);
    ViewVolume volume;
    volume.initBy(16, 16, 100, 16, 16, 16, nullptr, 0);
    volume.setMatricesBy(nullptr, nullptr);
    volume.clear();
    stage().processObjects(0.016f);
    stage().renderObjects(volume);
    EXPECT_EQ(object(invisible).dynamicColors[0], (PackedColor{1, 2, 3, 4}));
    ASSERT_EQ(volume.elementCount, 1);
    // The queued element points at the object's own colours and matrix and holds no copy, so the
    // object must stay in place until the volume has been drawn.
    EXPECT_EQ(volume.elements[0].colors, object(visible).dynamicColors);
    EXPECT_EQ(volume.elements[0].model, &object(visible).currentMatrix);

    // Beyond the view range plus the radius in any one axis: not queued.
    volume.clear();
    // The object lies at z = 0, so the eye is 1700 plus the radius away, while the limit is 1000
    // plus the radius.
    stage().cameraEye = {0, 0, 500 + 1000 + object(visible).shape->radius + 200};
    stage().renderObjects(volume);
    EXPECT_EQ(volume.elementCount, 0);

    // Unseen, it still blocks: the collision build gives it its planes.
    Stage& s = stage();
    // The area spans 40000 units on each axis, matching the sizes passed to initCollisionVolume().
    s.areaMin = {-20000, -20000, -20000};
    s.areaMax = {20000, 20000, 20000};
    s.collisionVolume.initBy(64, 256, 8, 64, 8, s.collisionVolumeMemory, Stage::kCollisionDataSize);
    s.initCollisionVolume(40000.0f, 40000.0f, 40000.0f, 500.0f, 16, 3);
    EXPECT_NE(object(invisible).collisionUnit, nullptr);
}

TEST_F(StageObjects, TimedObjectPlaysOnceItsWaitIsOver) {
    ObjectInfo r = record("BOX", OBJECT_TIMER_TRIGGERED, "OPEN");
    // The trigger value counts in units of 100 s and the duration in milliseconds, so 2000 later
    // gives the speed 0.5.
    r.triggerValue = 1;  // 100 s
    r.duration = 2000;
    const int slot = stage().addObjectBy(r);
    for (int i = 0; i < 99; ++i) stage().processObjectBy(slot, 1.0f);
    EXPECT_EQ(object(slot).phaseSpeed, 0.0f);
    EXPECT_NEAR(object(slot).timer, 99.0f, 1e-3f);
    // Two passes take the wait from 99 s to its 100 s and past it, so the check does not hang on
    // which side of 100 the summed floats fall. Starting the animation resets the timer to 0.
    stage().processObjectBy(slot, 1.0f);
    stage().processObjectBy(slot, 1.0f);
    EXPECT_EQ(object(slot).phaseSpeed, 0.5f);
    EXPECT_EQ(object(slot).timer, 0.0f);
    EXPECT_EQ(object(slot).playKind, OBJECT_PLAY_ONCE);
}

}  // namespace

namespace {

// An animated object's planes leave the world while it moves or is hidden, and come back when it
// is shown again or has returned to its start.
TEST_F(StageObjects, AnimatedObjectsTakeTheirPlanesOutOfTheWorld) {
    Stage& s = stage();
    s.collisionVolume.initBy(64, 256, 8, 64, 8, s.collisionVolumeMemory, Stage::kCollisionDataSize);
    // One single cell over the whole area, so the objects' position in the grid plays no part.
    s.collisionVolume.setBy({-20000, -20000, -20000}, {20000, 20000, 20000}, 1, 1, 1, 500.0f, 16, 3);
    const int animated = s.addObjectBy(record("BOX", 0, "OPEN"));
    const int still = s.addObjectBy(record("BOX"));
    // The units are attached by hand, since initCollisionVolume() is not called in this test.
    for (int slot : {animated, still})
        object(slot).collisionUnit =
            s.collisionVolume.addShapeBy(slot, *object(slot).shape, &object(slot).currentMatrix);
    // Looks at the first plane of the object's chain, which stands for the whole unit.
    auto disabled = [&](int slot) {
        return (s.collisionVolume.plane(object(slot).collisionUnit->planeChain).flags & COLLISION_PLANE_DISABLED) != 0;
    };
    ASSERT_FALSE(disabled(animated));

    s.animateObjectBy(animated, object(animated).skeletonName, 1.0f, 1);
    EXPECT_TRUE(disabled(animated));
    s.hideObjectBy(animated);
    EXPECT_EQ(object(animated).isShown, 0);
    EXPECT_TRUE(disabled(animated));
    // Showing brings the planes back although the animation was started before; no pass has moved
    // the object in between.
    s.showObjectBy(animated);
    EXPECT_EQ(object(animated).isShown, 1);
    EXPECT_FALSE(disabled(animated));
    s.hideObjectBy(animated);
    EXPECT_TRUE(disabled(animated));
    s.showObjectBy(animated);

    // Played back past its start, it stops and is solid again.
    s.animateObjectBy(animated, object(animated).skeletonName, -1.0f, 1);
    object(animated).phase = 0.1f;
    s.processObjectBy(animated, 0.5f);
    EXPECT_EQ(object(animated).isAnimated, 0);
    EXPECT_FALSE(disabled(animated));

    // Hiding an object that never moved leaves its planes where they are.
    s.hideObjectBy(still);
    EXPECT_FALSE(disabled(still));
}

}  // namespace

namespace {

// A gate opens when an alive mech comes within its trigger distance; one that plays for exactly
// one second closes again when the mech leaves while it opens.
TEST_F(StageObjects, NearbyActorsStartTheAnimation) {
    Stage& s = stage();
    const int mech = s.actorPool.take();
    ASSERT_EQ(mech, 0);
    Actor& actor = s.actorPool[mech];
    // Life state and distance are both checked in each pass, so the test can change either one
    // between passes.
    actor.lifeState = LIFE_ALIVE;
    actor.current.position = {0, 0, 5000};

    ObjectInfo r = record("BOX", OBJECT_NEAR_TRIGGERED, "OPEN");
    // The trigger value counts in hundreds of units here.
    r.triggerValue = 30;  // 3000 units
    r.duration = 1000;
    const int gate = s.addObjectBy(r);
    s.processObjectBy(gate, 0.1f);
    EXPECT_EQ(object(gate).phaseSpeed, 0.0f);

    // A destroyed mech nearby does not count.
    actor.current.position = {0, 0, 2000};
    actor.lifeState = LIFE_DESTROYED;
    s.processObjectBy(gate, 0.1f);
    EXPECT_EQ(object(gate).phaseSpeed, 0.0f);

    actor.lifeState = LIFE_ALIVE;
    s.processObjectBy(gate, 0.1f);
    EXPECT_EQ(object(gate).phaseSpeed, 1.0f);
    EXPECT_EQ(object(gate).isAnimated, 1);
    // The phase is 0.25 and not 0.35: the pass that starts the gate sets its speed, and the
    // movement begins with the next one.
    s.processObjectBy(gate, 0.25f);
    EXPECT_NEAR(object(gate).phase, 0.25f, 1e-6f);

    // The comparison is strict, so a mech at exactly 3000 has left, and the gate turns round at
    // the same speed.
    actor.current.position = {0, 0, 3000};  // exactly at the distance: outside
    s.processObjectBy(gate, 0.1f);
    EXPECT_EQ(object(gate).phaseSpeed, -1.0f);
    // Half a second at speed -1 is more than the way back, so the phase is held at 0 and the gate
    // comes to rest.
    s.processObjectBy(gate, 0.5f);
    EXPECT_EQ(object(gate).phase, 0.0f);
    EXPECT_EQ(object(gate).phaseSpeed, 0.0f);
    EXPECT_EQ(object(gate).isAnimated, 0);

    // A longer gate opens and stays open.
    r.duration = 2000;
    const int slow = s.addObjectBy(r);
    actor.current.position = {0, 0, 100};
    s.processObjectBy(slow, 0.1f);
    EXPECT_EQ(object(slow).phaseSpeed, 0.5f);
    actor.current.position = {0, 0, 90000};
    // Thirty passes of 0.1 s at speed 0.5 would give 1.5, so the gate reaches its end and stays at
    // 1. The mech is far away all the while, which does not turn round a gate of 2 s.
    for (int i = 0; i < 30; ++i) s.processObjectBy(slow, 0.1f);
    EXPECT_EQ(object(slow).phase, 1.0f);
    EXPECT_EQ(object(slow).phaseSpeed, 0.0f);
}

}  // namespace

namespace {

// A lamp's flare fades in while the lamp is in view and unhidden, and adds one flare effect a
// pass while it shows at all.
TEST_F(StageObjects, FlaresFadeWithTheViewAndTheLineOfSight) {
    Stage& s = stage();
    // The video settings are global and outlive this test, so the old value is kept and put back
    // at the end.
    const int savedDetail = videoSettings.polygonDetail;
    videoSettings.polygonDetail = 1;
    s.collisionVolume.initBy(64, 256, 8, 64, 8, s.collisionVolumeMemory, Stage::kCollisionDataSize);
    s.collisionVolume.setBy({-20000, -20000, -20000}, {20000, 20000, 20000}, 1, 1, 1, 500.0f, 16, 3);
    s.clearEffects();
    // The camera at (0, 0, -2000) looking along +z.
    Matrix4 projection, view;
    qgl::glMatrixMode(qgl::GL_PROJECTION);
    qgl::glLoadIdentity();
    qgl::gluPerspective(60.0, 4.0 / 3.0, 10.0, 100000.0);
    qgl::glGetFloatv(qgl::GL_PROJECTION_MATRIX, projection.m);
    qgl::glMatrixMode(qgl::GL_MODELVIEW);
    qgl::glLoadIdentity();
    qgl::gluLookAt(0, 0, -2000, 0, 0, 0, 0, 1, 0);
    qgl::glGetFloatv(qgl::GL_MODELVIEW_MATRIX, view.m);
    qgl::glLoadIdentity();
    // The stage wants projection times view in one matrix. Both are read back from GL, and the
    // order of the factors matters.
    multiplyMatrixBy(s.cameraCombinedMatrix, projection, view);
    s.cameraEye = {0, 0, -2000};

    ObjectInfo r = record("", OBJECT_FLARE);
    r.flareSize = 300;
    r.flareColor = {255, 230, 180, 255};
    const int lamp = s.addObjectBy(r);
    s.processObjectBy(lamp, 0.1f);
    // The fade changes by 4 a second, so 0.1 s gives 0.4 and a quarter of a second covers the
    // whole range.
    EXPECT_NEAR(object(lamp).fade, 0.4f, 1e-6f);
    ASSERT_EQ(s.effectPool.count, 1);
    const EffectInfo& flare = s.effectPool[0];
    EXPECT_EQ(flare.type, EFFECT_OBJECT_FLARE);
    // The fade scaled to a byte: 0.4 * 255 = 102.
    EXPECT_EQ(flare.param, 102);
    // The flare's size travels in the effect's target, which is no position here.
    EXPECT_EQ(flare.target.x, 300.0f);
    EXPECT_EQ(flare.color, r.flareColor);
    s.processObjectBy(lamp, 0.5f);
    EXPECT_EQ(object(lamp).fade, 1.0f);

    // A wall between the eye and the lamp: the flare fades out and stops adding effects.
    s.collisionVolume.addPlaneBy(0, {-5000, -5000, -1000}, {5000, -5000, -1000}, {0, 5000, -1000}, nullptr, -1, -1, -1,
                                 -1);
    s.clearEffects();
    // Falling by 4 * 0.125 = 0.5, the flare still shows and adds its effect. The next pass would
    // take it to -0.5, is held at 0 and adds none, so the count stays 1.
    s.processObjectBy(lamp, 0.125f);
    EXPECT_NEAR(object(lamp).fade, 0.5f, 1e-6f);
    EXPECT_EQ(s.effectPool.count, 1);
    s.processObjectBy(lamp, 0.25f);
    EXPECT_EQ(object(lamp).fade, 0.0f);
    EXPECT_EQ(s.effectPool.count, 1);

    // Low polygon detail: no flares at all.
    videoSettings.polygonDetail = 0;
    // A half-way value shows that the pass leaves the fade alone; 0 or 1 could also come from the
    // limits.
    object(lamp).fade = 0.5f;
    s.processObjectBy(lamp, 0.1f);
    EXPECT_EQ(object(lamp).fade, 0.5f);
    videoSettings.polygonDetail = savedDetail;
}

}  // namespace
