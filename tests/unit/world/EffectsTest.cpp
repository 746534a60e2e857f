/*
 * Checks a stage's effects from request to drawing: addEffectBy turns a request into a pool
 * record, processEffects or the fixture's frame moves it on, and the expectations read the record,
 * the queued quads and triangles, or the sounds it played. Records are looked up by pool index, so
 * tests that name one rely on a pool that starts empty and hands out 0, 1, 2 in order. The random
 * table and its counter are shared state, which the roll and wreck tests pin down. The last part
 * leaves the fixture and loads the effect meshes from an archive written to a temporary directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ShapeManager.h"
#include "engine/TextureManager.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/ShapeTextures.h"
#include "tests/support/TempDir.h"
#include "tests/unit/world/CollisionFixture.h"
#include "tests/unit/world/EffectFixture.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/ShpWriter.h"

namespace {

using Effects = EffectWorld;

// With all 1000 records taken, firstFree stands one past the end. A further request then gets -1
// and changes neither the count, the serial nor the last record.
TEST_F(Effects, PoolTakesTheLastSlotThenRefusesAndReusesFreedOnes) {
    Stage& s = stage();
    for (int i = 0; i < Stage::kEffectCount; ++i) ASSERT_EQ(s.addEffectBy(request(77)), i);
    EXPECT_EQ(s.effectPool.firstFree, Stage::kEffectCount);
    const float kept = effect(999).life;
    EXPECT_EQ(s.addEffectBy(request(0)), -1);
    EXPECT_EQ(s.effectPool.count, Stage::kEffectCount);
    EXPECT_EQ(s.effectPool.serial, Stage::kEffectCount);
    EXPECT_EQ(effect(999).type, 77);
    EXPECT_EQ(effect(999).life, kept);

    // Freeing 500 pulls firstFree down to it, so the next request gets that place back. Its serial
    // is 1000: the first thousand requests used 0 to 999 and the refused one used none, so a
    // reused index can still be told from its former holder.
    s.removeEffectBy(500);
    s.removeEffectBy(500);  // a free record: nothing
    EXPECT_EQ(s.effectPool.firstFree, 500);
    EXPECT_EQ(s.addEffectBy(request(0)), 500);
    EXPECT_EQ(effect(500).serial, Stage::kEffectCount);

    // A middle record only lowers the hint; the top one lowers the count past the free ones.
    s.removeEffectBy(997);
    // 997 and 998 are now free below a used 999, so the count has to stay. Freeing 999 then takes
    // it down past all three at once.
    s.removeEffectBy(998);
    EXPECT_EQ(s.effectPool.count, Stage::kEffectCount);
    s.removeEffectBy(999);
    EXPECT_EQ(s.effectPool.count, 997);
    EXPECT_EQ(s.effectPool.firstFree, 997);

    // Clearing restarts the serials too, so a serial tells records apart only between two clears.
    s.clearEffects();
    EXPECT_EQ(s.effectPool.count, 0);
    EXPECT_EQ(s.effectPool.serial, 0);
    EXPECT_EQ(effect(3).isUsed, 0);
}

TEST_F(Effects, EachTypeGetsItsLife) {
    struct Row {
        int type;
        float life;
    };
    const Row rows[] = {{0, 0.5f},   {2, 1.0f},   {4, 0.0f},  {6, 0.0f},   {8, 0.5f},   {9, 2.0f},  {10, 0.01f},
                        {13, 0.01f}, {15, 0.5f},  {19, 1.0f}, {21, 0.01f}, {22, 0.01f}, {24, 0.5f}, {26, 0.0f},
                        {28, 1.0f},  {29, 1.0f}, {33, 1.0f}, {44, 2.0f},  {77, 1.0f}};
    const Matrix4 muzzle = translation({10, 20, 30});
    for (const Row& row : rows) {
        // One request serves all the rows: the target 1000 away gives beams a length, the matrix
        // gives muzzle effects a place, and types that need neither get them all the same.
        EffectSpawnInfo r = request(row.type, {0, 0, 0}, {0, 0, 1000}, 0.0f, 1);
        r.matrixRef = &muzzle;
        const int i = stage().addEffectBy(r);
        EXPECT_EQ(effect(i).life, row.life) << "type " << row.type;
        EXPECT_EQ(effect(i).age, 0.0f);
        // This holds for the explosions as well; their light appears only once a frame has run.
        EXPECT_EQ(effect(i).lightRadius, 0.0f);
    }
}

TEST_F(Effects, AQuadRequestBecomesABeamQuad) {
    // Sound 40 is what type 3 plays. It is loaded here so that silence proves the type was
    // replaced, and not that the sound was absent.
    loadSounds({40});
    EffectSpawnInfo r = request(3);
    // The quad flag outranks the type field: the record becomes a beam quad with that type's short
    // life, and its corners are taken from the request.
    r.isQuad = 1;
    r.quad.textureId = 104;
    r.quad.corners[2] = {1, 2, 3};
    const int i = stage().addEffectBy(r);
    EXPECT_EQ(effect(i).type, EFFECT_BEAM_QUAD);
    EXPECT_EQ(effect(i).life, 0.01f);
    EXPECT_EQ(effect(i).lightRadius, 0.0f);
    EXPECT_EQ(effect(i).quad.corners[2], (Vector3{1, 2, 3}));
    EXPECT_TRUE(soundsPlayed().empty());  // not the large explosion its type field names
}

TEST_F(Effects, MissilesLeaveSmokePuffsAlongTheirStep) {
    struct Row {
        float length;
        int param;
        std::vector<float> puffs;  // distances from the target toward the position
    };
    // Puffs stand 200 apart, from the target back toward the position, while the distance is below
    // the step's length: 150 gives one at 0, 1000 gives five up to 800 and none at 1000 itself.
    // Param 1 leaves no smoke.
    const Row rows[] = {{150, 0, {0}}, {1000, 0, {0, 200, 400, 600, 800}}, {1000, 1, {}}};
    for (const Row& row : rows) {
        // The missile has to be record 0 and its puffs 1 onward, so each row needs an empty pool.
        stage().clearEffects();
        const Vector3 target{500, 100, 0};
        stage().addEffectBy(request(25, target + Vector3{row.length, 0, 0}, target, 7.0f, row.param));
        ASSERT_EQ(stage().effectPool.count, 1 + static_cast<int>(row.puffs.size()));
        for (size_t k = 0; k < row.puffs.size(); ++k) {
            const EffectInfo& puff = effect(1 + static_cast<int>(k));
            EXPECT_EQ(puff.type, EFFECT_SMOKE);
            EXPECT_EQ(puff.size, 7.0f);
            expectNear(puff.position, target + Vector3{row.puffs[k], 0, 0}, 1e-2f);
        }
        EXPECT_EQ(effect(0).color, (PackedColor{255, 196, 196, 255}));
    }
}

TEST_F(Effects, ScorchMarksSpanTheirScaleAroundTheHit) {
    const Vector3 corners[3] = {{100, 0, 0}, {0, 0, 100}, {-50, 0, -50}};
    // Two plane coordinates for each of the three corners, measured from the hit. A texture
    // coordinate is 0.5 + coordinate / span, which puts the hit at the middle of the picture.
    const float planar[6] = {100, 0, -20, 60, 40, -100};
    struct Row {
        int type;
        float size;
        Vector2 uv0, uv1;
    };
    // The spans are 200 for type 41, 400 for type 42, and 1000 for type 45 at size 100. For type
    // 41 corner 0 gives 0.5 + 100 / 200 = 1.0, and corner 1 gives 0.5 - 20 / 200 = 0.4 and 0.5 +
    // 60 / 200 = 0.8.
    const Row rows[] = {{41, 0, {1.0f, 0.5f}, {0.4f, 0.8f}},
                        {42, 0, {0.75f, 0.5f}, {0.45f, 0.65f}},
                        {45, 100, {0.6f, 0.5f}, {0.48f, 0.56f}}};
    for (const Row& row : rows) {
        EffectSpawnInfo r = request(row.type, Vector3::zero, Vector3::unitY, row.size);
        r.vertices = corners;
        r.planar = planar;
        const EffectInfo& e = effect(stage().addEffectBy(r));
        EXPECT_FLOAT_EQ(e.uv[0].x, row.uv0.x) << row.type;
        EXPECT_FLOAT_EQ(e.uv[0].y, row.uv0.y) << row.type;
        EXPECT_FLOAT_EQ(e.uv[1].x, row.uv1.x) << row.type;
        EXPECT_FLOAT_EQ(e.uv[1].y, row.uv1.y) << row.type;
        EXPECT_EQ(e.vertex[2], corners[2]);
        EXPECT_EQ(e.vertexColor[1], packedColorWhite);
        EXPECT_EQ(e.life, 2.0f);
    }
}

TEST_F(Effects, BeamMatricesStretchTheModelFromPositionToTarget) {
    const Vector3 from{100, 200, 300}, to{1100, 700, -200};
    const EffectInfo& tracer = effect(stage().addEffectBy(request(20, from, to)));
    // Beam models run from their origin to z = -100, so these two points are the ends of the
    // model. Together they fix the start, direction and length that the matrix gives it.
    expectNear(transformPointBy(tracer.matrix, {0, 0, -100}), to, 0.05f);
    expectNear(transformPointBy(tracer.matrix, Vector3::zero), from, 0.05f);
    // Type 24 is w = 1 / (size x 0.01 + 1) as thick at the matrix level, so its model ends twice as wide.
    const EffectInfo& lightning = effect(stage().addEffectBy(request(24, from, to, 100.0f)));
    // Size 100 makes w = 1 / (100 x 0.01 + 1) = 0.5, and the unit x axis comes out 1 / 0.5 = 2
    // long.
    EXPECT_NEAR(transformDirectionBy(lightning.matrix, Vector3::unitX).length(), 2.0f, 1e-4f);
    expectNear(transformPointBy(lightning.matrix, {0, 0, -100}), to, 0.05f);

    // The missile model sits at the target pointing along the flight.
    const EffectInfo& missile = effect(stage().addEffectBy(request(26, from, to, 0.0f, 1)));
    // A missile is placed, not stretched: its origin goes to the target, and its -z axis keeps
    // unit length along the flight.
    expectNear(transformPointBy(missile.matrix, Vector3::zero), to, 0.05f);
    Vector3 flight = to - from;
    flight.normalize();
    expectNear(transformDirectionBy(missile.matrix, {0, 0, -1}), flight, 1e-4f);
}

TEST_F(Effects, ABeamWithoutLengthOrInverseIsNotDrawn) {
    auto model = coltest::loadShape(coltest::wallShape(0, -50, 50));
    // Type 20 is drawn with the mesh of slot 51. Without a mesh there, an empty queue would say
    // nothing about the matrices.
    stage().effectShape[51] = model.get();
    stage().addEffectBy(request(20, {5, 5, 5}, {5, 5, 5}));        // no length
    stage().addEffectBy(request(20, {5, 5, 5}, {5, 1005, 5}));     // along the up direction
    stage().addEffectBy(request(26, {5, 5, 5}, {5, 5, 5}, 0, 0));  // a missile standing still
    frame(0.0f);
    EXPECT_EQ(queue().elementCount, 0);
    EXPECT_EQ(quads().size(), 1u);  // the missile's flash only
    // A level beam of length 1000 has a usable matrix and adds the one element.
    stage().addEffectBy(request(20, {5, 5, 5}, {1005, 5, 5}));
    frame(0.0f);
    EXPECT_EQ(queue().elementCount, 1);
    // The stage holds a bare pointer, while the model is freed at the end of this test, so the
    // slot must not keep it.
    stage().effectShape[51] = nullptr;
}

TEST_F(Effects, MuzzleEffectsTurnTheirMatrixByARandomRoll) {
    const Matrix4 muzzle = translation({10, 20, 30});
    EffectSpawnInfo r = request(10, {9, 9, 9});
    r.matrixRef = &muzzle;
    const EffectInfo& e = effect(stage().addEffectBy(r));
    // The roll in degrees is the next table entry modulo 360. Pinning the entry makes a changed
    // table fail here, apart from the matrix checks below.
    EXPECT_EQ(randomTable[0] % 360, 41u);
    EXPECT_NEAR(e.matrix[0], std::cos(41.0 * M_PI / 180.0), 1e-5);
    EXPECT_NEAR(e.matrix[1], std::sin(41.0 * M_PI / 180.0), 1e-5);
    // The translation of the muzzle matrix replaces the requested (9, 9, 9).
    EXPECT_EQ(e.position, (Vector3{10, 20, 30}));
    // A spawn takes exactly one draw; another would shift the random results that follow it.
    EXPECT_EQ(randomCounter, 1u);

    // Without its muzzle matrix it keeps its position and turns in place.
    const EffectInfo& loose = effect(stage().addEffectBy(request(11, {9, 9, 9})));
    EXPECT_EQ(loose.position, (Vector3{9, 9, 9}));
    EXPECT_EQ(transformPointBy(loose.matrix, Vector3::zero), (Vector3{9, 9, 9}));
}

TEST_F(Effects, ExplosionsSoundAtTheirPlace) {
    loadSounds({40, 42});
    stage().addEffectBy(request(2, {100, 0, 0}));
    // soundsPlayed hands over what was played since its last call, so each expectation sees only
    // the request just before it.
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{42}));
    stage().addEffectBy(request(3, {80000, 0, 0}));
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{40}));
    // At the same 80000 the sound of type 3 was still heard, so the audible range differs between
    // the two explosions.
    stage().addEffectBy(request(2, {80000, 0, 0}));  // beyond its audible range
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(Effects, ASmokePuffGrowsAndFadesOverItsLife) {
    stage().addEffectBy(request(0, {0, 0, -500}));
    struct Step {
        float half;
        uint8_t alpha;
    };
    // The three drawings are at ages 0, 0.25 and 0.5 of a 0.5 s life. The half size is 100 x (1 +
    // age / life); alpha is 255 x (1 - age / life) cut to a whole number, so 127.5 becomes 127. A
    // puff whose age equals its life is still drawn, at alpha 0.
    for (const Step& step : {Step{100, 255}, Step{150, 127}, Step{200, 0}}) {
        frame(0.25f);
        ASSERT_EQ(quads().size(), 1u);
        const Billboard b = billboardOf(quads()[0]);
        EXPECT_FLOAT_EQ(b.half, step.half);
        EXPECT_EQ(quads()[0].color.alpha, step.alpha);
        EXPECT_FLOAT_EQ(b.centre.z, -400.0f);  // drawn 100 toward the eye
        EXPECT_EQ(quads()[0].textureId, 100);
        EXPECT_EQ(quads()[0].pass, 2);
    }
    frame(0.25f);  // age 0.75 is past its life
    EXPECT_TRUE(quads().empty());
    EXPECT_EQ(stage().effectPool.count, 0);
}

TEST_F(Effects, AnExplosionFlashesInItsFirstDrawingOnly) {
    stage().addEffectBy(request(2, {0, 0, -1000}));
    frame(0.1f);
    // The flash is queued first, at twice the half size of the fireball behind it in the list.
    ASSERT_EQ(quads().size(), 2u);
    EXPECT_FLOAT_EQ(billboardOf(quads()[0]).half, 600.0f);
    EXPECT_EQ(quads()[0].texCoordA.x, 0.5f);
    EXPECT_EQ(quads()[0].color.alpha, 128);
    EXPECT_FLOAT_EQ(billboardOf(quads()[1]).half, 300.0f);
    EXPECT_EQ(quads()[1].color.alpha, 128);
    // Cells are an eighth of the texture: row 3 starts at 3 / 8 down, and the next frame starts at
    // 1 / 8 across.
    EXPECT_FLOAT_EQ(quads()[1].texCoordA.y, 0.375f);  // frame 0: the first cell of row 3
    EXPECT_GT(effect(0).lightRadius, 2999.0f);

    frame(0.1f);
    ASSERT_EQ(quads().size(), 1u);  // the fireball, still at the flash's alpha
    EXPECT_EQ(quads()[0].color.alpha, 128);
    EXPECT_FLOAT_EQ(quads()[0].texCoordA.x, 0.125f);  // frame 1
    // This drawing is at age 0.1 of a 1 s life. The light falls with the square of what is left:
    // 3000 x 0.9 x 0.9 = 2430.
    EXPECT_FLOAT_EQ(effect(0).lightRadius, 3000.0f * 0.9f * 0.9f);

    // The camera's own actor halves its flashes; an explosion's param 0 names slot 0.
    stage().cameraActorIndex = 0;
    stage().addEffectBy(request(2, {0, 0, -1000}));
    frame(0.1f);
    ASSERT_EQ(quads().size(), 3u);
    // The quads are the old fireball, the new flash and the new fireball. Index 1 is the flash, at
    // 300 where it was 600 before.
    EXPECT_FLOAT_EQ(billboardOf(quads()[1]).half, 300.0f);
}

TEST_F(Effects, AWreckPartFallsOntoTheFloorAndEnds) {
    Stage& s = stage();
    coltest::buildRoomIn(s.collisionVolume);
    // Falling from 50 by 2000 a second: the first 0.05 s step reaches the floor at y 0.
    s.addEffectBy(request(9, {10000, 50, 12000}, Vector3::zero, 0.0f, 0));
    // The step covers 100 but the floor is only 50 below, so the part is stopped on the surface,
    // and an explosion is added at that same point.
    s.processEffects(0.05f);
    EXPECT_EQ(effect(0).position, (Vector3{10000, 0, 12000}));
    EXPECT_EQ(liveEffectTypes(), (std::vector<int>{9, 2}));
    EXPECT_EQ(effect(1).position, (Vector3{10000, 0, 12000}));
    // The part is still in the pool after the step that landed it; the following step removes it.
    s.processEffects(0.05f);
    EXPECT_EQ(effect(0).isUsed, 0);

    // Flying freely it leaves a puff each 0.1 s, or on one draw in ten an explosion that ends it.
    s.clearEffects();
    // Whether a puff or an explosion comes hangs on one table entry modulo 10. Starting the
    // counter at an entry with a remainder settles it as a puff.
    uint32_t puffDraw = 0;
    while (randomTable[puffDraw] % 10 == 0) ++puffDraw;
    randomCounter = puffDraw;
    // For this type the third request argument is a velocity, to which the steady fall of 2000 a
    // second is added.
    s.addEffectBy(request(9, {20000, 20000, 20000}, {1000, 2000, 0}, 0.0f, 0));
    s.processEffects(0.05f);
    EXPECT_EQ(liveEffectTypes(), (std::vector<int>{9}));
    // The second step brings the flight to 0.1 s, when the first puff is due; x has then gained
    // 1000 x 0.1 = 100.
    s.processEffects(0.05f);
    EXPECT_EQ(liveEffectTypes(), (std::vector<int>{9, 0}));
    EXPECT_EQ(effect(0).smokeTimer(), 0.1f);
    EXPECT_NEAR(effect(0).position.x, 20100.0f, 1e-2f);
    EXPECT_NEAR(effect(0).position.y, 20000.0f, 1e-2f);  // climbing 2000 a second, falling 2000
}

TEST_F(Effects, AWreckPartOfAnEmptyPartSetIsNotDrawn) {
    stage().addEffectBy(request(9, {0, 0, -1000}, Vector3::zero, 0.0f, 0));
    stage().addEffectBy(request(9, {0, 0, -1000}, Vector3::zero, 0.0f, 99));
    // The step is far inside the 2 s life, so the empty queue comes from the part sets and not
    // from expired records.
    frame(0.01f);
    EXPECT_EQ(queue().elementCount, 0);
}

TEST_F(Effects, TheViewRangeIsABoxAroundTheEye) {
    Stage& s = stage();
    s.viewRange = 1000.0f;
    s.cameraEye = {0, 0, -50};
    // A distance of exactly 1000 still counts as inside and 1000.5 does not. Quad effects are
    // drawn whatever their distance, as the one at 900000 shows.
    s.addEffectBy(request(0, {1000, 0, -50}));
    s.addEffectBy(request(0, {0, -1000.5f, -50}));
    EffectSpawnInfo far = request(0);
    far.isQuad = 1;
    far.quad.corners[0] = far.quad.corners[1] = {900000, 0, 0};
    s.addEffectBy(far);
    frame(0.0f);
    ASSERT_EQ(quads().size(), 2u);
    EXPECT_FLOAT_EQ(billboardOf(quads()[0]).centre.x, 1000.0f);
    EXPECT_EQ(quads()[1].eyePositions[0], (Vector3{900000, 0, 0}));
}

TEST_F(Effects, AScorchMarkFadesOutOverItsSecondSecond) {
    const Vector3 corners[3] = {{0, 0, 0}, {100, 0, 0}, {0, 0, 100}};
    const float planar[6] = {};
    EffectSpawnInfo r = request(40, Vector3::zero, Vector3::unitY);
    r.vertices = corners;
    r.planar = planar;
    stage().addEffectBy(r);
    // The drawings are at ages 0, 0.5, 1, 1.5 and 2. Alpha stays full up to age 1 and then falls
    // with the rest of the second. At 1.5 that is 127.5, which becomes 128 here, while a smoke
    // puff's is cut to 127.
    for (uint8_t alpha : {255, 255, 255, 128, 0}) {
        frame(0.5f);
        ASSERT_EQ(queue().triangleCount, 1);
        const RenderTriangleInfo& t = queue().triangles[0];
        EXPECT_EQ(t.colors[0].alpha, alpha);
        EXPECT_EQ(t.colors[2].alpha, alpha);
        EXPECT_EQ(t.textureId, 108);
        EXPECT_EQ(t.pass, 1);
    }
    frame(0.5f);
    EXPECT_EQ(queue().triangleCount, 0);
}

}  // namespace

// ---- the effect meshes of the mesh archive ----

namespace {

// A set-up Stage and Data/Shape.dat of the 32 effect meshes (a triangle each) but the one
// named, opened as the game's mesh archive once the Stage is set up.
struct EffectArchiveFolder {
    TempDir dir;
    // The archive path is relative, so the working directory decides which file is opened.
    // Declared after dir, this member is destroyed before it.
    ScopedChdir cd{dir.path()};
    ErrorCapture errors;
    ShapeTextures textures{{"TEXTURE\\WALL"}};
    std::unique_ptr<Stage> stage = std::make_unique<Stage>();

    explicit EffectArchiveFolder(const std::string& without) {
        // The set-up's own textures and meshes are none of this test's.
        ShapeManager::closeItemFile();
        // The manager is set aside for initBy alone and put back at once, since the meshes loaded
        // later name a texture.
        TextureManager* kept = textureManager;
        textureManager = nullptr;
        stage->initBy("Stage", "Map", "Texture", "Shape", "Skeleton", "Actor", "Bullet", "Effect", "Scene");
        textureManager = kept;

        // The items share one encoded triangle, because only the presence of each name matters
        // here.
        qorvdata::ShpPartSource part;
        part.textureName = "TEXTURE\\WALL";
        part.positions = {{0, 0, 0}, {200, 0, 0}, {0, 200, 0}};
        part.normals.assign(3, Vector3::unitZ);
        part.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
        std::string shp, error;
        EXPECT_TRUE(qorvdata::encodeShp({{part}}, shp, error)) << error;
        std::vector<qorvdata::ArchiveItem> items;
        // Three kinds of 8 frames make the 24 meshes of slots 0 to 23; the eight models after them
        // belong to slots 50 to 57.
        for (const char* kind : {"PLASMA", "ION", "GRAVITY"})
            for (int frame = 0; frame < 8; ++frame)
                items.push_back({std::string("EFFECT\\") + kind + "THRUST-" + std::to_string(frame), shp});
        for (const char* model : {"SHELL-FIRE", "SHELL-BULLET", "RAIL-FIRE", "BLADE-FIRE", "RAIL-BULLET",
                                  "LIGHTNING-BULLET", "MISSILE-BULLET", "HOMING-BULLET"})
            items.push_back({std::string("EFFECT\\") + model, shp});
        std::erase_if(items, [&](const qorvdata::ArchiveItem& item) { return item.name == without; });
        std::filesystem::create_directories(dir.file("Data"));
        EXPECT_TRUE(qorvdata::writeArchive(dir.file("Data/Shape.dat"), items));
        // Opening comes last: the file has to be complete, and initBy above must run without it.
        ShapeManager::openItemFile();
    }
    // A destructor's body runs before its members go, so the archive is closed while its directory
    // still exists, and is not left open for later tests.
    ~EffectArchiveFolder() { ShapeManager::closeItemFile(); }
};

}  // namespace

// The thrust and projectile slots are filled from the archive, the others stay empty; a mesh
// the archive lacks ends the game naming the archive, as every other missing name does.
TEST(EffectShapes, ComeFromTheArchiveWhichMustHoldThemAll) {
    {
        // The inner block ends this folder before the next is made, since the working directory
        // and the open archive are shared by the whole process.
        EffectArchiveFolder folder("");
        ASSERT_EQ(terminationOf([&] { folder.stage->loadEffectShapes(); }), "");
        // These are the ends of both filled runs and the seam between two thrust kinds at 7 and 8;
        // the empty slots checked next lie just outside the runs, plus the far 99.
        for (int slot : {0, 7, 8, 23, 50, 53, 57}) EXPECT_NE(folder.stage->effectShape[slot], nullptr) << slot;
        for (int slot : {24, 49, 58, 99}) EXPECT_EQ(folder.stage->effectShape[slot], nullptr) << slot;
    }
    // One name from each run, so both groups of meshes are shown to be required.
    for (const char* missing : {"EFFECT\\RAIL-FIRE", "EFFECT\\IONTHRUST-7"}) {
        EffectArchiveFolder folder(missing);
        EXPECT_EQ(terminationOf([&] { folder.stage->loadEffectShapes(); }),
                  std::string("can't find item(") + missing + ") in file(Data\\Shape.dat) - getItemFileBy()");
    }
}
