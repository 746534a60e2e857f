/*
 * Runs a slot pool through takes, frees and takes at a chosen index, and compares the returned
 * index, the count, the first-free hint and the used flags with a table of steps. The steps share
 * one pool, so a row's expected state builds on the row before it and their order matters.
 */
#include <gtest/gtest.h>

#include "world/Pool.h"

namespace {
struct Record {
    int32_t isUsed = 0;
};
using SmallPool = Pool<Record, 4>;

// count, firstFree and the used flags of slots 0-3, as one text.
std::string stateOf(const SmallPool& p) {
    std::string s = std::to_string(p.count) + " " + std::to_string(p.firstFree) + " ";
    for (const Record& r : p.records) s += r.isUsed ? 'x' : '.';
    return s;
}
}  // namespace

TEST(Pool, TakesAndFreesByTheHintAndTheHighWaterCount) {
    SmallPool p;
    struct Step {
        const char* what;
        char op;  // t take, f free, a take at
        int id;
        int result;
        const char* state;
    } steps[] = {
        {"first take", 't', 0, 0, "1 1 x..."},
        {"second", 't', 0, 1, "2 2 xx.."},
        {"third", 't', 0, 2, "3 3 xxx."},
        {"free a middle slot lowers the hint", 'f', 1, 0, "3 1 x.x."},
        {"the hole is taken again, hint jumps to the count", 't', 0, 1, "3 3 xxx."},
        {"last slot", 't', 0, 3, "4 4 xxxx"},
        {"full", 't', 0, -1, "4 4 xxxx"},
        {"free the top", 'f', 3, 0, "3 3 xxx."},
        {"free below the top", 'f', 1, 0, "3 1 x.x."},
        {"free the new top shrinks past the hole", 'f', 2, 0, "1 1 x..."},
        {"a free slot again changes nothing", 'f', 2, 0, "1 1 x..."},
        {"take at a slot above the count", 'a', 3, 3, "4 1 x..x"},
        {"take at outside", 'a', 4, -1, "4 1 x..x"},
    };
    for (const Step& s : steps) {
        // A free has no result to compare, so its rows expect the 0 set here.
        int result = 0;
        if (s.op == 't') result = p.take();
        if (s.op == 'f') p.free(s.id);
        if (s.op == 'a') result = p.takeAt(s.id);
        EXPECT_EQ(result, s.result) << s.what;
        EXPECT_EQ(stateOf(p), s.state) << s.what;
    }
    p.clear();
    EXPECT_EQ(stateOf(p), "0 0 ....");
}

// The count is one past the highest used slot, so taking slot 7 makes it 8. The hint stays at 0
// because slots 0-6 were skipped, not taken.
TEST(Pool, SlotSevenIntoAnEmptyPoolLeavesTheSlotsBelowFree) {
    Pool<Record, 100> p;
    EXPECT_EQ(p.takeAt(7), 7);
    EXPECT_EQ(p.count, 8);
    EXPECT_EQ(p.firstFree, 0);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(p.isUsed(i)) << i;
    EXPECT_TRUE(p.isUsed(7));
}
