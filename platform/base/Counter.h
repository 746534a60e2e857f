#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// The high-resolution counter: CLOCK_MONOTONIC in nanoseconds.
// With QORV_FRAME_TIME=S in the environment the counter is fixed instead: it moves by
// exactly S seconds per main-loop pass (advanceFrame) and by explicit waits, so runs repeat.
uint64_t counterFrequency();
bool readCounter(uint64_t& value);

bool counterIsFixed();
void advanceFrame();                       // one main-loop pass
uint64_t framePassCount();                 // the passes so far (work capped per pass)
void advanceFixedCounter(double seconds);  // a wait under the fixed counter

// Tests replace the counter; an empty function restores the real one.
struct CounterSource {
    std::function<uint64_t()> frequency;
    std::function<bool(uint64_t&)> read;
};
void setCounterSource(CounterSource source);

}  // namespace platform
