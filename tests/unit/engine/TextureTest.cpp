/*
 * Checks how image sets load, cache, recolour and number their textures, using small generated
 * images and a device that records its calls. A test writes archives or loose files into a
 * temporary working directory, opens a set on them, asks for objects by name and then looks at
 * slots, upload counts, logged calls or pixels. An archive has to be written before its set is
 * initialised, because initBy opens it. Failures show up either as an id of -1 or as a Terminated
 * exception with a message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/BmpWriter.h"
#include "tools/qorvdata/PtxEncoder.h"
#include "tools/qorvdata/Registry.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Alpha is fixed at 255, so another alpha in a result has to come from an _ALPHA image.
std::vector<uint8_t> flat(int width, int height, Rgb c) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
    return rgba;
}

// EXPECT is used because ASSERT can't leave a function that returns a value; a failed encode is
// reported and the test goes on.
std::string ptx(int width, int height, Rgb c) {
    std::string out, error;
    auto pixels = flat(width, height, c);
    EXPECT_TRUE(qorvdata::encodePtx(pixels.data(), width, height, false, 100, out, error)) << error;
    return out;
}

// A game folder with the archive of one set (Data/ImageN.dat) in the working directory.
struct ArchiveFolder {
    // Declared before cd, which needs its path. Members are destroyed in reverse, so cd goes
    // first, while the directory object still exists.
    TempDir dir;
    ScopedChdir cd{dir.path()};
    // A failed ASSERT leaves just this helper, not the test that called it.
    void write(int index, const std::vector<qorvdata::ArchiveItem>& items) {
        ASSERT_TRUE(qorvdata::writeArchive(dir.file("Data/Image" + std::to_string(index) + ".dat"), items));
    }
};

// The size decides which archive is opened: 64x64 reads Data/Image0.dat and 128x128 reads
// Data/Image3.dat. That file has to be written first.
std::unique_ptr<Texture> archiveSet(int slots, int width = 64, int height = 64, int mipmap = 0) {
    auto set = std::make_unique<Texture>();
    set->initBy(".", slots, textureSourceArchive, width, height, 1, mipmap);
    return set;
}

// The pixels of the device texture that the last bind made current, as 0xAARRGGBB.
std::vector<uint32_t> boundPixels(const platform::render::RecordingDevice& device) {
    // Searched from the end because the newest bind counts. Cutting the eight characters of
    // "texture " leaves the number, so "texture 12" gives 12.
    for (auto it = device.calls().rbegin(); it != device.calls().rend(); ++it)
        if (it->rfind("texture ", 0) == 0) {
            auto* t = device.texture(static_cast<uint32_t>(std::stoul(it->substr(8))));
            return t ? t->pixels[0] : std::vector<uint32_t>{};
        }
    return {};
}

// The first three values recolour zone 1 and the last three zone 2, with hue in degrees and
// saturation as a fraction.
int getId(Texture& set, const char* name, int flags = 0, float h1 = 0, float s1 = 0, float v1 = 0, float h2 = 0,
          float s2 = 0, float v2 = 0) {
    return set.getIdBy(name, flags, h1, s1, v1, h2, s2, v2);
}

}  // namespace

TEST(Texture, SlotsAreReusedLeastRecentlyUsedFirst) {
    RecordingGl gl;
    ArchiveFolder folder;
    std::vector<qorvdata::ArchiveItem> items;
    const std::string image = ptx(64, 64, {10, 20, 30});
    // One image more than the set has slots. They are stored in upper case and asked for in lower
    // case, so the lookup has to ignore case.
    for (int i = 0; i < 41; ++i) items.push_back({"T" + std::to_string(100 + i), image});
    folder.write(0, items);
    auto set = archiveSet(40);

    // The first 39 objects load as they are made, into slots 0, 39, 38, ...
    for (int i = 0; i < 41; ++i) ASSERT_EQ(getId(*set, ("t" + std::to_string(100 + i)).c_str()), i);
    EXPECT_EQ(set->getUploadCount(), 39);
    EXPECT_EQ(set->getObjectBy(0)->slotIndex, 0);
    EXPECT_EQ(set->getObjectBy(1)->slotIndex, 39);
    EXPECT_EQ(set->getObjectBy(2)->slotIndex, 38);
    // After the first object, object i sits in slot 40 - i. Slot 1 stays free, since loading at
    // creation stops at 39 objects; later ones get an id but no slot until they are bound.
    EXPECT_EQ(set->getObjectBy(38)->slotIndex, 2);
    EXPECT_EQ(set->getObjectBy(39)->slotIndex, -1);

    // Bound in turn: the resident ones only become the most recent, the 40th takes slot 1 and
    // the 41st reuses slot 0, which the first object gives up.
    gl.device.forget();
    // Ascending order leaves object 0 least recently used and object 1 next, which the evictions
    // below depend on.
    for (int i = 0; i < 39; ++i) set->bind(i);
    for (const auto& call : gl.device.calls()) EXPECT_EQ(call.rfind("uploadLevel", 0), std::string::npos) << call;
    set->bind(39);
    EXPECT_EQ(set->getObjectBy(39)->slotIndex, 1);
    EXPECT_EQ(set->getObjectBy(0)->slotIndex, -1);
    set->bind(40);
    EXPECT_EQ(set->getObjectBy(40)->slotIndex, 0);
    EXPECT_EQ(set->getUploadCount(), 41);
    // The first object comes back into the next slot in line and is loaded again.
    set->bind(0);
    // Slot 39 belonged to object 1, by now the least recently used.
    EXPECT_EQ(set->getObjectBy(0)->slotIndex, 39);
    EXPECT_EQ(set->getObjectBy(1)->slotIndex, -1);
    EXPECT_EQ(set->getUploadCount(), 42);
}

TEST(Texture, ImagesAreShownAsUploaded) {
    RecordingGl gl;
    ArchiveFolder folder;
    // The recolour mask and the alpha image are found by the image's name plus _COLOR and _ALPHA.
    folder.write(3, {{"Wall", ptx(128, 128, {100, 100, 100})},
                     {"WALL_ALPHA", ptx(128, 128, {60, 60, 60})},
                     {"Wall_COLOR", ptx(128, 128, {0, 255, 0})}});
    auto set = std::make_unique<Texture>();
    set->initBy(nullptr, 40, textureSourceArchive, 128, 128, 0, 1);

    // Two objects of one image, each with its own recolour and its own slot.
    int plain = getId(*set, "wall*7");
    int painted = getId(*set, "WALL*8", textureFlagRecolour | textureFlagClamp, 0, 0, 0, 120, 0.5f, 0);
    ASSERT_EQ(plain, 0);
    ASSERT_EQ(painted, 1);
    EXPECT_STREQ(set->getObjectBy(painted)->name, "WALL*8");
    EXPECT_NE(set->getObjectBy(plain)->slotIndex, set->getObjectBy(painted)->slotIndex);

    gl.device.forget();
    set->bind(plain);
    set->bind(painted);  // resident: only made current
    auto pixels = boundPixels(gl.device);
    ASSERT_EQ(pixels.size(), 128u * 128u);
    // Alpha from the grey of the _ALPHA image; the green mask picks zone 2: hue 120 with half
    // saturation on grey 100 gives (50, 100, 50).
    EXPECT_EQ(pixels[0] >> 24, 60u);
    EXPECT_NEAR(static_cast<int>(pixels[0] >> 16 & 0xFF), 50, 1);
    EXPECT_NEAR(static_cast<int>(pixels[0] >> 8 & 0xFF), 100, 1);

    // Mipmapped upload with clamped coordinates for the clamp flag.
    gl.device.forget();
    // Binding a resident object uploads nothing, so the reload mark is needed to get the upload
    // and its sampler settings into the cleared log.
    set->markReloadBy(painted);
    set->bind(painted);
    const auto& calls = gl.device.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "address Clamp"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "magFilter Point"), calls.end());
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("uploadLevel", 0) == 0; }),
        4);  // 128, 64, 32 and 16 pixels
}

TEST(Texture, AskingAgainReloadsOnlyForOtherZones) {
    RecordingGl gl;
    ArchiveFolder folder;
    folder.write(0, {{"HULL", ptx(64, 64, {90, 90, 90})}});
    auto set = archiveSet(40);
    int id = getId(*set, "hull", textureFlagRecolour, 30, 0.2f, 0);
    ASSERT_EQ(id, 0);
    EXPECT_EQ(getId(*set, "HULL", textureFlagRecolour, 30, 0.2f, 0), id);
    EXPECT_EQ(set->getObjectBy(id)->reload, 0);
    // One degree of hue is enough to mark the object. The id stays the same, and the second upload
    // waits for the next bind, which clears the mark.
    EXPECT_EQ(getId(*set, "HULL", textureFlagRecolour, 31, 0.2f, 0), id);
    EXPECT_EQ(set->getObjectBy(id)->reload, 1);
    set->bind(id);
    EXPECT_EQ(set->getObjectBy(id)->reload, 0);
    EXPECT_EQ(set->getUploadCount(), 2);
}

// The object's name decides, "*" suffix and all: a mesh's suffixed copy of a scrolling image
// stands still, and a suffix that ends like a scrolling name scrolls a still image.
TEST(Texture, ScrollKindFromTheObjectName) {
    RecordingGl gl;
    ArchiveFolder folder;
    const std::string image = ptx(64, 64, {1, 2, 3});
    // _ANI and _ANI0 both give 1, and _ANI1 to _ANI3 give the digit plus one. _ANI4 and _ANIM give
    // 0.
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"A_ANI", 1},  {"B_ANI0", 1}, {"C_ANI1", 2},   {"D_ANI2", 3}, {"E_ANI3", 4},
                 {"F_ANI4", 0}, {"G_ANIM", 0}, {"H_ANI2*7", 0}, {"I*P_ANI1", 2},
                 {"PLAIN", 0}};
    std::vector<qorvdata::ArchiveItem> items;
    for (const auto& c : cases) {
        std::string n = c.name;
        // H_ANI2*7 is stored as H_ANI2 and I*P_ANI1 as I. Without a *, find returns npos and
        // substr keeps the whole name.
        items.push_back({n.substr(0, n.find('*')), image});
    }
    folder.write(0, items);
    auto set = archiveSet(40);
    for (const auto& c : cases) {
        int id = getId(*set, c.name);
        ASSERT_GE(id, 0) << c.name;
        EXPECT_EQ(set->getObjectBy(id)->scrollKind, c.kind) << c.name;
    }
}

TEST(Texture, SetFailures) {
    RecordingGl gl;
    ArchiveFolder folder;
    folder.write(0, {{"SMALL", ptx(128, 64, {1, 2, 3})}});
    ErrorCapture capture;
    auto set = archiveSet(40);
    EXPECT_EQ(getId(*set, "missing"), -1);
    EXPECT_EQ(getId(*set, ""), -1);
    // Caught by hand because both the message and the header of the exception are checked. FAIL is
    // reached if getId returns.
    try {
        getId(*set, "small");
        FAIL() << "no termination";
    } catch (const Terminated& t) {
        EXPECT_EQ(t.message, "mismatching image size(64x64/128x64)-bindBy()");
        EXPECT_NE(t.header.find("class Texture"), std::string::npos);
    }
    // A second initBy on the same set terminates. The newest report is the last one, so each
    // message check follows its own throw.
    EXPECT_THROW(set->initBy(".", 40, textureSourceArchive, 64, 64, 0, 0), Terminated);
    EXPECT_EQ(capture.reports().back().message, "duplicate initialization - init()");

    Texture noArchive;
    // The folder holds Image0.dat but not the Image3.dat that a 128x128 set needs.
    EXPECT_THROW(noArchive.initBy(".", 40, textureSourceArchive, 128, 128, 0, 0), Terminated);
    EXPECT_EQ(capture.reports().back().message, "can't open file(Data\\Image3.dat) - initBy()");
}

TEST(Texture, ObjectBufferOverflowTerminates) {
    RecordingGl gl;
    ArchiveFolder folder;
    const std::string image = ptx(64, 64, {5, 5, 5});
    std::vector<qorvdata::ArchiveItem> items = {{"ONE", image}};
    folder.write(0, items);
    auto set = archiveSet(4);
    // Each suffix makes a new object of the same image, with ids 0 to 511. Four slots are enough,
    // because objects without a slot still get an id.
    for (int i = 0; i < textureObjectCapacity; ++i) ASSERT_EQ(getId(*set, ("one*" + std::to_string(i)).c_str()), i);
    ErrorCapture capture;
    EXPECT_THROW(getId(*set, "one*x"), Terminated);
    EXPECT_EQ(capture.reports().back().message, "[64x64] object buffer overflow(512) - getIdBy()");
}

TEST(Texture, BmpFilesAndRecolourZones) {
    RecordingGl gl;
    TempDir dir;
    ScopedChdir cd(dir.path());
    const int w = 64, h = 64;
    auto grey = flat(w, h, {127, 127, 127});
    // The mask: left half red (zone 1), right half green (zone 2), bottom row blue (no zone); row 10
    // has red 199, not enough for zone 1, and full green.
    std::vector<uint8_t> mask;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The conditions are tried in order, so the bottom row and row 10 override the two
            // halves.
            Rgb c = y == h - 1  ? Rgb{0, 0, 255}
                    : y == 10   ? Rgb{199, 255, 0}
                    : x < w / 2 ? Rgb{255, 0, 0}
                                : Rgb{0, 255, 0};
            mask.insert(mask.end(), {c.r, c.g, c.b, 255});
        }
    // The channels differ to show that alpha is their mean: (30 + 60 + 90) / 3 = 60.
    auto alpha = flat(w, h, {30, 60, 90});
    ASSERT_TRUE(qorvdata::writeFile("Skin/Plain.bmp", qorvdata::encodeBmp(grey.data(), w, h, 4)));
    ASSERT_TRUE(qorvdata::writeFile("Skin/Masked.bmp", qorvdata::encodeBmp(grey.data(), w, h, 4)));
    ASSERT_TRUE(qorvdata::writeFile("Skin/Masked_COLOR.bmp", qorvdata::encodeBmp(mask.data(), w, h, 4)));
    ASSERT_TRUE(qorvdata::writeFile("Skin/Masked_ALPHA.bmp", qorvdata::encodeBmp(alpha.data(), w, h, 4)));
    ASSERT_TRUE(qorvdata::writeFile("Skin/Wide.bmp", qorvdata::encodeBmp(flat(128, 64, {0, 0, 0}).data(), 128, 64, 4)));

    Texture set;
    set.initBy("skin", 40, textureSourceBmp, w, h, 0, 0);
    // A loose file of the wrong size gives -1, while a wrong size in an archive terminates.
    EXPECT_EQ(getId(set, "wide"), -1);  // another size
    auto pixel = [&](const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y * w + x)]; };

    // Without a mask the whole image takes zone 1.
    int plain = getId(set, "plain", textureFlagRecolour, 120, 0.5f, 0, 240, 0.5f, 0);
    ASSERT_GE(plain, 0);
    set.bind(plain);
    auto p = boundPixels(gl.device);
    ASSERT_EQ(p.size(), static_cast<size_t>(w * h));
    // Half saturation takes 127 to 63.5, cut to 63 or 0x3F, while green stays at 127 or 0x7F.
    EXPECT_EQ(pixel(p, 0, 0), 0xFF3F7F3Fu);  // (63, 127, 63)
    EXPECT_EQ(pixel(p, 63, 63), 0xFF3F7F3Fu);

    int masked = getId(set, "masked", textureFlagRecolour, 120, 0.5f, 0, 240, 0.5f, 0);
    set.bind(masked);
    p = boundPixels(gl.device);
    const uint32_t alphaByte = (30 + 60 + 90) / 3;
    EXPECT_EQ(pixel(p, 5, 5), alphaByte << 24 | 0x3F7F3Fu);    // zone 1: green hue
    EXPECT_EQ(pixel(p, 40, 5), alphaByte << 24 | 0x3F3F7Fu);   // zone 2: blue hue
    EXPECT_EQ(pixel(p, 40, 63), alphaByte << 24 | 0x7F7F7Fu);  // no zone
    EXPECT_EQ(pixel(p, 5, 10), alphaByte << 24 | 0x3F3F7Fu);   // zone 2

    // Without the recolour flag the image stays as it is.
    int unpainted = getId(set, "masked*raw");
    set.bind(unpainted);
    EXPECT_EQ(pixel(boundPixels(gl.device), 5, 5), alphaByte << 24 | 0x7F7F7Fu);
}

TEST(Texture, RawFilesAreCheckedByTheirHeader) {
    RecordingGl gl;
    TempDir dir;
    ScopedChdir cd(dir.path());
    // The .RAW files hold PTX bytes, and their header gives the size that is compared with the
    // set's.
    ASSERT_TRUE(qorvdata::writeFile("Pic.RAW", ptx(64, 64, {128, 128, 128})));
    ASSERT_TRUE(qorvdata::writeFile("pic_alpha.raw", ptx(64, 64, {200, 200, 200})));
    ASSERT_TRUE(qorvdata::writeFile("Big.RAW", ptx(128, 64, {128, 128, 128})));
    Texture set;
    set.initBy(".", 40, textureSourceRaw, 64, 64, 1, 0);
    EXPECT_EQ(getId(set, "big"), -1);
    int id = getId(set, "pic");
    // The failed lookup of "big" used up no id.
    ASSERT_EQ(id, 0);
    // No bind is needed here, since loading at creation has already made the texture current.
    // Alpha 200 is 0xC8 and grey 128 is 0x80.
    EXPECT_EQ(boundPixels(gl.device)[0], 0xC8808080u);
}

TEST(TextureManager, NamesToIdsAcrossTheSets) {
    RecordingGl gl;
    ArchiveFolder folder;
    // The position in this table is both the archive number and the set's place in the manager.
    const int sizes[6][2] = {{64, 64}, {128, 64}, {256, 64}, {128, 128}, {256, 128}, {256, 256}};
    for (int s = 0; s < 6; ++s) {
        std::vector<qorvdata::ArchiveItem> items;
        if (s == 3) items = {{"A", ptx(128, 128, {1, 1, 1})}, {"ONLY3", ptx(128, 128, {2, 2, 2})}};
        if (s == 5) items = {{"ONLY3", ptx(256, 256, {3, 3, 3})}};
        folder.write(s, items);
    }
    // The manager hands back these same pointers, so the sets are declared before it and outlive
    // it.
    std::vector<std::unique_ptr<Texture>> sets;
    for (const auto& size : sizes) sets.push_back(archiveSet(40, size[0], size[1]));
    TextureManager manager;
    manager.initBy(sets[0].get(), sets[1].get(), sets[2].get(), sets[3].get(), sets[4].get(), sets[5].get());

    // An id is the set's place times 512 plus the object's number in that set. ONLY3 is in sets 3
    // and 5 and set 3 answers, giving 1536; "a" is the second object there and gets 1537.
    EXPECT_EQ(manager.getIdBy("only3", 0, 0, 0, 0, 0, 0, 0), 3 * 512 + 0);
    EXPECT_EQ(manager.getIdBy("a", 0, 0, 0, 0, 0, 0, 0), 3 * 512 + 1);
    EXPECT_EQ(manager.getSetBy(3 * 512 + 1), sets[3].get());
    EXPECT_EQ(manager.getSetBy(-1), nullptr);

    ErrorCapture capture;
    EXPECT_THROW(manager.getIdBy("nowhere", 0, 0, 0, 0, 0, 0, 0), Terminated);
    EXPECT_EQ(capture.reports().back().message, "can't find texture object (nowhere) - getIdBy()");
    EXPECT_NE(capture.reports().back().header.find("class TextureManager"), std::string::npos);

    TextureManager wrong;
    // The fourth place wants a 128x128 set and is given the 256x256 one; the null sets before it
    // don't terminate.
    EXPECT_THROW(wrong.initBy(nullptr, nullptr, nullptr, sets[5].get(), nullptr, nullptr), Terminated);
    EXPECT_EQ(capture.reports().back().message, "texture image size mismatch (128x128 != 256x256) - initBy()");
}
