/*
 * Checks how a skeleton manager finds, loads and keeps skeletons, both from the archive that
 * openItemFile() opens and from loose files in a folder. The tests write their data into a
 * temporary directory and make it the working directory first, because the archive and the default
 * folder are reached by relative paths. Loaded skeletons take up a limited number of places, and
 * asking for one more ends the program with a message, which terminationOf() hands back for
 * comparison.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/SkeletonManager.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/Registry.h"
#include "tools/qorvdata/SkeWriter.h"

namespace {
std::string ske(int duration) {
    qorvdata::SkeNodeSource n;
    n.name = "ROOT";
    n.positionKeys = {{0, {0, 0, 0}}, {duration, {0, 1, 0}}};
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::encodeSke({duration, {n}}, bytes, error)) << error;
    return bytes;
}
// One node record of 112 bytes plus the two position keys of ske() at 32 bytes each: 176 bytes, so
// a pool of 2 * 176 = 352 is filled exactly by two skeletons.
const int kSkeSize = 112 + 2 * 32;

}  // namespace

TEST(SkeletonManager, ArchiveItemsLoadOnceAndOverflowTerminates) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    ASSERT_TRUE(qorvdata::writeArchive(dir.file("Data/Skeleton.dat"),
                                       {{"WALK", ske(990)}, {"RUN", ske(500)}, {"JUMP", ske(300)}}));
    // The item file belongs to the class, not to one manager, so one left open earlier is closed
    // before this archive is opened.
    SkeletonManager::closeItemFile();
    SkeletonManager::openItemFile();
    SkeletonManager manager;
    manager.initBy(nullptr, 2, SKELETON_SOURCE_ARCHIVE, 2 * kSkeSize, nullptr, 0);
    EXPECT_STREQ(manager.folder(), ".");
    Skeleton* walk = manager.getSkeletonPtrBy("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->duration, 990);
    EXPECT_EQ(manager.getSkeletonPtrBy("WALK"), walk);
    EXPECT_EQ(manager.getSkeletonPtrBy(""), nullptr);
    EXPECT_EQ(manager.getSkeletonPtrBy("Run")->duration, 500);
    // Three lookups succeeded for two distinct names: a repeated name, in either case, returns the
    // loaded skeleton and uses no more of the pool.
    EXPECT_EQ(manager.count(), 2);
    EXPECT_EQ(manager.poolUsed(), 2 * kSkeSize);
    EXPECT_EQ(terminationOf([&] { manager.getSkeletonPtrBy("jump"); }), "skeleton overflow(2)-getSkeletonPtrBy()");
    // Gives both places back, so the name refused just above now loads.
    manager.releaseSkeletons();
    EXPECT_EQ(manager.getSkeletonPtrBy("jump")->duration, 300);

    SkeletonManager empty;
    empty.initBy(nullptr, 0, SKELETON_SOURCE_ARCHIVE, 0, nullptr, 0);
    EXPECT_EQ(terminationOf([&] { empty.getSkeletonPtrBy("walk"); }),
              "sizeOfSkeletonBuffer is zero-getSkeletonPtrBy()");
    std::vector<unsigned char> small(10);
    EXPECT_EQ(terminationOf([&] { empty.initBy(nullptr, 2, SKELETON_SOURCE_ARCHIVE, 100, small.data(), 10); }),
              "reserved dataMemory overflow(" + std::to_string(SkeletonManager::getDataSizeBy(2, 100)) +
                  "/10)-loadFrom()");
    SkeletonManager::closeItemFile();
}

TEST(SkeletonManager, LooseFilesUseTheFolderAsGiven) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    qorvdata::writeFile(dir.file("WALK.ske"), ske(40));
    qorvdata::writeFile(dir.file("anim/Low/WAVE.ase"),
                        std::string("*SCENE_LASTFRAME 10\n*SCENE_FRAMESPEED 10\n*GEOMOBJECT {\n*NODE_NAME \"Hand\"\n}\n"));
    SkeletonManager dot;
    dot.initBy(nullptr, 2, SKELETON_SOURCE_SKE, 1000, nullptr, 0);
    EXPECT_EQ(dot.getSkeletonPtrBy("walk")->duration, 40);  // .\WALK.ske
    SkeletonManager ase;
    ase.initBy("anim/Low", 2, SKELETON_SOURCE_ASE, 1000, nullptr, 0);
    EXPECT_STREQ(ase.folder(), "anim/Low");
    Skeleton* wave = ase.getSkeletonPtrBy("wave");
    // 1000 / 10 gives 100 ms a frame, and 10 frames make 1000.
    EXPECT_EQ(wave->duration, 1000);
    EXPECT_STREQ(wave->node(0).name, "Hand");
}
