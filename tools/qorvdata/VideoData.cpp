// The demo's ending video: a short procedural animation with a sound track.
#include <cmath>
#include <cstdio>

#include "Registry.h"
#include "Synth.h"
#include "platform/video/AviWriter.h"

namespace qorvdata {
namespace {

// Frames of the ending video; the tests count them in the decoded file.
constexpr int kEndingFrames = 45;

// A frame depends on its number and the picture size alone. t runs from 0 to 44/45, so at height
// 240 the ring's radius grows from 36 to about 95 pixels.
void paintEnding(int frame, uint8_t* rgb, int width, int height) {
    double t = frame / static_cast<double>(kEndingFrames);
    double cx = width / 2.0, cy = height / 2.0;
    double radius = height * (0.15 + 0.25 * t);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = x - cx, dy = y - cy;
            double d = std::sqrt(dx * dx + dy * dy);
            // Brightness is 1 on the ring itself and falls to about 0.37 six pixels to either
            // side.
            double ring = std::exp(-std::pow((d - radius) / 6.0, 2.0));
            double sky = static_cast<double>(y) / height;
            double angle = std::atan2(dy, dx) + t * 6.0;
            // Six bright spokes, turning as t is added to the angle. The factor must be whole, or
            // a seam would show where atan2 jumps from pi to -pi.
            double spoke = 0.5 + 0.5 * std::cos(angle * 6.0);
            uint8_t* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
            // The sum can pass 255, as in 20 + 60 * 0.8 + 200 = 268, and must be capped before the
            // cast to a byte.
            p[0] = static_cast<uint8_t>(std::fmin(255.0, 20 + 60 * sky + 200 * ring * spoke));
            p[1] = static_cast<uint8_t>(std::fmin(255.0, 10 + 30 * sky + 160 * ring));
            p[2] = static_cast<uint8_t>(std::fmin(255.0, 60 + 120 * (1 - sky) * (1 - t) + 80 * ring));
        }
    }
}

bool buildVideo(const GameContext& context) {
    platform::video::AviMovie movie;
    movie.width = 320;
    movie.height = 240;
    movie.framesPerSecond = 15;
    movie.frameCount = kEndingFrames;
    movie.audioRate = 22050;
    // 45 frames at 15 a second make 3 seconds, so sound and picture end together.
    double seconds = kEndingFrames / static_cast<double>(movie.framesPerSecond);
    movie.monoAudio = synth::sweep(synth::Wave::tone, 392, 196, seconds, movie.audioRate, 7);
    std::string dir = context.outDir + "/initdata";
    std::string error;
    if (!makeDirs(dir) || !platform::video::writeAvi(dir + "/battle.sra", movie, paintEnding, error)) {
        std::fprintf(stderr, "qorvdata: ending video: %s\n", error.c_str());
        return false;
    }
    return true;
}

QORVDATA_REGISTER(GameStep{22, "ending video", buildVideo});

}  // namespace
}  // namespace qorvdata
