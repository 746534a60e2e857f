// Wire traffic of a battle's records: 2, 8 and 16 stations of one session on 127.0.0.1, each
// sending 20 actor-state records a second, a status every 3 s and a player entry every 15 s
// (each a 73-byte record message to all players). Reports per station the wire bytes a second
// up and down (the links' UDP payload plus 28 bytes of IP and UDP header a datagram), and the
// wire bytes per record sent or relayed.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/session/SessionNetwork.h"

namespace {

using platform::SessionNetwork;
using clock_type = std::chrono::steady_clock;

constexpr double kSeconds = 3.0;
constexpr int kHeader = 28;
const platform::SessionId kApp = {{0x42}};

uint16_t freePort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

uint64_t wire(uint64_t bytes, uint64_t datagrams) { return bytes + kHeader * datagrams; }

void BM_SessionTraffic(benchmark::State& state) {
    const int stations = static_cast<int>(state.range(0));
    for (auto _ : state) {
        uint16_t port = freePort();
        std::vector<std::unique_ptr<SessionNetwork>> all;
        all.push_back(std::make_unique<SessionNetwork>(platform::SessionProvider::internet));
        platform::SessionInfo info;
        info.instance = platform::newSessionId();
        info.application = kApp;
        info.maxPlayers = 16;
        uint32_t id = 0;
        bool hosting = all[0]->host(info, port, "host", id);
        for (int attempt = 0; !hosting && attempt < 10; ++attempt) hosting = all[0]->host(info, port = freePort(), "host", id);
        if (!hosting) {
            state.SkipWithError("no host");
            return;
        }
        for (int i = 1; i < stations; ++i) {
            all.push_back(std::make_unique<SessionNetwork>(platform::SessionProvider::internet));
            if (all.back()->join(0x7F000001, port, kApp, info.instance, "joiner", id) != platform::JoinOutcome::joined) {
                state.SkipWithError("join failed");
                return;
            }
        }
        std::vector<platform::SessionCounters> before;
        for (auto& s : all) before.push_back(s->counters());
        std::vector<long> records(all.size(), 0);
        uint8_t record[73] = {7};
        auto start = clock_type::now();
        platform::SessionEvent event;
        for (;;) {
            double t = std::chrono::duration<double>(clock_type::now() - start).count();
            if (t >= kSeconds) break;
            for (size_t i = 0; i < all.size(); ++i) {
                // Records due by now: 20 a second, a status every 3 s, an entry every 15 s.
                long due = static_cast<long>(t * 20) + 1 + static_cast<long>(t / 3) + 1 + static_cast<long>(t / 15) + 1;
                while (records[i] < due) {
                    if (!all[i]->send(0, false, record, sizeof record)) break;
                    ++records[i];
                }
                while (all[i]->receive(event)) {
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        double joinerUp = 0, joinerDown = 0;
        for (size_t i = 1; i < all.size(); ++i) {
            platform::SessionCounters c = all[i]->counters();
            joinerUp += static_cast<double>(wire(c.bytesSent - before[i].bytesSent, c.datagramsSent - before[i].datagramsSent));
            joinerDown += static_cast<double>(
                wire(c.bytesReceived - before[i].bytesReceived, c.datagramsReceived - before[i].datagramsReceived));
        }
        platform::SessionCounters h = all[0]->counters();
        double hostUp = static_cast<double>(wire(h.bytesSent - before[0].bytesSent, h.datagramsSent - before[0].datagramsSent));
        double hostDown =
            static_cast<double>(wire(h.bytesReceived - before[0].bytesReceived, h.datagramsReceived - before[0].datagramsReceived));
        long sentByJoiners = 0;
        for (size_t i = 1; i < all.size(); ++i) sentByJoiners += records[i];
        // The host sends its own records to every joiner and relays each joiner's to the others.
        double hostRecordsOut = static_cast<double>(records[0]) * (stations - 1) +
                                static_cast<double>(sentByJoiners) * (stations - 2);
        int joiners = stations - 1;
        state.counters["joiner_up_Bps"] = joinerUp / joiners / seconds;
        state.counters["joiner_down_Bps"] = joinerDown / joiners / seconds;
        state.counters["host_up_Bps"] = hostUp / seconds;
        state.counters["host_down_Bps"] = hostDown / seconds;
        state.counters["joiner_B_per_record"] = joinerUp / static_cast<double>(sentByJoiners);
        state.counters["host_B_per_record"] = hostRecordsOut > 0 ? hostUp / hostRecordsOut : 0;
        state.counters["dropped"] = static_cast<double>(h.messagesDropped);
        for (auto& s : all) s->leave(200);
    }
}

BENCHMARK(BM_SessionTraffic)->Arg(2)->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
