#pragma once
#include <cstdint>
#include <vector>

namespace platform {

// Window timers on a millisecond clock given by the caller. A timer has at most one pending
// tick: however long the pump stalled, a due timer ticks once and its next tick is a whole
// period after the pump noticed it, so a stall never turns into a burst.
class TimerTable {
public:
    // Starts or restarts timer id; a period of 0 ticks on every check.
    void set(unsigned id, uint32_t periodMs, uint64_t nowMs);
    // False when no such timer runs.
    bool kill(unsigned id);
    bool running(unsigned id) const;
    // The ids due at nowMs, in the order they were started; each is re-armed.
    std::vector<unsigned> takeDue(uint64_t nowMs);
    void clear() { timers_.clear(); }

private:
    struct Timer {
        unsigned id;
        uint32_t period;
        uint64_t due;
    };
    std::vector<Timer> timers_;
};

}  // namespace platform
