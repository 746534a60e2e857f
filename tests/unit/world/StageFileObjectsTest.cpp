/*
 * Builds a stage folder with a one-triangle shape archive, writes object sections into stage files
 * and checks what loadObjectInfoFrom() leaves in the object pool, the termination texts and the
 * shading cache file. ObjectStageFolder does the shared setup: it encodes the shape, writes the
 * archive, opens it through ShapeManager and prepares the object managers and the light. Each test
 * then writes its objects and loads them. The opened item file is static state of ShapeManager, so
 * it is closed both before it is opened and when the folder is destroyed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "tests/support/ShapeTextures.h"
#include "tests/support/WorldFiles.h"
#include "tests/unit/world/StageFileTestFixture.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/ShpWriter.h"

using namespace stagefiletest;

namespace {

// A stage folder whose object manager reads Data/Shape.dat with the triangle "BOX".
struct ObjectStageFolder : StageFolder {
    // The name has to match the part's textureName in the constructor.
    ShapeTextures textures{{"TEXTURE\\WALL"}};

    // The archive must be on disk before openItemFile(), which takes no path, and closeItemFile()
    // comes first to drop a file that an earlier user left open. The checks are EXPECT because
    // gtest's ASSERT macros return from the function and cannot be used in a constructor.
    ObjectStageFolder() {
        progressHandler = nullptr;
        qorvdata::ShpPartSource part;
        part.textureName = "TEXTURE\\WALL";
        part.positions = {{0, 0, 0}, {200, 0, 0}, {0, 200, 0}};
        part.normals.assign(3, Vector3::unitZ);
        part.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
        std::string shp, error;
        EXPECT_TRUE(qorvdata::encodeShp({{part}}, shp, error)) << error;
        EXPECT_TRUE(qorvdata::writeArchive(dir.file("Data/Shape.dat"), {{"BOX", shp}}));
        ShapeManager::closeItemFile();
        ShapeManager::openItemFile();
        stage->objectShapeManager.initBy(nullptr, 4, SHAPE_SOURCE_ARCHIVE, 4096, nullptr, 0);
        stage->objectSkeletonManager.initBy(nullptr, 4, SKELETON_SOURCE_ARCHIVE, 4096, nullptr, 0);
        // One ambient factor on a cleared light makes the computed colours depend on known light
        // alone.
        stage->stageLight.clear();
        stage->stageLight.addAmbientFactorBy({100, 100, 100, 255});
    }
    // This body runs before the members and the StageFolder base are destroyed, so the archive is
    // closed while the folder still exists.
    ~ObjectStageFolder() { ShapeManager::closeItemFile(); }

    // Objects "BOX" at x = 0, 10, 20, ...
    void writeObjects(int count) {
        std::vector<ObjectInfo> objects(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::snprintf(objects[size_t(i)].modelName, kObjectNameSize, "BOX");
            objects[size_t(i)].position = {10.0f * i, 0, 0};
            // The identity quaternion, with w last.
            objects[size_t(i)].orientation = {0, 0, 0, 1};
        }
        write({counted(objects, kObjectRecordSize, encodeObjectRecord)});
    }
    std::string cachePath() const { return dir.file("Map/Temp-S-objectShadingInfo.dat"); }
};

TEST(StageFileObjects, ObjectsAreReadInBatchesUntilThePoolIsFull) {
    // None, a part of the pool, and two more than its 1000 places. Of 1002 objects the last one
    // kept is number 999, at x = 9990.
    for (int count : {0, 60, 1002}) {
        ObjectStageFolder f;
        f.writeObjects(count);
        f.stage->loadObjectInfoFrom("S.bfd", 0);
        const int kept = count < 1000 ? count : 1000;
        EXPECT_EQ(f.stage->objectCount, kept) << count;
        if (kept > 0) {
            EXPECT_FLOAT_EQ(f.stage->objectPool[kept - 1].position.x, 10.0f * (kept - 1));
        }
        // The first refused object is reported, and reading stops there.
        EXPECT_EQ(f.errors.reports().size(), count > 1000 ? 1u : 0u);
        // All objects name the same model, so they share one type entry.
        EXPECT_EQ(f.stage->objectTypeCount, count > 0 ? 1 : 0);
    }
}

TEST(StageFileObjects, DamagedRecordsAndCountsTerminate) {
    ObjectStageFolder f;
    std::vector<ObjectInfo> objects(1);
    std::snprintf(objects[0].modelName, kObjectNameSize, "BOX");
    objects[0].orientation = {0, 0, std::numeric_limits<float>::quiet_NaN(), 1};
    f.write({counted(objects, kObjectRecordSize, encodeObjectRecord)});
    EXPECT_EQ(terminationOf([&] { f.stage->loadObjectInfoFrom("S.bfd", 0); }),
              "invalid object 0 in file Map/S.bfd - loadObjectInfoFrom()");
    // The whole object section is a count of -3. The limit in the text is the largest int, so a
    // negative count is what this check can catch.
    f.write({word(-3)});
    EXPECT_EQ(terminationOf([&] { f.stage->loadObjectInfoFrom("S.bfd", 0); }),
              "invalid object count(-3, limit:2147483647) in file Map/S.bfd - loadObjectInfoFrom()");
    EXPECT_EQ(terminationOf([&] { f.stage->loadObjectInfoFrom("T.bfd", 0); }),
              "can not open file Map/T.bfd-loadObjectInfoFrom()");

    // An animation name too long for its skeleton's path, as a lost end byte makes it.
    std::snprintf(f.stage->stageFolder, sizeof f.stage->stageFolder, "Stage");
    std::snprintf(f.stage->stageName, sizeof f.stage->stageName, "S");
    // The broken orientation is mended first, since it would end the loading before the name is
    // looked at.
    objects[0].orientation = {0, 0, 0, 1};
    const std::string longName(60, 'A');
    std::snprintf(objects[0].animationName, sizeof objects[0].animationName, "%s", longName.c_str());
    f.write({counted(objects, kObjectRecordSize, encodeObjectRecord)});
    EXPECT_EQ(terminationOf([&] { f.stage->loadObjectInfoFrom("S.bfd", 0); }),
              "object(0) skeleton name too long(" + longName + ") in file Map/S.bfd - initObjectBy()");
}

TEST(StageFileObjects, TheShadingCacheIsWrittenAndUsedOnlyWhenItFits) {
    ObjectStageFolder f;
    f.writeObjects(2);
    // With 1 as the second argument the colours are computed and written to the cache file; the
    // loads below pass 0.
    f.stage->loadObjectInfoFrom("S.bfd", 1);
    EXPECT_EQ(f.stage->isObjectShadingCacheLoaded, 0);
    std::string written;
    {
        std::ifstream in(f.cachePath(), std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Two objects of three vertices take three static and three dynamic colours each.
    ASSERT_EQ(written.size(), 4u + 12u * 4u);

    // A cache of the same count is used as it stands, whatever it holds.
    std::string plain(4 + 12 * 4, '\0');
    storeI32(reinterpret_cast<unsigned char*>(plain.data()), 12);
    // Byte 4 is the first colour's red. The 7 marks the planted cache, so finding it in the pool
    // proves that the colours came from the file.
    plain[4] = 7;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load reads it.
    std::ofstream(f.cachePath(), std::ios::binary) << scrambledBytes(plain);
    f.stage->loadObjectInfoFrom("S.bfd", 0);
    EXPECT_EQ(f.stage->isObjectShadingCacheLoaded, 1);
    EXPECT_EQ(f.stage->objectPool[0].staticColors[0].red, 7);
    EXPECT_EQ(f.stage->objectShadingColorCount, 12);

    // One of another count is not: the colours are computed.
    storeI32(reinterpret_cast<unsigned char*>(plain.data()), 11);
    // This file is consistent in itself, with 11 colours for a count of 11, but the objects need
    // 12.
    std::ofstream(f.cachePath(), std::ios::binary) << scrambledBytes(plain.substr(0, 4 + 11 * 4));
    f.stage->loadObjectInfoFrom("S.bfd", 0);
    EXPECT_EQ(f.stage->isObjectShadingCacheLoaded, 0);
    EXPECT_NE(f.stage->objectPool[0].staticColors[0].red, 7);
    // Nor is one that ends before its colours.
    storeI32(reinterpret_cast<unsigned char*>(plain.data()), 12);
    // The count is right again, but 20 bytes hold just four of the twelve colours.
    std::ofstream(f.cachePath(), std::ios::binary) << scrambledBytes(plain.substr(0, 20));
    f.stage->loadObjectInfoFrom("S.bfd", 0);
    EXPECT_EQ(f.stage->isObjectShadingCacheLoaded, 0);
}

}  // namespace
