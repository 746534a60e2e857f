/*
 * Checks how a ground layer is made from a height picture and cut down to what a viewer sees.
 * setInfoBy and then buildBy fill the layer's arrays in a shared heap; after that
 * getVisibleCellsBy picks a window of cells and buildStripsBy turns its drawn cells into triangle
 * strips, while the skirt is placed separately around the viewer. The heap keeps growing with each
 * build until it is cleared, so tests that build a layer again clear it first. Expected values
 * follow from the fixed origin, cell size and scales in layerInfo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/MathFunction.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "world/GroundLayer.h"

namespace {

// Layers and their heap in one object, as the Stage holds them (the layers' references are
// 32-bit offsets).
struct LayerBlock {
    // An offset counts bytes from its own layer's address, so a layer and the heap must keep their
    // distance from each other.
    GroundLayer layers[kGroundLayerLimit];
    LayerDataHeap heap;
};

struct Picture {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(kHeightPictureSize, 0);
    void set(int row, int column, unsigned char r, unsigned char g, unsigned char b) {
        // Three bytes a pixel, row after row. The stride is the full picture side, even for a
        // layer that uses only a corner of it.
        unsigned char* p = &bytes[(row * kHeightPictureSide + column) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    void fillGrey(unsigned char level) {
        for (int j = 0; j < kHeightPictureSide; ++j)
            for (int i = 0; i < kHeightPictureSide; ++i) set(j, i, level, level, level);
    }
};

// With this origin and cells of 100, a 2 x 2 layer runs from -100 to 100 and its middle vertex
// lies at x = z = 0. A grey level g gives the height 10 + 2 x g.
GroundLayerInfo layerInfo(int type, int nx, int nz, float cell = 100.0f) {
    GroundLayerInfo info{};
    info.type = type;
    info.origin = {-100.0f, 10.0f, -100.0f};
    info.nx = nx;
    info.nz = nz;
    info.cellSize = cell;
    info.heightScale = 2.0f;
    info.textureSize = 400.0f;
    info.skirt = 0;
    return info;
}

class GroundLayerTest : public testing::Test {
protected:
    // The math set-up runs once for the suite, before any layer is built, in a temporary directory
    // that lasts only for this function.
    static void SetUpTestSuite() {
        TempDir dir;
        ScopedChdir cd(dir.path());
        initMathFunction();
    }
    // Builds add to the heap, so the byte counts expected below hold only from a cleared start.
    void SetUp() override { block->heap.clear(); }

    // The info has to be set first, because buildBy takes the cell counts and scales from it. The
    // returned reference points into the block.
    GroundLayer& build(int index, const GroundLayerInfo& info, const Picture& picture) {
        GroundLayer& layer = block->layers[index];
        layer.setInfoBy(info);
        layer.buildBy(picture.bytes.data(), block->heap);
        return layer;
    }

    std::unique_ptr<LayerBlock> block = std::make_unique<LayerBlock>();
    ErrorCapture errors;
};

void expectVector(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 0.01f);
    EXPECT_NEAR(v.y, y, 0.01f);
    EXPECT_NEAR(v.z, z, 0.01f);
}

TEST_F(GroundLayerTest, HeightsFlagsAndVerticesFromThePicture) {
    Picture picture;
    picture.fillGrey(50);
    picture.set(1, 1, 200, 200, 200);
    picture.set(0, 2, 200, 0, 0);  // not grey: height 0, the cell touching it is not drawn
    GroundLayer& layer = build(0, layerInfo(GROUND_LAYER_FLOOR, 2, 2), picture);

    EXPECT_EQ(layer.heights()[layer.vertexIndexOf(1, 1)], 200);
    EXPECT_EQ(layer.heights()[layer.vertexIndexOf(0, 2)], 0);
    EXPECT_EQ(layer.heights()[layer.vertexIndexOf(2, 2)], 50);
    // Flags are stored row by row. Cell (0,1) has the vertices of columns 1 and 2 in rows 0 and 1,
    // and so includes the coloured pixel at (0,2).
    const unsigned char expectedFlags[4] = {1, 0, 1, 1};  // cells (0,0) (0,1) (1,0) (1,1)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(layer.cellFlags()[k], expectedFlags[k]) << "cell " << k;

    // Row 1, column 1 is -100 + 1 x 100 = 0 in both directions, and level 200 at scale 2 adds 400
    // to the origin's 10.
    expectVector(layer.vertexAt(1, 1), 0.0f, 10.0f + 400.0f, 0.0f);
    expectVector(layer.vertexAt(0, 2), 100.0f, 10.0f, -100.0f);
    expectVector(layer.vertexAt(2, 0), -100.0f, 110.0f, 100.0f);
    // Texture coordinates follow the world position.
    EXPECT_FLOAT_EQ(layer.texCoords()[layer.vertexIndexOf(0, 2)].u, 100.0f / 400.0f);
    // A negative world position gives a negative coordinate, here -0.25.
    EXPECT_FLOAT_EQ(layer.texCoords()[layer.vertexIndexOf(0, 2)].v, -100.0f / 400.0f);
    EXPECT_FLOAT_EQ(layer.texCoords()[layer.vertexIndexOf(2, 0)].v, 100.0f / 400.0f);
}

TEST_F(GroundLayerTest, NormalsBorderUpInnerUnnormalisedSumCeilingDown) {
    Picture flat;
    flat.fillGrey(30);
    struct Case {
        int type;
        float facing;
    } cases[] = {{GROUND_LAYER_FLOOR, 1.0f}, {GROUND_LAYER_CEILING, -1.0f}, {GROUND_LAYER_DECORATION, 1.0f}};
    for (const Case& c : cases) {
        block->heap.clear();
        GroundLayer& layer = build(0, layerInfo(c.type, 2, 2), flat);
        SCOPED_TRACE(c.type);
        // The inner vertex holds the plain sum of four unit normals, hence length 4, while the
        // eight border vertices (each index but 4) get a single unit vector. A ceiling turns both
        // downwards.
        expectVector(layer.normals()[layer.vertexIndexOf(1, 1)], 0.0f, 4.0f * c.facing, 0.0f);
        for (int k : {0, 1, 2, 3, 5, 6, 7, 8}) expectVector(layer.normals()[k], 0.0f, c.facing, 0.0f);
    }

    // A raised centre: each triangle's normal leans outwards, the four sum to a vertical of less
    // than 4 and are not normalised again.
    Picture peak;
    peak.fillGrey(0);
    // Level 50 at scale 2 is a rise of 100, equal to the cell size, which gives the slopes their
    // simple normals.
    peak.set(1, 1, 50, 50, 50);
    block->heap.clear();
    GroundLayer& layer = build(0, layerInfo(GROUND_LAYER_FLOOR, 2, 2), peak);
    const Vector3 n = layer.normals()[layer.vertexIndexOf(1, 1)];
    // Cell 100 and rise 100: each triangle's unit normal is (+-1, 1, +-1) / sqrt(3).
    EXPECT_NEAR(n.x, 0.0f, 1e-5f);
    EXPECT_NEAR(n.z, 0.0f, 1e-5f);
    EXPECT_NEAR(n.y, 4.0f / std::sqrt(3.0f), 1e-5f);
}

TEST_F(GroundLayerTest, HeapFiguresOfLargeLayers) {
    Picture picture;
    GroundLayer& first = build(0, layerInfo(GROUND_LAYER_FLOOR, 128, 128), picture);
    EXPECT_EQ(block->heap.used, 1275221);
    // The unpadded count; each array starts on 4 bytes all the same.
    for (int32_t offset : {first.verticesOffset, first.normalsOffset, first.colorsOffset, first.texCoordsOffset,
                           first.indicesOffset, first.groupsOffset})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(reinterpret_cast<const char*>(&first) + offset) % 4, 0u);
    build(1, layerInfo(GROUND_LAYER_FLOOR, 128, 128), picture);
    build(2, layerInfo(GROUND_LAYER_FLOOR, 128, 128), picture);
    // Three times 1275221, so a later layer costs exactly what the first did and alignment adds
    // nothing to the count.
    EXPECT_EQ(block->heap.used, 3825663);
    EXPECT_EQ(terminationOf([&] { build(3, layerInfo(GROUND_LAYER_FLOOR, 128, 128), picture); }),
              "layer data heap overflow(4058380/4000000)-loadDataFrom()");

    // Even an empty heap cannot take 255 x 255 cells, though each count by itself is within the
    // range infoIsValid accepts.
    block->heap.clear();
    EXPECT_EQ(terminationOf([&] { build(0, layerInfo(GROUND_LAYER_FLOOR, 255, 255), picture); }),
              "layer data heap overflow(4030105/4000000)-loadDataFrom()");
}

TEST_F(GroundLayerTest, RecordsThatCannotBeBuiltAreNamed) {
    // Cell counts must lie between 1 and 255, and the cell size must be a finite number above
    // zero. Each case breaks one of these rules, so the reason is unambiguous.
    struct Case {
        GroundLayerInfo info;
        const char* reason;
    } cases[] = {
        {layerInfo(0, 0, 4), "cell count"},     {layerInfo(0, 4, 256), "cell count"},
        {layerInfo(0, -1, 4), "cell count"},    {layerInfo(0, 4, 4, 0.0f), "cell size"},
        {layerInfo(0, 4, 4, NAN), "cell size"}, {layerInfo(0, 4, 4, INFINITY), "cell size"},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a reason left by the one before cannot pass for this one.
        const char* reason = "";
        EXPECT_FALSE(GroundLayer::infoIsValid(c.info, reason));
        EXPECT_STREQ(reason, c.reason);
    }
    GroundLayerInfo texture = layerInfo(0, 4, 4);
    texture.textureSize = -1.0f;
    const char* reason = "";
    EXPECT_FALSE(GroundLayer::infoIsValid(texture, reason));
    EXPECT_STREQ(reason, "texture size");
    // Both ends of the allowed range in one record: 255 cells one way and 1 the other.
    EXPECT_TRUE(GroundLayer::infoIsValid(layerInfo(0, 255, 1), reason));
}

// Strips of rows given as strings: '#' a drawn cell, '.' one left out.
struct StripCase {
    const char* name;
    std::vector<const char*> rows;
    // A run of k drawn cells has k + 1 columns of two vertices, so its strip needs 2 x (k + 1)
    // indices: 4 for one cell, 10 for four, 14 for six.
    std::vector<int> stripSizes;
};

TEST_F(GroundLayerTest, OneStripPerRunOfDrawnCells) {
    const StripCase cases[] = {
        {"empty row", {"......"}, {}},
        {"alternating", {"#.#.#."}, {4, 4, 4}},
        {"full row", {"######"}, {14}},
        {"run at the end", {"..####"}, {10}},
        {"two rows", {"##..##", ".####."}, {6, 6, 10}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int nx = 6, nz = int(c.rows.size());
        Picture picture;
        picture.fillGrey(10);
        block->heap.clear();
        GroundLayer& layer = build(0, layerInfo(GROUND_LAYER_FLOOR, nx, nz), picture);
        // buildBy marked the cells of the even grey picture as drawn. The pattern overwrites those
        // flags, and has to do so before the strips are built from them.
        for (int r = 0; r < nz; ++r)
            for (int col = 0; col < nx; ++col) layer.cellFlags()[r * nx + col] = c.rows[r][col] == '#';
        layer.buildStripsBy(0, nx - 1, 0, nz - 1);
        ASSERT_EQ(layer.groupCount, int(c.stripSizes.size()));
        int total = 0;
        for (int s = 0; s < layer.groupCount; ++s) {
            const PrimitiveGroup& g = layer.primitiveBuffer()[s];
            EXPECT_EQ(g.kind, PRIMITIVE_TRIANGLE_STRIP);
            EXPECT_EQ(g.indexCount, c.stripSizes[s]);
            // Strips share one index array and lie end to end, so each begins where the sizes
            // before it add up to.
            EXPECT_EQ(g.indices(), layer.indices() + total);
            total += g.indexCount;
        }
        EXPECT_EQ(layer.indexCount, total);
    }

    // The pairs run down the row: top vertex then the one below it, the closing column last.
    Picture picture;
    picture.fillGrey(10);
    block->heap.clear();
    GroundLayer& layer = build(0, layerInfo(GROUND_LAYER_FLOOR, 3, 2), picture);
    // The bounds are inclusive and name columns before rows: columns 1 to 2 of row 1.
    layer.buildStripsBy(1, 2, 1, 1);
    ASSERT_EQ(layer.groupCount, 1);
    // Three cells across make four vertices a row, so 4 and 8 are the starts of vertex rows 1 and
    // 2. Two cells give three pairs.
    const std::vector<int> expected = {1 + 4, 1 + 8, 2 + 4, 2 + 8, 3 + 4, 3 + 8};
    EXPECT_EQ(std::vector<int>(layer.indices(), layer.indices() + layer.indexCount), expected);
}

TEST_F(GroundLayerTest, VisibleWindowAroundTheViewer) {
    Picture picture;
    // 10 x 10 cells of 100 from (-100, -100) to (900, 900).
    GroundLayer& layer = build(0, layerInfo(GROUND_LAYER_FLOOR, 10, 10), picture);
    // At (400, 400) a range of 250 covers 150 to 650, which is 2.5 to 7.5 cells from the origin,
    // hence cells 2 to 7. A far side exactly on a grid line does not take in the next cell: 500
    // lies 6.0 cells in, and the last row is 5.
    struct Case {
        float x, z, range;
        int c0, c1, r0, r1;
    } cases[] = {
        {400.0f, 400.0f, 10000.0f, 0, 9, 0, 9},
        {400.0f, 400.0f, 250.0f, 2, 7, 2, 7},  // cells touching the square count
        {-100.0f, 900.0f, 100.0f, 0, 0, 9, 9},
        {1000.0f, 400.0f, 100.0f, 10, 9, 4, 5},  // past the far edge in x: nothing
        {-400.0f, 400.0f, 250.0f, 0, -1, 2, 7},  // before the near edge
        {1e30f, -1e30f, 1e10f, 10, 9, 0, -1},    // far away, huge range: clamped, nothing
        {NAN, 400.0f, 100.0f, 0, 9, 4, 5},
    };
    // Firsts are held within 0 to 10 and lasts within -1 to 9, so a window off the layer ends with
    // its first above its last. A viewer position that is not a number leaves the full width in
    // that direction.
    for (const Case& c : cases) {
        int c0, c1, r0, r1;
        layer.getVisibleCellsBy(c.x, c.z, c.range, c0, c1, r0, r1);
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z << " range " << c.range);
        EXPECT_EQ(c0, c.c0);
        EXPECT_EQ(c1, c.c1);
        EXPECT_EQ(r0, c.r0);
        EXPECT_EQ(r1, c.r1);
    }
    int c0, c1, r0, r1;
    // Columns 10 to 9 are an empty window, and buildStripsBy must turn that into no groups at all.
    layer.getVisibleCellsBy(1000.0f, 400.0f, 100.0f, c0, c1, r0, r1);
    layer.buildStripsBy(c0, c1, r0, r1);
    EXPECT_EQ(layer.groupCount, 0);
}

TEST_F(GroundLayerTest, SkirtFansAroundTheViewer) {
    Picture picture;
    GroundLayer& layer = build(0, layerInfo(GROUND_LAYER_FLOOR, 2, 2), picture);
    layer.prepareSkirt();
    // The arguments are the viewer's x and z, the half side of the inner square, and a distance of
    // which the outer ring takes one and a half times: 10000 becomes 15000. The height is the
    // layer's origin.
    layer.placeSkirtBy(1000.0f, 2000.0f, 500.0f, 10000.0f);
    expectVector(layer.skirtPositions[0], 500.0f, 10.0f, 1500.0f);
    expectVector(layer.skirtPositions[2], 1500.0f, 10.0f, 2500.0f);
    expectVector(layer.skirtPositions[4], 1000.0f, 10.0f, 2000.0f - 15000.0f);  // angle 0: straight to -z
    expectVector(layer.skirtPositions[8], 1000.0f, 10.0f, 2000.0f + 15000.0f);
    EXPECT_NEAR(layer.skirtPositions[6].x, 1000.0f - 15000.0f, 0.01f);  // 90 degrees: -x
    EXPECT_FLOAT_EQ(layer.skirtTexCoords[0].u, 500.0f / 400.0f);
    EXPECT_FLOAT_EQ(layer.skirtTexCoords[0].v, 1500.0f / 400.0f);
    // Positions 0 to 3 are the corners of the square and 4 to 11 the outer ring, 45 degrees apart.
    // Each fan turns about the outer point facing one side: fan 0 about 4, through its neighbour
    // 5, corners 0 and 3, and its other neighbour 11.
    const int fans[4][5] = {{4, 5, 0, 3, 11}, {6, 7, 1, 0, 5}, {8, 9, 2, 1, 7}, {10, 11, 3, 2, 9}};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(layer.skirtGroups[f].kind, PRIMITIVE_TRIANGLE_FAN);
        ASSERT_EQ(layer.skirtGroups[f].indexCount, 5);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(layer.skirtGroups[f].indices()[k], fans[f][k]);
    }
}

}  // namespace
