// qorvdata ptx: codes a 24-bit BMP (and optionally a grey alpha BMP) as a PTX image, the
// format of texture archives' items and of .RAW texture files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PtxEncoder.h"
#include "Registry.h"
#include "engine/BMPRGBFile.h"

namespace qorvdata {
namespace {

// Reads a whole BMP into four bytes per pixel, printing the reason itself on failure so that
// callers need only return.
bool readBmp(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
    BMPRGBFile bmp;
    if (!bmp.openBy(path.c_str())) {
        std::fprintf(stderr, "qorvdata: %s is not a readable 24-bit BMP\n", path.c_str());
        return false;
    }
    width = bmp.getWidth();
    height = bmp.getHeight();
    // The size is checked before the buffer is allocated, which bounds it to 65536 pixels.
    if (width > _SIZE_OF_ROW_BUFFER || static_cast<long>(width) * height > 65536) {
        std::fprintf(stderr, "qorvdata: %s is %dx%d, larger than an image can be\n", path.c_str(), width, height);
        return false;
    }
    rgba.assign(static_cast<size_t>(width * height * 4), 0);
    bmp.copyTo(rgba.data(), width, height, 4, 0, 0, 0, 0, width, height, 0);
    return true;
}

int ptxCommand(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "usage: qorvdata ptx IN.bmp OUT [QUALITY] [ALPHA.bmp]\n");
        return 2;
    }
    // Text that is not a number becomes 0, which encodePtx refuses as out of range. An alpha
    // picture is the fourth argument, so it needs an explicit quality before it.
    int quality = args.size() >= 3 ? std::atoi(args[2].c_str()) : 100;
    std::vector<uint8_t> rgba, alpha;
    int width = 0, height = 0, alphaWidth = 0, alphaHeight = 0;
    if (!readBmp(args[0], rgba, width, height)) return 1;
    bool withAlpha = args.size() == 4;
    if (withAlpha) {
        if (!readBmp(args[3], alpha, alphaWidth, alphaHeight)) return 1;
        // The loop below uses one index for both buffers, so their sizes must agree.
        if (alphaWidth != width || alphaHeight != height) {
            std::fprintf(stderr, "qorvdata: %s is not the size of %s\n", args[3].c_str(), args[0].c_str());
            return 1;
        }
        // The mean of the three channels serves as alpha: a grey pixel keeps its level, and 10,
        // 20, 33 gives 21.
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i + 3] = static_cast<uint8_t>((alpha[i] + alpha[i + 1] + alpha[i + 2]) / 3);
    }
    std::string file, error;
    // The quality is used exactly as given: planes that come out too large are an error here, with
    // no retry at a lower one.
    if (!encodePtx(rgba.data(), width, height, withAlpha, quality, file, error)) {
        std::fprintf(stderr, "qorvdata: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    return writeFile(args[1], file) ? 0 : 1;
}

}  // namespace

QORVDATA_REGISTER(Command{"ptx", "IN.bmp OUT [QUALITY] [ALPHA.bmp]   code a BMP as a PTX image", ptxCommand});

}  // namespace qorvdata
