/*
 * Turns counter ticks between calls into frame seconds held between 0 and maxFrameSeconds, and
 * counts frames for a rate. After clear, the next getFrameTime reads the frequency and takes a new
 * starting point.
 */
#include "world/TimeSync.h"

#include "engine/ClassTags.h"
#include "platform/base/Counter.h"

void TimeSync::clear() {
    started = 0;
    frameCount = 0;
    frequency = 0;
    lastCounter = 0;
    lastDelta = 0;
    ticksSinceRate = 0;
    framesPerSecond = 0.0f;
    frameSeconds = 0.0f;
    maxFrameSeconds = 0.0f;
}

float TimeSync::getFrameTime() {
    uint64_t counter = 0;
    if (!started) {
        const uint64_t rate = platform::counterFrequency();
        if (rate == 0 || rate > static_cast<uint64_t>(INT64_MAX) || !platform::readCounter(counter))
            timeSyncTag.errorTermination("invalid system time");
        frequency = static_cast<int64_t>(rate);
        lastCounter = static_cast<int64_t>(counter);
        // A limit set between clear and the first call is kept. With the default, a stall of 2
        // seconds is returned as about 0.067.
        if (!(maxFrameSeconds > 0.0f)) maxFrameSeconds = 1.0f / 15.0f;
        started = 1;
    }
    ++frameCount;
    if (!platform::readCounter(counter)) timeSyncTag.errorTermination("invalid system time");
    // Unsigned difference: a counter that wraps still gives the ticks between the reads.
    lastDelta = static_cast<int64_t>(counter - static_cast<uint64_t>(lastCounter));
    lastCounter = static_cast<int64_t>(counter);
    ticksSinceRate += lastDelta;
    // At 10,000,000 ticks per second, 60 frames in 10,100,000 ticks give about 59.4. The ticks are
    // summed before the clamp, so long frames lower the rate fully.
    if (ticksSinceRate > frequency) {
        framesPerSecond = ticksSinceRate > 0
                              ? static_cast<float>(static_cast<double>(frequency) * frameCount / ticksSinceRate)
                              : 0.0f;
        ticksSinceRate = 0;
        frameCount = 0;
    }
    frameSeconds = static_cast<float>(static_cast<double>(lastDelta) / static_cast<double>(frequency));
    if (frameSeconds > maxFrameSeconds) frameSeconds = maxFrameSeconds;
    if (frameSeconds < 0.0f) frameSeconds = 0.0f;  // a counter that stepped back
    return frameSeconds;
}
