#pragma once
#include <cstdint>

// The frame timer on the high-resolution counter: seconds since the previous call, clamped,
// and a frames-per-second figure refreshed about once a second.
class TimeSync {
public:
    TimeSync() { clear(); }
    virtual ~TimeSync() = default;

    void clear();
    // The first call starts the counter and returns practically 0.
    float getFrameTime();

    int32_t started;
    uint32_t frameCount;
    int64_t frequency;
    int64_t lastCounter;
    int64_t lastDelta;
    int64_t ticksSinceRate;
    float framesPerSecond;
    float frameSeconds;
    float maxFrameSeconds;
};
