// qorvlobby: both lobby servers of the game on this machine, in memory, for tests and for
// playing on one computer.
//   qorvlobby --game-port P --ladder-port Q [--address A] [--account NAME:PASSWORD[:KILLS:DEATHS:POINTS:GAMES]]...
//             [--game-room TITLE@HOST]... [--ladder-room TITLE@HOST@ACCOUNT]...
// Ports of 0 take free ones. Once both listen it prints "qorvlobby game P ladder Q" with the
// ports taken, and it runs until SIGTERM or SIGINT, or until its standard input (a pipe or
// terminal) ends.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/qorvlobby/LobbyServer.h"

namespace {
// A signal handler gets no context of its own, so it reaches the server through this pointer;
// while it is null a signal does nothing.
lobbyserver::LobbyServer* running = nullptr;

void onSignal(int) {
    if (running) running->stop();
}

// Refuses empty text, trailing characters as in "80x" and values outside 0 to 65535; port is
// written only on success. A number too long for strtol comes back as the limit of long and fails
// the range check.
bool parsePort(const char* text, uint16_t& port) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 65535) return false;
    port = static_cast<uint16_t>(v);
    return true;
}

// Empty parts are kept, so there is one part more than separators: "a::b" gives three and an empty
// text gives one. The callers' checks on the number of fields depend on this.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The upper limit of 1000000000 keeps the cast to int32_t exact.
bool parseCount(const std::string& text, int32_t& value) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 0 || v > 1000000000) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool parseAccount(const std::string& text, lobbyserver::LobbyServerState::Account& a) {
    std::vector<std::string> p = split(text, ':');
    // Either name and password or all six fields, so "A:b:c" with its three is refused.
    if (p.size() != 2 && p.size() != 6) return false;
    // Name and password may fill their fields completely, since fieldText needs no closing zero.
    if (p[0].empty() || p[0].size() > kAccountNameSize || p[1].size() > kAccountPasswordSize) return false;
    a.name = p[0];
    a.password = p[1];
    if (p.size() == 6 && !(parseCount(p[2], a.kills) && parseCount(p[3], a.deaths) && parseCount(p[4], a.points) &&
                           parseCount(p[5], a.games)))
        return false;
    // Summing as doubles keeps two large counts from overflowing. With 30 kills, 10 deaths and 200
    // points the ratio is 75 and the rating 0.75 * 200 = 150.
    double sum = static_cast<double>(a.kills) + a.deaths;
    a.ratio = sum > 0 ? static_cast<float>(a.kills * 100.0 / sum) : 0.0f;
    a.rating = a.ratio * 0.01f * static_cast<float>(a.points);
    return true;
}

// p needs at least two parts, and r must come zeroed because the copies write no closing zero. A
// title may fill its field, but an address must leave a byte free for its zero.
template <typename Record>
bool fillRoom(const std::vector<std::string>& p, Record& r) {
    if (p[0].size() > kRoomTitleSize || p[1].size() >= kAddressTextSize) return false;
    std::memcpy(r.title, p[0].data(), p[0].size());
    std::memcpy(r.hostAddress, p[1].data(), p[1].size());
    r.kind = kRoomKindOpen;
    r.maxPlayers = 8;
    r.players = 1;
    r.fragLimit = 10;
    r.timeLimit = 10;
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: qorvlobby --game-port P --ladder-port Q [--address A]\n"
                 "                 [--account NAME:PASSWORD[:KILLS:DEATHS:POINTS:GAMES]]...\n"
                 "                 [--game-room TITLE@HOST]... [--ladder-room TITLE@HOST@ACCOUNT]...\n");
    return 2;
}

// Standard input ends the server only when something holds its other end.
bool stdinCanEnd() {
    struct stat st{};
    // Input such as /dev/null reports its end at once and would stop the server right after its
    // start, so it does not count. Neither does a closed input, for which fstat fails.
    if (fstat(STDIN_FILENO, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(STDIN_FILENO);
}
}  // namespace

int main(int argc, char** argv) {
    lobbyserver::LobbyServer::Options options;
    std::vector<lobbyserver::LobbyServerState::Account> accounts;
    std::vector<GameRoomRecord> gameRooms;
    std::vector<LadderRoomRecord> ladderRooms;
    bool gamePortGiven = false, ladderPortGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, so a last argument standing alone is an error whatever its
        // name.
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (arg == "--game-port") {
            if (!parsePort(value, options.gamePort)) return usage();
            gamePortGiven = true;
        } else if (arg == "--ladder-port") {
            if (!parsePort(value, options.ladderPort)) return usage();
            ladderPortGiven = true;
        } else if (arg == "--address") {
            options.address = value;
        } else if (arg == "--account") {
            lobbyserver::LobbyServerState::Account a;
            if (!parseAccount(value, a)) return usage();
            accounts.push_back(a);
        } else if (arg == "--game-room") {
            std::vector<std::string> p = split(value, '@');
            GameRoomRecord r{};
            // The count is tested first, because fillRoom reads p[0] and p[1] without checking.
            if (p.size() != 2 || !fillRoom(p, r)) return usage();
            gameRooms.push_back(r);
        } else if (arg == "--ladder-room") {
            std::vector<std::string> p = split(value, '@');
            LadderRoomRecord r{};
            if (p.size() != 3 || p[2].size() > kAccountNameSize || !fillRoom(p, r)) return usage();
            std::memcpy(r.hostAccount, p[2].data(), p[2].size());
            ladderRooms.push_back(r);
        } else {
            return usage();
        }
    }
    if (!gamePortGiven || !ladderPortGiven) return usage();

    lobbyserver::LobbyServer server;
    std::string error;
    if (!server.listen(options, error)) {
        std::fprintf(stderr, "qorvlobby: %s\n", error.c_str());
        return 1;
    }
    // Rooms added here belong to kNoConnection, so no client's request updates them. Of accounts
    // given twice under one name the last one stays.
    server.withState([&](lobbyserver::LobbyServerState& state) {
        for (const auto& a : accounts) state.addAccount(a);
        for (const auto& r : gameRooms) state.addGameRoom(r);
        for (const auto& r : ladderRooms) state.addLadderRoom(r);
    });
    // Set before the handlers are installed, so the first signal they catch already finds the
    // server.
    running = &server;
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a connection the other side has closed would otherwise raise SIGPIPE and end the
    // process; with it ignored the write just fails.
    signal(SIGPIPE, SIG_IGN);
    if (stdinCanEnd()) server.endOnEof(STDIN_FILENO);

    std::printf("qorvlobby game %u ladder %u\n", server.gamePort(), server.ladderPort());
    // Output to a pipe waits in a buffer, so without the flush a program reading the ports would
    // not see them while the server runs.
    std::fflush(stdout);
    server.run();
    // server is destroyed when main returns, and a late signal must not reach it.
    running = nullptr;
    return 0;
}
