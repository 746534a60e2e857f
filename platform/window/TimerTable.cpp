/*
 * Keeps a small list of periodic timers, each with its next due time, and reports which have come
 * due. It reads no clock, so callers must pass times from the same one to set and takeDue.
 */
#include "platform/window/TimerTable.h"

#include <algorithm>

namespace platform {

void TimerTable::set(unsigned id, uint32_t periodMs, uint64_t nowMs) {
    for (Timer& t : timers_) {
        if (t.id == id) {
            t.period = periodMs;
            t.due = nowMs + periodMs;
            return;
        }
    }
    timers_.push_back({id, periodMs, nowMs + periodMs});
}

bool TimerTable::kill(unsigned id) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

bool TimerTable::running(unsigned id) const {
    return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

std::vector<unsigned> TimerTable::takeDue(uint64_t nowMs) {
    std::vector<unsigned> due;
    for (Timer& t : timers_) {
        if (nowMs < t.due) continue;
        due.push_back(t.id);
        // Keep the rhythm after a short delay, but never owe ticks after a long one.
        t.due += t.period;
        // With period 100 and due 1000, a check at 1030 sets 1100; a check at 1250 finds 1100
        // already past and sets 1350.
        if (t.due <= nowMs) t.due = nowMs + t.period;
    }
    return due;
}

}  // namespace platform
