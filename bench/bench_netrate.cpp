// Network rate of a battle: four game stations in network namespaces on one bridge play a
// deathmatch on the real clock; over 60 s of play each station's interface counters give what
// it sends and receives, as UDP payload and with the Ethernet, IP and UDP headers. The session
// is a star, so a joiner's sending is its own stream, the host's holds the relays of every
// joiner's stream to the other joiners; those are taken apart. Goal: at most 2 KB/s each way
// per station. Needs root and nftables; prints why not otherwise.
//
//   bench_netrate [SECONDS]   (60 unless told; measured once every station has joined the fight)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/BridgedNamespaces.h"
#include "tests/integration/NetworkBattles.h"
#include "tests/integration/StationRuns.h"

namespace {

constexpr int kStations = 4;
constexpr double kHeaderBytes = 14 + 20 + 8;  // Ethernet, IPv4, UDP

struct Counters {
    double txBytes = 0, rxBytes = 0, txPackets = 0, rxPackets = 0;
};

double counter(const BridgedNamespaces& spaces, int i, const char* name) {
    std::vector<std::string> in = spaces.inside(i);
    std::string command;
    for (const std::string& word : in) command += word + " ";
    command += std::string("cat /sys/class/net/eth0/statistics/") + name;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return 0;
    double v = 0;
    if (std::fscanf(p, "%lf", &v) != 1) v = 0;
    pclose(p);
    return v;
}

Counters countersOf(const BridgedNamespaces& spaces, int i) {
    return {counter(spaces, i, "tx_bytes"), counter(spaces, i, "rx_bytes"), counter(spaces, i, "tx_packets"),
            counter(spaces, i, "rx_packets")};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    BridgedNamespaces spaces(kStations);
    if (!spaces.skipReason().empty()) {
        std::printf("netrate: not measured: %s\n", spaces.skipReason().c_str());
        return 0;
    }
    NetworkBattle battle(freeStationPort(), "");
    // The stations reach the fight at their own pace on the real clock; the limit outlasts the
    // measurement after it.
    battle.setTimeLimit(static_cast<int>(seconds / 60.0) + 3);
    battle.host(spaces.inside(0));
    for (int i = 1; i < kStations; ++i) battle.join(BridgedNamespaces::address(0), spaces.inside(i));
    // A frame captured after the first fire pair: every station plays in the fight.
    const int joined = (battle.firstJoinPass() / NetworkBattle::kCaptureEvery + 1) * NetworkBattle::kCaptureEvery;
    for (auto& s : battle.stations())
        if (!s->run.waitForFile(s->frameAt(joined), kGameRunLimit)) {
            std::printf("netrate: not measured: %s did not reach the fight\n%s", s->name.c_str(), s->run.errors().c_str());
            return 1;
        }

    Counters before[kStations], after[kStations];
    for (int i = 0; i < kStations; ++i) before[i] = countersOf(spaces, i);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    for (int i = 0; i < kStations; ++i) after[i] = countersOf(spaces, i);
    for (auto& s : battle.stations())
        if (!s->run.running()) std::printf("netrate: %s ended before the measurement did\n", s->name.c_str());

    // Payload and wire bytes a second, sent and received, per station.
    double sentPayload[kStations], sentWire[kStations], receivedPayload[kStations], receivedWire[kStations];
    for (int i = 0; i < kStations; ++i) {
        const double txPackets = after[i].txPackets - before[i].txPackets;
        const double rxPackets = after[i].rxPackets - before[i].rxPackets;
        sentWire[i] = (after[i].txBytes - before[i].txBytes) / seconds;
        receivedWire[i] = (after[i].rxBytes - before[i].rxBytes) / seconds;
        sentPayload[i] = sentWire[i] - txPackets * kHeaderBytes / seconds;
        receivedPayload[i] = receivedWire[i] - rxPackets * kHeaderBytes / seconds;
    }
    // The host relays each joiner's stream to the other joiners: (joiners - 1) x their sum.
    double joinersPayload = 0, joinersWire = 0;
    for (int i = 1; i < kStations; ++i) joinersPayload += sentPayload[i], joinersWire += sentWire[i];
    const double relayPayload = (kStations - 2) * joinersPayload;
    const double relayWire = (kStations - 2) * joinersWire;

    std::printf("netrate: %d stations, %.0f s of play, bytes a second (UDP payload / with headers)\n", kStations,
                seconds);
    for (int i = 0; i < kStations; ++i) {
        const bool host = i == 0;
        // What the station sends for itself, to each other station.
        const double ownPayload = host ? (sentPayload[i] - relayPayload) / (kStations - 1) : sentPayload[i];
        const double ownWire = host ? (sentWire[i] - relayWire) / (kStations - 1) : sentWire[i];
        std::printf("  %-7s sends %7.0f / %7.0f for itself, receives %7.0f / %7.0f per other station", host ? "host" : "joiner",
                    ownPayload, ownWire, receivedPayload[i] / (host ? kStations - 1 : kStations - 1),
                    receivedWire[i] / (kStations - 1));
        if (host) std::printf(", relays %7.0f / %7.0f", relayPayload, relayWire);
        std::printf("  [interface: out %.0f / %.0f, in %.0f / %.0f]\n", sentPayload[i], sentWire[i], receivedPayload[i],
                    receivedWire[i]);
    }
    for (auto& s : battle.stations()) s->run.terminate();
    return 0;
}
