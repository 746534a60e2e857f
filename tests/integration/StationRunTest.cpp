// Stations of one session as separate processes on 127.0.0.1 (tests/programs/qorvstation).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/StationRuns.h"

namespace {

// Runs real station processes against each other and judges them only by what they print and the
// code they exit with. Each test builds a StationGroup, starts a host and then joiners on the
// group's port, and polls their output until a condition holds. The three tests cover a host that
// quits, a full session with a joiner that leaves, and a joiner that is killed. Later steps rely
// on state that earlier waits have proved, so the order of the waits matters.
TEST(StationRun, AHostAndThreeJoinersHearEachOtherUntilTheHostQuits) {
    StationGroup group;
    ProgramRun& host = group.host({});
    std::vector<ProgramRun*> joiners;
    for (int i = 0; i < 3; ++i) joiners.push_back(&group.join({"--name", "j" + std::to_string(i)}));
    // Every station hears every other slot.
    for (ProgramRun* run : joiners)
        ASSERT_TRUE(waitForOutput(*run, [](const std::string& out) { return lastReport(out).from.size() == 3; }))
            << run->output();
    // Four stations less the one reporting leaves three slots. The host must reach this too before
    // it is stopped, or its own receiving would go untested.
    ASSERT_TRUE(waitForOutput(host, [](const std::string& out) { return lastReport(out).from.size() == 3; }))
        << host.output();
    host.terminate();
    ASSERT_EQ(host.wait(kStationPasses), 0) << host.errors();
    std::set<int> slots;
    for (ProgramRun* run : joiners) {
        ASSERT_EQ(run->wait(kStationPasses), 0) << run->output();
        Report r = lastReport(run->output());
        slots.insert(r.slot);
        // A run without a report line leaves gaps at -1, so this fails then too.
        EXPECT_EQ(r.gaps, 0) << run->output();
        EXPECT_EQ(r.closed, 1) << run->output();
        EXPECT_TRUE(r.from.count(0)) << "records of the host";
        for (int other : r.from) EXPECT_NE(other, r.slot);
        EXPECT_NE(run->output().find("session closed"), std::string::npos);
    }
    // A set drops duplicates, so two joiners sharing a slot would leave fewer than three entries.
    EXPECT_EQ(slots, (std::set<int>{1, 2, 3}));
}

TEST(StationRun, ALeaverFreesItsSlotAndAFullSessionIsRefusedUnasked) {
    StationGroup group;
    // The limit counts the host: one joiner already fills the session.
    ProgramRun& host = group.host({"--max", "2"});
    ProgramRun& quiet = group.join({"--rate", "0", "--seconds", "2"});
    // Slot 1 must be taken before the next station starts, or that one could get it instead.
    ASSERT_TRUE(waitForOutput(quiet, [](const std::string& out) { return out.find("slot 1") != std::string::npos; }));
    ProgramRun& refused = group.join({"--seconds", "1"});
    ASSERT_EQ(refused.wait(kStationPasses), 0);
    EXPECT_NE(refused.output().find("join result=501"), std::string::npos) << refused.output();
    // The quiet joiner never sent a record: its slot is still given back.
    ASSERT_EQ(quiet.wait(kStationPasses), 0);
    // Joining before the host has noted the leave could meet a session that is still full.
    ASSERT_TRUE(waitForOutput(host, [](const std::string& out) { return out.find("peer slot=1 left") != std::string::npos; }))
        << host.output();
    ProgramRun& next = group.join({});
    ASSERT_TRUE(waitForOutput(next, [](const std::string& out) { return out.find("slot 1\n") != std::string::npos; }))
        << next.output();
    EXPECT_EQ(host.output().find("peer slot=2"), std::string::npos) << "the refused station never reached the host";
}

TEST(StationRun, AKilledJoinerIsReportedLeftAndItsSlotReused) {
    StationGroup group;
    ProgramRun& host = group.host({});
    // The test owns this run, not the group, so it can end it early.
    auto doomed = group.startJoiner({});
    ProgramRun& stays = group.join({});
    ASSERT_TRUE(waitForOutput(stays, [](const std::string& out) { return lastReport(out).from.size() == 2; }));
    // Either joiner may get either slot, so the number is read from the output.
    ASSERT_TRUE(waitForOutput(*doomed, [](const std::string& out) { return slotOf(out) >= 1; }));
    int doomedSlot = slotOf(doomed->output());
    doomed.reset();  // killed without a word: the host notices when the link falls silent
    std::string left = "peer slot=" + std::to_string(doomedSlot) + " left";
    ASSERT_TRUE(waitForOutput(host, [&](const std::string& out) { return out.find(left) != std::string::npos; }))
        << host.output();
    ASSERT_TRUE(waitForOutput(stays, [&](const std::string& out) { return out.find(left) != std::string::npos; }));
    ProgramRun& again = group.join({});
    // The newline ends the number: "slot 1" alone would also match "slot 10".
    std::string mine = "slot " + std::to_string(doomedSlot) + "\n";
    ASSERT_TRUE(waitForOutput(again, [&](const std::string& out) { return out.find(mine) != std::string::npos; }))
        << again.output();
}

}  // namespace
