#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::video {

// Decodes a video file (AVI and whatever else FFmpeg reads) frame by frame into RGB24.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool open(const std::string& file);
    int width() const;
    int height() const;
    double frameRate() const;  // frames per second, 0 when unknown

    // The next frame, tightly packed RGB24 rows of width() x height(), and its time in
    // seconds from the start; false at the end of the stream or on a decoding error.
    bool nextFrame(std::vector<uint8_t>& rgb, double& seconds);

    // The whole sound track as interleaved 16-bit stereo at 44100 Hz; empty when there is none.
    bool decodeAudio(std::vector<int16_t>& stereo);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::video
