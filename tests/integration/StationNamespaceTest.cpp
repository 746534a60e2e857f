// Stations in network namespaces of their own, joined by a bridge: broadcast discovery, lost
// packets and a station cut off. Needs root (to make namespaces) and nftables; skipped with
// the reason otherwise. Everything made is removed again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/BridgedNamespaces.h"
#include "tests/integration/StationRuns.h"

namespace {

TEST(StationNamespaces, BroadcastFindsEachHostOnceWithItsAddressForTcpIp) {
    BridgedNamespaces spaces;
    SKIP_WITHOUT(spaces);
    StationGroup group;
    group.host({"--kind", "1", "--name", "lan"}, spaces.inside(0));
    group.host({"--kind", "0", "--name", "net"}, spaces.inside(1));
    std::string port = std::to_string(group.port());
    for (int kind : {1, 0}) {
        ProgramRun& seeker = group.run({"enumerate", "--kind", std::to_string(kind), "--port", port, "--seconds", "1.5"},
                                       spaces.inside(2));
        ASSERT_EQ(seeker.wait(kStationPasses), 0) << seeker.errors();
        std::string expected = kind == 1 ? "session name=qorvstation address= players=1/16\nfound 1\n"
                                         : "session name=qorvstation address=" + spaces.address(1) + " players=1/16\nfound 1\n";
        EXPECT_EQ(seeker.output(), expected) << "kind " << kind;
    }
    // A LAN joiner finds its host by broadcast alone and plays.
    ProgramRun& joiner = group.run({"join", "--kind", "1", "--port", port}, spaces.inside(2));
    ASSERT_TRUE(waitForOutput(joiner, [](const std::string& out) { return lastReport(out).from.count(0) > 0; }))
        << joiner.output();
    ASSERT_TRUE(waitForOutput(joiner, [](const std::string& out) { return slotOf(out) >= 0; }));
    EXPECT_EQ(slotOf(joiner.output()), 1);
}

TEST(StationNamespaces, LossCountsGapsWhileSlotAndCloseArrive) {
    BridgedNamespaces spaces;
    SKIP_WITHOUT(spaces);
    ASSERT_TRUE(spaces.dropUdp(2, 20, false));
    StationGroup group;
    group.setHostAddress(spaces.address(0));
    ProgramRun& host = group.host({"--rate", "60"}, spaces.inside(0));
    ProgramRun& joiner = group.join({"--rate", "20"}, spaces.inside(2));
    ASSERT_TRUE(waitForOutput(joiner, [](const std::string& out) {
        Report r = lastReport(out);
        return r.slot == 1 && r.gaps >= 5;
    })) << joiner.output();
    host.terminate();
    auto quit = std::chrono::steady_clock::now();
    ASSERT_EQ(joiner.wait(kStationPasses), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::seconds(8))
        << "the close arrived, not the link's time-out";
    EXPECT_EQ(lastReport(joiner.output()).closed, 1);
}

TEST(StationNamespaces, AJoinerCutOffIsDroppedAtTheTimeOut) {
    BridgedNamespaces spaces;
    SKIP_WITHOUT(spaces);
    StationGroup group;
    group.setHostAddress(spaces.address(0));
    ProgramRun& host = group.host({}, spaces.inside(0));
    ProgramRun& stays = group.join({}, spaces.inside(1));
    ProgramRun& cut = group.join({}, spaces.inside(2));
    ASSERT_TRUE(waitForOutput(cut, [](const std::string& out) { return lastReport(out).from.size() == 2; }));
    int cutSlot = slotOf(cut.output());
    ASSERT_GE(cutSlot, 1);
    ASSERT_TRUE(spaces.dropUdp(2, 100, true));
    std::string left = "peer slot=" + std::to_string(cutSlot) + " left";
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitForOutput(host, [&](const std::string& out) { return out.find(left) != std::string::npos; }))
        << host.output();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    ASSERT_TRUE(waitForOutput(stays, [&](const std::string& out) { return out.find(left) != std::string::npos; }));
    long before = lastReport(stays.output()).sent;
    ASSERT_TRUE(waitForOutput(stays, [&](const std::string& out) { return lastReport(out).sent > before + 20; }))
        << "the others play on";
    ASSERT_TRUE(waitForOutput(cut, [](const std::string& out) { return out.find("session closed") != std::string::npos; }))
        << "the cut station loses its host too";
}

// A joiner that sends little while its host sends much: ENet checks such a link with pings,
// and with 40% of UDP lost on the way into each station they must not end it while it lives.
TEST(StationNamespaces, AQuietJoinerKeepsItsLinkThroughHeavyLoss) {
    BridgedNamespaces spaces(2);
    SKIP_WITHOUT(spaces);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(spaces.dropUdp(i, 40, false));
    StationGroup group;
    group.setHostAddress(spaces.address(0));
    ProgramRun& host = group.host({"--rate", "20"}, spaces.inside(0));
    ProgramRun& joiner = group.join({"--rate", "0.5", "--seconds", "30"}, spaces.inside(1));
    // The host must not drop the joiner while it lives; the leave at the joiner's own end
    // comes too close to its exit to be told apart, so the first 25 s are watched.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (std::chrono::steady_clock::now() < until && joiner.running()) {
        ASSERT_EQ(host.output().find(" left"), std::string::npos) << host.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(joiner.wait(kStationPasses), 0) << joiner.errors();
    EXPECT_GE(slotOf(joiner.output()), 1) << joiner.output();
    EXPECT_EQ(lastReport(joiner.output()).closed, 0) << joiner.output();
}

// With 30% of UDP lost on the way into each station (so half of all round trips fail), every
// join still goes through within the join's time-out: the handshake's resends come fast
// enough, not after ENet's half-second start.
TEST(StationNamespaces, JoinsGoThroughThirtyPercentLoss) {
    BridgedNamespaces spaces(2);
    SKIP_WITHOUT(spaces);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(spaces.dropUdp(i, 30, false));
    StationGroup group;
    group.setHostAddress(spaces.address(0));
    group.host({"--rate", "20"}, spaces.inside(0));
    std::vector<ProgramRun*> joiners;
    for (int i = 0; i < 12; ++i) joiners.push_back(&group.join({"--rate", "20", "--seconds", "3"}, spaces.inside(1)));
    for (ProgramRun* joiner : joiners) {
        ASSERT_EQ(joiner->wait(kStationPasses), 0) << joiner->errors();
        EXPECT_GE(slotOf(joiner->output()), 1) << joiner->output();
    }
}

}  // namespace
