/*
 * Tests the frame clock and the virtual key queries. The clock tests replace the platform's
 * counter source with one moved by hand, so tick differences, the clamp and the frame rate come
 * out as exact sums. The key test sends scan code events through the platform input and asks by
 * virtual key code, which covers both the mapping and the press latch.
 */
#include <gtest/gtest.h>

#include "platform/base/Counter.h"
#include "platform/input/SdlInput.h"
#include "tests/support/ErrorCapture.h"
#include "world/TimeSync.h"
#include "world/VirtualKeys.h"

namespace {
// A counter of 1000 ticks a second that the test moves by hand.
struct ManualCounter {
    // Starts away from zero so that a first delta wrongly measured from 0 would show up as a
    // clamped fifteenth instead of 0.
    uint64_t now = 5000;
    bool fails = false;
    ManualCounter() {
        platform::setCounterSource({[] { return uint64_t{1000}; }, [this](uint64_t& v) {
                                        v = now;
                                        return !fails;
                                    }});
    }
    // The installed source captures this object, so it must be replaced before the object is gone.
    ~ManualCounter() { platform::setCounterSource({}); }
};
}  // namespace

TEST(TimeSync, FirstCallIsAboutZeroThenDeltasAreClampedToAFifteenth) {
    ManualCounter counter;
    TimeSync t;
    EXPECT_EQ(t.getFrameTime(), 0.0f);  // not the time since the counter began
    EXPECT_FLOAT_EQ(t.maxFrameSeconds, 1.0f / 15.0f);
    counter.now += 20;
    EXPECT_FLOAT_EQ(t.getFrameTime(), 0.02f);
    counter.now += 500;
    EXPECT_FLOAT_EQ(t.getFrameTime(), 1.0f / 15.0f);  // a long stall moves the world a fifteenth
    // Only the returned time is clamped; lastDelta keeps the raw 500 ticks.
    EXPECT_EQ(t.lastDelta, 500);
}

TEST(TimeSync, FramesPerSecondComesOnceASecondHasPassed) {
    ManualCounter counter;
    TimeSync t;
    t.getFrameTime();
    for (int i = 0; i < 50; ++i) {
        counter.now += 20;
        t.getFrameTime();
    }
    EXPECT_EQ(t.framesPerSecond, 0.0f);  // exactly one second is not more than one
    counter.now += 20;
    t.getFrameTime();
    // The opening call counts as a frame too: 1 + 50 + 1 = 52 frames over 1020 ticks, about 50.98
    // a second.
    EXPECT_NEAR(t.framesPerSecond, 52.0f / 1.02f, 0.01f);
    EXPECT_EQ(t.frameCount, 0u);
    EXPECT_EQ(t.ticksSinceRate, 0);
}

TEST(TimeSync, AFailingCounterEndsTheProgram) {
    ManualCounter counter;
    // The source still fills in a value when it fails, so its false result alone must end the
    // program.
    counter.fails = true;
    TimeSync t;
    EXPECT_EQ(terminationOf([&] { t.getFrameTime(); }), "invalid system time");
}

TEST(VirtualKeys, APressCountsOnceUntilTheKeyIsUp) {
    resetVirtualKeyLatches();
    auto key = [](int scan, bool down) { platform::input::handleEvent(platform::input::makeKeyEvent(scan, down)); };
    EXPECT_EQ(isVirtualKeyPressed(VK_ESCAPE), 0);
    key(1, true);
    EXPECT_EQ(isVirtualKeyDown(VK_ESCAPE), 1);
    // The isVirtualKeyDown query just before does not use up the press.
    EXPECT_EQ(isVirtualKeyPressed(VK_ESCAPE), 1);
    EXPECT_EQ(isVirtualKeyPressed(VK_ESCAPE), 0);
    key(1, false);
    EXPECT_EQ(isVirtualKeyPressed(VK_ESCAPE), 0);
    key(1, true);
    EXPECT_EQ(isVirtualKeyPressed(VK_ESCAPE), 1);
    key(1, false);
    // Letters, digits, the function keys and either shift key by their virtual codes.
    struct Row {
        int vk, scan;
    } rows[] = {{'A', 30}, {'Z', 44}, {'1', 2}, {'0', 11}, {VK_F1, 59}, {VK_F11, 87}, {VK_SHIFT, 54}, {VK_UP, 200}};
    for (const Row& r : rows) {
        key(r.scan, true);
        EXPECT_EQ(isVirtualKeyDown(r.vk), 1) << r.vk;
        key(r.scan, false);
        EXPECT_EQ(isVirtualKeyDown(r.vk), 0) << r.vk;
    }
    EXPECT_EQ(isVirtualKeyPressed(-1), 0);
    EXPECT_EQ(isVirtualKeyPressed(4096), 0);
}
