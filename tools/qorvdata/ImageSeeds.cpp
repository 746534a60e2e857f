// Seed corpora of the image readers' fuzz targets.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "PtxEncoder.h"
#include "Registry.h"

namespace qorvdata {
namespace {

// Pixels are computed from x and y alone, so a given size gives the same image on each run. Each
// channel has its own pattern, which makes swapped channels or rows visible.
std::vector<uint8_t> seedImage(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            // The cast keeps the low eight bits, so the ramp wraps: x = 37 gives 259, stored as 3.
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 5);
            // The wave stays between 28 and 228. It must fit a byte, because converting an
            // out-of-range double to uint8_t is undefined.
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) * 0.3));
            // Alpha takes 16 levels in a block pattern: x = 3, y = 5 gives 6 * 16 = 96.
            p[3] = static_cast<uint8_t>((x ^ y) * 16);
        }
    return rgba;
}

bool bmpSeeds(const std::string& dir) {
    // The sizes run from a single pixel to wide, flat images, and the file names carry them, so a
    // repeated pair would overwrite its file.
    const int sizes[][2] = {{1, 1}, {30, 5}, {8, 8}, {64, 64}, {70, 3}};
    for (const auto& s : sizes) {
        auto image = seedImage(s[0], s[1]);
        std::string name = dir + "/" + std::to_string(s[0]) + "x" + std::to_string(s[1]) + ".bmp";
        if (!writeFile(name, encodeBmp(image.data(), s[0], s[1], 4))) return false;
    }
    return true;
}

bool ptxSeeds(const std::string& dir) {
    struct Seed {
        int width, height;
        bool alpha;
        int quality;
    } seeds[] = {{8, 8, false, 100}, {16, 16, true, 100}, {64, 64, true, 50}, {128, 64, false, 400}, {24, 8, false, 7}};
    // The name records the settings, such as 16x16aq100.ptx for an image with alpha at quality
    // 100, so seeds that differ in a setting get separate files. The first failure ends the run
    // and leaves the earlier files in place.
    for (const auto& s : seeds) {
        auto image = seedImage(s.width, s.height);
        std::string file, error;
        if (!encodePtx(image.data(), s.width, s.height, s.alpha, s.quality, file, error)) {
            std::fprintf(stderr, "qorvdata: %s\n", error.c_str());
            return false;
        }
        std::string name = dir + "/" + std::to_string(s.width) + "x" + std::to_string(s.height) + (s.alpha ? "a" : "") +
                           "q" + std::to_string(s.quality) + ".ptx";
        if (!writeFile(name, file)) return false;
    }
    return true;
}

}  // namespace

QORVDATA_REGISTER(SeedMaker{"bmp", bmpSeeds});
QORVDATA_REGISTER(SeedMaker{"ptx", ptxSeeds});

}  // namespace qorvdata
