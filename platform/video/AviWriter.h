#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::video {

// Writes an AVI file: MPEG-4 video of the frames draw() paints (RGB24 rows) and, when
// given, a 16-bit mono PCM sound track.
struct AviMovie {
    int width = 320;
    int height = 240;
    int framesPerSecond = 15;
    int frameCount = 0;
    std::vector<int16_t> monoAudio;
    int audioRate = 22050;
};
using FramePainter = std::function<void(int frame, uint8_t* rgb, int width, int height)>;

bool writeAvi(const std::string& file, const AviMovie& movie, const FramePainter& draw, std::string& error);

}  // namespace platform::video
