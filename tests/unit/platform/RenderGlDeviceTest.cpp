#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/GlDevice.h"

namespace pr = platform::render;

namespace {
// 565 word of an 8-bit colour.
std::uint16_t rgb565(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

struct Rgb {
    int r, g, b;
};
Rgb expand(std::uint16_t w) { return {((w >> 11) & 31) * 255 / 31, ((w >> 5) & 63) * 255 / 63, (w & 31) * 255 / 31}; }

class GlDevice : public testing::Test {
protected:
    void SetUp() override {
        device = pr::createGlDevice(nullptr, &status, &error);
        ASSERT_NE(device, nullptr) << error;
        device->setViewport(0, 0, pr::targetWidth, pr::targetHeight, 0.0f, 1.0f);
    }

    std::uint16_t pixel(int x, int y) {
        if (frame.empty()) {
            EXPECT_TRUE(device->readFrame(frame));
        }
        return frame[static_cast<size_t>(y) * pr::targetWidth + x];
    }

    // A rectangle in clip space (x, y in -1..1, y up) at depth z (0 near, 1 far).
    void quad(float x0, float y0, float x1, float y1, float z, std::uint32_t argb, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
        pr::Vertex v[6] = {{x0, y0, z, argb, u0, v1}, {x1, y0, z, argb, u1, v1}, {x1, y1, z, argb, u1, v0},
                           {x1, y1, z, argb, u1, v0}, {x0, y1, z, argb, u0, v0}, {x0, y0, z, argb, u0, v1}};
        device->draw(pr::Primitive::TriangleList, v, 6);
        frame.clear();
    }

    pr::GlDeviceStatus status{};
    std::string error;
    std::unique_ptr<pr::Device> device;
    std::vector<std::uint16_t> frame;
};
}  // namespace

TEST_F(GlDevice, ClearColourIsReadBackAs565) {
    device->clear(true, true, 0xFF336699u, 1.0f);
    EXPECT_EQ(pixel(0, 0), rgb565(0x33, 0x66, 0x99));
    EXPECT_EQ(pixel(639, 479), rgb565(0x33, 0x66, 0x99));
}

TEST_F(GlDevice, NearerDepthWinsWhateverTheOrder) {
    device->setDepthTest(true);
    device->clear(true, true, 0xFF000000u, 1.0f);
    quad(-1, -1, 0.5f, 1, 0.25f, 0xFF00FF00u);  // near, green, drawn first
    quad(-0.5f, -1, 1, 1, 0.75f, 0xFFFF0000u);  // far, red
    EXPECT_EQ(pixel(200, 240), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(600, 240), rgb565(255, 0, 0));
    device->setDepthTest(false);
    quad(-0.5f, -1, 1, 1, 0.75f, 0xFF0000FFu);
    EXPECT_EQ(pixel(200, 240), rgb565(0, 0, 255));
}

TEST_F(GlDevice, DepthOutsideZeroToOneIsClipped) {
    device->clear(true, true, 0xFF000000u, 1.0f);
    quad(-1, -1, 1, 1, -0.1f, 0xFFFFFFFFu);  // in front of the near plane
    EXPECT_EQ(pixel(320, 240), 0u);
    quad(-1, -1, 1, 1, 0.01f, 0xFFFFFFFFu);
    EXPECT_EQ(pixel(320, 240), 0xFFFFu);
}

TEST_F(GlDevice, AlphaBlendingMixesBySourceAlpha) {
    device->clear(true, true, 0xFF0000FFu, 1.0f);
    device->setBlend(true);
    device->setBlendFunc(pr::Blend::SrcAlpha, pr::Blend::InvSrcAlpha);
    quad(-1, -1, 1, 1, 0.5f, 0x80FF0000u);
    Rgb c = expand(pixel(320, 240));
    EXPECT_NEAR(c.r, 128, 9);
    EXPECT_NEAR(c.g, 0, 4);
    EXPECT_NEAR(c.b, 127, 9);
}

TEST_F(GlDevice, TextureSelectedOrModulatedByTheVertexColour) {
    // 2 x 2: red, green / blue, white.
    const std::uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    pr::TextureHandle t = device->createTexture(2, 2, 1, pr::TextureFormat::Argb8888);
    ASSERT_NE(t, 0u);
    ASSERT_TRUE(device->uploadLevel(t, 0, texels));
    device->setTexture(t);
    device->setMinFilter(pr::Filter::Point);
    device->setMagFilter(pr::Filter::Point);
    device->setAddress(pr::Address::Clamp);
    device->clear(true, true, 0xFF000000u, 1.0f);
    quad(-1, -1, 1, 1, 0.5f, 0xFF808080u);
    // The first row of the texture is at the top (v = 0).
    EXPECT_EQ(pixel(100, 100), rgb565(255, 0, 0));
    EXPECT_EQ(pixel(500, 100), rgb565(0, 255, 0));
    EXPECT_EQ(pixel(100, 400), rgb565(0, 0, 255));

    device->setStageOps(pr::StageOp::Modulate, pr::StageOp::Modulate);
    quad(-1, -1, 1, 1, 0.5f, 0xFF808080u);
    Rgb white = expand(pixel(500, 400));
    EXPECT_NEAR(white.r, 128, 9);
    EXPECT_NEAR(white.g, 128, 9);

    // Without a texture the vertex colour passes through.
    device->setTexture(0);
    quad(-1, -1, 1, 1, 0.5f, 0xFF00FF00u);
    EXPECT_EQ(pixel(100, 100), rgb565(0, 255, 0));
}

TEST_F(GlDevice, SixteenBitTexturesAndMipLevelsUpload) {
    // A 32 x 32 chain of two levels: level 0 red, level 1 green (4444 words).
    pr::TextureHandle t = device->createTexture(32, 32, 2, pr::TextureFormat::Argb4444);
    ASSERT_NE(t, 0u);
    std::vector<std::uint16_t> red(32 * 32, 0xFF00), green(16 * 16, 0xF0F0);
    ASSERT_TRUE(device->uploadLevel(t, 0, red.data()));
    ASSERT_TRUE(device->uploadLevel(t, 1, green.data()));
    EXPECT_FALSE(device->uploadLevel(t, 2, green.data()));
    device->setTexture(t);
    device->setMinFilter(pr::Filter::Point);
    device->setMipFilter(pr::MipFilter::Point);
    device->clear(true, true, 0xFF000000u, 1.0f);
    // 32 texels over 16 pixels: the second level is chosen, and the chain is complete.
    float w = 8.0f / 320.0f;
    quad(-w, -w, w, w, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(pixel(320, 240), rgb565(0, 255, 0));
    device->releaseTexture(t);
    EXPECT_FALSE(device->uploadLevel(t, 0, red.data()));
}

TEST_F(GlDevice, PixelCentresLieOnIntegerCoordinates) {
    // One unit per pixel with the origin at the top-left pixel's centre.
    float m[16] = {2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    device->setProjection(m);
    device->clear(true, true, 0xFF000000u, 1.0f);
    // A triangle covering exactly the pixel centres 10..19 on row 5 and none of row 6.
    pr::Vertex v[6] = {{9.5f, 4.5f, 0, 0xFFFFFFFFu, 0, 0},  {19.5f, 4.5f, 0, 0xFFFFFFFFu, 0, 0},
                       {19.5f, 5.5f, 0, 0xFFFFFFFFu, 0, 0}, {19.5f, 5.5f, 0, 0xFFFFFFFFu, 0, 0},
                       {9.5f, 5.5f, 0, 0xFFFFFFFFu, 0, 0},  {9.5f, 4.5f, 0, 0xFFFFFFFFu, 0, 0}};
    device->draw(pr::Primitive::TriangleList, v, 6);
    for (int x = 8; x < 22; ++x) {
        EXPECT_EQ(pixel(x, 5), x >= 10 && x < 20 ? 0xFFFFu : 0u) << x;
        EXPECT_EQ(pixel(x, 4), 0u) << x;
        EXPECT_EQ(pixel(x, 6), 0u) << x;
    }
}

TEST_F(GlDevice, CullingDropsTheNamedWinding) {
    device->clear(true, true, 0xFF000000u, 1.0f);
    // Counter-clockwise on screen (y up in clip space).
    pr::Vertex ccw[3] = {{-1, -1, 0.5f, 0xFFFFFFFFu, 0, 0}, {1, -1, 0.5f, 0xFFFFFFFFu, 0, 0},
                         {0, 1, 0.5f, 0xFFFFFFFFu, 0, 0}};
    device->setCull(pr::Cull::CounterClockwise);
    device->draw(pr::Primitive::TriangleList, ccw, 3);
    frame.clear();
    EXPECT_EQ(pixel(320, 300), 0u);
    device->setCull(pr::Cull::Clockwise);
    device->draw(pr::Primitive::TriangleList, ccw, 3);
    frame.clear();
    EXPECT_EQ(pixel(320, 300), 0xFFFFu);
}

TEST_F(GlDevice, EachPresentShowsOneFrameAndTellsTheListener) {
    int seen = 0;
    pr::setFrameListener([&](pr::Device& d) { ++seen; });
    device->present();
    device->present();
    pr::setFrameListener(nullptr);
    device->present();
    EXPECT_EQ(device->presentCount(), 3);
    EXPECT_EQ(seen, 2);
}

// Each draw reads only its own vertices from the stream: thousands of small draws run the
// stream past its end and renew it, a draw larger than the whole stream grows it, and every
// draw still shows its own colour where it lies.
TEST_F(GlDevice, DrawsThatRunPastTheVertexStreamKeepTheirOwnVertices) {
    device->clear(true, true, 0xFF000000u, 1.0f);
    constexpr int columns = 64;
    auto colour = [](int i) { return 0xFF000000u | static_cast<std::uint32_t>((i * 37) % 256) << 16 | (i % 2 ? 0xFFu : 0u); };
    // 15,040 draws of 6 vertices: the stream holds about 11,000 of them.
    constexpr int draws = 64 * 235;
    for (int i = 0; i < draws; ++i) {
        int cell = i % columns;
        float x0 = -1.0f + 2.0f * static_cast<float>(cell) / columns;
        quad(x0, -1, x0 + 2.0f / columns, 0, 0.5f, colour(i));
    }
    for (int cell = 0; cell < columns; ++cell) {
        const std::uint32_t c = colour(draws - columns + cell);  // the cell's last draw
        Rgb got = expand(pixel(cell * 10 + 5, 400));
        EXPECT_NEAR(got.r, static_cast<int>((c >> 16) & 0xFF), 8) << cell;
        EXPECT_NEAR(got.b, static_cast<int>(c & 0xFF), 8) << cell;
    }
    // One draw of 100,000 vertices: a strip of degenerate triangles ending in a quad on top.
    std::vector<pr::Vertex> big(100000, pr::Vertex{0, 0.5f, 0.5f, 0xFF00FF00u, 0, 0});
    const pr::Vertex corners[4] = {{-1, 0, 0.5f, 0xFF00FF00u, 0, 0},
                                   {1, 0, 0.5f, 0xFF00FF00u, 0, 0},
                                   {-1, 1, 0.5f, 0xFF00FF00u, 0, 0},
                                   {1, 1, 0.5f, 0xFF00FF00u, 0, 0}};
    std::copy(corners, corners + 4, big.end() - 4);
    device->draw(pr::Primitive::TriangleStrip, big.data(), static_cast<int>(big.size()));
    frame.clear();
    EXPECT_EQ(pixel(320, 100), rgb565(0, 255, 0));
    EXPECT_NE(pixel(320, 400), rgb565(0, 255, 0));  // the small draws below are untouched
}
