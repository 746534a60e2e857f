/*
 * Tests the generated textures and the pen's font sheet at pixel level. Textures go in through
 * addDemoTexture, come out as archive items by size, and are decoded again to compare colours.
 * Registered textures stay for later calls, so the tests use separate names and one relies on an
 * earlier entry to provoke a clash. The font sheet is checked against the rectangles the pen
 * itself uses to cut glyphs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Pen.h"
#include "engine/PtxDecoder.h"
#include "tools/qorvdata/DemoTextures.h"
#include "tools/qorvdata/PenFontSheet.h"

namespace {

std::vector<uint8_t> decodeItem(const qorvdata::ArchiveItem& item) {
    // Sized for the largest image, so the result is usually longer than the pixels decoded. They
    // are packed three bytes each from the start.
    std::vector<uint8_t> pixels(ptxMaxImageBytes);
    int kind, width, height;
    const char* error = decodePtxBy(reinterpret_cast<const uint8_t*>(item.bytes.data()), item.bytes.size(),
                                    pixels.data(), pixels.size(), &kind, &width, &height);
    EXPECT_EQ(error, nullptr) << item.name;
    EXPECT_EQ(kind, 2) << item.name;
    return pixels;
}

}  // namespace

TEST(DemoTextures, PackedWithCompanionsInTheArchiveOfTheirSize) {
    qorvdata::DemoTexture texture;
    texture.name = "Test/Packed";
    texture.width = 128;
    texture.height = 64;
    texture.withAlpha = true;
    // The alpha is 40 in the left half and 220 in the right, and the mask is plain red, so each
    // companion image has values that cannot be mistaken for another's.
    for (int i = 0; i < 128 * 64; ++i) {
        texture.rgba.insert(texture.rgba.end(), {200, 100, 50, static_cast<uint8_t>(i % 128 < 64 ? 40 : 220)});
        texture.colorMask.insert(texture.colorMask.end(), {255, 0, 0, 255});
    }
    std::string error;
    ASSERT_TRUE(qorvdata::addDemoTexture(texture, error)) << error;

    std::vector<qorvdata::ArchiveItem> items;
    ASSERT_TRUE(qorvdata::buildTextureArchiveItems(1, items, error)) << error;
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.name);
    // The whole list is compared, so another texture registered earlier for this archive would
    // make the check fail.
    EXPECT_EQ(names, (std::vector<std::string>{"Test/Packed", "Test/Packed_ALPHA", "Test/Packed_COLOR"}));
    ASSERT_EQ(items.size(), 3u);

    auto image = decodeItem(items[0]), alpha = decodeItem(items[1]), mask = decodeItem(items[2]);
    struct Probe {
        int x, y, red, alphaGrey;
    } probes[] = {{10, 10, 200, 40}, {100, 50, 200, 220}};
    for (const auto& p : probes) {
        // Three bytes a pixel, row by row: the probe at 100,50 reads from (50 * 128 + 100) * 3 =
        // 19500. The tolerance of 3 leaves room for small losses in packing.
        size_t at = static_cast<size_t>(p.y * 128 + p.x) * 3;
        EXPECT_NEAR(image[at], p.red, 3);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(alpha[at + static_cast<size_t>(k)], p.alphaGrey, 3);
        EXPECT_GT(mask[at], 250);
    }
    // Other sizes' archives do not hold it.
    ASSERT_TRUE(qorvdata::buildTextureArchiveItems(0, items, error));
    // rfind from position 0 returns 0 only when the name begins with the prefix. The list is
    // reused, so this also needs the builder to replace the old items and not add to them.
    for (const auto& item : items) EXPECT_NE(item.name.rfind("Test/Packed", 0), 0u);
}

TEST(DemoTextures, RefusesWhatNoSetCanHold) {
    auto make = [](const char* name, int width, int height, size_t bytes) {
        qorvdata::DemoTexture t;
        t.name = name;
        t.width = width;
        t.height = height;
        t.rgba.assign(bytes, 0);
        return t;
    };
    std::string error;
    // This one must succeed, as the last case below depends on its name being taken.
    ASSERT_TRUE(qorvdata::addDemoTexture(make("Test/Once", 64, 64, 64 * 64 * 4), error)) << error;
    struct Case {
        const char* what;
        qorvdata::DemoTexture texture;
    } cases[] = {
        {"no set of that size", make("Test/Odd", 64, 128, 64 * 128 * 4)},
        {"pixels missing", make("Test/Short", 64, 64, 64 * 64 * 4 - 4)},
        {"the same name in another spelling", make("TEST\\once", 64, 64, 64 * 64 * 4)},
    };
    for (auto& c : cases) {
        // Emptied so that a message left by the previous case cannot pass for this one.
        error.clear();
        EXPECT_FALSE(qorvdata::addDemoTexture(c.texture, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(PenFontSheet, InkOnlyInsideTheCellsThePenCuts) {
    std::vector<unsigned char> rgba;
    std::string error;
    ASSERT_TRUE(qorvdata::renderPenFontSheet(rgba, error)) << error;
    ASSERT_EQ(rgba.size(), 256u * 256u * 4u);

    // -1 marks a pixel outside every cell. Each cell then writes its index over its rectangle,
    // with the right and bottom edges left out.
    std::vector<int> owner(256 * 256, -1);  // which cell a pixel belongs to
    std::vector<PenGlyphRect> cells;
    // Large and small cells alternate, so the code n places after the first has its large cell at
    // 2n and its small one at 2n + 1; the digit cells follow all of these.
    for (int code = penFirstCode; code < penFirstCode + penGlyphCount; ++code) {
        cells.push_back(penGlyphRectOf(1, code));
        cells.push_back(penGlyphRectOf(0, code));
    }
    for (int digit = 0; digit <= penMinusDigit; ++digit) cells.push_back(penDigitRectOf(digit));
    for (size_t i = 0; i < cells.size(); ++i)
        for (int y = cells[i].top; y < cells[i].bottom; ++y)
            for (int x = cells[i].left; x < cells[i].right; ++x) owner[static_cast<size_t>(y * 256 + x)] = int(i);

    std::vector<int> ink(cells.size(), 0);
    // A pixel with any alpha at all counts as ink and must belong to a cell; otherwise the pen
    // would cut it off or show it with a neighbour.
    for (int p = 0; p < 256 * 256; ++p) {
        EXPECT_EQ(rgba[static_cast<size_t>(p) * 4], 255);  // white; the alpha is the glyph
        if (rgba[static_cast<size_t>(p) * 4 + 3] == 0) continue;
        ASSERT_GE(owner[static_cast<size_t>(p)], 0) << "ink outside every cell at " << p % 256 << "," << p / 256;
        ++ink[static_cast<size_t>(owner[static_cast<size_t>(p)])];
    }
    // Every visible character and every digit has ink; space and codes 127 on have none.
    for (int code = penFirstCode; code < penFirstCode + penGlyphCount; ++code) {
        bool visible = code > ' ' && code < 127;
        // The large cell's index in the order built above; the small one is next to it.
        size_t index = static_cast<size_t>(code - penFirstCode) * 2;
        EXPECT_EQ(ink[index] > 0, visible) << "large " << code;
        EXPECT_EQ(ink[index + 1] > 0, visible) << "small " << code;
    }
    for (int digit = 0; digit <= penMinusDigit; ++digit)
        EXPECT_GT(ink[static_cast<size_t>(penGlyphCount * 2 + digit)], 20) << "digit " << digit;
}
