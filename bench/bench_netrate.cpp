// Network rate of a battle: four game stations in network namespaces on one bridge play a
// deathmatch at a fixed frame time; over 60 s of each station's game time (once every station
// shows the fight) its interface counters give what it sends and receives a game second, as UDP
// payload and with the Ethernet, IP and UDP headers. The session is a star, so a joiner's
// sending is its own stream, the host's holds the relays of every joiner's stream to the other
// joiners; those are taken apart. A station that streams less than 100 B/s (or a negative
// figure) fails the run with its reason, as does a join the host's result log does not hold.
// Needs root and nftables; prints why not otherwise.
//
//   bench_netrate [SECONDS]   (60 game seconds unless told)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/BridgedNamespaces.h"
#include "tests/integration/NetworkBattles.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/ProgressWatch.h"

namespace {

constexpr int kStations = 4;
constexpr double kHeaderBytes = 14 + 20 + 8;  // Ethernet, IPv4, UDP
constexpr const char* kFrameTime = "0.02";
constexpr double kLeastStream = 100.0;  // a station in a fight streams more than this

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

// The newest frame number a station captured (-1 before the first).
int newestFrameNumber(const BattleStation& s) {
    return frameNumberOf(newestFrame(s.dir + "/frames"));
}

int fail(NetworkBattle& battle, const std::string& why) {
    std::printf("netrate: FAILED: %s\n", why.c_str());
    for (auto& s : battle.stations()) s->run.terminate();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (!(seconds >= 5.0 && seconds <= 600.0)) {
        std::printf("netrate: the measurement takes 5 to 600 game seconds\n");
        return 2;
    }
    BridgedNamespaces spaces(kStations);
    if (!spaces.skipReason().empty()) {
        std::printf("netrate: not measured: %s\n", spaces.skipReason().c_str());
        return 0;
    }
    const uint16_t port = freeStationPort();
    NetworkBattle battle(port, kFrameTime);
    // The joins come in the battle's first half minute; the limit ends the battle a little
    // after the measurement, and the host's result log then names every player.
    battle.setTimeLimit(static_cast<int>(std::ceil((seconds + 60.0) / 60.0)));
    battle.host(spaces.inside(0));
    for (int i = 1; i < kStations; ++i) battle.join(BridgedNamespaces::address(0), spaces.inside(i));
    if (!battle.waitForTheFight()) {
        std::string missing;
        for (auto& s : battle.stations())
            if (!s->inTheFight) missing += " " + s->name;
        return fail(battle, "not every station showed the fight:" + missing);
    }
    // The session socket: the host's on the session port, one on each joiner.
    for (int i = 0; i < kStations; ++i)
        if (!holdsUdpSocket(battle.stations()[i]->run.pid(), i == 0 ? port : 0))
            return fail(battle, battle.stations()[i]->name + " holds no session socket");

    // Each station's own window of game time: its counters when its frames pass the first
    // and the last pass of the window.
    const int passes = static_cast<int>(std::lround(seconds / std::atof(kFrameTime)));
    Counters before[kStations], after[kStations];
    int from[kStations], to[kStations];
    double wallFrom[kStations], wallTo[kStations];
    bool started[kStations] = {}, done[kStations] = {};
    int seen[kStations];
    const auto t0 = std::chrono::steady_clock::now();
    auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    for (int i = 0; i < kStations; ++i) from[i] = to[i] = seen[i] = -1;
    ProgressWatch watch(battle.runs(), battle.toTheEnd());
    for (int left = kStations; left > 0;) {
        for (int i = 0; i < kStations; ++i) {
            if (done[i]) continue;
            BattleStation& s = *battle.stations()[i];
            if (!s.run.running()) return fail(battle, s.name + " ended before its measurement did");
            const int frame = newestFrameNumber(s);
            if (seen[i] < 0) seen[i] = frame;
            if (!started[i] && frame > seen[i]) {  // the counters as a frame is captured
                before[i] = countersOf(spaces, i);
                from[i] = frame;
                wallFrom[i] = wall();
                started[i] = true;
            } else if (started[i] && frame >= from[i] + passes) {
                after[i] = countersOf(spaces, i);
                to[i] = frame;
                wallTo[i] = wall();
                done[i] = true;
                --left;
            }
        }
        if (watch.look() != ProgressWatch::State::advancing)
            return fail(battle, "the stations did not play the window: " + watch.report());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Payload and wire bytes a game second, sent and received, per station.
    double sentPayload[kStations], sentWire[kStations], receivedPayload[kStations], receivedWire[kStations];
    double gameSeconds[kStations];
    for (int i = 0; i < kStations; ++i) {
        gameSeconds[i] = (to[i] - from[i]) * std::atof(kFrameTime);
        const double txPackets = after[i].txPackets - before[i].txPackets;
        const double rxPackets = after[i].rxPackets - before[i].rxPackets;
        sentWire[i] = (after[i].txBytes - before[i].txBytes) / gameSeconds[i];
        receivedWire[i] = (after[i].rxBytes - before[i].rxBytes) / gameSeconds[i];
        sentPayload[i] = sentWire[i] - txPackets * kHeaderBytes / gameSeconds[i];
        receivedPayload[i] = receivedWire[i] - rxPackets * kHeaderBytes / gameSeconds[i];
    }
    // The host relays each joiner's stream to the other joiners: (joiners - 1) x their sum.
    double joinersPayload = 0, joinersWire = 0;
    for (int i = 1; i < kStations; ++i) joinersPayload += sentPayload[i], joinersWire += sentWire[i];
    const double relayPayload = (kStations - 2) * joinersPayload;
    const double relayWire = (kStations - 2) * joinersWire;

    std::printf("netrate: %d stations at %s s a pass, %.0f game seconds each, bytes a game second "
                "(UDP payload / with headers)\n",
                kStations, kFrameTime, seconds);
    std::string impossible;
    for (int i = 0; i < kStations; ++i) {
        const bool host = i == 0;
        const BattleStation& s = *battle.stations()[i];
        // What the station streams for itself, to each other station.
        const double ownPayload = host ? (sentPayload[i] - relayPayload) / (kStations - 1) : sentPayload[i];
        const double ownWire = host ? (sentWire[i] - relayWire) / (kStations - 1) : sentWire[i];
        std::printf("  %-7s %s streams %6.0f / %6.0f, receives %6.0f / %6.0f per other station", host ? "host" : "joiner",
                    s.name.c_str(), ownPayload, ownWire, receivedPayload[i] / (kStations - 1),
                    receivedWire[i] / (kStations - 1));
        if (host) std::printf(", relays %6.0f / %6.0f", relayPayload, relayWire);
        std::printf("  [interface: out %.0f / %.0f, in %.0f / %.0f; %.2f game s a second]\n", sentPayload[i],
                    sentWire[i], receivedPayload[i], receivedWire[i], gameSeconds[i] / (wallTo[i] - wallFrom[i]));
        if (!(ownPayload >= kLeastStream))
            impossible += " " + s.name + " streams " + std::to_string(std::lround(ownPayload)) + " B/s;";
        if (!(receivedPayload[i] >= kLeastStream))
            impossible += " " + s.name + " receives " + std::to_string(std::lround(receivedPayload[i])) + " B/s;";
    }
    if (!impossible.empty()) return fail(battle, "not streaming (less than 100 B/s):" + impossible);

    // The battle ends at its limit; the host's result log names every player that joined.
    battle.waitForTheEnd();
    for (auto& s : battle.stations())
        if (s->run.wait(Passes{0}) != 0) return fail(battle, s->name + " did not end the battle with exit 0");
    const ResultLogLines log = resultLogLinesOf(battle.stations()[0]->resultLog());
    if (log.playTime.size() != static_cast<size_t>(kStations))
        return fail(battle, "the host's result log holds " + std::to_string(log.playTime.size()) + " players");
    std::printf("netrate: the host's result log holds all %d players\n", kStations);
    return 0;
}
