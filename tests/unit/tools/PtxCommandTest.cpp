/*
 * Runs the ptx command of the qorvdata tool on BMP files it makes itself, then decodes the written
 * picture with the engine's own decoder to see that colour and alpha come back. The same helper
 * then feeds it inputs it must refuse. Its files live in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/PtxDecoder.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/BmpWriter.h"
#include "tools/qorvdata/Registry.h"

namespace {

int runPtx(const std::vector<std::string>& args) {
    for (const auto& c : qorvdata::commands())
        if (std::strcmp(c.name, "ptx") == 0) return c.run(args);
    ADD_FAILURE() << "no ptx command";
    return -1;
}

// One grey for the whole picture, so a test can name a pixel's expected value whatever the row or
// channel order.
std::string bmp(int width, int height, uint8_t grey) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3), grey);
    return qorvdata::encodeBmp(rgb.data(), width, height, 3);
}

}  // namespace

TEST(PtxCommand, CodesABmpWithAnOptionalAlphaPicture) {
    TempDir dir;
    ASSERT_TRUE(qorvdata::writeFile(dir.file("in.bmp"), bmp(16, 8, 200)));
    ASSERT_TRUE(qorvdata::writeFile(dir.file("alpha.bmp"), bmp(16, 8, 60)));
    ASSERT_TRUE(qorvdata::writeFile(dir.file("odd.bmp"), bmp(12, 8, 0)));
    ASSERT_EQ(runPtx({dir.file("in.bmp"), dir.file("out.raw"), "100", dir.file("alpha.bmp")}), 0);

    std::string file;
    ASSERT_TRUE(qorvdata::readFile(dir.file("out.raw"), file));
    std::vector<uint8_t> pixels(ptxMaxImageBytes);
    int kind, width, height;
    ASSERT_EQ(decodePtxBy(reinterpret_cast<const uint8_t*>(file.data()), file.size(), pixels.data(), pixels.size(),
                          &kind, &width, &height),
              nullptr);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    // Four bytes a pixel: byte 0 is the first pixel's grey from in.bmp, byte 3 its alpha from
    // alpha.bmp.
    EXPECT_EQ(pixels[0], 200);
    EXPECT_EQ(pixels[3], 60);

    // A width that is no multiple of 8, a size mismatch and a missing file fail.
    EXPECT_NE(runPtx({dir.file("odd.bmp"), dir.file("x.raw")}), 0);
    EXPECT_NE(runPtx({dir.file("in.bmp"), dir.file("x.raw"), "100", dir.file("odd.bmp")}), 0);
    EXPECT_NE(runPtx({dir.file("none.bmp"), dir.file("x.raw")}), 0);
}
