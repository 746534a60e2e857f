/*
 * Checks the game clock against a counter that the tests set by hand, so the expected times are
 * exact. A test installs the counter, starts the clock, moves the value and reads the time.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/Counter.h"
#include "shell/Clock.h"

namespace {
// The members are static because the source's lambdas capture nothing, so only one fake can be in
// use at a time. The source must be in place before initClock(), which takes the frequency from
// it.
struct FakeCounter {
    static inline uint64_t frequency = 0;
    static inline uint64_t value = 0;
    FakeCounter(uint64_t freq) {
        frequency = freq;
        value = 0;
        platform::setCounterSource({[] { return frequency; }, [](uint64_t& v) {
                                        v = value;
                                        return true;
                                    }});
        initClock();
    }
    ~FakeCounter() { platform::setCounterSource({}); }
};
}  // namespace

TEST(Clock, FrequencyShifts) {
    // The frequency is halved until it is at most 2000000: 3579545 becomes 1789772 after one
    // shift, while 2000001 needs one and 2000000 none.
    struct Case {
        uint64_t frequency;
        int shift;
    } cases[] = {{3579545, 1}, {1000000000, 9}, {2000000, 0}, {2000001, 1}, {0x100000000ull, 12}};
    for (const auto& c : cases) {
        FakeCounter fake(c.frequency);
        EXPECT_EQ(gameClock.clockShift, c.shift) << c.frequency;
        EXPECT_DOUBLE_EQ(gameClock.secondsPerTick, 1.0 / static_cast<double>(c.frequency >> c.shift));
    }
}

TEST(Clock, FirstReadIsZeroAndSameCounterSameTime) {
    FakeCounter fake(1000000);
    FakeCounter::value = 123456789;
    EXPECT_EQ(readClock(), 0.0);
    EXPECT_EQ(readClock(), 0.0);
    FakeCounter::value += 500000;
    EXPECT_DOUBLE_EQ(readClock(), 0.5);
    EXPECT_DOUBLE_EQ(readClock(), 0.5);
}

TEST(Clock, StepBackIsHeldThenContinuesFromLowerValue) {
    FakeCounter fake(1000000);
    FakeCounter::value = 5000000;
    readClock();
    FakeCounter::value = 6000000;
    EXPECT_DOUBLE_EQ(readClock(), 1.0);
    // The lower value becomes the new base, so the next 100000 counts add 0.1 s to the held 1.0.
    FakeCounter::value = 5900000;  // back by 0.1 s
    EXPECT_DOUBLE_EQ(readClock(), 1.0);
    FakeCounter::value = 6000000;  // counted from the lower value
    EXPECT_DOUBLE_EQ(readClock(), 1.1);
}

TEST(Clock, WrapPast32BitsAdvances) {
    FakeCounter fake(1000000);
    FakeCounter::value = 0xFFFFFF00ull;
    readClock();
    FakeCounter::value = 0x100000100ull;  // low 32 bits wrapped to 0x100
    EXPECT_DOUBLE_EQ(readClock(), 512.0 / 1000000.0);
}

TEST(Clock, WaitTicksReturnsAfterTheWait) {
    FakeCounter fake(1000000);
    static int reads = 0;
    reads = 0;
    // The counter must move by itself here, or the wait would never end. Six ticks of 1/60 s take
    // about 100 reads.
    platform::setCounterSource({[] { return FakeCounter::frequency; }, [](uint64_t& v) {
                                    v = static_cast<uint64_t>(++reads) * 1000;  // 1 ms per read
                                    return true;
                                }});
    initClock();
    readClock();
    waitTicks(6);  // 0.1 s
    EXPECT_GE(readClock(), 0.1);
    EXPECT_LT(reads, 200);
}
