/*
 * Builds what the render queue's tests work on: a queue of the game's size, a known projection,
 * shapes and textures. Shapes are described as sources, encoded in memory and read back by the
 * engine's own loader, and textures go the same way through an archive on disk. TestTextures also
 * swaps the global texture manager pointer for its own manager and puts the former one back at its
 * end, so lifetimes have to nest.
 */
#include "tests/unit/engine/ViewVolumeFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/GL.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/PtxEncoder.h"

namespace vvtest {

std::unique_ptr<ViewVolume> gameViewVolume() {
    auto volume = std::make_unique<ViewVolume>();
    volume->initBy(kElements, kMatrices, kHeap, kTriangles, kQuads, kLines, nullptr, 0);
    return volume;
}

void setPerspective() {
    using namespace qgl;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 640.0 / 480.0, 10.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::unique_ptr<Shape> loadShape(const qorvdata::ShpSource& source) {
    std::string bytes, error;
    // A failed encoding is reported but does not stop here; the loader then gets whatever bytes
    // there are.
    EXPECT_TRUE(qorvdata::encodeShp(source, bytes, error)) << error;
    auto shape = std::make_unique<Shape>();
    BytesFile f(bytes);
    shape->loadShpFormatFrom(f.get(), nullptr, 0, "TEST.SHP");
    return shape;
}

qorvdata::ShpPartSource squarePart(float x0, float y0, float x1, float y1, float z, PackedColor color, int flags) {
    qorvdata::ShpPartSource part;
    part.flags = flags;
    part.positions = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    part.normals.assign(4, {0, 0, 1});
    part.colors.assign(4, color);
    part.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles share the diagonal from corner 0 to corner 2 and run counter-clockwise seen
    // from +z, in agreement with the normals.
    part.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2, 0, 2, 3}}};
    return part;
}

qorvdata::ShpPartSource manyVertexPart(int n, int32_t kind, float z, int flags) {
    qorvdata::ShpPartSource part;
    part.flags = flags;
    qorvdata::ShpGroupSource group;
    group.kind = kind;
    for (int i = 0; i < n; ++i) {
        // Every vertex at its own place, in a patch 20 units wide.
        float x = static_cast<float>(i % 200) * 0.1f - 10.0f;
        // The integer division gives the row, with 200 vertices to a row. Vertex 203 is the fourth
        // of the second row: x = 3 * 0.1 - 10 = -9.7 and y = 1 * 0.1 - 10 = -9.9.
        float y = static_cast<float>(i / 200) * 0.1f - 10.0f;
        part.positions.push_back({x, y, z});
        part.normals.push_back({0, 0, 1});
        // The same coordinates for the whole part, so a test can read a texture scroll off
        // whichever vertex is drawn first.
        part.texCoords.push_back({0.0f, 0.5f});
        group.indices.push_back(i);
    }
    part.colors.assign(static_cast<size_t>(n), {255, 255, 255, 255});
    part.groups = {group};
    return part;
}

namespace {
std::string flatPtx(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 64 * 64; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    std::string out, error;
    EXPECT_TRUE(qorvdata::encodePtx(rgba.data(), 64, 64, false, 100, out, error)) << error;
    return out;
}
}  // namespace

TestTextures::TestTextures() {
    // The relative paths work because the member cd has already entered the temporary folder when
    // this body starts. The archive must be written before initBy below is pointed at that folder.
    EXPECT_TRUE(qorvdata::writeArchive(dir.file("Data/Image0.dat"), {{"PLAIN", flatPtx(255, 0, 0)},
                                                                     {"OTHER", flatPtx(0, 255, 0)},
                                                                     {"ROLL_ANI2", flatPtx(0, 0, 255)},
                                                                     {"SLIDE_ANI", flatPtx(255, 255, 0)}}));
    set = std::make_unique<Texture>();
    set->initBy(".", 40, textureSourceArchive, 64, 64, 1, 0);
    manager.initBy(set.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
    // Saved before the pointer is overwritten, for the destructor to restore.
    previous = textureManager;
    textureManager = &manager;
    auto id = [this](const char* name) { return manager.getIdBy(name, 0, 0, 0, 0, 0, 0, 0); };
    red = id("PLAIN");
    green = id("OTHER");
    roll = id("ROLL_ANI2");
    slide = id("SLIDE_ANI");
}

// The body runs before the members are destroyed, so the global pointer has left manager by the
// time that object goes away.
TestTextures::~TestTextures() { textureManager = previous; }

}  // namespace vvtest
