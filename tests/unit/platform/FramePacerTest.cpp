#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/FramePacer.h"

namespace {

using platform::render::FramePacer;

// A clock that moves only when the pacer sleeps or a frame's work is simulated.
struct FakeTime {
    uint64_t now = 1000;
    uint64_t overshoot = 0;  // what each sleep adds beyond the asked time
    std::vector<uint64_t> presents;

    FramePacer pacer(int hz) {
        return FramePacer(
            hz, [this] { return now; }, [this](uint64_t ns) { now += ns + overshoot; });
    }
    void present(FramePacer& p, uint64_t work) {
        now += work;
        p.waitForPresent();
        presents.push_back(now);
    }
};

TEST(FramePacer, UnknownRefreshRateMeansSixtyHertz) {
    struct Case {
        int hz;
        uint64_t period;
    } cases[] = {{0, 16666666}, {-5, 16666666}, {60, 16666666}, {75, 13333333}, {144, 6944444}};
    for (const Case& c : cases) EXPECT_EQ(FramePacer(c.hz).period(), c.period) << c.hz;
}

// Whatever the frame's own work and the sleep's precision, presents never come closer than a
// refresh period, and sleep overshoot does not pile up into a slower average.
TEST(FramePacer, PresentsNeverComeFasterThanTheRefresh) {
    struct Case {
        uint64_t work, overshoot;
    } cases[] = {{0, 0}, {100000, 0}, {0, 900000}, {3000000, 250000}};
    for (const Case& c : cases) {
        FakeTime t;
        t.overshoot = c.overshoot;
        FramePacer p = t.pacer(60);
        for (int i = 0; i < 120; ++i) t.present(p, c.work);
        for (size_t i = 1; i < t.presents.size(); ++i)
            ASSERT_GE(t.presents[i] - t.presents[i - 1], p.period()) << "frame " << i << " work " << c.work;
        const uint64_t span = t.presents.back() - t.presents.front();
        EXPECT_LT(span, 119 * p.period() + p.period()) << "work " << c.work << " overshoot " << c.overshoot;
    }
}

// A frame that took several periods restarts the schedule: the frames after it are not let
// through back to back to catch up.
TEST(FramePacer, ALateFrameIsNotFollowedByABurst) {
    FakeTime t;
    FramePacer p = t.pacer(60);
    for (int i = 0; i < 5; ++i) t.present(p, 0);
    t.present(p, 5 * p.period());
    for (int i = 0; i < 5; ++i) t.present(p, 0);
    for (size_t i = 1; i < t.presents.size(); ++i) EXPECT_GE(t.presents[i] - t.presents[i - 1], p.period()) << i;
}

}  // namespace
