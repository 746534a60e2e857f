/*
 * Checks how Shape reads its two mesh formats, the binary SHP and the text OBJ, into one block of
 * memory that holds parts, vertex arrays and index groups. SHP bytes come from the encoder and are
 * reloaded, shortened or patched at known offsets; OBJ text is written to a temporary file and
 * goes through loadFrom. The block is allocated by the shape, or borrowed from the caller when
 * memory is passed in, and then its size is checked to the byte. Input that is refused ends in a
 * termination whose message is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/Shape.h"
#include "platform/base/GamePath.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ShpWriter.h"

namespace {
using qorvdata::ShpPartSource;
using qorvdata::ShpSource;

// Part a fills all its arrays and has two groups; part b leaves out colours and texture
// coordinates, so the defaults get exercised. The strip of four indices makes two triangles, so
// the shape has 1 + 2 + 1 = 4 triangles on 4 + 3 = 7 vertices.
ShpSource twoParts() {
    ShpPartSource a;
    a.flags = SHAPE_PART_DEPTH_SORTED | SHAPE_PART_TWO_SIDED;
    a.textureName = "TEXTURE\\LEG";
    a.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    a.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    a.colors = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    a.texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    a.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}, {PRIMITIVE_TRIANGLE_STRIP, {0, 1, 2, 3}}};
    ShpPartSource b;
    b.flags = SHAPE_PART_UNLIT;
    b.textureName = "TEXTURE\\ARM";
    b.positions = {{-5, 2, 3}, {4, -6, 1}, {2, 2, 9}};
    b.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    b.groups = {{PRIMITIVE_TRIANGLES, {2, 1, 0}}};
    return {{a, b}};
}

// With older set, the encoder writes the earlier layout, whose part records are smaller.
std::string encode(const ShpSource& source, bool older = false) {
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::encodeShp(source, bytes, error, older)) << error;
    return bytes;
}

// Loads bytes through a file, as the manager does from an archive.
void loadBytes(Shape& shape, const std::string& bytes, void* reserved = nullptr, int reservedSize = 0) {
    // The name passed last does not belong to a file on disk; it is there to be found in error
    // messages.
    BytesFile f(bytes);
    shape.loadShpFormatFrom(f.get(), reserved, reservedSize, "TEST.SHP");
}

// For computed values. Arrays copied straight from a file are compared exactly instead.
void expectVector(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}
}  // namespace

TEST(Shape, ShpRoundTripKeepsEveryArray) {
    const ShpSource source = twoParts();
    Shape shape;
    loadBytes(shape, encode(source));
    ASSERT_EQ(shape.partCount, 2);
    EXPECT_EQ(shape.vertexCount, 7);
    EXPECT_EQ(shape.triangleCount, 4);
    EXPECT_EQ(shape.version, kShapeVersion);
    // No memory was passed in, so the shape allocated the block and must free it.
    EXPECT_EQ(shape.owned, 1);
    EXPECT_EQ(shape.dataSize, qorvdata::shpDataSizeOf(source));
    for (int i = 0; i < 2; ++i) {
        const ShapePart& p = shape.part(i);
        const ShpPartSource& s = source.parts[i];
        EXPECT_EQ(p.flags, s.flags);
        EXPECT_STREQ(p.textureName, s.textureName.c_str());
        // Reading a mesh does not look up its texture; -1 marks the name as not yet bound.
        EXPECT_EQ(p.textureId, -1);
        // firstVertex is a running total over the parts: part b starts after the 4 vertices of
        // part a.
        EXPECT_EQ(p.firstVertex, i == 0 ? 0 : 4);
        ASSERT_EQ(p.vertexCount, int(s.positions.size()));
        for (int v = 0; v < p.vertexCount; ++v) {
            EXPECT_EQ(p.positions()[v], s.positions[v]);
            EXPECT_EQ(p.normals()[v], s.normals[v]);
            // Part b has no colours in the source and must come out white.
            EXPECT_EQ(p.colors()[v], s.colors.empty() ? packedColorWhite : s.colors[v]);
        }
        ASSERT_EQ(p.groupCount, int(s.groups.size()));
        for (int g = 0; g < p.groupCount; ++g) {
            EXPECT_EQ(p.groups()[g].kind, s.groups[g].kind);
            EXPECT_EQ(std::vector<int32_t>(p.groups()[g].indices(), p.groups()[g].indices() + p.groups()[g].indexCount),
                      s.groups[g].indices);
        }
        // Every array lies inside the block.
        auto inside = [&](const void* at) {
            // The end of the block itself is allowed, because the pointers tested are one past the
            // last element of an array.
            auto* c = static_cast<const unsigned char*>(at);
            return c >= shape.data && c <= shape.data + shape.dataSize;
        };
        EXPECT_TRUE(inside(p.positions() + p.vertexCount) && inside(p.groups() + p.groupCount));
    }
    EXPECT_EQ(shape.part(0).texCoords()[3].u, 1.0f);
    expectVector(shape.part(1).boxMin, -5, -6, 1);
    expectVector(shape.part(1).boxMax, 4, 2, 9);
    // The shape's box is the union of the part boxes. Its lower z of 0 comes from part a and its
    // upper z of 9 from part b.
    expectVector(shape.boxMin, -5, -6, 0);
    expectVector(shape.boxMax, 4, 2, 9);
}

// The vertices all lie beyond 100 on every axis, so a box drawn tightly around them would start at
// 100. For this layout the bounds are grown from the origin, and the lower corner stays (0, 0, 0).
TEST(Shape, OlderFileGrowsInMemoryAndGetsBoundsFromTheOrigin) {
    ShpSource source;
    for (int i = 0; i < 3; ++i) {
        ShpPartSource p;
        p.textureName = "T" + std::to_string(i);
        p.positions = {{100, 100, 100}, {101, 100.5f, 102}, {100, 103, 100}};
        p.normals.assign(3, Vector3::unitY);
        p.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
        source.parts.push_back(p);
    }
    const std::string older = encode(source, true);
    // The header keeps dataSize at byte 4.
    const int fileDataSize = loadI32(reinterpret_cast<const unsigned char*>(older.data()) + 4);
    // Three parts grow by 24 bytes each, the size of the two box corners, so the block needs 72
    // bytes more than the file says.
    const int needed = fileDataSize + 72;
    std::vector<unsigned char> memory(needed);
    Shape shape;
    loadBytes(shape, older, memory.data(), needed);
    EXPECT_EQ(shape.dataSize, needed);
    EXPECT_EQ(shape.owned, 0);
    EXPECT_EQ(shape.version, kShapeVersion);
    EXPECT_STREQ(shape.part(2).textureName, "T2");
    expectVector(shape.part(1).boxMin, 0, 0, 0);
    expectVector(shape.part(1).boxMax, 101, 103, 102);
    // The centre is the middle of the box: 101 / 2, 103 / 2 and 102 / 2.
    expectVector(shape.centre, 50.5f, 51.5f, 51);
    // The radius reaches the farthest vertex and not the corner of the box: about 86.9, where the
    // corner (101, 103, 102) would be about 88.3 away.
    EXPECT_NEAR(shape.radius, std::sqrt(50.5f * 50.5f + 49.0f * 49.0f + 51.0f * 51.0f), 1e-3f);  // to (101, 100.5, 102)
    expectVector(shape.boxMin, 0, 0, 0);
    expectVector(shape.boxMax, 101, 103, 102);

    // One byte less than needed must be refused, so the check counts the grown size and not the
    // smaller one in the file.
    EXPECT_EQ(terminationOf([&] { loadBytes(shape, older, memory.data(), needed - 1); }),
              "reserved dataMemory overflow(" + std::to_string(needed) + "/" + std::to_string(needed - 1) +
                  ")-loadFrom()");
}

TEST(Shape, DamagedShpFilesAreRefusedNamingTheFile) {
    const std::string good = encode(twoParts());
    auto at = [](std::string& b, size_t offset) { return reinterpret_cast<unsigned char*>(b.data()) + offset; };
    // The header takes 52 bytes and a part record 128, so the second record starts at 180 and the
    // arrays at 308. Part a has 4 vertices at 36 bytes and two group records of 12, which puts its
    // first index at 308 + 144 + 24 = 476. A change to the layout moves these offsets.
    const size_t part1 = 52 + 128;
    const size_t arrays = 52 + 2 * 128;
    const size_t firstIndex = arrays + 36 * 4 + 2 * 12;
    // Each change breaks one rule. A dataSize of 200 is below the 256 bytes of two part records. A
    // first vertex of 5 plus 3 vertices passes the shape's 7. Index 4 is one past part a's last
    // vertex. A vertex count of 0x40000000 times 36 bytes does not fit in 32 bits, so the size
    // must not be trusted to a plain int product.
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
    } cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }},
        {"cut in the header", [](std::string& b) { b.resize(30); }},
        {"cut in the parts", [](std::string& b) { b.resize(52 + 200); }},
        {"cut in the last index", [](std::string& b) { b.resize(b.size() - 2); }},
        {"negative parts", [&](std::string& b) { storeI32(at(b, 16), -1); }},
        {"more parts than dataSize holds", [&](std::string& b) { storeI32(at(b, 4), 200); }},
        {"arrays past dataSize", [&](std::string& b) { storeI32(at(b, 4), loadI32(at(b, 4)) - 4); }},
        {"negative dataSize", [&](std::string& b) { storeI32(at(b, 4), -100); }},
        {"unterminated texture name", [&](std::string& b) { std::memset(at(b, part1 + 4), 'N', 64); }},
        {"negative vertex count", [&](std::string& b) { storeI32(at(b, part1 + 76), -3); }},
        {"huge vertex count", [&](std::string& b) { storeI32(at(b, part1 + 76), 0x40000000); }},
        {"slice past the shape's vertices", [&](std::string& b) { storeI32(at(b, part1 + 72), 5); }},
        {"negative group count", [&](std::string& b) { storeI32(at(b, 52 + 96), -1); }},
        {"negative index count", [&](std::string& b) { storeI32(at(b, arrays + 36 * 4 + 4), -2); }},
        {"index past the part", [&](std::string& b) { storeI32(at(b, firstIndex), 4); }},
        {"negative index", [&](std::string& b) { storeI32(at(b, firstIndex + 4), -1); }},
    };
    for (const auto& c : cases) {
        // Work on a copy, so that the damage of one case does not reach the next.
        std::string bytes = good;
        c.change(bytes);
        Shape shape;
        std::string message = terminationOf([&] { loadBytes(shape, bytes); });
        EXPECT_NE(message.find("TEST.SHP"), std::string::npos) << c.what << ": " << message;
        // A refused file must leave no block behind, whether it failed in the header or at the
        // last index.
        EXPECT_EQ(shape.data, nullptr) << c.what;
    }
}

namespace {
struct ObjFile {
    TempDir dir;
    std::string path;
    // dir is declared before path because path is built from it; the file exists as long as this
    // object does.
    explicit ObjFile(const std::string& text) : path(dir.file("mesh.obj")) {
        platform::writeFileAtomically(path, text.data(), text.size());
    }
};

// Four positions, but only one texture coordinate and one normal, which is why the faces below
// repeat 1 for those. The closing usemtl lets a test append its faces straight away.
const char kTriangleObj[] =
    "v 0 0 0\nv 2 0 0\nv 0 3 0\nv 5 5 5\nvt 0.5 0.25\nvn 0 1 0\n"
    "usemtl metal_Robot01\n";
}  // namespace

// The texture name is the first word after usemtl, from behind its last underscore, without its
// final character. When the line ends in CR LF the CR is the character that goes, so Robot01
// survives whole there and becomes Robot0 with a bare LF. A usemtl without a name gives an empty
// texture name.
TEST(Shape, ObjMaterialNamesAndLineEnds) {
    struct Case {
        const char* line;
        const char* texture;
    } cases[] = {
        {"usemtl metal_Robot01\r\n", "Robot01"},
        {"usemtl metal_Robot01\n", "Robot0"},
        {"usemtl a_b_Leg9x\n", "Leg9"},
        {"usemtl Plain\n", "Plai"},
        {"usemtl metal_Robot01 extra words\n", "Robot0"},
        {"usemtl\n", ""},
    };
    for (const auto& c : cases) {
        ObjFile obj(std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\n") + c.line + "f 1 2 3\n");
        Shape shape;
        shape.loadFrom(obj.path.c_str(), nullptr, 0);
        ASSERT_EQ(shape.partCount, 1);
        EXPECT_STREQ(shape.part(0).textureName, c.texture) << c.line;
    }
}

// Corners are not shared: a triangle takes three new vertices and a quad six. The first part gets
// 6 + 3 + 3 + 3 = 15, with the quad at 0 to 5 and the other faces starting at 6, 9 and 12. The
// second part adds 3, which makes 18 vertices and 6 triangles.
TEST(Shape, ObjFacesCornersAndNormals) {
    ObjFile obj(std::string(kTriangleObj) +
                "f 1/1/1 2/1/1 3/1/1 4/1/1\n"  // quad: (a,b,c), (c,d,a)
                "f 1 2 3\n"                     // no normals: the face normal
                "f 1//1 3//1 2//1\n"            // position and normal, no texture
                "f 1/1 2/1 3/1\n"               // two numbers are a position and a normal
                "\n"
                "usemtl x_Second1\n"
                "f \\\n3 2 1\n");              // vertex words on the next line
    Shape shape;
    shape.loadFrom(obj.path.c_str(), nullptr, 0);
    ASSERT_EQ(shape.partCount, 2);
    EXPECT_EQ(shape.vertexCount, 18);
    EXPECT_EQ(shape.triangleCount, 6);
    const ShapePart& p = shape.part(0);
    ASSERT_EQ(p.vertexCount, 15);
    const Vector3 quad[6] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 3, 0}, {5, 5, 5}, {0, 0, 0}};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(p.positions()[k], quad[k]) << k;
    EXPECT_EQ(p.normals()[4], Vector3::unitY);
    EXPECT_EQ(p.texCoords()[4].u, 0.5f);
    // This face names no normal, so it gets the one of its plane: (2, 0, 0) cross (0, 3, 0) points
    // along +z.
    expectVector(p.normals()[6], 0, 0, 1);
    expectVector(p.normals()[8], 0, 0, 1);
    EXPECT_EQ(p.normals()[9], Vector3::unitY);
    EXPECT_EQ(p.texCoords()[9].u, 0.0f);
    EXPECT_EQ(p.normals()[12], Vector3::unitY);
    // The second number was read as a normal, so the texture coordinate stays 0; taken as a
    // texture index it would give 0.25 here.
    EXPECT_EQ(p.texCoords()[12].v, 0.0f);
    EXPECT_EQ(p.colors()[14], packedColorWhite);
    ASSERT_EQ(p.groupCount, 1);
    EXPECT_EQ(p.groups()[0].kind, PRIMITIVE_TRIANGLES);
    EXPECT_EQ(p.groups()[0].indexCount, 15);
    // As no corner is shared, the indices simply count up, and the last of 15 is 14.
    EXPECT_EQ(p.groups()[0].indices()[14], 14);
    const ShapePart& q = shape.part(1);
    EXPECT_EQ(q.firstVertex, 15);
    EXPECT_STREQ(q.textureName, "Second");
    expectVector(q.normals()[0], 0, 0, -1);  // (3, 2, 1) winds the other way
    expectVector(shape.part(0).boxMin, 0, 0, 0);
    expectVector(shape.part(0).boxMax, 5, 5, 5);
}

// The leading 3DS comment switches the axes: (x, y, z) becomes (x, z, -y), so (1, 2, 3) turns into
// (1, 3, -2). Normals get the same turn and are negated as well, so (0.1, 0.2, 0.3) ends as (-0.1,
// -0.3, 0.2). The length is left as the file had it.
TEST(Shape, ObjFromTheModellerTurnsZUpIntoYUp) {
    ObjFile obj("# 3DS\nv 1 2 3\nv 4 5 6\nv 7 8 10\nvn 0.1 0.2 0.3\nusemtl m_A1\nf 1//1 2//1 3//1\n");
    Shape shape;
    shape.loadFrom(obj.path.c_str(), nullptr, 0);
    expectVector(shape.part(0).positions()[0], 1, 3, -2);
    expectVector(shape.part(0).positions()[2], 7, 10, -8);
    expectVector(shape.part(0).normals()[1], -0.1f, -0.3f, 0.2f);
}

TEST(Shape, ObjWithReservedMemoryKeepsItsTemporariesInside) {
    const std::string text = std::string(kTriangleObj) + "f 1/1/1 2/1/1 3/1/1\n";
    ObjFile obj(text);
    // Part record 128 and group record 12 make the 140; three vertices at 36 bytes and three
    // indices at 4 bring it to 260.
    const int size = 140 + 36 * 3 + 12;
    // While reading, the file's 4 positions, 1 normal and 1 texture coordinate need 48 + 12 + 8 =
    // 68 bytes. They share the caller's memory, so it must hold 328 bytes although just 260 stay
    // in use.
    const int temporaries = 12 * 4 + 12 * 1 + 8 * 1;
    // The 16 bytes past the size given to loadFrom are a guard: a changed 0xAB means the reader
    // wrote beyond its memory.
    std::vector<unsigned char> memory(size + temporaries + 16, 0xAB);
    Shape shape;
    shape.loadFrom(obj.path.c_str(), memory.data(), size + temporaries);
    EXPECT_EQ(shape.dataSize, size);
    EXPECT_EQ(shape.owned, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(memory[size + temporaries + i], 0xAB);
    // One byte short is refused, so the temporaries count towards the need and are not quietly
    // allocated elsewhere.
    EXPECT_EQ(terminationOf([&] { shape.loadFrom(obj.path.c_str(), memory.data(), size + temporaries - 1); }),
              "reserved dataMemory overflow(" + std::to_string(size + temporaries) + "/" +
                  std::to_string(size + temporaries - 1) + ")-loadFrom()");
}

// A face needs a usemtl before it and three or four corners, with numbers from 1 up to what the
// file has defined so far. Zero, negative and non-numeric corners are refused, and so is a
// continued line with nothing after it. In 1/2 the second number asks for a normal, and none is
// defined. Several cases give just the start of the message, hence the search for a substring.
TEST(Shape, BadObjFilesAreRefused) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"v 0 0 0\nf 1 1 1\nusemtl a_b1\n", "face before the first usemtl"},
        {"v 0 0 0\nusemtl a_b1\nf 1 1\n", "invalid obj format string(f 1 1)"},
        {"v 0 0 0\nusemtl a_b1\nf 1 1 1 1 1\n", "invalid obj format string(f 1 1 1 1 1)"},
        {"v 0 0 0\nusemtl a_b1\nf 1 1 2\n", "invalid obj format string(f 1 1 2)"},
        {"v 0 0 0\nusemtl a_b1\nf 1/2 1 1\n", "invalid obj format string"},
        {"v 0 0 0\nusemtl a_b1\nf 0 1 1\n", "invalid obj format string"},
        {"v 0 0 0\nusemtl a_b1\nf -1 1 1\n", "invalid obj format string"},
        {"v 0 0 0\nusemtl a_b1\nf x 1 1\n", "invalid obj format string"},
        {"v 0 0 0\nusemtl a_b1\nf \\\n", "invalid obj format string"},
    };
    for (const auto& c : cases) {
        ObjFile obj(c.text);
        Shape shape;
        std::string message = terminationOf([&] { shape.loadFrom(obj.path.c_str(), nullptr, 0); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " -> " << message;
        EXPECT_EQ(shape.data, nullptr);
    }
}

// Parts begin at usemtl. Without one there is nothing to store, so loading ends normally with no
// parts and no block.
TEST(Shape, ObjWithoutMaterialsStaysEmpty) {
    ObjFile obj("v 1 2 3\n# nothing else\n");
    Shape shape;
    shape.loadFrom(obj.path.c_str(), nullptr, 0);
    EXPECT_EQ(shape.partCount, 0);
    EXPECT_EQ(shape.data, nullptr);
}

// The reader is chosen by extension without regard to case, and .Shpx still counts as SHP.
TEST(Shape, LoadFromPicksTheReaderByExtension) {
    TempDir dir;
    const std::string shp = encode(twoParts());
    platform::writeFileAtomically(dir.file("ARM.Shpx"), shp.data(), shp.size());
    platform::writeFileAtomically(dir.file("a.obj.d/mesh"), shp.data(), 0);
    Shape shape;
    shape.loadFrom(dir.file("ARM.Shpx").c_str(), nullptr, 0);
    EXPECT_EQ(shape.partCount, 2);
    std::filesystem::create_directories(dir.file("a.obj.d"));
    platform::writeFileAtomically(dir.file("a.obj.d/mesh"), "x", 1);
    // The .obj here belongs to the folder. Only the last component of the path may decide the
    // format, and mesh has no extension.
    EXPECT_EQ(terminationOf([&] { shape.loadFrom(dir.file("a.obj.d/mesh").c_str(), nullptr, 0); }),
              "can't figure out what the format of the file(" + dir.file("a.obj.d/mesh") + ") is-loadFrom()");
    // A known extension on a missing file gives the read error and not the format error.
    EXPECT_EQ(terminationOf([&] { shape.loadFrom(dir.file("none.shp").c_str(), nullptr, 0); }),
              "can not read file " + dir.file("none.shp") + "-loadFrom()");
}
