#include <gtest/gtest.h>

#include <vector>

#include "platform/window/TimerTable.h"

using platform::TimerTable;
using Ids = std::vector<unsigned>;

TEST(TimerTable, TicksOncePerPeriodInStartOrder) {
    TimerTable t;
    t.set(4444, 30000, 0);
    t.set(666, 60000, 0);
    EXPECT_EQ(t.takeDue(29999), Ids{});
    EXPECT_EQ(t.takeDue(30000), Ids{4444});
    EXPECT_EQ(t.takeDue(30001), Ids{});
    EXPECT_EQ(t.takeDue(60000), (Ids{4444, 666}));
    // A slightly late check keeps the rhythm: the next tick is still at 90 s.
    EXPECT_EQ(t.takeDue(90010), Ids{4444});
    EXPECT_EQ(t.takeDue(119999), Ids{});
    EXPECT_EQ(t.takeDue(120000), (Ids{4444, 666}));
}

TEST(TimerTable, NoBurstAfterAStall) {
    TimerTable t;
    t.set(888, 2000, 0);
    EXPECT_EQ(t.takeDue(10000), Ids{888});  // five periods missed: one tick
    EXPECT_EQ(t.takeDue(10000), Ids{});
    EXPECT_EQ(t.takeDue(11999), Ids{});
    EXPECT_EQ(t.takeDue(12000), Ids{888});
}

TEST(TimerTable, KillAndRestart) {
    TimerTable t;
    t.set(777, 1000, 0);
    EXPECT_TRUE(t.kill(777));
    EXPECT_FALSE(t.kill(777));
    EXPECT_FALSE(t.running(777));
    EXPECT_EQ(t.takeDue(5000), Ids{});
    t.set(777, 1000, 5000);
    t.set(777, 3000, 5500);  // setting again restarts with the new period
    EXPECT_EQ(t.takeDue(6500), Ids{});
    EXPECT_EQ(t.takeDue(8500), Ids{777});
}
