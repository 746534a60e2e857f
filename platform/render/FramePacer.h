#pragma once
#include <cstdint>
#include <functional>

namespace platform::render {

// Keeps presents from coming faster than the display refreshes where the swap itself does not
// wait. Deadlines advance by whole periods, so sleep overshoot does not slow the average; a frame
// that comes late starts afresh instead of letting the following ones catch up at full speed.
class FramePacer {
public:
    using Clock = std::function<uint64_t()>;      // nanoseconds, monotonic
    using Sleep = std::function<void(uint64_t)>;  // nanoseconds

    // A refresh rate of 0 or less (unknown) means 60 Hz. Empty functions use the real clock.
    explicit FramePacer(int refreshHz = 0, Clock clock = {}, Sleep sleep = {});

    void setRefreshRate(int refreshHz);
    uint64_t period() const { return period_; }

    // Called right before a present: waits until the present is due.
    void waitForPresent();

private:
    Clock clock_;
    Sleep sleep_;
    uint64_t period_ = 0;
    uint64_t due_ = 0;
    bool started_ = false;
};

}  // namespace platform::render
