// Seed corpora of the mesh and animation readers.
#include <string>

#include "Registry.h"
#include "ShpWriter.h"
#include "SkeWriter.h"

namespace qorvdata {
namespace {

// Part b starts as a copy of a, so the two share texture name, corners and normals and differ in
// flags and groups. All indices refer to the four corners of one unit square: the strip takes them
// in zigzag order 0 1 2 3, while the fan has to go round the edge, 0 1 3 2.
ShpSource seedShape() {
    ShpPartSource a;
    a.textureName = "TEXTURE\\SEED";
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    a.normals.assign(4, Vector3{0, 0, 1});
    a.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}, {PRIMITIVE_TRIANGLE_STRIP, {0, 1, 2, 3}}};
    ShpPartSource b = a;
    b.flags = 6;
    b.groups = {{PRIMITIVE_TRIANGLE_FAN, {0, 1, 3, 2}}};
    return {{a, b}};
}

// The chain stops at the first encode or write that fails, so false can leave earlier files
// behind. The same shape is encoded twice, the second time with the last argument true; the third
// file holds a shape without parts.
bool shpSeeds(const std::string& dir) {
    std::string bytes, older, error;
    return encodeShp(seedShape(), bytes, error) && writeFile(dir + "/two-parts.shp", bytes) &&
           encodeShp(seedShape(), older, error, true) && writeFile(dir + "/older.shp", older) &&
           encodeShp({}, bytes, error) && writeFile(dir + "/empty.shp", bytes);
}

bool objSeeds(const std::string& dir) {
    // The faces mix the corner forms v/vt/vn, v//vn, v/vt and plain v, with a face of four
    // corners, one CR LF among LF line ends and a face continued after a backslash.
    return writeFile(dir + "/triangle.obj",
                     std::string("# 3DS\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
                                 "usemtl metal_Robot01\r\nf 1/1/1 2/2/1 3/1/1\nf 1//1 2//1 3//1 4//1\n"
                                 "usemtl b_Other1\nf \\\n1 2 3\nf 1/1 2/1 3/1\n")) &&
           writeFile(dir + "/plain.obj", std::string("v 0 0 0\nv 0 0 1\nv 0 1 0\nusemtl x\nf 1 2 3\n"));
}

SkeSource seedSkeleton() {
    SkeNodeSource root;
    root.name = "ROOT";
    root.positionKeys = {{0, {0, 0, 0}}, {500, {0, 10, 0}}};
    SkeNodeSource arm;
    arm.name = "ARM";
    // An index into the node list returned below, so root has to stay at place 0.
    arm.parent = 0;
    arm.restPosition = {0, 5, 0};
    arm.rotationKeys = {{0, {0.1f, 0, 0, 1}}, {250, {0.5f, 0, 0, 1}}, {500, {0.2f, 1, 0, 0}}};
    return {500, {root, arm}};
}

bool skeSeeds(const std::string& dir) {
    std::string bytes, error;
    return encodeSke(seedSkeleton(), bytes, error) && writeFile(dir + "/two-nodes.ske", bytes);
}

bool aseSeeds(const std::string& dir) {
    // With 30 frames of 160 ticks, a second has 4800 ticks: the position key at 480 lies at 100
    // ms. The camera stands between the two GEOMOBJECT blocks, so Child is the third object of the
    // file but the second of its kind.
    const std::string scene =
        "*SCENE {\n\t*SCENE_LASTFRAME 100\n\t*SCENE_FRAMESPEED 30\n"
        "\t*SCENE_TICKSPERFRAME 160\n}\n"
        "*GEOMOBJECT {\n\t*NODE_NAME \"Root\"\n\t*NODE_TM {\n\t\t*TM_POS 5 0 0\n\t\t*TM_ROTAXIS 0 0 1\n"
        "\t\t*TM_ROTANGLE 0.5\n\t}\n\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t*CONTROL_POS_TCB {\n"
        "\t\t\t*CONTROL_TCB_POS_KEY 0 1 2 3 0 0 0 0 0\n\t\t\t*CONTROL_TCB_POS_KEY 480 4 5 6 0 0 0 0 0\n\t\t}\n\t\t}\n"
        "\t\t*CONTROL_ROT_TCB {\n\t\t\t*CONTROL_TCB_ROT_KEY 0 0 0 1 0.17 0 0 0 0 0\n"
        "\t\t\t*CONTROL_TCB_ROT_KEY 160 0 0 1 0.17 0 0 0 0 0\n\t\t}\n\t}\n}\n"
        "*CAMERAOBJECT {\n\t*NODE_NAME \"Camera\"\n\t*TM_POS 9 9 9\n}\n"
        "*GEOMOBJECT {\n\t*NODE_NAME \"Child\"\n\t*NODE_PARENT \"Root\"\n\t*NODE_TM {\n\t\t*TM_POS 10 0 0\n\t}\n}\n";
    return writeFile(dir + "/scene.ase", scene);
}

QORVDATA_REGISTER(SeedMaker{"shp", shpSeeds});
QORVDATA_REGISTER(SeedMaker{"obj", objSeeds});
QORVDATA_REGISTER(SeedMaker{"ske", skeSeeds});
QORVDATA_REGISTER(SeedMaker{"ase", aseSeeds});

}  // namespace
}  // namespace qorvdata
