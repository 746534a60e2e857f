#include "shell/Clock.h"

#include "platform/base/Counter.h"
#include "shell/UserMessage.h"

ClockState gameClock;

namespace {
constexpr uint32_t kWrapDistance = 268435456u;  // 2^28: a larger step back is a wrap
constexpr int kStallLimit = 100000;
}  // namespace

void initClock() {
    uint64_t frequency = platform::counterFrequency();
    uint64_t probe = 0;
    if (frequency == 0 || !platform::readCounter(probe)) {
        showUserMessage("No hardware timer available");
        if (frequency == 0) frequency = 1;
    }
    gameClock = ClockState{};
    while ((frequency >> 32) != 0 || frequency > 2000000u) {
        frequency >>= 1;
        ++gameClock.clockShift;
    }
    gameClock.secondsPerTick = 1.0 / static_cast<double>(frequency);
}

double readClock() {
    uint64_t counter = 0;
    platform::readCounter(counter);
    auto ticks = static_cast<uint32_t>(counter >> gameClock.clockShift);
    if (gameClock.firstRead) {
        gameClock.lastTicks = ticks;
        gameClock.firstRead = 0;
        return gameClock.clockTime;
    }
    if (ticks > gameClock.lastTicks || gameClock.lastTicks - ticks >= kWrapDistance) {
        uint32_t delta = ticks - gameClock.lastTicks;
        gameClock.clockTime += static_cast<double>(delta) * gameClock.secondsPerTick;
        gameClock.lastTicks = ticks;
        if (gameClock.clockTime == gameClock.previousClockTime) {
            if (++gameClock.unchangedCount > kStallLimit) {
                gameClock.clockTime += 1.0;
                gameClock.unchangedCount = 0;
            }
        } else {
            gameClock.unchangedCount = 0;
        }
        gameClock.previousClockTime = gameClock.clockTime;
    } else {
        gameClock.lastTicks = ticks;
    }
    return gameClock.clockTime;
}

void waitTicks(double n) {
    double seconds = n / 60.0;
    double start = readClock();
    // Under the fixed test counter nothing else moves the time. It is moved on by what is left
    // and one clock tick more, since the clock counts whole ticks and would fall short.
    if (platform::counterIsFixed()) {
        for (double left = seconds; left > 0.0; left = seconds - (readClock() - start))
            platform::advanceFixedCounter(left + gameClock.secondsPerTick);
        return;
    }
    while (readClock() - start < seconds) {
    }
}
