/*
 * Loads a small unit from archives written for the test, animates it and checks what its rendering
 * puts into the queue of a ViewVolume. The fixture encodes a shape and a skeleton, writes both
 * archives and then opens them through the managers, from which the unit is loaded. A unit that
 * keeps no colours passes the light and tint on to the queue. One that keeps them works the light
 * and tint into its own arrays and queues those instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/Light.h"
#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/Unit.h"
#include "engine/ViewVolume.h"
#include "tests/support/RecordingGl.h"
#include "tests/unit/engine/ViewVolumeFixture.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/SkeWriter.h"

namespace {

// A unit of three parts (a triangle in front of the eye, a part whose name names no shape, and
// the triangle again) moved by a skeleton whose two children sit 10 and 1000 to the right of
// the root.
class UnitQueue : public testing::Test {
protected:
    void SetUp() override {
        qorvdata::ShpPartSource p;
        p.textureName = "PLAIN";
        p.positions = {{0, 0, -100}, {1, 0, -100}, {0, 1, -100}};
        // The normals point along +z, from the triangle at z = -100 back towards the eye.
        p.normals.assign(3, Vector3::unitZ);
        p.colors.assign(3, {200, 200, 200, 255});
        p.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
        std::string shp, ske, error;
        ASSERT_TRUE(qorvdata::encodeShp({{p}}, shp, error)) << error;
        qorvdata::SkeNodeSource root, near, far;
        root.name = "ROOT";
        near.name = "NEAR";
        // The parent is an index into the node list, so 0 is the root.
        near.parent = 0;
        near.restPosition = {10, 0, 0};
        far.name = "FAR";
        far.parent = 0;
        far.restPosition = {1000, 0, 0};
        ASSERT_TRUE(qorvdata::encodeSke({100, {root, near, far}}, ske, error)) << error;
        ASSERT_TRUE(qorvdata::writeArchive(textures.file("Data/Shape.dat"), {{"TRI", shp}}));
        ASSERT_TRUE(qorvdata::writeArchive(textures.file("Data/Skeleton.dat"), {{"POSE", ske}}));
        // The open item files belong to the classes, not to the two manager objects, so a file
        // left open is closed before the new archive is opened. Opening has to wait until the
        // archives are written.
        ShapeManager::closeItemFile();
        ShapeManager::openItemFile();
        SkeletonManager::closeItemFile();
        SkeletonManager::openItemFile();
        shapes.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 4000, nullptr, 0);
        skeletons.initBy(nullptr, 8, SKELETON_SOURCE_ARCHIVE, 4000, nullptr, 0);
        vvtest::setPerspective();
        volume->setMatricesBy(nullptr, nullptr);
        volume->clear();
    }
    // Runs before the fixture's members are destroyed, so the item files are closed while the
    // objects that use them still exist.
    void TearDown() override {
        ShapeManager::closeItemFile();
        SkeletonManager::closeItemFile();
    }

    // Loads the three parts and one pose. A nonzero keepsColours gives the parts colour arrays of
    // their own, which are filled at once from the light and tint.
    void load(Unit& unit, int keepsColours, const Light* light, const PackedColor* tint, const char* pose = "POSE") {
        UnitPartInfo parts[3] = {};
        std::strcpy(parts[0].shapeName, "TRI");
        std::strcpy(parts[2].shapeName, "TRI");
        // The structures start zeroed, so the scale must be set to 1 for each part.
        parts[0].positionScale = parts[1].positionScale = parts[2].positionScale = 1.0f;
        UnitPoseInfo poses[1] = {};
        std::strcpy(poses[0].skeletonName, pose);
        unit.loadFrom(shapes, skeletons, 3, parts, 1, poses, keepsColours, light, tint, nullptr, 0);
    }

    RecordingGl gl;
    vvtest::TestTextures textures;
    ShapeManager shapes;
    SkeletonManager skeletons;
    std::unique_ptr<ViewVolume> volume = vvtest::gameViewVolume();
};

}  // namespace

TEST_F(UnitQueue, EveryPartWithAShapeIsQueuedUnderItsMatrix) {
    Unit unit;
    load(unit, 0, nullptr, nullptr);
    // The part matrices come from the animation, so it runs before rendering.
    unit.animateBy(&Matrix4::identity);
    Light light;
    light.addAmbientFactorBy({1, 2, 3, 4});
    PackedColor tint{5, 6, 7, 8};
    Matrix4 extra = Matrix4::identity;
    EXPECT_EQ(unit.renderBy(*volume, &light, &tint, 0, 3, &extra), 1);
    ASSERT_EQ(volume->elementCount, 2);
    ASSERT_EQ(volume->usedBucketCount, 1);
    EXPECT_EQ(volume->usedBuckets[0], 4);  // the texture override
    const RenderElementInfo& first = volume->elements[0];
    const RenderElementInfo& third = volume->elements[1];
    // The queue points into the unit, and no modelview copies are made (matrixCount stays 0). The
    // unit must therefore not be destroyed or animated anew while its elements are still queued.
    EXPECT_EQ(first.model, &unit.parts[0].matrix);
    EXPECT_EQ(third.model, &unit.parts[2].matrix);
    EXPECT_EQ(first.light, &light);
    EXPECT_EQ(first.tint, &tint);
    EXPECT_EQ(first.colors, nullptr);
    EXPECT_EQ(first.extra, &extra);
    EXPECT_EQ(volume->matrixCount, 0);

    // With clipping the far part, out of view, is left out.
    volume->clear();
    // The far part sits at x = 1000 and depth 100, where the view is only about 35 wide to each
    // side.
    unit.renderBy(*volume, &light, &tint, 1, 3, &extra);
    EXPECT_EQ(volume->elementCount, 1);
}

// Rendering reports 0 and queues nothing both for a pose without a skeleton and for a unit that
// was never loaded.
TEST_F(UnitQueue, NothingIsQueuedWithoutASkeletonForThePose) {
    Unit unit;
    load(unit, 0, nullptr, nullptr, "");
    EXPECT_EQ(unit.renderBy(*volume, nullptr, nullptr, 1, -1, nullptr), 0);
    Unit empty;
    EXPECT_EQ(empty.renderBy(*volume, nullptr, nullptr, 1, -1, nullptr), 0);
    EXPECT_EQ(volume->elementCount, 0);
}

TEST_F(UnitQueue, KeptColoursAreRefreshedWhenAskedAndQueuedAsTheCallersOwn) {
    const PackedColor tint{10, 20, 30, 40};
    Unit unit;
    load(unit, 1, nullptr, &tint);
    ASSERT_NE(unit.parts[0].colors, nullptr);
    EXPECT_EQ(unit.parts[0].colors[2], tint);  // a tint alone replaces
    unit.animateBy(&Matrix4::identity);

    Light light;
    light.addAmbientFactorBy({50, 50, 50, 255});
    // Cleared by hand, because the refresh is decided by this flag and the light has just been
    // given a factor.
    light.changed = 0;
    EXPECT_EQ(unit.renderBy(*volume, &light, nullptr, 0, -1, nullptr), 1);
    EXPECT_EQ(unit.parts[0].colors[0], tint);  // an unchanged light keeps them
    ASSERT_EQ(volume->elementCount, 2);
    EXPECT_EQ(volume->elements[0].colors, unit.parts[0].colors);
    // Light and tint are already in the kept colours; passing them on as well would apply them
    // twice.
    EXPECT_EQ(volume->elements[0].light, nullptr);
    EXPECT_EQ(volume->elements[0].tint, nullptr);

    light.changed = 1;
    unit.renderBy(*volume, &light, nullptr, 1, -1, nullptr);
    // The far part is out of view in this clipped call, yet its colours are refreshed, so shading
    // does not depend on rejection.
    EXPECT_EQ(unit.parts[2].colors[1], (PackedColor{50, 50, 50, 255}));

    unit.renderBy(*volume, &light, &tint, 1, -1, nullptr);  // lit, then the tint added
    // The tint is added to the lit colour, 50 + 10, 50 + 20 and 50 + 30, while the alpha of 40 is
    // the tint's own and not a sum.
    EXPECT_EQ(unit.parts[0].colors[0], (PackedColor{60, 70, 80, 40}));

    // With neither light nor tint the kept colours are cleared, not left as they were.
    unit.renderBy(*volume, nullptr, nullptr, 1, -1, nullptr);
    EXPECT_EQ(unit.parts[0].colors[0], packedColorClear);
}

// Both parts share the same vertices, so only their matrices can make their lighting differ.
TEST_F(UnitQueue, KeptColoursAreLitInEachPartsOwnSpace) {
    Unit unit;
    load(unit, 1, nullptr, nullptr);
    unit.animateBy(&Matrix4::identity);
    // A point light at the far part's place: only that part is within its reach.
    Light light;
    // The far part's first corner, (0, 0, -100) moved by 1000, falls exactly on the light, while
    // the first part is far beyond its reach of 50.
    light.addPointFactorBy({255, 255, 255, 255}, 50, {1000, 0, -100});
    unit.computeShadingBy(&light, nullptr);
    EXPECT_EQ(unit.parts[2].colors[0], (PackedColor{199, 199, 199, 255}));
    EXPECT_EQ(unit.parts[0].colors[0], packedColorClear);
}
