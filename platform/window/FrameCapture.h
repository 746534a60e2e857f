#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Frame capture for test runs (QORV_CAPTURE=DIR, QORV_CAPTURE_EVERY=K, default 1): every
// K-th presented frame is written as DIR/frame-NNNNNN.png, numbered by presented frames
// from 1. A folder that cannot be made or written is reported once and capture stops;
// the run goes on.

// Reads the finished 640 x 480 target back: 8-bit RGB, top row first.
using FrameReadBack = std::function<bool(std::vector<uint8_t>& rgb, int& width, int& height)>;

// The render device calls this once per presented frame, before the next frame is drawn.
void notePresentedFrame(const FrameReadBack& readBack);

// Tests: capture into dir every k frames (an empty dir turns capture off) and restart the count.
void setFrameCapture(const std::string& dir, int every);

// 8-bit RGB rows, top first; false when the file cannot be written.
bool writePng(const std::string& path, const uint8_t* rgb, int width, int height);

}  // namespace platform
