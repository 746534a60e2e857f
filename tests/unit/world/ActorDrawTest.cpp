/*
 * Checks what renderActorBy queues for a mech in each of its two passes: how many elements, and
 * with which matrix, tint and extra surface. The fixture writes a one-triangle shape and a still
 * pose into archives, opens the managers on them and fills the model lists with those names, so
 * drawing a model once adds one element. Tests place a mech, mostly through bound(), change its
 * state and then call queued(), which empties the volume before each pass. The polygon detail is a
 * global setting, so it is saved and put back around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ViewVolume.h"
#include "shell/SettingsRecords.h"
#include "tests/support/ShapeTextures.h"
#include "tests/unit/world/ActorFixture.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/ShpWriter.h"
#include "tools/qorvdata/SkeWriter.h"

using actortest::ActorStage;

namespace {

// The texture name T is the one SetUp gives to ShapeTextures, so the two have to change together.
std::string triangleShp() {
    qorvdata::ShpPartSource p;
    p.textureName = "T";
    p.positions = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    p.normals.assign(3, Vector3::unitZ);
    p.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::encodeShp({{p}}, bytes, error)) << error;
    return bytes;
}

// Both position keys hold the origin, so the pose leaves the model in place at whatever time it is
// sampled.
std::string poseSke() {
    qorvdata::SkeNodeSource root;
    root.name = "ROOT";
    root.positionKeys = {{0, {0, 0, 0}}, {100, {0, 0, 0}}};
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::encodeSke({100, {root}}, bytes, error)) << error;
    return bytes;
}

// Every model list of a record holds one triangle part and one pose, in every variant.
template <int Size>
void giveModel(RecordImage<Size>& record, const ModelListLayout& layout) {
    for (int v = 0; v < layout.variantCount; ++v) {
        record.setIntAt(layout.partCountWordOf(v), 1);
        record.setTextAt(layout.partWordOf(v, 0), 64, "TRI");
        // The name takes 64 bytes, which is 16 words of four bytes, so this float is the field
        // right behind it.
        record.setFloatAt(layout.partWordOf(v, 0) + 16, 1.0f);
        record.setIntAt(layout.poseCountWordOf(v), 1);
        record.setTextAt(layout.poseWordOf(v, 0), 64, "POSE");
    }
}

// A mech of one triangle per model (eight models, item 1 in slots 0, 4 and 5) seen by a
// camera 5000 in front of it, queued into a render queue of its own.
class ActorDraw : public ActorStage {
protected:
    void SetUp() override {
        ActorStage::SetUp();
        // After the Stage's set-up, whose common textures this set does not hold.
        textures = std::make_unique<ShapeTextures>(std::vector<std::string>{"T"});
        ASSERT_TRUE(qorvdata::writeArchive("Data/Shape.dat", {{"TRI", triangleShp()}}));
        ASSERT_TRUE(qorvdata::writeArchive("Data/Skeleton.dat", {{"POSE", poseSke()}}));
        // Closed and opened again only once both archives are written, so that the managers work
        // from these files.
        ShapeManager::closeItemFile();
        ShapeManager::openItemFile();
        SkeletonManager::closeItemFile();
        SkeletonManager::openItemFile();
        chest().setIntAt(chestWord::armor, 100);  // it stays alive as it is updated
        giveModel(head(), headWord::model);
        giveModel(chest(), chestWord::model);
        giveModel(arm(), armWord::model);
        giveModel(leg(), legWord::model);
        giveModel(booster(), boosterWord::model);
        giveModel(item(1), itemWord::model);
        giveModel(item(1), itemWord::secondModel);
        for (int slot : {0, 4, 5}) s().setActorTypeItemInfoBy(0, slot, 1);
        s().viewRange = 50000.0f;
        s().setCameraBy({0, 600, -5000}, {0, 0, 1}, {0, 1, 0}, 60.0f, 640, 480, 10.0f, 100000.0f, 0.0f);
        volume.initBy(64, 64, 1000, 64, 64, 64, nullptr, 0);
        // Most tests need detail 1: at 0 a cloaked mech is not queued at all and a powered-up one
        // loses its plain models. Tests of those cases lower it themselves.
        savedDetail = videoSettings.polygonDetail;
        videoSettings.polygonDetail = 1;
    }
    void TearDown() override {
        videoSettings.polygonDetail = savedDetail;
        ShapeManager::closeItemFile();
        SkeletonManager::closeItemFile();
        textures.reset();
        ActorStage::TearDown();
    }
    // The elements one pass of the slot queues.
    int queued(int slot, int pass) {
        volume.setMatricesBy(&s().cameraProjectionMatrix, &s().cameraViewMatrix);
        // The count belongs to this pass alone. The elements stay in the volume for the caller to
        // inspect, until the next call clears them.
        volume.clear();
        s().renderActorBy(slot, volume, pass);
        return volume.elementCount;
    }
    // A remote mech aged past its fade-in with every model bound.
    int bound(int slot, float age = 4.0f) {
        // The tint test calls this for slot 1 once per case, so adding to a slot already in use
        // has to succeed.
        EXPECT_EQ(s().addActorBy(slot, -1, slot, initOf(0)), slot);
        actor(slot).age = age;
        // Spares the seven processActorBy calls a new mech needs before all eight of its models
        // are drawn.
        actor(slot).boundUnits = 7;
        s().poseActorBy(slot);
        return slot;
    }

    // A pointer, so that the textures can be made after the base set-up and released before the
    // base tear-down.
    std::unique_ptr<ShapeTextures> textures;
    ViewVolume volume;
    int savedDetail = 1;
};

TEST_F(ActorDraw, ANewMechShowsUpModelByModel) {
    ASSERT_EQ(s().addActorBy(1, -1, 1, initOf(0)), 1);
    EXPECT_EQ(queued(1, 0), 1);  // the head alone
    int expected = 1;
    for (int frame = 0; frame < 7; ++frame) {
        s().processActorBy(1, 1.0f / 60);
        // One more model each frame: 2 after the first call, 8 after the seventh.
        EXPECT_EQ(queued(1, 0), ++expected) << frame;
    }
    EXPECT_EQ(expected, 8);
    EXPECT_EQ(queued(1, 1), 0);  // any other mech is drawn in the first pass only
}

TEST_F(ActorDraw, TheCameraActorShowsOnlyItsWeaponAfterTheDepthClear) {
    const int slot = bound(1);
    s().setCameraActorBy(slot);
    EXPECT_EQ(queued(slot, 0), 0);
    ASSERT_EQ(queued(slot, 1), 1);
    // An element points at the matrix of the part it draws, so comparing addresses tells which
    // model was queued.
    EXPECT_EQ(volume.elements[0].model, &actor(slot).units[MODEL_GUN].parts[0].matrix);
    s().selectWeaponBy(slot, 4);
    ASSERT_EQ(queued(slot, 1), 1);
    EXPECT_EQ(volume.elements[0].model, &actor(slot).units[MODEL_RIGHT_WEAPON].parts[0].matrix);
}

TEST_F(ActorDraw, TintsFadeInFlashAndCloak) {
    // The first two rows fit a fade that is full at age 1.5: 0.75 is half of 255, and 0.5 past it
    // takes 85 off. Glow is added to the flash: 0.5 gives 127 a channel, so 127, 63, 63 becomes
    // 254, 190, 190. A glow of 2 is capped at 255.
    struct Case {
        float age, glow, hitClock;
        PackedColor tint;
        bool tinted;
    } cases[] = {
        {0.75f, 0.0f, 0.0f, {127, 127, 127, 127}, true},  // fading in
        {2.0f, 0.0f, 0.0f, {170, 170, 170, 255}, true},   // 255 - 0.5 x 170 as it settles
        {4.0f, 0.0f, 0.0f, {}, false},
        {4.0f, 0.0f, 0.5f, {127, 63, 63, 255}, true},  // the hit flash: red twice as fast
        {4.0f, 0.5f, 0.5f, {254, 190, 190, 255}, true},
        {4.0f, 2.0f, 0.0f, {255, 255, 255, 255}, true},
    };
    for (const Case& c : cases) {
        const int slot = bound(1, c.age);
        actor(slot).glow = c.glow;
        actor(slot).hitClock = c.hitClock;
        ASSERT_EQ(queued(slot, 0), 8) << c.age;
        const RenderElementInfo& e = volume.elements[0];
        // An untinted mech has a null tint, not a white one, so the pointer is checked before it
        // is read.
        ASSERT_EQ(e.tint != nullptr, c.tinted) << c.age << " " << c.hitClock;
        if (c.tinted) {
            EXPECT_EQ(*e.tint, c.tint) << c.age << " " << c.glow << " " << c.hitClock;
        }
        EXPECT_EQ(e.extra, nullptr);
        EXPECT_EQ(e.light, &s().actorLight);
    }
}

TEST_F(ActorDraw, CloakedMechsAreFaintAndGoneAtLowDetail) {
    // The cloak is judged against the local actor's sensor level: an equal level leaves the enemy
    // faint, one higher shows it plainly.
    placeLocal();
    const int enemy = bound(1);
    actor(enemy).flags |= ACTOR_CLOAKING_FIELD;
    ASSERT_EQ(queued(enemy, 0), 8);
    EXPECT_EQ(*volume.elements[0].tint, (PackedColor{255, 255, 255, 16}));
    EXPECT_EQ(volume.elements[0].extra, &s().cloakSurface);
    // The own mech, seen from outside, is less faint.
    actor(0).age = 4.0f;
    // This mech did not come from bound(), so its age and bound models are set here to get all
    // eight without a fade-in.
    actor(0).boundUnits = 7;
    actor(0).flags |= ACTOR_CLOAKING_FIELD;
    ASSERT_EQ(queued(0, 0), 8);
    EXPECT_EQ(volume.elements[0].tint->alpha, 64);
    EXPECT_EQ(volume.elements[0].extra, nullptr);
    // A better sensor sees through the cloak.
    actor(0).sensorLevel = actor(enemy).sensorLevel + 1;
    ASSERT_EQ(queued(enemy, 0), 8);
    EXPECT_EQ(volume.elements[0].tint, nullptr);
    // Equal levels again, or the low detail check would run on a mech whose cloak is seen through.
    actor(0).sensorLevel = actor(enemy).sensorLevel;
    videoSettings.polygonDetail = 0;
    EXPECT_EQ(queued(enemy, 0), 0);
}

TEST_F(ActorDraw, PowerUpsDrawAnOverlayInsteadOfThePlainModelsWhenSmallOrLow) {
    const int slot = bound(1);
    actor(slot).flags |= ACTOR_GRAVITY_ARMOR | ACTOR_OVERED_BOOSTER;
    // The width on screen is 360 - 300 = 60, enough for the 8 plain models followed by 8 overlay
    // elements, which start at index 8. Two power-ups still share one overlay. Below, 330 - 300 =
    // 30 falls under the limit.
    actor(slot).screen.left = {300, 240, 5000};
    actor(slot).screen.right = {360, 240, 5000};
    ASSERT_EQ(queued(slot, 0), 16);
    EXPECT_EQ(volume.elements[8].extra, &s().overlaySurface);
    // Narrower than 40 pixels, or at LOW detail: the overlay alone.
    actor(slot).screen.right = {330, 240, 5000};
    EXPECT_EQ(queued(slot, 0), 8);
    // Wide again, so only the detail setting can account for the missing plain models.
    actor(slot).screen.right = {360, 240, 5000};
    videoSettings.polygonDetail = 0;
    EXPECT_EQ(queued(slot, 0), 8);
    EXPECT_EQ(volume.elements[0].extra, &s().overlaySurface);
}

TEST_F(ActorDraw, OutsideTheViewRangeOrDeadNothingIsQueued) {
    const int slot = bound(1);
    actor(slot).current.position = {0, 0, 46000};  // 51000 from the eye, beyond range + radius
    EXPECT_EQ(queued(slot, 0), 0);
    // Exactly 50000 ahead of the eye at z -5000, the view range itself, and still drawn.
    actor(slot).current.position = {0, 0, 45000};
    EXPECT_EQ(queued(slot, 0), 8);
    actor(slot).lifeState = LIFE_DESTROYED;
    EXPECT_EQ(queued(slot, 0), 0);
    // Alive again first, since a destroyed mech queues nothing and would hide the effect of the
    // booster flag.
    actor(slot).lifeState = LIFE_ALIVE;
    actor(slot).isBoosterHidden = 1;
    EXPECT_EQ(queued(slot, 0), 7);
    // Drawing resets the flag, so it has to be set anew before each draw that should leave the
    // booster out.
    EXPECT_EQ(actor(slot).isBoosterHidden, 0);  // for one frame
}

}  // namespace
