#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Shape.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "engine/ViewVolume.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ShpWriter.h"

// Shared pieces of the render queue's tests.
namespace vvtest {

// The queue with the capacities the game gives it.
inline constexpr int kElements = 10000, kMatrices = 1000, kHeap = 20000, kTriangles = 4000, kQuads = 400,
                     kLines = 10000;
std::unique_ptr<ViewVolume> gameViewVolume();

// The drawing interface's projection set to a 60-degree view from 10 to 10000 and the
// modelview to identity (the eye at the origin looking down -z).
void setPerspective();

// A shape loaded through the shp reader from its source.
std::unique_ptr<Shape> loadShape(const qorvdata::ShpSource& source);

// One part: a square of two triangles facing +z at depth z, corners (x0, y0) .. (x1, y1).
qorvdata::ShpPartSource squarePart(float x0, float y0, float x1, float y1, float z, PackedColor color = {255, 255, 255, 255},
                                   int flags = 0);
// One part of n vertices in a small patch at depth z, with one group of the kind over all of
// them in order.
qorvdata::ShpPartSource manyVertexPart(int n, int32_t kind, float z, int flags = 0);

// The 64 x 64 set with flat images ("PLAIN" red, "OTHER" green, "ROLL_ANI2" blue and
// scrolling by kind 3, "SLIDE_ANI" yellow and scrolling by kind 1) in a game folder that is the
// working folder, reached through the game's texture manager pointer while this lives.
class TestTextures {
public:
    TestTextures();
    ~TestTextures();
    TestTextures(const TestTextures&) = delete;
    TestTextures& operator=(const TestTextures&) = delete;

    int red = -1, green = -1, roll = -1, slide = -1;
    // A path inside the game folder.
    std::string file(const std::string& name) const { return dir.file(name); }

private:
    TempDir dir;
    ScopedChdir cd{dir.path()};
    std::unique_ptr<Texture> set;
    TextureManager manager;
    TextureManager* previous = nullptr;
};

}  // namespace vvtest
