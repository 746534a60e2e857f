/*
 * Reads the system clock and splits it into local calendar fields with milliseconds, unless a
 * source given to setLocalTimeSource answers instead.
 */
#include "platform/base/LocalTime.h"

#include <ctime>
#include <utility>

namespace platform {
namespace {
std::function<LocalTime()>& timeSource() {
    static std::function<LocalTime()> source;
    return source;
}
}  // namespace

LocalTime localTimeNow() {
    if (timeSource()) return timeSource()();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    localtime_r(&ts.tv_sec, &parts);
    LocalTime t;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return t;
}

void setLocalTimeSource(std::function<LocalTime()> source) { timeSource() = std::move(source); }

}  // namespace platform
