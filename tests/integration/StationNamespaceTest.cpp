// Stations in network namespaces of their own, joined by a bridge: broadcast discovery, lost
// packets and a station cut off. Needs root (to make namespaces) and nftables; skipped with
// the reason otherwise. Everything made is removed again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/integration/StationRuns.h"

namespace {

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Three station namespaces (a, b, c) on one bridge in a fourth; station x has 10.77.0.(2 + x).
class BridgedNamespaces {
public:
    BridgedNamespaces() : tag_("qv" + std::to_string(getpid())) {
        if (geteuid() != 0) {
            reason_ = "network namespaces need root";
            return;
        }
        for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
            if (ip_.empty() && access(path, X_OK) == 0) ip_ = path;
        if (ip_.empty() || run("command -v nft") != 0) {
            reason_ = "ip (iproute2) or nft (nftables) is missing";
            return;
        }
        std::string bridge = name("br");
        bool ok = run("ip netns add " + bridge) == 0;
        made_.push_back(bridge);
        ok = ok && run("ip -n " + bridge + " link add br0 type bridge") == 0 &&
             run("ip -n " + bridge + " link set br0 up") == 0;
        for (int i = 0; ok && i < 3; ++i) {
            std::string ns = station(i);
            std::string peer = "p" + std::to_string(i);
            ok = run("ip netns add " + ns) == 0;
            made_.push_back(ns);
            ok = ok && run("ip link add eth0 netns " + ns + " type veth peer name " + peer + " netns " + bridge) == 0 &&
                 run("ip -n " + bridge + " link set " + peer + " master br0") == 0 &&
                 run("ip -n " + bridge + " link set " + peer + " up") == 0 &&
                 run("ip -n " + ns + " addr add " + address(i) + "/24 dev eth0") == 0 &&
                 run("ip -n " + ns + " link set eth0 up") == 0 && run("ip -n " + ns + " link set lo up") == 0;
        }
        if (!ok) {
            reason_ = "the namespaces and their bridge could not be made here";
            return;
        }
        std::string nft = "ip netns exec " + station(0) + " nft ";
        if (run(nft + "add table inet qorvprobe") != 0 || run(nft + "delete table inet qorvprobe") != 0)
            reason_ = "nftables cannot filter packets here";
    }
    ~BridgedNamespaces() {
        for (const std::string& ns : made_) run("ip netns del " + ns);
    }

    const std::string& skipReason() const { return reason_; }
    std::string station(int i) const { return name(std::string(1, static_cast<char>('a' + i))); }
    static std::string address(int i) { return "10.77.0." + std::to_string(2 + i); }
    std::vector<std::string> inside(int i) const { return {ip_, "netns", "exec", station(i)}; }

    // Drops UDP packets arriving at (and, when cut, leaving) station i.
    bool dropUdp(int i, int percent, bool bothWays) {
        std::string nft = "ip netns exec " + station(i) + " nft ";
        bool ok = run(nft + "add table inet qorvloss") == 0;
        std::string rule = percent >= 100 ? "meta l4proto udp drop"
                                          : "meta l4proto udp numgen random mod 100 < " + std::to_string(percent) + " drop";
        for (const char* hook : {"input", "output"}) {
            if (std::string(hook) == "output" && !bothWays) continue;
            ok = ok && run(nft + "'add chain inet qorvloss " + hook + " { type filter hook " + hook + " priority 0 ; }'") == 0 &&
                 run(nft + "add rule inet qorvloss " + hook + " '" + rule + "'") == 0;
        }
        return ok;
    }

private:
    std::string name(const std::string& part) const { return tag_ + part; }
    std::string tag_;
    std::string ip_;
    std::string reason_;
    std::vector<std::string> made_;
};

#define SKIP_WITHOUT(spaces)                                                          \
    if (!(spaces).skipReason().empty()) {                                             \
        GTEST_SKIP() << "skipped: " << (spaces).skipReason();                         \
    }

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
        ASSERT_EQ(seeker.wait(kStationLimit), 0) << seeker.errors();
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
    ASSERT_EQ(joiner.wait(kStationLimit), 0);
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

}  // namespace
