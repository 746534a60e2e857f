/*
 * Writes stage files with a ground section, loads them through Stage::loadGroundInfoFrom() and
 * compares what arrives in the Stage. The good files check the settings, the layer arrays with the
 * shapes that draw them, and the textures of each background kind. The damaged ones are written
 * whole first and then patched or cut at offsets worked out from the record sizes, and the load
 * must terminate with a message that names the file. Each load works on a GroundFolder, which has
 * to exist first because it sets the working folder and the textures.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"
#include "tests/unit/world/StageGroundFixture.h"

using groundtest::GroundFolder;
using groundtest::layerInfo;
using groundtest::section;

namespace {

// Asks the texture manager for the name with the other arguments 0. The comparisons rely on one
// name giving one id, so the load and this call must agree on the exact name.
int textureIdOf(const char* name) { return textureManager->getIdBy(name, 0, 0, 0, 0, 0, 0, 0); }

// Where the ground section's fields lie in a file whose first four sections are empty and whose
// light block is empty.
constexpr long kGroundStart = 4 + 4 * 4;
// The 12 bytes are what lies between the head and the settings when the light block is empty; a
// ground with light factors would move the settings, so these offsets do not fit the first test's
// file.
constexpr long kSettingsStart = kGroundStart + kGroundHeadSize + 12;
// The layer records follow the settings directly, so field offsets inside layer 0 are added to
// this.
constexpr long kFirstLayer = kSettingsStart + kGroundSettingsSize;

// Overwrites stored bytes of a written stage file, scrambled as the file holds them.
void patch(const std::string& path, long offset, const std::vector<unsigned char>& plain) {
    // Opened for update, so the bytes around the patch and the file's length stay as written.
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, offset, SEEK_SET);
    // scrambledWrite() gets a writable pointer, so it works on a copy and the caller's bytes stay
    // plain. Scrambling depends on the byte alone and not on its position, which is why a patch
    // can start at any offset.
    std::vector<unsigned char> bytes = plain;
    ASSERT_EQ(scrambledWrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}
std::vector<unsigned char> word(int32_t v) {
    std::vector<unsigned char> w(4);
    storeI32(w.data(), v);
    return w;
}

TEST(StageGround, ReadsTheSectionAfterTheFourOthers) {
    GroundFolder folder;
    // Static storage keeps the light off the test's stack, and clear() gives an empty start even
    // when the test is repeated in one process.
    static Light light;
    light.clear();
    light.addDirectionalFactorBy({200, 100, 50, 255}, {0, -1, 0});
    auto ground = section();
    ground.light = &light;
    ground.settings.clearFlag = 1;
    ground.settings.clearColor = {0.1f, 0.2f, 0.3f, 1.0f};
    ground.settings.fogFlag = 1;
    ground.settings.fogColor = {0.4f, 0.5f, 0.6f, 1.0f};
    ground.settings.fogDensity = 0.5f;
    ground.settings.fogStart = 100.0f;
    ground.settings.fogEnd = 900.0f;
    ground.settings.moveAreaMin = {-9000.0f, 1.0f, -9000.0f};
    ground.settings.moveAreaMax = {9000.0f, 8000.0f, 9000.0f};
    ground.settings.musicType = 3;
    // The four sections have lengths 7, 0, 9 and 7, so the ground starts 23 bytes later than with
    // empty ones. The load finds it only by skipping each section by its own length, including the
    // empty one.
    folder.write("A.bfd", ground, {"objects", "", "a mission", "actors!"});

    Stage& stage = *folder.stage;
    EXPECT_EQ(stage.loadGroundInfoFrom("A.bfd"), 1);
    EXPECT_EQ(stage.viewRange, 1500.0f);
    EXPECT_EQ(stage.stageLight.count, 1);
    EXPECT_EQ(stage.stageLight.factorPool[0].color.red, 200);
    EXPECT_EQ(stage.clearFlag, 1);
    EXPECT_EQ(stage.clearColor.blue, 0.3f);
    EXPECT_EQ(stage.fogFlag, 1);
    EXPECT_EQ(stage.fogColor.green, 0.5f);
    EXPECT_EQ(stage.fogEnd, 900.0f);
    EXPECT_EQ(stage.areaMin.x, -10000.0f);
    EXPECT_EQ(stage.moveAreaMax.y, 8000.0f);
    EXPECT_EQ(stage.mapNumber, 7);
    EXPECT_EQ(stage.musicType, 3);
    // No layers: nothing is read after the area block, and rendering is still prepared.
    EXPECT_EQ(stage.groundLayerCount, 0);
    // Even without layers the shape must point at the stage's own part array.
    EXPECT_EQ(stage.layerDataHeap.used, 0);
    EXPECT_EQ(stage.groundShape.partCount, 0);
    EXPECT_EQ(stage.skirtShape.partCount, 0);
    EXPECT_EQ(stage.groundShape.parts, stage.groundShapeParts);
}

TEST(StageGround, LayersAreBuiltAndPreparedForDrawing) {
    GroundFolder folder;
    auto ground = section();
    qorvdata::GroundLayerSource floor{layerInfo(GROUND_LAYER_FLOOR, 2, 2, 1),
                                      std::vector<unsigned char>(kHeightPictureSize, 60)};
    // The picture has 256 pixels a row with 3 bytes each. Pixel (1, 1) becomes 200 in all three
    // bytes, so vertex (1, 1) has height 200 and, with a height scale of 2, lies at y = 400.
    floor.picture[(1 * 256 + 1) * 3 + 0] = floor.picture[(1 * 256 + 1) * 3 + 1] = floor.picture[(1 * 256 + 1) * 3 + 2] =
        200;
    floor.picture[(0 * 256 + 2) * 3 + 1] = 0;  // (60, 0, 60): height 0, cell (0, 1) left out
    ground.layers = {
        floor, {layerInfo(GROUND_LAYER_CEILING, 3, 1), {}}, {layerInfo(GROUND_LAYER_DECORATION, 1, 1), {}}};
    folder.write("L.bfd", ground);

    Stage& stage = *folder.stage;
    ASSERT_EQ(stage.loadGroundInfoFrom("L.bfd"), 1);
    ASSERT_EQ(stage.groundLayerCount, 3);
    const GroundLayer& layer = stage.groundLayers[0];
    EXPECT_EQ(layer.heights()[layer.vertexIndexOf(1, 1)], 200);
    EXPECT_EQ(layer.heights()[layer.vertexIndexOf(0, 2)], 0);
    EXPECT_EQ(layer.vertexAt(1, 1).y, 400.0f);
    // Cell (0, 1) is flag 1 in a layer two cells wide. Its neighbour at flag 2 stays, so the mark
    // takes out one cell and not a whole row.
    EXPECT_EQ(layer.cellFlags()[1], 0);
    EXPECT_EQ(layer.cellFlags()[2], 1);
    EXPECT_EQ(layer.textureId, textureIdOf("T/Ground0Map"));
    EXPECT_EQ(stage.groundLayers[2].textureId, textureIdOf("T/Ground2Map"));
    // Three small layers: the heap holds their arrays one after the other.
    // Per vertex: a height, position, normal, colour and texture coordinate (1 + 12 + 12 + 4 + 8).
    const int32_t sizes[3] = {9 * 37 + 4 + 2 * 2 * 202 * 4 + 404 * 12, 8 * 37 + 3 + 2 * 1 * 203 * 4 + 204 * 12,
                              4 * 37 + 1 + 2 * 1 * 201 * 4 + 204 * 12};
    // For nx by nz cells a layer takes 37 bytes for each of its (nx + 1) * (nz + 1) vertices, one
    // byte a cell, 2 * nz * (200 + nx) * 4 and (200 * nz + 4) * 12. That gives 8417, 4371 and 4205
    // bytes here, 16993 together.
    EXPECT_EQ(stage.layerDataHeap.used, sizes[0] + sizes[1] + sizes[2]);

    ASSERT_EQ(stage.groundShape.partCount, 3);
    ASSERT_EQ(stage.skirtShape.partCount, 3);
    const int32_t flags[3] = {0, SHAPE_PART_CULL_FRONT, SHAPE_PART_UNLIT | SHAPE_PART_TWO_SIDED};
    // Running sums of the vertex counts: 3 * 3 = 9 for the first layer, then 4 * 2 = 8 more for
    // the second.
    const int32_t firstVertex[3] = {0, 9, 17};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ShapePart& part = stage.groundShape.part(i);
        const GroundLayer& l = stage.groundLayers[i];
        EXPECT_EQ(part.flags, flags[i]);
        EXPECT_EQ(part.textureId, l.textureId);
        EXPECT_EQ(part.firstVertex, firstVertex[i]);
        EXPECT_EQ(part.vertexCount, l.vertexCount());
        EXPECT_EQ(part.positions(), l.vertices());
        EXPECT_EQ(part.colors(), l.colors());
        EXPECT_EQ(part.texCoords(), l.texCoords());
        EXPECT_EQ(part.groups(), l.primitiveBuffer());
        // Loading binds the layer's buffer to the part but leaves it without groups.
        EXPECT_EQ(part.groupCount, 0);
        const ShapePart& skirt = stage.skirtShape.part(i);
        EXPECT_EQ(skirt.flags, flags[i]);
        EXPECT_EQ(skirt.firstVertex, 12 * i);
        EXPECT_EQ(skirt.vertexCount, 12);
        EXPECT_EQ(skirt.positions(), l.skirtPositions);
        EXPECT_EQ(skirt.groups(), l.skirtGroups);
        // Each layer gets a skirt part, so part i belongs to layer i in both shapes; the layers
        // with skirt 0 have one without groups.
        EXPECT_EQ(skirt.groupCount, i == 0 ? 4 : 0);
    }
}

TEST(StageGround, EachBackgroundKindLoadsItsTextures) {
    // The first four numbers are the types written to the file, the rest say which textures must
    // then be loaded. Sphere type 2, for example, needs the five box faces and the floor face,
    // type 1 the five faces alone.
    struct Case {
        int sphere, sky, side, floor;
        int boxFaces, floorFace, outer, inner, sides, floorFrames;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 5, 0, 0, 0, 0, 0},  {2, 0, 0, 0, 5, 1, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, 0, 1, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 1, 1, 0, 0},  {0, 0, 1, 0, 0, 0, 0, 0, 6, 0},
        {0, 0, 2, 0, 0, 0, 0, 0, 6, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 16}, {0, 0, 0, 2, 0, 0, 0, 0, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sphere << c.sky << c.side << c.floor);
        GroundFolder folder;
        Stage& stage = *folder.stage;
        // Kinds the stage does not use keep what an earlier stage left.
        const int kept = -77;
        // The filler goes in before the load, so an id still at -77 afterwards shows that the load
        // did not touch it.
        for (int& id : stage.sphereTextureId) id = kept;
        for (int& id : stage.sideTextureId) id = kept;
        for (int& id : stage.floorTextureId) id = kept;
        stage.skyOuterTextureId = stage.skyInnerTextureId = kept;
        auto ground = section();
        ground.settings.sphereType = c.sphere;
        ground.settings.skyType = c.sky;
        ground.settings.sideType = c.side;
        ground.settings.floorType = c.floor;
        folder.write("K.bfd", ground);
        ASSERT_EQ(stage.loadGroundInfoFrom("K.bfd"), 1);
        const char* faces[5] = {"T/SphereCeiling", "T/SphereEast", "T/SphereSouth", "T/SphereWest", "T/SphereNorth"};
        // The expected counts only choose between a loaded id and the filler; the number of faces
        // checked is fixed at five.
        for (int f = 0; f < 5; ++f) EXPECT_EQ(stage.sphereTextureId[f], c.boxFaces ? textureIdOf(faces[f]) : kept);
        EXPECT_EQ(stage.sphereTextureId[5], c.floorFace ? textureIdOf("T/SphereFloor") : kept);
        EXPECT_EQ(stage.skyOuterTextureId, c.outer ? textureIdOf("T/SkyOuterLayer") : kept);
        EXPECT_EQ(stage.skyInnerTextureId, c.inner ? textureIdOf("T/SkyInnerLayer") : kept);
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(stage.sideTextureId[s],
                      c.sides ? textureIdOf(("T/SideLayer" + std::to_string(s + 1)).c_str()) : kept);
        EXPECT_EQ(stage.floorTextureId[0], c.floorFrames ? textureIdOf("T/FloorAni01") : kept);
        EXPECT_EQ(stage.floorTextureId[15], c.floorFrames ? textureIdOf("T/FloorAni16") : kept);
    }
}

TEST(StageGround, DamagedFilesAreRefusedNamingTheFile) {
    // Patches sit just outside the accepted ranges: 5 and -1 layers against a limit of 4, cell
    // counts of 256 and 0. The texture size gets the bits 0xFFC00000, a float NaN, which passes no
    // ordered comparison. The cut at settings + 100 falls before the layer count at settings +
    // 128, so the load must notice the end inside the settings block.
    struct Case {
        const char* what;
        long offset;  // -1: no patch
        std::vector<unsigned char> bytes;
        int layers;
        long cutTo;  // 0: whole file
        const char* text;
    } cases[] = {
        {"version", 0, {}, 0, 0, "incorrect file version, please remake the file D.bfd - loadGroundInfoFrom()"},
        {"layer count 5", kSettingsStart + 128, word(5), 0, 0,
         "layer count(5/4) in file Map/D.bfd - loadGroundInfoFrom()"},
        {"layer count -1", kSettingsStart + 128, word(-1), 0, 0,
         "layer count(-1/4) in file Map/D.bfd - loadGroundInfoFrom()"},
        {"nx 256", kFirstLayer + 32, word(256), 1, 0,
         "layer 0 of file Map/D.bfd has a bad cell count - loadGroundInfoFrom()"},
        {"nz 0", kFirstLayer + 28, word(0), 1, 0,
         "layer 0 of file Map/D.bfd has a bad cell count - loadGroundInfoFrom()"},
        {"cell size 0", kFirstLayer + 36, word(0), 1, 0,
         "layer 0 of file Map/D.bfd has a bad cell size - loadGroundInfoFrom()"},
        {"texture size", kFirstLayer + 44, word(int32_t(0xFFC00000u)), 1, 0,
         "layer 0 of file Map/D.bfd has a bad texture size - loadGroundInfoFrom()"},
        {"section length", 4, word(-8), 0, 0, "damaged section length(-8) in file Map/D.bfd - loadGroundInfoFrom()"},
        {"folder without end", kGroundStart, std::vector<unsigned char>(256, 'A'), 0, 0,
         "texture folder without end in file Map/D.bfd - loadGroundInfoFrom()"},
        {"cut in the settings", -1, {}, 0, kSettingsStart + 100, "file Map/D.bfd ends early - loadGroundInfoFrom()"},
        {"cut in the picture",
         -1,
         {},
         1,
         kFirstLayer + kGroundLayerRecordSize + 5000,
         "file Map/D.bfd ends early - loadGroundInfoFrom()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundFolder folder;
        auto ground = section();
        for (int i = 0; i < c.layers; ++i) ground.layers.push_back({layerInfo(GROUND_LAYER_FLOOR, 2, 2), {}});
        folder.write("D.bfd", ground);
        const std::string path = folder.dir.file("Map/D.bfd");
        // The version word is stored plain, so patch() would scramble it. The row is picked by its
        // text and must be tested before the offset, since its offset 0 would otherwise count as a
        // patch.
        if (std::string(c.what) == "version") {
            FILE* f = std::fopen(path.c_str(), "r+b");
            unsigned char v[4];
            storeI32(v, 4612);
            std::fwrite(v, 4, 1, f);
            std::fclose(f);
        } else if (c.offset >= 0) {
            patch(path, c.offset, c.bytes);
        }
        // Cutting comes last, after the whole file has been written and closed.
        if (c.cutTo) std::filesystem::resize_file(path, std::uintmax_t(c.cutTo));
        EXPECT_EQ(terminationOf([&] { folder.stage->loadGroundInfoFrom("D.bfd"); }), c.text);
    }

    GroundFolder folder;
    EXPECT_EQ(terminationOf([&] { folder.stage->loadGroundInfoFrom("none.bfd"); }),
              "can not open file Map/none.bfd - loadGroundInfoFrom()");
    auto ground = section();
    // The folder is 60 characters long and properly ended, so it passes the check for a missing
    // end. The sky type gives the load a texture to ask for from that folder.
    ground.textureFolder = std::string(60, 'T');
    ground.settings.skyType = SKY_OUTER;
    folder.write("F.bfd", ground);
    EXPECT_EQ(terminationOf([&] { folder.stage->loadGroundInfoFrom("F.bfd"); }),
              "texture folder too long in file Map/F.bfd - loadGroundInfoFrom()");

    // A layer of the largest size the record allows does not fit the heap: the file says so.
    auto wide = section();
    // With 255 by 255 cells: 65536 * 37 = 2424832 for the vertices, 65025 for the cells, 2 * 255 *
    // 455 * 4 = 928200 and 51004 * 12 = 612048. The sum is the 4030105 in the message, just over
    // the heap's 4000000.
    wide.layers.push_back({layerInfo(GROUND_LAYER_FLOOR, 255, 255), {}});
    folder.write("W.bfd", wide);
    EXPECT_EQ(terminationOf([&] { folder.stage->loadGroundInfoFrom("W.bfd"); }),
              "layer data heap overflow(4030105/4000000) in file Map/W.bfd-loadDataFrom()");
}

}  // namespace
