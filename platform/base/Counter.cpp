/*
 * Supplies time from one of three places, tried in order: a source installed by tests, a fixed
 * counter that moves only when told to, and the system's monotonic clock. The main loop drives the
 * fixed counter through advanceFrame, which also counts and publishes passes in every mode.
 */
#include "platform/base/Counter.h"

#include "platform/base/RunProgress.h"

#include <cstdlib>
#include <ctime>
#include <utility>

namespace platform {
namespace {
constexpr uint64_t kNanoseconds = 1000000000ull;

CounterSource& source() {
    static CounterSource s;
    return s;
}

struct FixedCounter {
    bool enabled = false;
    uint64_t step = 0;
    uint64_t value = 0;
    FixedCounter() {
        // The clock's first use is where a run starts: a run that hangs before its first pass
        // then shows as stalled to the test watching it.
        openRunProgress();
        // Read once, when the counter is first built; later changes to the environment have no
        // effect.
        if (const char* env = std::getenv("QORV_FRAME_TIME")) {
            char* end = nullptr;
            double seconds = std::strtod(env, &end);
            if (end != env && seconds > 0.0 && seconds < 10.0) {
                enabled = true;
                // Adding 0.5 rounds to the nearest nanosecond instead of cutting off: 0.02 gives a
                // step of 20000000.
                step = static_cast<uint64_t>(seconds * static_cast<double>(kNanoseconds) + 0.5);
            }
        }
    }
};
FixedCounter& fixed() {
    static FixedCounter f;
    return f;
}
}  // namespace

uint64_t counterFrequency() {
    // Frequency and read are replaced independently, so a source that gives only read is still
    // taken to count nanoseconds.
    if (source().frequency) return source().frequency();
    return kNanoseconds;
}

bool readCounter(uint64_t& value) {
    if (source().read) return source().read(value);
    if (fixed().enabled) {
        // Reading doesn't move the value, so all reads between two advances see the same time.
        value = fixed().value;
        return true;
    }
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    value = static_cast<uint64_t>(ts.tv_sec) * kNanoseconds + static_cast<uint64_t>(ts.tv_nsec);
    return true;
}

bool counterIsFixed() { return fixed().enabled && !source().read; }

static uint64_t passes = 0;

void advanceFrame() {
    ++passes;
    publishPassCount(passes);
    if (fixed().enabled) fixed().value += fixed().step;
}

uint64_t framePassCount() { return passes; }

void advanceFixedCounter(double seconds) {
    // Negative waits must be kept out: converting a negative double to an unsigned integer is
    // undefined, and time must not run backwards.
    if (fixed().enabled && seconds > 0.0)
        fixed().value += static_cast<uint64_t>(seconds * static_cast<double>(kNanoseconds) + 0.5);
}

void setCounterSource(CounterSource s) { source() = std::move(s); }

}  // namespace platform
