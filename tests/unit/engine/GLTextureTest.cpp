/*
 * Checks the texture calls from names to surfaces: a name selects an entry, an upload gives that
 * entry a device surface, and binding the name again puts the surface and its settings back on the
 * device. The recording device keeps the pixels of every level, can be told which formats it
 * offers and can fail its next creations or uploads. The ramp image stores each pixel's own
 * coordinates, so a stored word shows which source pixel was read. An upload needs a bound name
 * first, and an entry that already has a surface keeps that surface's size and levels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GL.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"

using namespace qgl;
namespace pr = platform::render;

namespace {
// An RGBA image whose pixel (x, y) is (x, y, 7, 200), so samples show where they came from.
std::vector<GLubyte> ramp(int w, int h) {
    // A coordinate fits one byte, so pixels are distinct only up to 256 a side; the largest image
    // used here is 128.
    std::vector<GLubyte> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            GLubyte* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = static_cast<GLubyte>(x);
            p[1] = static_cast<GLubyte>(y);
            p[2] = 7;
            p[3] = 200;
        }
    return px;
}

// The ramp pixel as an Argb8888 word: alpha 200 is C8, then x as red, y as green and 7 as blue.
// (8, 8) gives 0xC8080807. It does not fit surfaces in the 4444 format.
std::uint32_t rampWord(int x, int y) { return 0xC8000007u | (static_cast<std::uint32_t>(x) << 16) | (y << 8); }

// This is the device's handle and not the GL name; 0 means that no surface is bound.
GLuint boundTexture(const RecordingGl& gl) { return gl.device.state().texture; }
}  // namespace

TEST(GLTexture, NamesAreHandedOutInOrderAndNeverPastTheTable) {
    RecordingGl gl;
    GLuint n[3] = {};
    glGenTextures(3, n);
    EXPECT_EQ(n[0], 1u);
    EXPECT_EQ(n[1], 2u);
    EXPECT_EQ(n[2], 3u);
    // As long as the whole request, so every name written has a slot. Three names are already
    // taken, so rest[i] is i + 4 until the table runs out.
    std::vector<GLuint> rest(TEXTURE_NAME_TABLE_SIZE, 0);
    glGenTextures(TEXTURE_NAME_TABLE_SIZE, rest.data());
    // Index size - 4 holds the last name, which equals the table size, 1000. The slots after it
    // come back as 0.
    EXPECT_EQ(rest[TEXTURE_NAME_TABLE_SIZE - 4], 1000u);
    EXPECT_EQ(rest[TEXTURE_NAME_TABLE_SIZE - 3], 0u) << "no entry carries name 1001";
}

TEST(GLTexture, LevelCountHalvesWhileBothSidesExceedSixteen) {
    struct Case {
        int w, h, levels;
    };
    // The smaller side decides: 128 x 64 gives 64, 32, 16, so 3 levels. 17 x 17 still halves once,
    // to 8, while 8 x 256 never does because one side is already at or below 16.
    const Case cases[] = {{256, 256, 5}, {128, 64, 3}, {64, 64, 3}, {256, 64, 3},
                          {16, 16, 1},   {17, 17, 2},  {8, 256, 1}, {256, 128, 4}};
    for (const Case& c : cases) EXPECT_EQ(mipLevelCount(c.w, c.h), c.levels) << c.w << "x" << c.h;
}

TEST(GLTexture, UploadsConvertToTheFormatTheDeviceOffers) {
    struct Case {
        bool has8888;
        GLubyte pixel[4];
        pr::TextureFormat format;
        std::uint32_t word;
    };
    // Input bytes are red, green, blue, alpha; the words put alpha first. For 4444 each byte is
    // divided by 17 and cut down, not shifted by 4: 254 gives 14 (E), 16 gives 0, 33 gives 1 and
    // 34 gives 2, so 0xE012. A shift would give F122.
    const Case cases[] = {{true, {1, 2, 3, 4}, pr::TextureFormat::Argb8888, 0x04010203u},
                          {false, {255, 136, 17, 0}, pr::TextureFormat::Argb4444, 0x0F81u},
                          {false, {16, 33, 34, 254}, pr::TextureFormat::Argb4444, 0xE012u}};
    for (const Case& c : cases) {
        RecordingGl gl;
        // The first case offers both formats and expects 8888, so the 16-bit format is used only
        // when 8888 is lacking. This has to come before the upload, where the format is chosen.
        gl.device.setSupportedFormats(c.has8888, true);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, c.pixel);
        const auto* t = gl.device.texture(boundTexture(gl));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->format, c.format);
        EXPECT_EQ(t->pixels[0][0], c.word);
    }
}

TEST(GLTexture, NoUsableFormatShowsItsBoxAndLeavesNoTexture) {
    RecordingGl gl;
    ErrorCapture capture;
    gl.device.setSupportedFormats(false, false);
    // A name can be bound without glGenTextures handing it out first.
    glBindTexture(GL_TEXTURE_2D, 1);
    auto px = ramp(4, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(boundTexture(gl), 0u);
    EXPECT_EQ(gl.device.liveTextures(), 0);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].header, "no texture");
    EXPECT_EQ(capture.boxes()[0].message, "your video card not support 16bit texture or 32bit texture.");
}

TEST(GLTexture, MipmapsPointSampleTheTopLeftPixelOfEachBlock) {
    RecordingGl gl;
    glBindTexture(GL_TEXTURE_2D, 5);
    auto px = ramp(128, 128);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, px.data()), 0);
    const auto* t = gl.device.texture(boundTexture(gl));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->levels, 4);
    EXPECT_EQ(t->pixels[1].size(), 64u * 64u);
    EXPECT_EQ(t->pixels[3].size(), 16u * 16u);
    // A level 3 pixel stands for an 8 x 8 block, so (1, 1) reads source pixel (8, 8). Averaging
    // the block would give 11.5 for each coordinate.
    EXPECT_EQ(t->pixels[3][1 * 16 + 1], rampWord(8, 8));
    // Level 2 is 32 wide with blocks of 4, so pixel (5, 3) reads (20, 12).
    EXPECT_EQ(t->pixels[2][3 * 32 + 5], rampWord(20, 12));
    EXPECT_EQ(gl.device.state().mipFilter, pr::MipFilter::Linear);
}

TEST(GLTexture, MipmapsRefuseOtherArgumentsWithMinusOne) {
    RecordingGl gl;
    ErrorCapture capture;
    glBindTexture(GL_TEXTURE_2D, 1);
    auto px = ramp(16, 16);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, px.data()), -1);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 16, 16, GL_RGB, GL_UNSIGNED_BYTE, px.data()), -1);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 16, 16, GL_RGBA, GL_FLOAT, px.data()), -1);
    // GL_BYTE is accepted like GL_UNSIGNED_BYTE, so only the three calls above leave a box.
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 16, 16, GL_RGBA, GL_BYTE, px.data()), 0);
    ASSERT_EQ(capture.boxes().size(), 3u);
    EXPECT_EQ(capture.boxes()[0].header, "gluBuild2DMipmaps");
}

TEST(GLTexture, ARefillKeepsTheSurfaceAndReadsTheImageInOrder) {
    RecordingGl gl;
    glBindTexture(GL_TEXTURE_2D, 1);
    auto small = ramp(64, 64);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, small.data());
    pr::TextureHandle first = boundTexture(gl);
    auto big = ramp(128, 128);
    // The entry already has a 64 x 64 surface. It is filled again without resizing or scaling, so
    // the handle stays valid but only the first 4096 pixels of the big image are used.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, big.data());
    EXPECT_EQ(boundTexture(gl), first);
    EXPECT_EQ(gl.device.liveTextures(), 1);
    const auto* t = gl.device.texture(first);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 64);
    // Surface pixel 64 is the big image's 65th pixel: (64, 0).
    EXPECT_EQ(t->pixels[0][64], rampWord(64, 0));
    // 4095 = 31 x 128 + 127, so the last surface pixel is (127, 31) of the image.
    EXPECT_EQ(t->pixels[0][4095], rampWord(127, 31));
}

TEST(GLTexture, ASmallerImageIntoABiggerSurfaceIsNeverReadPastItsEnd) {
    RecordingGl gl;
    glBindTexture(GL_TEXTURE_2D, 1);
    auto big = ramp(64, 64);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, big.data()), 0);
    auto small = ramp(8, 8);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, small.data());
    const auto* t = gl.device.texture(boundTexture(gl));
    ASSERT_NE(t, nullptr);
    // The plain upload ignores the surface's row length: 9 = 1 x 8 + 1 is pixel (1, 1) of the
    // 8-wide image.
    EXPECT_EQ(t->pixels[0][9], rampWord(1, 1)) << "read in order";
    // The image has 64 pixels, so index 64 is the first one past its end and is filled with 0.
    EXPECT_EQ(t->pixels[0][64], 0u);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, small.data()), 0);
    t = gl.device.texture(boundTexture(gl));
    ASSERT_NE(t, nullptr);
    // An 8 x 8 image alone would get a single level; 3 is the count made for 64 x 64.
    EXPECT_EQ(t->levels, 3) << "the surface keeps its own levels";
    // Unlike the plain upload, the mipmap build matches rows and columns, so (1, 1) sits in the
    // second row of the 64-wide surface.
    EXPECT_EQ(t->pixels[0][64 + 1], rampWord(1, 1)) << "sampled by position";
    // Pixel (9, 0) lies right of the 8-wide image and gets 0.
    EXPECT_EQ(t->pixels[0][9], 0u);
    // Level 1 pixel (3, 2) reads (6, 4), twice its own position.
    EXPECT_EQ(t->pixels[1][2 * 32 + 3], rampWord(6, 4));
}

TEST(GLTexture, BindingAppliesTheEntrysMipFilterAndAddressMode) {
    RecordingGl gl;
    ErrorCapture capture;
    auto px = ramp(32, 32);
    glBindTexture(GL_TEXTURE_2D, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Clamping is stored with entry 1. Entry 2, bound next, must still show Wrap, and binding 1
    // again must bring Clamp back.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<float>(GL_CLAMP));
    pr::TextureHandle clamped = boundTexture(gl);
    glBindTexture(GL_TEXTURE_2D, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(gl.device.state().address, pr::Address::Wrap);
    EXPECT_EQ(gl.device.state().mipFilter, pr::MipFilter::None);
    glBindTexture(GL_TEXTURE_2D, 1);
    EXPECT_EQ(boundTexture(gl), clamped);
    EXPECT_EQ(gl.device.state().address, pr::Address::Clamp);
    EXPECT_EQ(gl.device.state().mipFilter, pr::MipFilter::Linear);
    // Both directions share one address mode, so repeating T also undoes the clamp set through S.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<float>(GL_REPEAT));
    EXPECT_EQ(gl.device.state().address, pr::Address::Wrap);

    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<float>(GL_NEAREST));
    EXPECT_EQ(gl.device.state().minFilter, pr::Filter::Point);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<float>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(gl.device.state().magFilter, pr::Filter::Linear) << "other values do nothing";
    // Past the last name, 1000: the earlier binding stays in place and no box appears.
    glBindTexture(GL_TEXTURE_2D, 2000);  // no entry carries it
    EXPECT_EQ(boundTexture(gl), clamped);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST(GLTexture, ParametersWithNothingBoundAreReportedButFiltersStillApply) {
    RecordingGl gl;
    ErrorCapture capture;
    glBindTexture(GL_TEXTURE_2D, 1);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(boundTexture(gl), 0u);
    // The filter goes to the device even though the missing binding is reported.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<float>(GL_NEAREST));
    EXPECT_EQ(gl.device.state().magFilter, pr::Filter::Point);
    // The address mode belongs to an entry, so with none bound the device keeps Wrap.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<float>(GL_CLAMP));
    EXPECT_EQ(gl.device.state().address, pr::Address::Wrap);
    glTexParameterf(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, static_cast<float>(GL_NEAREST));
    glBindTexture(GL_TEXTURE_1D, 1);
    // Four calls make five boxes, so one call can report more than once. The checks below index
    // the boxes in the order they appeared.
    ASSERT_EQ(capture.boxes().size(), 5u);
    EXPECT_EQ(capture.boxes()[0].header, "glTexParameterf()");
    EXPECT_EQ(capture.boxes()[0].message, "you must run blndtexture() before this command.");
    EXPECT_EQ(capture.boxes()[2].header, "glTexParameterf()");
    EXPECT_EQ(capture.boxes()[3].header, "glTexParameterf");
    EXPECT_EQ(capture.boxes()[4].header, "glBindTexture()");
}

TEST(GLTexture, TexImageReportsOddArgumentsButOnlyAFormatOtherThanRgbaStopsIt) {
    RecordingGl gl;
    ErrorCapture capture;
    glBindTexture(GL_TEXTURE_2D, 1);
    auto px = ramp(4, 4);
    // Level 1 and a component count of 3 do not stop the upload: a surface is still made.
    glTexImage2D(GL_TEXTURE_2D, 1, 3, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_NE(boundTexture(gl), 0u);
    // A name without a surface, so that the one made for name 1 cannot hide the refusal below.
    glBindTexture(GL_TEXTURE_2D, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(boundTexture(gl), 0u);
    EXPECT_EQ(capture.boxes().size(), 2u);
}

TEST(GLTexture, FailedCreationsAndUploadsLeaveTheEntryWithoutASurface) {
    RecordingGl gl;
    ErrorCapture capture;
    auto px = ramp(16, 16);
    glBindTexture(GL_TEXTURE_2D, 1);
    gl.device.failNextCreations(1);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(boundTexture(gl), 0u);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].header, "Error");
    EXPECT_EQ(capture.boxes()[0].message, "DirectDraw does not have enough memory to perform the operation.");

    // A 16-bit surface that cannot be made is silent for a plain upload, reported for mipmaps.
    gl.device.setSupportedFormats(false, true);
    // One failure for each of the two calls that follow: the first must add no box, the second
    // exactly one.
    gl.device.failNextCreations(2);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(capture.boxes().size(), 1u);
    // The result is still 0 although no surface was made: -1 is kept for refused arguments, so a
    // caller cannot detect a failed creation from it.
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, px.data()), 0);
    EXPECT_EQ(capture.boxes().size(), 2u);
    EXPECT_EQ(boundTexture(gl), 0u);
    // A mipmap chain whose lock fails leaves no surface either, and is no refusal.
    gl.device.setSupportedFormats(true, true);
    gl.device.failNextUploads(1);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, px.data()), 0);
    EXPECT_EQ(boundTexture(gl), 0u);
    EXPECT_EQ(gl.device.liveTextures(), 0);

    // Here the creation works and the upload fails, so the new surface has to be released again;
    // otherwise one live texture would remain.
    gl.device.failNextUploads(1);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(boundTexture(gl), 0u);
    EXPECT_EQ(gl.device.liveTextures(), 0);
    // With no failure armed the same call succeeds, which shows that the entry stays usable after
    // the failures above.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_NE(boundTexture(gl), 0u);
}

TEST(GLTexture, ReleasingTheDeviceReleasesEverySurface) {
    RecordingGl gl;
    auto px = ramp(16, 16);
    for (GLuint name = 1; name <= 3; ++name) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    EXPECT_EQ(gl.device.liveTextures(), 3);
    // The recording device object outlives this call, so its count of live textures can still be
    // read.
    releaseDevice(nullptr);
    EXPECT_EQ(gl.device.liveTextures(), 0);
}

TEST(GLTexture, UploadsWithNothingBoundDoNothing) {
    RecordingGl gl;
    auto px = ramp(16, 16);
    // No name has been bound since the device was made, so neither upload has an entry to give a
    // surface to.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(gl.device.liveTextures(), 0);
}
