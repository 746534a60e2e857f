/*
 * Checks how a unit is put together from shapes and skeletons and how its parts are placed when it
 * is animated. Small shapes and skeletons are encoded in code, written to archives in a temporary
 * folder and loaded through the two managers; units are then loaded from those by name. A test
 * sets a pose and time, calls animateBy and compares part positions or matrices with values worked
 * out by hand. The managers have to outlive the units, which hold pointers to the managers'
 * skeletons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/Unit.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/ShapeTextures.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/ShpWriter.h"
#include "tools/qorvdata/SkeWriter.h"

namespace {
// In radians. Rotations here are written as an angle followed by its axis.
const float kQuarterTurn = 1.5707964f;

// Each shape has three vertices and its centre at offset + (0.5, 0.5, 0), the middle of its
// extents.
std::string triangleShp(Vector3 offset) {
    qorvdata::ShpPartSource p;
    p.textureName = "T";
    p.positions = {offset, offset + Vector3{1, 0, 0}, offset + Vector3{0, 1, 0}};
    p.normals.assign(3, Vector3::unitZ);
    p.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::encodeShp({{p}}, bytes, error)) << error;
    return bytes;
}

std::string skeBytes(const qorvdata::SkeSource& source) {
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::encodeSke(source, bytes, error)) << error;
    return bytes;
}

// A chain of nodes: a root turned a quarter about z, a child 10 above it, four nodes in all.
qorvdata::SkeSource chain() {
    // With duration 0 and no keys, the nodes stay at their rest position and rotation.
    qorvdata::SkeSource s{0, {}};
    qorvdata::SkeNodeSource root;
    root.name = "ROOT";
    root.restRotation = {kQuarterTurn, 0, 0, 1};
    s.nodes.push_back(root);
    for (int i = 1; i < 4; ++i) {
        qorvdata::SkeNodeSource n;
        n.name = "N" + std::to_string(i);
        n.parent = i - 1;
        n.restPosition = {0, 10, 0};
        s.nodes.push_back(n);
    }
    return s;
}

// The root moves 0.1 along z per millisecond, so 495 ms gives 49.5.
qorvdata::SkeSource walk() {
    qorvdata::SkeNodeSource root;
    root.name = "ROOT";
    root.positionKeys = {{0, {0, 0, 0}}, {990, {0, 0, 99}}};
    return {990, {root}};
}

// Position keys from 200 ms, rotation keys from 0 to a turn of 80 degrees about z at 400 ms.
qorvdata::SkeSource lateStart() {
    qorvdata::SkeNodeSource root;
    root.name = "ROOT";
    // Both positions are zero, so what counts is that this track starts later than the rotation
    // track.
    root.positionKeys = {{200, {0, 0, 0}}, {300, {0, 0, 0}}};
    root.rotationKeys = {{0, {0, 0, 0, 1}}, {400, {80 * kQuarterTurn / 90, 0, 0, 1}}};
    return {400, {root}};
}

struct UnitFolder {
    TempDir dir;
    ScopedChdir cd{dir.path()};
    ShapeTextures textures{{"T"}};
    ShapeManager shapes;
    SkeletonManager skeletons;
    UnitFolder() {
        EXPECT_TRUE(qorvdata::writeArchive(dir.file("Data/Shape.dat"), {{"PART", triangleShp({0, 0, 0})},
                                                                        {"OFFSET", triangleShp({3, 0, 0})}}));
        EXPECT_TRUE(qorvdata::writeArchive(dir.file("Data/Skeleton.dat"),
                                           {{"CHAIN", skeBytes(chain())},
                                            {"LATE", skeBytes(lateStart())},
                                            {"WALK", skeBytes(walk())}}));
        // The item files are static state shared between tests, so a file still open is closed
        // before this folder's archives are opened. The archives have to be written by then.
        ShapeManager::closeItemFile();
        ShapeManager::openItemFile();
        SkeletonManager::closeItemFile();
        SkeletonManager::openItemFile();
        shapes.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 4000, nullptr, 0);
        skeletons.initBy(nullptr, 8, SKELETON_SOURCE_ARCHIVE, 4000, nullptr, 0);
    }
    // This body runs before the members are destroyed, so the item files are closed while the
    // folder still exists.
    ~UnitFolder() {
        ShapeManager::closeItemFile();
        SkeletonManager::closeItemFile();
    }
};

// The struct is zeroed first, and the name has to fit the field it is copied into. An empty name
// makes a part without a shape.
UnitPartInfo partInfo(const char* name, float scale) {
    UnitPartInfo info{};
    std::strcpy(info.shapeName, name);
    info.positionScale = scale;
    return info;
}
UnitPoseInfo poseInfo(const char* name) {
    UnitPoseInfo info{};
    std::strcpy(info.skeletonName, name);
    return info;
}

void expectVector(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

}  // namespace

TEST(Unit, BlockHoldsPartsPosePointersAndKeptColours) {
    UnitFolder f;
    const UnitPartInfo parts[3] = {partInfo("PART", 1), partInfo("", 1), partInfo("offset", 1)};
    const UnitPoseInfo poses[2] = {poseInfo("CHAIN"), poseInfo("WALK")};
    // The part without a shape takes up a full UnitPart too.
    const int plain = int(3 * sizeof(UnitPart) + 2 * sizeof(Skeleton*));
    EXPECT_EQ(Unit::getDataSizeBy(3, 2, 0), plain);
    std::vector<unsigned char> memory(plain + 64);
    Unit unit;
    unit.loadFrom(f.shapes, f.skeletons, 3, parts, 2, poses, 0, nullptr, nullptr, memory.data(), plain);
    EXPECT_EQ(unit.dataSize, plain);
    // Three vertices each from PART and OFFSET, none from the empty part.
    EXPECT_EQ(unit.vertexTotal, 6);
    EXPECT_EQ(unit.parts[1].shape, nullptr);
    EXPECT_EQ(unit.parts[0].colors, nullptr);
    EXPECT_EQ(unit.poses[1], f.skeletons.getSkeletonPtrBy("walk"));
    // One byte less than needed is enough to terminate.
    EXPECT_EQ(terminationOf([&] {
                  unit.loadFrom(f.shapes, f.skeletons, 3, parts, 2, poses, 0, nullptr, nullptr, memory.data(), plain - 1);
              }),
              "reserved dataMemory overflow(" + std::to_string(plain) + "/" + std::to_string(plain - 1) +
                  ")-loadFrom()");

    // Kept colours: one per vertex of the parts' shapes, each part on its own slice.
    Unit keeping;
    keeping.loadFrom(f.shapes, f.skeletons, 3, parts, 2, poses, 1, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(keeping.dataSize, int(plain + 6 * sizeof(PackedColor)));  // 24 colour bytes keep pointer alignment
    // Part 0 has colours 0 to 2 and the empty part has none, so part 2 starts at 3.
    EXPECT_EQ(keeping.parts[2].colors, keeping.parts[0].colors + 3);
    EXPECT_EQ(keeping.parts[1].colors, nullptr);
}

TEST(Unit, SetPose) {
    UnitFolder f;
    const UnitPartInfo parts[1] = {partInfo("PART", 1)};
    const UnitPoseInfo poses[3] = {poseInfo("CHAIN"), poseInfo("WALK"), poseInfo("")};
    Unit unit;
    unit.loadFrom(f.shapes, f.skeletons, 1, parts, 3, poses, 0, nullptr, nullptr, nullptr, 0);
    // The time is the phase times the 990 ms duration, cut to a whole number: 0.999 gives 989.01
    // and so 989. Poses 5 and -1 don't exist and leave the pose at the 1 set by the first row, so
    // the order of the rows matters. A negative phase is not clamped.
    struct Case {
        int pose;
        float phase;
        int wantPose, wantTime;
    } cases[] = {
        {1, 0.5f, 1, 495}, {5, 0.5f, 1, 495}, {-1, 0.5f, 1, 495}, {1, 0.999f, 1, 989},
        {1, -0.5f, 1, -495}, {2, 0.5f, 2, 0},  // no skeleton behind that pose
    };
    for (const auto& c : cases) {
        unit.setPoseBy(c.pose, c.phase);
        EXPECT_EQ(unit.pose, c.wantPose) << c.pose << " " << c.phase;
        EXPECT_EQ(unit.time, c.wantTime) << c.pose << " " << c.phase;
    }
}

TEST(Unit, PartsChainOntoTheirParents) {
    UnitFolder f;
    const UnitPartInfo parts[6] = {partInfo("PART", 1), partInfo("OFFSET", 2), partInfo("PART", 1),
                                   partInfo("", 1),     partInfo("PART", 1),   partInfo("PART", 1)};
    const UnitPoseInfo poses[1] = {poseInfo("CHAIN")};
    Unit unit;
    unit.loadFrom(f.shapes, f.skeletons, 6, parts, 1, poses, 0, nullptr, nullptr, nullptr, 0);
    Matrix4 base = Matrix4::identity;
    // The root's quarter turn points its y axis along -x, so the chain runs down from x = 100 to
    // 80, 70 and 60. The same turn takes the centre (3.5, 0.5) to (-0.5, 3.5), which added to (80,
    // 0) gives (79.5, 3.5).
    translateMatrixBy(base, 100, 0, 0);
    unit.parts[5].matrix[12] = 77;  // beyond the skeleton's four nodes: left alone
    unit.animateBy(&base);
    expectVector(unit.parts[0].worldPosition, 100, 0, 0);
    // Rest (0, 10, 0) at scale 2 is 20 along the root's turned y axis.
    expectVector(unit.parts[1].worldPosition, 80, 0, 0);
    // The shape's centre (3.5, 0.5, 0) goes through the part's matrix.
    expectVector(unit.parts[1].worldCentre, 79.5f, 3.5f, 0);
    // 80 - 10: the scale of 2 applies to part 1's own rest position and is not passed on to its
    // child.
    expectVector(unit.parts[2].worldPosition, 70, 0, 0);
    expectVector(unit.parts[3].worldCentre, 60, 0, 0);  // no shape: its position
    // Part 4 has no node either and still holds the identity matrix.
    EXPECT_EQ(unit.parts[4].matrix[12], Matrix4::identity[12]);
    EXPECT_EQ(unit.parts[5].matrix[12], 77.0f);
}

TEST(Unit, AnimationTimeWrapsAfterTheDuration) {
    UnitFolder f;
    const UnitPartInfo parts[1] = {partInfo("PART", 1)};
    const UnitPoseInfo poses[2] = {poseInfo("WALK"), poseInfo("")};
    Unit unit;
    unit.loadFrom(f.shapes, f.skeletons, 1, parts, 2, poses, 0, nullptr, nullptr, nullptr, 0);
    // Time wraps at 991, one past the duration, so 990 still shows the last key and 991 + 495 =
    // 1486 comes back to 495. A time below 0 shows the start.
    struct Case {
        int time;
        float z;
    } cases[] = {{0, 0}, {495, 49.5f}, {990, 99}, {991, 0}, {991 + 495, 49.5f}, {-10, 0}};
    for (const auto& c : cases) {
        unit.time = c.time;
        unit.animateBy(&Matrix4::identity);
        EXPECT_NEAR(unit.parts[0].worldPosition.z, c.z, 1e-4f) << c.time;
    }
    // A pose without a skeleton animates nothing.
    unit.setPoseBy(1, 0.5f);
    unit.animateBy(&Matrix4::identity);
    EXPECT_NEAR(unit.parts[0].worldPosition.z, 0, 1e-4f);
}

TEST(Unit, TimeRaisedToThePositionTrackStaysOnIt) {
    UnitFolder f;
    const UnitPartInfo parts[1] = {partInfo("PART", 1)};
    const UnitPoseInfo poses[1] = {poseInfo("LATE")};
    Unit unit;
    unit.loadFrom(f.shapes, f.skeletons, 1, parts, 1, poses, 0, nullptr, nullptr, nullptr, 0);
    unit.time = 0;
    unit.animateBy(&Matrix4::identity);
    // The rotation track is read at 0, not at the 200 the position track was raised to.
    EXPECT_NEAR(unit.parts[0].matrix[0], 1.0f, 1e-5f);
    // At 200 ms the turn would be 40 degrees, and these two entries would be about 0.77 and 0.64.
    EXPECT_NEAR(unit.parts[0].matrix[1], 0.0f, 1e-5f);
    unit.time = 200;
    unit.animateBy(&Matrix4::identity);
    // Halfway through the 400 ms rotation track, half of 80 degrees.
    EXPECT_NEAR(unit.parts[0].matrix[0], std::cos(40 * kQuarterTurn / 90), 1e-5f);
}

TEST(Unit, WithoutABaseTheCurrentModelviewIsUsed) {
    UnitFolder f;
    const UnitPartInfo parts[1] = {partInfo("PART", 1)};
    const UnitPoseInfo poses[1] = {poseInfo("WALK")};
    Unit unit;
    unit.loadFrom(f.shapes, f.skeletons, 1, parts, 1, poses, 0, nullptr, nullptr, nullptr, 0);
    qgl::glMatrixMode(qgl::GL_MODELVIEW);
    // The matrix stack outlives the test, so the change is made on a pushed copy and popped again.
    qgl::glPushMatrix();
    qgl::glLoadIdentity();
    qgl::glTranslatef(1, 2, 3);
    unit.setPoseBy(0, 0.5f);
    unit.animateBy(nullptr);
    Matrix4 after;
    // Read before the pop, which would hide a change made by animateBy.
    qgl::glGetFloatv(qgl::GL_MODELVIEW_MATRIX, after.m);
    qgl::glPopMatrix();
    expectVector(unit.parts[0].worldPosition, 1, 2, 3 + 49.5f);
    EXPECT_EQ(after[14], 3.0f);  // the modelview is as it was
}
