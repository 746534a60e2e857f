#include "platform/render/FramePacer.h"

#include <chrono>
#include <thread>

namespace platform::render {
namespace {

uint64_t steadyNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void sleepNanoseconds(uint64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }

}  // namespace

FramePacer::FramePacer(int refreshHz, Clock clock, Sleep sleep)
    : clock_(clock ? std::move(clock) : Clock(steadyNanoseconds)),
      sleep_(sleep ? std::move(sleep) : Sleep(sleepNanoseconds)) {
    setRefreshRate(refreshHz);
}

void FramePacer::setRefreshRate(int refreshHz) {
    if (refreshHz <= 0) refreshHz = 60;
    period_ = 1000000000ull / static_cast<uint64_t>(refreshHz);
}

void FramePacer::waitForPresent() {
    uint64_t now = clock_();
    if (!started_) {
        started_ = true;
        due_ = now + period_;
        return;
    }
    // A sleep cut short by a signal is taken up again, a few times at most.
    for (int tries = 0; now < due_ && tries < 4; ++tries) {
        sleep_(due_ - now);
        now = clock_();
    }
    // Late by more than a period: the schedule restarts from now.
    due_ = now >= due_ + period_ ? now + period_ : due_ + period_;
}

}  // namespace platform::render
