/*
 * Checks that skeletons are read correctly from the binary SKE format and the text ASE format, and
 * that their nodes can be sampled at any phase of the animation. SKE input is built by encoding a
 * small source skeleton, and ASE input by joining text pieces; both go through loadBytes() as
 * in-memory files. The loaded fields are then compared with values worked out by hand, or
 * getTransformBy() is compared with matrices built from the same rotations and translations.
 * Damaged input must end in a termination message and leave the skeleton without data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/Skeleton.h"
#include "platform/base/GamePath.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/SkeWriter.h"

namespace {
using qorvdata::SkeNodeSource;
using qorvdata::SkeSource;

const float kDegree = 3.14159265f / 180;

// Compares element by element, so a failure names the element that is off. A tolerance of 0
// demands exact equality.
void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

Matrix4 turn(float degrees, float x, float y, float z) {
    Matrix4 m = Matrix4::identity;
    rotateMatrixBy(m, degrees, x, y, z);
    return m;
}

// The name passed last turns up in the termination messages, which the tests for damaged files
// rely on. Null memory of size 0 sets no limit on the data; LoadFromPicksTheReaderByExtension
// shows what a reserved block that is too small does.
void loadBytes(Skeleton& skeleton, const std::string& bytes, bool ase = false) {
    BytesFile f(bytes);
    if (ase)
        skeleton.loadAseFormatFrom(f.get(), nullptr, 0, "TEST.ASE");
    else
        skeleton.loadSkeFormatFrom(f.get(), nullptr, 0, "TEST.SKE");
}

// Three nodes in a chain, each covering another case: HIP has only position keys, LEG only
// rotation keys that start after time 0 and end before the duration, and STILL a single position
// key. Parents are given by index and come before their children.
SkeSource walk() {
    SkeNodeSource hip;
    hip.name = "HIP";
    hip.restPosition = {0, 50, 0};
    hip.positionKeys = {{0, {0, 50, 0}}, {100, {0, 60, 10}}, {300, {0, 40, 10}}};
    SkeNodeSource leg;
    leg.name = "LEG";
    leg.parent = 0;
    leg.restPosition = {0, -20, 0};
    // A rest rotation about x, while the keys turn about z, so a sample that wrongly mixed in the
    // rest rotation would show.
    leg.restRotation = {30 * kDegree, 1, 0, 0};
    leg.rotationKeys = {{50, {10 * kDegree, 0, 0, 1}}, {250, {40 * kDegree, 0, 0, 1}}};
    SkeNodeSource still;
    still.name = "STILL";
    still.parent = 1;
    still.positionKeys = {{120, {1, 2, 3}}};
    return {300, {hip, leg, still}};
}

std::string encode(const SkeSource& source) {
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::encodeSke(source, bytes, error)) << error;
    return bytes;
}
}  // namespace

TEST(Skeleton, SkeRoundTripWithDurationsAndDeltas) {
    Skeleton s;
    loadBytes(s, encode(walk()));
    ASSERT_EQ(s.nodeCount, 3);
    EXPECT_EQ(s.duration, 300);
    EXPECT_EQ(s.positionKeyTotal, 4);
    EXPECT_EQ(s.rotationKeyTotal, 2);
    // Three node records of 112 bytes, four position keys of 32 and two rotation keys of 40: 336 +
    // 128 + 80 = 544 bytes.
    EXPECT_EQ(s.dataSize, 3 * 112 + 4 * 32 + 2 * 40);
    EXPECT_STREQ(s.node(1).name, "LEG");
    EXPECT_EQ(s.node(2).parent, 1);
    const PositionKey* hip = s.node(0).positionKeys();
    // A key's duration is the time to the next key and its delta the change up to it: from 0 to
    // 100 the hip moves from (0, 50, 0) to (0, 60, 10). The last key has no successor, so both are
    // zero.
    EXPECT_EQ(hip[0].duration, 100);
    EXPECT_EQ(hip[0].delta, (Vector3{0, 10, 10}));
    EXPECT_EQ(hip[1].duration, 200);
    EXPECT_EQ(hip[2].duration, 0);
    EXPECT_EQ(hip[2].delta, Vector3::zero);
    const RotationKey* leg = s.node(1).rotationKeys();
    EXPECT_EQ(leg[0].duration, 200);
    Matrix4 delta;
    // The leg turns from 10 to 40 degrees between its two keys, so the delta is 30 degrees about
    // the same axis.
    expectMatrixNear(rotationToMatrixBy(delta, leg[0].delta), turn(30, 0, 0, 1));
    EXPECT_EQ(leg[1].delta.angle, 0.0f);
}

TEST(Skeleton, SampledTransforms) {
    Skeleton s;
    loadBytes(s, encode(walk()));
    Matrix4 m;
    // The phase is a fraction of the duration of 300 and is held within 0 to 1. Phase 0.5 is time
    // 150, a quarter of the way from the key at 100 to the one at 300, so y is 60 - 20 / 4 = 55.
    // Phase 1/6 is time 50, half way through the first stretch.
    struct Case {
        float phase;
        Vector3 hip;
    } cases[] = {
        {0, {0, 50, 0}}, {0.5f, {0, 55, 10}}, {1, {0, 40, 10}}, {1.5f, {0, 40, 10}}, {-1, {0, 50, 0}},
        {1.0f / 6, {0, 55, 5}},
    };
    for (const auto& c : cases) {
        s.getTransformBy(m, 0, c.phase);
        // Elements 12 to 14 hold the translation.
        EXPECT_NEAR(m[12], c.hip.x, 1e-4f) << c.phase;
        EXPECT_NEAR(m[13], c.hip.y, 1e-4f) << c.phase;
        EXPECT_NEAR(m[14], c.hip.z, 1e-4f) << c.phase;
    }
    // Before the first rotation key the track holds it; half way the delta is half applied.
    s.getTransformBy(m, 1, 0);
    Matrix4 expected = Matrix4::identity;
    // The leg has no position keys, so its rest position supplies the translation.
    translateMatrixBy(expected, 0, -20, 0);
    rotateMatrixBy(expected, 10, 0, 0, 1);
    expectMatrixNear(m, expected);
    // Time 150 lies 100 into the 200 between the keys at 50 and 250, so half of the 30 degree
    // delta is added to the first key's 10.
    s.getTransformBy(m, 1, 0.5f);
    Matrix4 halfway = Matrix4::identity, step;
    translateMatrixBy(halfway, 0, -20, 0);
    rotateMatrixBy(halfway, 10, 0, 0, 1);
    multiplyMatrixBy(step, halfway, turn(15, 0, 0, 1));
    expectMatrixNear(m, step);
    // One position key holds at every time, and no rotation keys use the rest rotation (none here).
    for (float phase : {0.0f, 0.3f, 1.0f}) {
        s.getTransformBy(m, 2, phase);
        expectMatrixNear(m, Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}});
    }
    // Indexes past the last node and below zero give exactly the identity matrix instead of
    // reading outside the node array.
    for (int node : {3, 7, -1}) {
        s.getTransformBy(m, node, 0.5f);
        expectMatrixNear(m, Matrix4::identity, 0);
    }
}

TEST(Skeleton, TimeRaisedToThePositionTrackCarriesToTheRotationTrack) {
    SkeNodeSource n;
    n.name = "N";
    // Both keys hold the same position, so only the rotation shows in the result. The rotation
    // track covers time 0, but the position track starts at 200, and 200 of 400 is half of the 80
    // degrees.
    n.positionKeys = {{200, {0, 0, 0}}, {300, {0, 0, 0}}};
    n.rotationKeys = {{0, {0, 0, 0, 1}}, {400, {80 * kDegree, 0, 0, 1}}};
    Skeleton s;
    loadBytes(s, encode({400, {n}}));
    Matrix4 m;
    s.getTransformBy(m, 0, 0);  // t 0 is raised to 200, half way through the rotation
    expectMatrixNear(m, turn(40, 0, 0, 1));
}

TEST(Skeleton, DamagedSkeFilesAreRefused) {
    const std::string good = encode(walk());
    // Gives the address of a field inside the encoded bytes, so that a case can overwrite one
    // value and leave the rest of the file valid.
    auto at = [](std::string& b, size_t offset) { return reinterpret_cast<unsigned char*>(b.data()) + offset; };
    // The file header takes 36 bytes and a node 112, so the second node starts at 148. Within a
    // node the name fills the first 64 bytes and the parent index follows at 64.
    const size_t node1 = 36 + 112;
    // Each case breaks one rule of the format: a parent must be -1 or the index of an earlier
    // node, a name must end within its 64 bytes, and nodes and keys must fit in the data size the
    // header states. The huge count of 0x10000000 matters because, at 32 or 40 bytes a key, its
    // size no longer fits in 32 bits.
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
    } cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut in a key", [](std::string& b) { b.resize(b.size() - 10); }},
        {"cut in the nodes", [](std::string& b) { b.resize(36 + 150); }},
        {"negative node count", [&](std::string& b) { storeI32(at(b, 16), -1); }},
        {"nodes past dataSize", [&](std::string& b) { storeI32(at(b, 4), 112 * 2); }},
        {"keys past dataSize", [&](std::string& b) { storeI32(at(b, 4), loadI32(at(b, 4)) - 1); }},
        {"negative duration", [&](std::string& b) { storeI32(at(b, 32), -5); }},
        {"unterminated name", [&](std::string& b) { std::memset(at(b, node1), 'X', 64); }},
        {"parent is itself", [&](std::string& b) { storeI32(at(b, node1 + 64), 1); }},
        {"parent comes later", [&](std::string& b) { storeI32(at(b, node1 + 64), 2); }},
        {"parent below -1", [&](std::string& b) { storeI32(at(b, node1 + 64), -2); }},
        {"negative key count", [&](std::string& b) { storeI32(at(b, node1 + 96), -1); }},
        {"huge key count", [&](std::string& b) { storeI32(at(b, node1 + 104), 0x10000000); }},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.change(bytes);
        Skeleton s;
        std::string message = terminationOf([&] { loadBytes(s, bytes); });
        EXPECT_NE(message.find("TEST.SKE"), std::string::npos) << c.what << ": " << message;
        // A refusal must not leave a partly filled skeleton behind, whichever check stopped the
        // load.
        EXPECT_EQ(s.data, nullptr) << c.what;
    }
}

namespace {
// Builds the scene header followed by the objects. Speed and last frame are strings so that tests
// can pass values that do not fit an int; by default there are 30 frames a second, 100 frames and
// 160 ticks a frame.
std::string aseScene(const std::string& objects, const std::string& speed = "30", const std::string& last = "100") {
    return "*SCENE {\n\t*SCENE_LASTFRAME " + last +
           "\n\t*SCENE_FRAMESPEED " + speed + "\n\t*SCENE_TICKSPERFRAME 160\n}\n" + objects;
}

// Builds one object with its rest transform. Without a parent name the parent line is left out,
// which makes the object a root; tracks is inserted as it stands.
std::string geom(const std::string& name, const std::string& parent, const std::string& pos,
                 const std::string& tracks = "", const std::string& axis = "0 0 0", const std::string& angle = "0") {
    std::string s = "*GEOMOBJECT {\n\t*NODE_NAME \"" + name + "\"\n";
    if (!parent.empty()) s += "\t*NODE_PARENT \"" + parent + "\"\n";
    s += "\t*NODE_TM {\n\t\t*NODE_NAME \"" + name + "\"\n\t\t*TM_POS " + pos + "\n\t\t*TM_ROTAXIS " + axis +
         "\n\t\t*TM_ROTANGLE " + angle + "\n\t}\n" + tracks + "}\n";
    return s;
}
}  // namespace

TEST(Skeleton, AseDurationKeyTimesAndAxes) {
    const std::string tracks =
        "\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t*CONTROL_POS_TCB {\n"
        "\t\t\t*CONTROL_TCB_POS_KEY 0\t1.0\t2.0\t3.0\t0\t0\t0\t0\t0\n"
        "\t\t\t*CONTROL_TCB_POS_KEY 480\t4.0\t5.0\t6.0\t0\t0\t0\t0\t0\n"
        "\t\t}\n\t\t}\n\t}\n";
    Skeleton s;
    loadBytes(s, aseScene(geom("Bip01", "", "1 2 3", tracks, "0 0 1", "0.5")), true);
    ASSERT_EQ(s.nodeCount, 1);
    // The division is done in whole numbers before multiplying by the last frame: 33 * 100 = 3300,
    // not 3333.
    EXPECT_EQ(s.duration, 3300);  // 1000 / 30 = 33 per frame
    EXPECT_STREQ(s.node(0).name, "Bip01");
    // The file has z up, so (x, y, z) is read as (x, z, -y): (1, 2, 3) becomes (1, 3, -2). The
    // rotation axis is swapped likewise and the angle is negated.
    EXPECT_EQ(s.node(0).restPosition, (Vector3{1, 3, -2}));
    EXPECT_EQ(s.node(0).restRotation.angle, -0.5f);
    EXPECT_EQ(s.node(0).restRotation.y, 1.0f);
    ASSERT_EQ(s.node(0).positionKeyCount, 2);
    const PositionKey* keys = s.node(0).positionKeys();
    EXPECT_EQ(keys[1].time, 99);  // tick 480 of 160 a frame at 33 ms
    EXPECT_EQ(keys[1].position, (Vector3{4, 6, -5}));
    EXPECT_EQ(keys[0].duration, 99);
    // Taken after the axis change: (4, 6, -5) - (1, 3, -2).
    EXPECT_EQ(keys[0].delta, (Vector3{3, 3, -3}));
}

TEST(Skeleton, AseRotationStepsBecomeAbsolute) {
    const std::string tracks =
        "\t*TM_ANIMATION {\n\t\t*CONTROL_ROT_TCB {\n"
        "\t\t\t*CONTROL_TCB_ROT_KEY 0\t0\t0\t1\t0.17453292\t0\t0\t0\t0\t0\n"
        "\t\t\t*CONTROL_TCB_ROT_KEY 160\t0\t0\t1\t0.17453292\t0\t0\t0\t0\t0\n"
        "\t\t\t*CONTROL_TCB_ROT_KEY 320\t0\t0\t1\t0.17453292\t0\t0\t0\t0\t0\n"
        "\t\t}\n\t}\n";
    Skeleton s;
    loadBytes(s, aseScene(geom("A", "", "0 0 0", tracks)), true);
    ASSERT_EQ(s.node(0).rotationKeyCount, 3);
    const RotationKey* keys = s.node(0).rotationKeys();
    // z up in the file is y up here, and the angle changes sign.
    Matrix4 m;
    for (int k = 0; k < 3; ++k) {
        expectMatrixNear(rotationToMatrixBy(m, keys[k].rotation), turn(-10.0f * (k + 1), 0, 1, 0));
        EXPECT_EQ(keys[k].time, 33 * k);
    }
    expectMatrixNear(rotationToMatrixBy(m, keys[0].delta), turn(-10, 0, 1, 0));
    expectMatrixNear(rotationToMatrixBy(m, keys[1].delta), turn(-10, 0, 1, 0));
    EXPECT_EQ(keys[2].delta.angle, 0.0f);
    EXPECT_EQ(keys[2].duration, 0);
}

// The file gives rest transforms in scene space, and loading turns them into transforms relative
// to the parent: a child at x 10 under a root at x 5 ends up at 5. The camera between the objects
// must not become a node, or the count and the parent indexes would shift.
TEST(Skeleton, AseRestTransformsBecomeParentRelative) {
    Skeleton s;
    loadBytes(s,
              aseScene(geom("Root", "", "5 0 0") + "*CAMERAOBJECT {\n\t*NODE_NAME \"Cam\"\n\t*TM_POS 9 9 9\n}\n" +
                       geom("Child", "Root", "10 0 0") + geom("Turned", "Root", "5 0 7", "", "0 0 1", "1.5707964")),
              true);
    ASSERT_EQ(s.nodeCount, 3);
    EXPECT_EQ(s.node(1).parent, 0);
    EXPECT_EQ(s.node(0).restPosition, (Vector3{5, 0, 0}));
    EXPECT_NEAR(s.node(1).restPosition.x, 5, 1e-5f);
    EXPECT_NEAR(s.node(1).restPosition.y, 0, 1e-5f);
    EXPECT_NEAR(s.node(1).restPosition.z, 0, 1e-5f);
    // (5, 0, 7) in the file is (5, 7, 0) with y up; less the root's (5, 0, 0) that leaves a height
    // of 7.
    EXPECT_NEAR(s.node(2).restPosition.y, 7, 1e-5f);
    Matrix4 m;
    expectMatrixNear(rotationToMatrixBy(m, s.node(2).restRotation), turn(-90, 0, 1, 0));
}

TEST(Skeleton, BadAseFilesAreRefused) {
    struct Case {
        std::string text;
        // A piece of the expected message. A speed of -30 gives -33 ms a frame and so a negative
        // duration, and a name of 64 characters leaves no room for its terminator in the 64-byte
        // field.
        const char* message;
    } cases[] = {
        {aseScene(geom("Child", "Later", "0 0 0") + geom("Later", "", "0 0 0")), "can't find parent part(Later)"},
        {aseScene(geom("A", "", "0 0 0"), "0"), "SCENE_FRAMESPEED of 0"},
        {aseScene(geom("A", "", "0 0 0"), "-30"), "duration"},
        {aseScene(geom("A", "", "0 0 0"), "30", "99999999999"), "duration"},
        {aseScene(geom(std::string(64, 'N'), "", "0 0 0")), "node name of 64"},
        {"*SCENE_TICKSPERFRAME 0\n" + geom("A", "", "0 0 0"), "SCENE_TICKSPERFRAME of 0"},
        {aseScene(geom("A", "", "0 0 0",
                       "*CONTROL_POS_TCB {\n*CONTROL_TCB_POS_KEY 1e30 0 0 0\n}\n")), "key time"},
    };
    for (const auto& c : cases) {
        Skeleton s;
        std::string message = terminationOf([&] { loadBytes(s, c.text, true); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.message << " -> " << message;
        EXPECT_EQ(s.data, nullptr);
    }
}

// A scene with no objects is not an error: loading returns normally and no data is allocated.
TEST(Skeleton, AseWithoutObjectsStaysEmpty) {
    Skeleton s;
    loadBytes(s, aseScene(""), true);
    EXPECT_EQ(s.nodeCount, 0);
    EXPECT_EQ(s.data, nullptr);
}

TEST(Skeleton, LoadFromPicksTheReaderByExtension) {
    TempDir dir;
    const std::string ske = encode(walk());
    platform::writeFileAtomically(dir.file("walk.SKE"), ske.data(), ske.size());
    const std::string ase = aseScene(geom("A", "", "0 0 0"));
    platform::writeFileAtomically(dir.file("walk.ase"), ase.data(), ase.size());
    Skeleton s;
    s.loadFrom(dir.file("walk.SKE").c_str(), nullptr, 0);
    EXPECT_EQ(s.nodeCount, 3);
    // The same skeleton is loaded again, and the new file's single node replaces the three from
    // before.
    s.loadFrom(dir.file("walk.ase").c_str(), nullptr, 0);
    EXPECT_EQ(s.nodeCount, 1);
    // Room for one node record, while the file needs 544 bytes, so the load must stop before
    // writing past the block.
    std::vector<unsigned char> memory(112);
    EXPECT_EQ(terminationOf([&] { s.loadFrom(dir.file("walk.SKE").c_str(), memory.data(), 112); }),
              "reserved dataMemory overflow(544/112)-loadFrom()");
    EXPECT_EQ(terminationOf([&] { s.loadFrom(dir.file("walk.txt").c_str(), nullptr, 0); }),
              "can not read file " + dir.file("walk.txt") + "-loadFrom()");
}
