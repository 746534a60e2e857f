// The lobby server under load.
// ReadingClient: the real qorvlobby program and one client that asks for the game room list
// three million times in batches, reading every reply; the server's VmRSS (MB) at the start,
// after each million and once the client has gone, and the requests a second.
// RankingPage and LadderRecord: the server's state with 10,000 accounts; the time of one
// ranking page at a depth (its first rank), and of one ladder record (the same one again, or
// one that moves an account across every column).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "engine/ByteOrder.h"
#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StreamSocket.h"
#include "tests/support/TempDir.h"
#include "tools/qorvlobby/LobbyServerState.h"

namespace {

using lobbyserver::LobbyServerState;

double rssMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1.0;
}

void BM_ReadingClient(benchmark::State& state) {
    for (auto _ : state) {
        TempDir dir;
        ProgramRun server;
        // A room of its own in the list, as a lobby usually has.
        if (!server.start(binDir() + "/qorvlobby", {"--game-port", "0", "--ladder-port", "0", "--game-room", "Room@127.0.0.1"},
                          dir.path(), {})) {
            state.SkipWithError("qorvlobby did not start");
            return;
        }
        unsigned gamePort = 0, ladderPort = 0;
        for (int i = 0; i < 2000 && std::sscanf(server.output().c_str(), "qorvlobby game %u ladder %u", &gamePort, &ladderPort) != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(gamePort));
        if (gamePort == 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            state.SkipWithError("no link to qorvlobby");
            return;
        }
        unsigned char one[8];
        storeI32(one, LOBBY_GAME_ROOM_LIST);
        storeI32(one + 4, kRoomListQuery);
        constexpr int kBatch = 500;
        std::string batch;
        for (int i = 0; i < kBatch; ++i) batch.append(reinterpret_cast<const char*>(one), sizeof one);
        const size_t batchReply = kBatch * 2 * kGameRoomRecordSize;

        state.counters["rss_start_mb"] = rssMb(server.pid());
        const auto start = std::chrono::steady_clock::now();
        for (int million = 1; million <= 3; ++million) {
            for (int i = 0; i < 1000000 / kBatch; ++i)
                if (!sendAll(fd, batch) || !readExactly(fd, batchReply)) {
                    state.SkipWithError("the link broke");
                    return;
                }
            state.counters["rss_after_" + std::to_string(million) + "m_mb"] = rssMb(server.pid());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["requests_per_s"] = 3e6 / seconds;
        ::close(fd);
        // Once the server has taken the close (the next client is answered after it).
        const int next = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(next, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && sendAll(next, std::string(reinterpret_cast<const char*>(one), 8)))
            readExactly(next, 2 * kGameRoomRecordSize);
        ::close(next);
        state.counters["rss_client_gone_mb"] = rssMb(server.pid());
        server.terminate();
    }
}
BENCHMARK(BM_ReadingClient)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

std::string bytesOf(const unsigned char* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// 10,000 accounts with spread totals, the one of connection 1 logged in as "P0".
void fillAccounts(LobbyServerState& s) {
    for (int i = 0; i < 10000; ++i) {
        LobbyServerState::Account a;
        a.name = "P" + std::to_string(i);
        a.games = 1 + i % 7;
        a.kills = (i * 7919) % 5003;
        a.points = (i * 104729) % 100003;
        a.rating = static_cast<float>((i * 31) % 997) * 0.5f;
        s.addAccount(a);
    }
    AccountRecord login{};
    login.tag = kAccountRecordTag;
    setTextField(login.name, "P0");
    unsigned char b[kAccountRecordSize];
    writeAccountRecord(login, b);
    s.handle(1, LOBBY_LOGIN, b);
}

void BM_RankingPage(benchmark::State& state) {
    LobbyServerState s;
    fillAccounts(s);
    unsigned char query[kRankingQuerySize];
    writeRankingQuery({37, static_cast<int32_t>(state.range(0))}, query);
    for (auto _ : state) benchmark::DoNotOptimize(s.handle(2, LOBBY_RANKING_PAGE, query));
}
BENCHMARK(BM_RankingPage)->Arg(1)->Arg(5001)->Arg(9991)->Unit(benchmark::kMicrosecond);

void BM_LadderRecord(benchmark::State& state) {
    LobbyServerState s;
    fillAccounts(s);
    std::string records[2];
    for (int i = 0; i < 2; ++i) {
        LadderRecord r{};
        setTextField(r.name, "P0");
        r.games = 9;
        r.kills = i ? 5000 : 0;
        r.points = i ? 100000 : 0;
        r.rating = i ? 500.0f : 0.0f;
        unsigned char b[kLadderRecordSize];
        writeLadderRecord(r, b);
        records[i] = bytesOf(b, sizeof b);
    }
    // Argument 1: each record moves the account from the top of every column to the bottom or
    // back; 0: the same record again and again.
    const int alternate = static_cast<int>(state.range(0));
    int turn = 0;
    for (auto _ : state)
        s.handle(1, LOBBY_LADDER_RECORD, reinterpret_cast<const unsigned char*>(records[(turn++ & 1) * alternate].data()));
}
BENCHMARK(BM_LadderRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
