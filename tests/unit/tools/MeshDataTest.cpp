/*
 * Runs the data tool's build steps into temporary folders and checks what comes out. One test
 * builds the demo's archives and loads them through the game's own managers, which share global
 * state: the textureManager pointer and the open item files. Those are set up before the first
 * lookup and put back at the end. The other feeds small made-up content to the shape step to see
 * which budgets it accepts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>

#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/Registry.h"

namespace {
// An unknown step name is recorded as a failure as well as returning false; otherwise a misspelt
// name would pass in the cases that expect false.
bool runStep(const char* name, const std::string& content, const std::string& out) {
    for (const auto& step : qorvdata::gameSteps())
        if (std::strcmp(step.name, name) == 0) return step.run({content, out});
    ADD_FAILURE() << "no step " << name;
    return false;
}

const char kBox[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m_T1\nf 1 2 3\n";  // 140 + 36 x 3 + 12 = 260 bytes
}  // namespace

TEST(MeshData, DemoArchivesLoadThroughTheManagers) {
    const char* source = std::getenv("QORV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    TempDir game;
    for (const char* step : {"mesh textures", "texture archives", "shape archive", "skeleton archive"})
        ASSERT_TRUE(runStep(step, std::string(source) + "/content", game.path())) << step;
    // The texture sets are opened at "." below, so the built folder must be the current one before
    // they are set up.
    ScopedChdir cd(game.path());
    // The demo's 64 x 64, 128 x 64 and 256 x 128 sets hold the textures the meshes name.
    RecordingGl gl;
    auto small = std::make_unique<Texture>(), wide = std::make_unique<Texture>(), large = std::make_unique<Texture>();
    small->initBy(".", 8, textureSourceArchive, 64, 64, 0, 0);
    wide->initBy(".", 8, textureSourceArchive, 128, 64, 0, 0);
    large->initBy(".", 8, textureSourceArchive, 256, 128, 0, 0);
    TextureManager manager;
    manager.initBy(small.get(), wide.get(), nullptr, nullptr, large.get(), nullptr);
    TextureManager* previous = textureManager;
    textureManager = &manager;
    // Closes whatever an earlier test may have left open, so that the open reads the archive just
    // built.
    ShapeManager::closeItemFile();
    ShapeManager::openItemFile();
    SkeletonManager::closeItemFile();
    SkeletonManager::openItemFile();
    ShapeManager shapes;
    shapes.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 30784, nullptr, 0);
    Shape* leg = shapes.getShapePtrBy("mech/leg", 0);
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(leg->vertexCount, 36);
    EXPECT_STREQ(leg->part(0).textureName, "DEMO\\MECHLEG");
    EXPECT_FLOAT_EQ(leg->boxMin.y, -490);  // at the scale of a 500-unit mech
    // The paint recolours a texture: parts that shared one would all take one part's colours.
    std::set<std::string> partTextures;
    for (const char* part : {"mech/head", "mech/chest", "mech/arm", "mech/leg", "mech/booster"}) {
        Shape* shape = shapes.getShapePtrBy(part, 0);
        ASSERT_NE(shape, nullptr) << part;
        // The set keeps distinct names only: two parts naming the same texture would leave fewer
        // than five.
        for (int p = 0; p < shape->partCount; ++p) partTextures.insert(shape->part(p).textureName);
    }
    EXPECT_EQ(partTextures.size(), 5u) << "a texture of its own for each mech part";
    SkeletonManager skeletons;
    skeletons.initBy(nullptr, 2, SKELETON_SOURCE_ARCHIVE, 3776, nullptr, 0);
    Skeleton* walk = skeletons.getSkeletonPtrBy("MECH\\WALK");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->duration, 990);
    EXPECT_STREQ(walk->node(3).name, "Leg");
    EXPECT_EQ(walk->node(3).parent, 0);
    EXPECT_EQ(walk->node(3).rotationKeyCount, 4);
    EXPECT_NE(skeletons.getSkeletonPtrBy("mech/stand"), nullptr);
    EXPECT_GE(shapes.getShapePtrBy("demo/crate", 1)->part(0).textureId, 0);
    // The manager is a local, so the global pointer must be restored before it goes out of scope.
    textureManager = previous;
    ShapeManager::closeItemFile();
    SkeletonManager::closeItemFile();
}

TEST(MeshData, BudgetsAreChecked) {
    // Each row gives a capacity, a pool size and the shapes that must fit. Both boxes take 260
    // bytes, so A and B need exactly 2 x 260 = 520: that passes and 519 fails. A shape that does
    // not exist or a malformed line fails the step too.
    struct Case {
        const char* budgets;
        bool ok;
    } cases[] = {
        {"shape small 2 520 A B\n", true},
        {"shape small 2 519 A B\n", false},   // pool too small
        {"shape small 1 1000 A B\n", false},  // more items than the capacity
        {"shape small 2 1000 A MISSING\n", false},
        {"skeleton only 1 1 A B\n", true},    // other kinds are not the shapes' business
        {"shape broken x\n", false},
    };
    for (const auto& c : cases) {
        // Fresh folders for each case keep an archive or budget file of one from affecting the
        // next.
        TempDir content, game;
        qorvdata::writeFile(content.file("shapes/a.obj"), std::string(kBox));
        qorvdata::writeFile(content.file("shapes/b.obj"), std::string(kBox));
        qorvdata::writeFile(content.file("budgets.txt"), std::string(c.budgets));
        EXPECT_EQ(runStep("shape archive", content.path(), game.path()), c.ok) << c.budgets;
    }
}
