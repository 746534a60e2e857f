#pragma once
#include <cstdint>

// The process-wide clock in seconds: only moves forward, 32-bit scaled ticks, one double sum.
struct ClockState {
    int clockShift = 0;
    double secondsPerTick = 0.0;
    double clockTime = 0.0;
    double previousClockTime = 0.0;
    uint32_t lastTicks = 0;
    int firstRead = 1;
    int unchangedCount = 0;
};

extern ClockState gameClock;

void initClock();
double readClock();
// Busy-waits until the clock has advanced by n/60 seconds.
void waitTicks(double n);
