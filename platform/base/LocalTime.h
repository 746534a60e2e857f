#pragma once
#include <functional>

namespace platform {

// Calendar time with milliseconds, as the error reports print it.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalTime localTimeNow();

// Tests pin the time; an empty function restores the system clock.
void setLocalTimeSource(std::function<LocalTime()> source);

}  // namespace platform
