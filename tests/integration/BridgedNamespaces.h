/*
 * The constructor builds the whole network through shell commands and keeps a failure as text
 * instead of throwing. A test makes one object, hands it to SKIP_WITHOUT, then starts programs
 * with the argument prefix from inside(i) and lets them reach each other at address(i). dropUdp
 * can be called once the set-up has succeeded, since it runs nft inside a station's namespace.
 */
#pragma once
// Network namespaces joined by a bridge, for runs of stations that lose packets or are cut
// off. Needs root (to make namespaces) and nftables; skipReason says why not otherwise.
// Everything made is removed again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

inline int runQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Station namespaces (a, b, c, ...; three unless told) on one bridge in a namespace of its own;
// station x has 10.77.0.(2 + x).
class BridgedNamespaces {
public:
    // The process id keeps test processes running side by side apart, but two objects in one
    // process would get the same names, so keep one alive at a time.
    explicit BridgedNamespaces(int stations = 3) : tag_("qv" + std::to_string(getpid())) {
        if (geteuid() != 0) {
            reason_ = "network namespaces need root";
            return;
        }
        // The first executable path wins. Only inside() uses it; the commands run here find ip
        // through the shell's PATH.
        for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
            if (ip_.empty() && access(path, X_OK) == 0) ip_ = path;
        if (ip_.empty() || runQuietly("command -v nft") != 0) {
            reason_ = "ip (iproute2) or nft (nftables) is missing";
            return;
        }
        std::string bridge = name("br");
        bool ok = runQuietly("ip netns add " + bridge) == 0;
        // Recorded before the result is acted on, so a set-up that stops half way is still torn
        // down.
        made_.push_back(bridge);
        ok = ok && runQuietly("ip -n " + bridge + " link add br0 type bridge") == 0 &&
             runQuietly("ip -n " + bridge + " link set br0 up") == 0;
        for (int i = 0; ok && i < stations; ++i) {
            std::string ns = station(i);
            std::string peer = "p" + std::to_string(i);
            ok = runQuietly("ip netns add " + ns) == 0;
            made_.push_back(ns);
            ok = ok && runQuietly("ip link add eth0 netns " + ns + " type veth peer name " + peer + " netns " + bridge) == 0 &&
                 runQuietly("ip -n " + bridge + " link set " + peer + " master br0") == 0 &&
                 runQuietly("ip -n " + bridge + " link set " + peer + " up") == 0 &&
                 runQuietly("ip -n " + ns + " addr add " + address(i) + "/24 dev eth0") == 0 &&
                 runQuietly("ip -n " + ns + " link set eth0 up") == 0 && runQuietly("ip -n " + ns + " link set lo up") == 0;
        }
        if (!ok) {
            reason_ = "the namespaces and their bridge could not be made here";
            return;
        }
        std::string nft = "ip netns exec " + station(0) + " nft ";
        // Adding and deleting an empty table proves that nft works inside a namespace and leaves
        // nothing behind.
        if (runQuietly(nft + "add table inet qorvprobe") != 0 || runQuietly(nft + "delete table inet qorvprobe") != 0)
            reason_ = "nftables cannot filter packets here";
    }
    ~BridgedNamespaces() {
        // The veth ends, the bridge and the nft tables go with their namespaces.
        for (const std::string& ns : made_) runQuietly("ip netns del " + ns);
    }

    const std::string& skipReason() const { return reason_; }
    std::string station(int i) const { return name(std::string(1, static_cast<char>('a' + i))); }
    static std::string address(int i) { return "10.77.0." + std::to_string(2 + i); }
    std::vector<std::string> inside(int i) const { return {ip_, "netns", "exec", station(i)}; }

    // Drops UDP packets arriving at (and, when cut, leaving) station i.
    bool dropUdp(int i, int percent, bool bothWays) {
        std::string nft = "ip netns exec " + station(i) + " nft ";
        bool ok = runQuietly(nft + "add table inet qorvloss") == 0;
        // numgen yields 0 to 99, so 30 drops the values 0 to 29. Rules from earlier calls stay: 50
        // twice lets about a quarter through.
        std::string rule = percent >= 100 ? "meta l4proto udp drop"
                                          : "meta l4proto udp numgen random mod 100 < " + std::to_string(percent) + " drop";
        for (const char* hook : {"input", "output"}) {
            if (std::string(hook) == "output" && !bothWays) continue;
            // The inner quotes keep the shell from reading the braces and semicolon itself.
            ok = ok && runQuietly(nft + "'add chain inet qorvloss " + hook + " { type filter hook " + hook + " priority 0 ; }'") == 0 &&
                 runQuietly(nft + "add rule inet qorvloss " + hook + " '" + rule + "'") == 0;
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

// GTEST_SKIP returns from the enclosing function only, so use this directly in the test body.
#define SKIP_WITHOUT(spaces)                                                          \
    if (!(spaces).skipReason().empty()) {                                             \
        GTEST_SKIP() << "skipped: " << (spaces).skipReason();                         \
    }
