// The loopback lobby server under load: ranking pages from orders kept as records change, a
// client that asks a million times and reads every reply, descriptors running out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/ByteOrder.h"
#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"
#include "tools/qorvlobby/LobbyServer.h"
#include "tools/qorvlobby/LobbyServerState.h"
#include "tests/support/StreamSocket.h"
#include "tests/unit/tools/RunningLobbyServer.h"

using lobbyserver::LobbyServer;
using lobbyserver::LobbyServerState;

namespace {

std::string bytes(const unsigned char* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }
const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string request(int32_t type, const std::string& body) {
    EXPECT_EQ(body.size(), lobbyRequestBodySize(type)) << "request " << type;
    unsigned char t[4];
    storeI32(t, type);
    return bytes(t, 4) + body;
}

std::string accountBody(const std::string& name, const char* password) {
    AccountRecord r{};
    r.tag = kAccountRecordTag;
    setTextField(r.name, name.c_str());
    setTextField(r.password, password);
    unsigned char b[kAccountRecordSize];
    writeAccountRecord(r, b);
    return bytes(b, sizeof b);
}

std::string nameBody(const std::string& name) {
    std::string s(kAccountNameSize, '\0');
    std::memcpy(s.data(), name.data(), std::min(name.size(), s.size()));
    return s;
}

std::string ladderBody(const std::string& name, int games, int kills, int deaths, int points, float rating) {
    LadderRecord r{};
    setTextField(r.name, name.c_str());
    r.games = games;
    r.kills = kills;
    r.deaths = deaths;
    r.points = points;
    r.level = 2;
    r.rating = rating;
    unsigned char b[kLadderRecordSize];
    writeLadderRecord(r, b);
    return bytes(b, sizeof b);
}

std::string rankingBody(int32_t kind, int32_t first) {
    unsigned char b[kRankingQuerySize];
    writeRankingQuery({kind, first}, b);
    return bytes(b, sizeof b);
}

// A ranking page as it came out when every page sorted all accounts: highest first, equal
// values in the order of the account table (ratings that are not numbers last, where the
// sort had no order for them).
std::string sortedPage(const std::map<std::string, LobbyServerState::Account>& accounts, int32_t kind, int32_t first) {
    std::vector<const LobbyServerState::Account*> order;
    for (const auto& [name, a] : accounts) order.push_back(&a);
    auto value = [kind](const LobbyServerState::Account* a) -> double {
        return kind == 35 ? a->kills : kind == 38 ? a->points : a->rating;
    };
    std::stable_sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
        if (std::isnan(value(a)) != std::isnan(value(b))) return std::isnan(value(b));
        return value(a) > value(b);
    });
    std::string out;
    unsigned char b[kRankingEntrySize];
    for (size_t i = static_cast<size_t>(first - 1); i < order.size() && i < static_cast<size_t>(first - 1 + 10); ++i) {
        RankingEntry e{};
        setTextField(e.name, order[i]->name.c_str());
        e.games = order[i]->games;
        e.kills = order[i]->kills;
        e.deaths = order[i]->deaths;
        e.points = order[i]->points;
        e.level = order[i]->level;
        e.rating = order[i]->rating;
        e.ratio = order[i]->ratio;
        writeRankingEntry(e, b);
        out += bytes(b, sizeof b);
    }
    RankingEntry end{};
    end.replyCode = 1;
    writeRankingEntry(end, b);
    return out + bytes(b, sizeof b);
}

// The standing as it was counted over every account.
int countedStanding(const std::map<std::string, LobbyServerState::Account>& accounts, const std::string& who) {
    int place = 1;
    for (const auto& [name, other] : accounts)
        if (other.games > 0 && other.rating > accounts.at(who).rating) ++place;
    return place;
}

}  // namespace

// Every page of every column, and every standing, after each change of a table of record
// changes: the same as sorting all accounts for each page.
TEST(LobbyServerRanking, PagesMatchTheSortedAccountsAfterEveryRecordChange) {
    LobbyServerState state;
    constexpr int kAccounts = 23;
    auto nameOf = [](int i) { return "P" + std::to_string(i); };
    for (int i = 0; i < kAccounts; ++i) {
        ASSERT_EQ(loadI32(u(state.handle(i, LOBBY_NEW_ACCOUNT, u(accountBody(nameOf(i), "pw"))))), 33);
        // Equal columns on purpose: ties are ordered by name.
        state.handle(i, LOBBY_LADDER_RECORD, u(ladderBody(nameOf(i), 1 + i % 2, i % 4, 3, 100 * (i % 6), static_cast<float>(i % 5))));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Change {
        int account;  // its connection; -1: the account table is given the account anew
        int games, kills, deaths, points;
        float rating;
    };
    const Change changes[] = {
        {7, 3, 50, 1, 9000, 99.0f},        // to the top of every column
        {7, 3, 50, 1, 9000, 99.0f},        // the same again
        {7, 4, 0, 9, -5, -1.0f},           // to the bottom
        {12, 2, 2, 3, 400, 2.0f},          // into a tie with others
        {0, 0, 1, 0, 0, 0.0f},             // no battles: out of the standings
        {3, 1, 1, 1, 0, -0.0f},            // a negative zero ties with zero
        {22, 5, INT32_MAX, 0, INT32_MIN, inf},
        {5, 2, INT32_MIN, 2, INT32_MAX, -inf},
        {9, 1, 3, 3, 100, nan},            // not a number: below every rating
        {10, 1, 3, 3, 100, nan},
        {9, 1, 3, 3, 100, 4.0f},           // and back among the numbers
        {-1, 6, 40, 2, 3000, 60.0f},       // P4 replaced by the server's own account table
        {-1, 0, 0, 0, 0, 0.0f},
    };
    for (const Change& c : changes) {
        const std::string who = nameOf(c.account < 0 ? 4 : c.account);
        SCOPED_TRACE(who + " kills " + std::to_string(c.kills) + " rating " + std::to_string(c.rating));
        if (c.account < 0) {
            LobbyServerState::Account a = state.accounts().at(who);
            a.games = c.games;
            a.kills = c.kills;
            a.deaths = c.deaths;
            a.points = c.points;
            a.rating = c.rating;
            state.addAccount(a);
        } else {
            state.handle(c.account, LOBBY_LADDER_RECORD, u(ladderBody(who, c.games, c.kills, c.deaths, c.points, c.rating)));
        }
        for (int32_t kind : {35, 37, 38})
            for (int32_t first : {1, 11, 21, 31}) {
                std::string page = state.handle(99, LOBBY_RANKING_PAGE, u(rankingBody(kind, first)));
                ASSERT_EQ(page, sortedPage(state.accounts(), kind, first)) << "kind " << kind << " from " << first;
            }
        for (int i = 0; i < kAccounts; ++i) {
            if (i == 4) continue;  // the replaced account is no longer logged in on its link
            AccountQueryReply q;
            readAccountQueryReply(u(state.handle(i, LOBBY_ACCOUNT_QUERY, u(nameBody(nameOf(i))))), q);
            if (state.accounts().at(nameOf(i)).games == 0) {
                EXPECT_EQ(q.noValue, 1) << nameOf(i);
            } else {
                EXPECT_EQ(q.noValue, 0) << nameOf(i);
                EXPECT_EQ(q.value, countedStanding(state.accounts(), nameOf(i))) << nameOf(i);
            }
        }
    }
}

// A client that logs in and then asks, in turn, for everything a player's lobby asks, and
// reads every reply: a million requests later the server holds what it held after the first
// few, keeps no more requests than it was told to, and holds nothing of the client once it
// has gone.
TEST(LobbyServerLoad, AMillionRequestsFromAReadingClientLeaveTheServerFlat) {
    for (size_t kept : {size_t{0}, size_t{64}}) {
        SCOPED_TRACE(kept);
        LobbyServer::Options options;
        options.keptRequests = kept;
        RunningLobbyServer running(options);
        ASSERT_TRUE(running.thread.joinable());
        running.server.withState([](LobbyServerState& state) {
            LobbyServerState::Account ace;
            ace.name = "Ace";
            ace.password = "pw";
            ace.games = 1;  // ranked in every order from the start
            state.addAccount(ace);
            GameRoomRecord room{};
            room.kind = kRoomKindOpen;
            setTextField(room.title, "Standing room");
            state.addGameRoom(room);
        });
        const size_t before = running.server.heldBytes();

        const int client = lobbyClientSocket();
        ASSERT_TRUE(connectLobbyClient(client, running.server.gamePort()));
        const std::string login = request(LOBBY_LOGIN, accountBody("Ace", "pw"));
        ASSERT_TRUE(sendAll(client, login));
        ASSERT_TRUE(readExactly(client, kAccountReplySize));

        GameRoomRecord mine{};
        mine.kind = kRoomKindOpen;
        setTextField(mine.title, "Ace's");
        unsigned char roomBytes[kGameRoomRecordSize];
        writeGameRoomRecord(mine, roomBytes);
        const std::string room = bytes(roomBytes, sizeof roomBytes);
        MechSetup mech{};
        setTextField(mech.name, "Ace");
        unsigned char mechBytes[kMechSetupSize];
        writeMechSetup(mech, mechBytes);
        // One turn of requests and the bytes of its replies.
        const std::string turn = request(LOBBY_GAME_ROOM_OPEN, room) + request(LOBBY_GAME_ROOM_UPDATE, room) +
                                 request(LOBBY_GAME_ROOM_LIST, std::string(4, '\0')) +
                                 request(LOBBY_GAME_ROOM_CLOSE, room) +
                                 request(LOBBY_LADDER_RECORD, ladderBody("Ace", 5, 9, 3, 700, 40.0f)) +
                                 request(LOBBY_RANKING_PAGE, rankingBody(37, 1)) +
                                 request(LOBBY_ACCOUNT_QUERY, nameBody("Ace")) +
                                 request(LOBBY_MECH_SETUP, bytes(mechBytes, sizeof mechBytes)) + login +
                                 request(LOBBY_LADDER_KEEPALIVE, std::string(16, '\0'));
        constexpr int kRequestsATurn = 10;
        const size_t turnReply = 4 + 3 * kGameRoomRecordSize + 2 * kRankingEntrySize + kAccountQueryReplySize + kAccountReplySize;
        constexpr int kTurnsABatch = 40;
        std::string batch;
        for (int i = 0; i < kTurnsABatch; ++i) batch += turn;

        auto ask = [&](int batches) {
            for (int i = 0; i < batches; ++i)
                if (!sendAll(client, batch) || !readExactly(client, kTurnsABatch * turnReply)) return false;
            return true;
        };
        ASSERT_TRUE(ask(4));
        const size_t settled = running.server.heldBytes();
        constexpr int kBatches = 1000000 / (kRequestsATurn * kTurnsABatch);
        ASSERT_TRUE(ask(kBatches));
        EXPECT_EQ(running.server.heldBytes(), settled) << "grew over " << kBatches * kTurnsABatch * kRequestsATurn << " requests";
        const std::vector<LobbyServer::Received> got = running.server.received();
        ASSERT_EQ(got.size(), kept);
        if (kept > 0) {
            EXPECT_EQ(got.back().type, LOBBY_LADDER_KEEPALIVE) << "the newest are kept";
            EXPECT_EQ(got[got.size() - 2].type, LOBBY_LOGIN);
        }

        ::close(client);
        ASSERT_TRUE(within(60, [&] { return running.server.connectionCount() == 0; }));
        size_t keptBytes = 0;
        for (const auto& r : running.server.received()) keptBytes += sizeof r + r.body.capacity();
        EXPECT_EQ(running.server.heldBytes(), before + keptBytes) << "something of the client stayed";
        running.server.withState([](LobbyServerState& state) {
            EXPECT_EQ(state.gameRooms().size(), 1u);
            EXPECT_EQ(state.loggedIn(1), "");
        });
    }
}

namespace {

// Lowers the process's descriptor limit to what is open and fills every free number below
// it, so that nothing in the process can open a descriptor until free() or the end.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 2;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
        rlimit low = saved_;
        low.rlim_cur = static_cast<rlim_t>(highest + 4);
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::dup(0)) >= 0;) taken_.push_back(fd);
    }
    ~DescriptorsTaken() {
        free();
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    void free() {
        for (int fd : taken_) ::close(fd);
        taken_.clear();
    }
    bool exhausted() const {
        int fd = ::dup(0);
        if (fd >= 0) ::close(fd);
        return fd < 0;
    }

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

const std::string kRoomList = request(LOBBY_GAME_ROOM_LIST, std::string(4, '\0'));

}  // namespace

// With no descriptor left, a client waiting to be accepted leaves the listeners resting
// instead of failing on every pass; once descriptors are free again (a link of the server
// closing, or after the rest when they were freed elsewhere) it is taken and answered.
TEST(LobbyServerLinks, AClientWaitingForADescriptorIsTakenOnceOneIsFree) {
    struct Row {
        const char* how;
        int pauseMs;
        bool linkCloses;  // a link of the server frees the descriptor, else the test's own
    } rows[] = {{"a link of the server closes", 10 * 60 * 1000, true}, {"freed elsewhere", 20, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        LobbyServer::Options options;
        options.acceptPauseMs = row.pauseMs;
        RunningLobbyServer running(options);
        ASSERT_TRUE(running.thread.joinable());
        const int talker = lobbyClientSocket();
        ASSERT_TRUE(connectLobbyClient(talker, running.server.gamePort()));
        ASSERT_TRUE(sendAll(talker, kRoomList));
        ASSERT_TRUE(readExactly(talker, kGameRoomRecordSize));
        const int late = lobbyClientSocket();
        ASSERT_GE(late, 0);
        {
            DescriptorsTaken taken;
            ASSERT_TRUE(taken.exhausted());
            ASSERT_TRUE(connectLobbyClient(late, running.server.gamePort())) << "the backlog takes it";
            ASSERT_TRUE(sendAll(late, kRoomList));
            ASSERT_TRUE(within(60, [&] { return running.server.acceptPauses() >= 1; }));
            if (row.linkCloses) {
                // The talker is answered meanwhile; a listener left in the poll set would fail
                // again on every one of these passes.
                for (int i = 0; i < 50; ++i) {
                    ASSERT_TRUE(sendAll(talker, kRoomList));
                    ASSERT_TRUE(readExactly(talker, kGameRoomRecordSize));
                }
                EXPECT_EQ(running.server.acceptPauses(), 1u);
                EXPECT_EQ(running.server.connectionCount(), 1u);
                ::close(talker);  // the server's end of it closes, and its descriptor is free
            }
            taken.free();
            EXPECT_TRUE(readExactly(late, kGameRoomRecordSize)) << "the waiting client was never answered";
        }
        EXPECT_EQ(running.server.connectionCount(), row.linkCloses ? 1u : 2u);
        if (!row.linkCloses) ::close(talker);
        ::close(late);
    }
}
