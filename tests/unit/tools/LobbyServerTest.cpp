// The loopback lobby server's own rules: request framing, accounts bound to the connection
// that logged in, rooms that go with their connection, the ranking pages; and its links under
// a careless client: one that goes quiet, one that never reads its replies, a flood of accounts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "engine/ByteOrder.h"
#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"
#include "tools/qorvlobby/LobbyRequestReader.h"
#include "tools/qorvlobby/LobbyServer.h"
#include "tools/qorvlobby/LobbyServerState.h"
#include "tests/unit/tools/RunningLobbyServer.h"

using lobbyserver::LobbyRequestReader;
using lobbyserver::LobbyServer;
using lobbyserver::LobbyServerState;

namespace {

// A request on the wire is a four-byte type and then the body, with no length between them. The
// reader has to know the body's size from the type alone, so a body of the wrong length would
// shift the start of each request behind it.
std::string request(int32_t type, const std::string& body) {
    unsigned char t[4];
    storeI32(t, type);
    return std::string(reinterpret_cast<char*>(t), 4) + body;
}

// Serves both new accounts and logins, which take the same record. The rest of the record starts
// zeroed; loadout[0] is set to 3 so that a later login can show the loadout was stored with the
// account.
std::string accountBody(const char* name, const char* password, const char* email = "") {
    AccountRecord r{};
    r.tag = kAccountRecordTag;
    setTextField(r.name, name);
    setTextField(r.password, password);
    setTextField(r.email, email);
    r.loadout[0] = 3;
    unsigned char b[kAccountRecordSize];
    writeAccountRecord(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// Pads the name with zero bytes to the fixed field width. The copy is not bounded, so the name
// must be no longer than kAccountNameSize.
std::string nameBody(const char* name) {
    std::string s(kAccountNameSize, '\0');
    std::memcpy(s.data(), name, std::strlen(name));
    return s;
}

// Level 4 and rating 750 are fixed here, and the test that sends this record looks for exactly
// these two values in the account.
std::string ladderRecordBody(const char* name, int games, int kills, int deaths, int points) {
    LadderRecord r{};
    setTextField(r.name, name);
    r.games = games;
    r.kills = kills;
    r.deaths = deaths;
    r.points = points;
    r.level = 4;
    r.rating = 750.0f;
    unsigned char b[kLadderRecordSize];
    writeLadderRecord(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// The pointer is into the string's own storage. Given a temporary, as in most calls below, it
// lasts only until the end of the full expression, so it must not be kept in a variable.
const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Reads the first four bytes, so the reply must hold at least that many; an empty one, as an
// ignored request might give, must not be passed in.
int32_t replyCode(const std::string& reply) { return loadI32(u(reply)); }
}  // namespace

TEST(LobbyRequestReaderTest, CutsTheStreamAtEveryRequest) {
    // The explicit length 4 matters: the body contains zero bytes, and a plain literal would end
    // at the first of them.
    std::string stream = request(LOBBY_GAME_KEEPALIVE, std::string(16, 'a')) + request(LOBBY_LADDER_ROOM_LIST, std::string("\x01\x00\x18\x00", 4)) +
                         request(LOBBY_LOGOUT, nameBody("Ace"));
    // Pieces of 1 and 3 bytes split the four-byte type itself. Pieces of 7 straddle a boundary:
    // the first request is 4 + 16 = 20 bytes, so the third piece, bytes 14 to 20, ends it and
    // brings the first byte of the second. The last size delivers all three requests in one piece.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, stream.size()}) {
        SCOPED_TRACE(piece);
        LobbyRequestReader reader;
        std::vector<std::pair<int32_t, std::string>> got;
        for (size_t at = 0; at < stream.size(); at += piece) {
            std::string part = stream.substr(at, piece);
            size_t used = 0;
            while (used < part.size() && !reader.broken()) {
                // One call may take less than it was offered, since a piece can hold the end of
                // one request and the start of another. The loop goes on from the bytes taken, and
                // next() must run before the following request can be gathered.
                used += reader.feed(u(part) + used, part.size() - used);
                if (reader.ready()) {
                    got.push_back({reader.request().type,
                                   std::string(reinterpret_cast<const char*>(reader.request().body), reader.request().size)});
                    reader.next();
                }
            }
        }
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].first, LOBBY_GAME_KEEPALIVE);
        EXPECT_EQ(got[1].second, std::string("\x01\x00\x18\x00", 4));
        EXPECT_EQ(got[2].second, nameBody("Ace"));
        EXPECT_FALSE(reader.broken());
    }
}

TEST(LobbyRequestReaderTest, ATypeWithoutASizeEndsTheStream) {
    // With no known size there is no way to find where the next request begins, so the reader
    // takes the four type bytes, leaves the 300 after them and stays broken: a further feed takes
    // nothing.
    for (int32_t type : {16, 26, 0, -1, 30, 0x7FFFFFFF}) {
        LobbyRequestReader reader;
        std::string s = request(type, std::string(300, '\x0A'));
        size_t used = reader.feed(u(s), s.size());
        EXPECT_TRUE(reader.broken()) << type;
        EXPECT_FALSE(reader.ready());
        EXPECT_EQ(used, 4u);
        EXPECT_EQ(reader.feed(u(s), s.size()), 0u);
    }
}

TEST(LobbyServerStateTest, AccountsLogInOnTheirConnection) {
    LobbyServerState state;
    // A new account is logged in at once on the connection that made it, which is why connection 2
    // cannot log in as Ace below. The codes seen here are 33 for success, 30 for a taken or empty
    // name, 34 for an account in use, 32 for a wrong password and 31 for an unknown name.
    EXPECT_EQ(replyCode(state.handle(1, LOBBY_NEW_ACCOUNT, u(accountBody("Ace", "pw", "ace@x.org")))), 33);
    EXPECT_EQ(state.loggedIn(1), "Ace");
    EXPECT_EQ(replyCode(state.handle(2, LOBBY_NEW_ACCOUNT, u(accountBody("Ace", "other")))), 30);
    EXPECT_EQ(replyCode(state.handle(2, LOBBY_NEW_ACCOUNT, u(accountBody("", "other")))), 30);
    EXPECT_EQ(replyCode(state.handle(2, LOBBY_LOGIN, u(accountBody("Ace", "pw")))), 34) << "still in on 1";
    EXPECT_EQ(replyCode(state.handle(2, LOBBY_LOGIN, u(accountBody("Ace", "bad")))), 32);
    EXPECT_EQ(replyCode(state.handle(2, LOBBY_LOGIN, u(accountBody("Bob", "pw")))), 31);
    // Closing the connection ends the login but keeps the account, so the same request that got 34
    // now succeeds on connection 2.
    state.connectionClosed(1);
    std::string reply = state.handle(2, LOBBY_LOGIN, u(accountBody("Ace", "pw")));
    ASSERT_EQ(reply.size(), kAccountReplySize);
    EXPECT_EQ(replyCode(reply), 33);
    AccountReply r;
    readAccountReply(u(reply), r);
    EXPECT_STREQ(r.name, "Ace");
    EXPECT_STREQ(r.email, "ace@x.org") << "+34 carries the e-mail";
    EXPECT_EQ(reply.find("pw"), std::string::npos) << "the password never comes back";
    EXPECT_EQ(r.loadout[0], 3);
    EXPECT_EQ(r.level, 1);
}

TEST(LobbyServerStateTest, AccountRequestsOnlyActForTheLoggedInConnection) {
    LobbyServerState state;
    state.handle(1, LOBBY_NEW_ACCOUNT, u(accountBody("Ace", "pw")));
    // From here on connection 1 is Ace and connection 2 is Bob. Each kind of request is tried
    // first by Bob in Ace's name, which must change nothing, and then by Ace.
    state.handle(2, LOBBY_NEW_ACCOUNT, u(accountBody("Bob", "pw")));
    // Connection 2 speaks for Ace: ignored.
    state.handle(2, LOBBY_LADDER_RECORD, u(ladderRecordBody("Ace", 9, 9, 9, 9)));
    EXPECT_EQ(state.accounts().at("Ace").games, 0);
    state.handle(1, LOBBY_LADDER_RECORD, u(ladderRecordBody("Ace", 3, 30, 10, 1000)));
    const LobbyServerState::Account& ace = state.accounts().at("Ace");
    EXPECT_EQ(ace.games, 3);
    EXPECT_EQ(ace.points, 1000);
    EXPECT_EQ(ace.level, 4);
    // The ratio is the share of kills in percent: 30 kills and 10 deaths give 100 x 30 / (30 + 10)
    // = 75.
    EXPECT_FLOAT_EQ(ace.ratio, 75.0f);
    EXPECT_FLOAT_EQ(ace.rating, 750.0f);

    // The password is left empty in the change, so one request covers both a field that is
    // replaced and one that is kept.
    AccountChange change{};
    setTextField(change.name, "Ace");
    setTextField(change.email, "new@x.org");
    unsigned char b[kAccountChangeSize];
    writeAccountChange(change, b);
    state.handle(2, LOBBY_ACCOUNT_CHANGE, b);
    EXPECT_EQ(state.accounts().at("Ace").email, "");
    state.handle(1, LOBBY_ACCOUNT_CHANGE, b);
    EXPECT_EQ(state.accounts().at("Ace").email, "new@x.org");
    EXPECT_EQ(state.accounts().at("Ace").password, "pw") << "an empty new password keeps the old one";

    MechSetup mech{};
    setTextField(mech.name, "Ace");
    mech.loadout[4] = 7;
    unsigned char m[kMechSetupSize];
    writeMechSetup(mech, m);
    state.handle(2, LOBBY_MECH_SETUP, m);
    EXPECT_EQ(state.accounts().at("Ace").loadout[4], 0);
    state.handle(1, LOBBY_MECH_SETUP, m);
    EXPECT_EQ(state.accounts().at("Ace").loadout[4], 7);

    AccountQueryReply q;
    // Another player's query still finds the account, so present is 1, but noValue marks the value
    // as withheld; only Ace's own connection gets it.
    readAccountQueryReply(u(state.handle(2, LOBBY_ACCOUNT_QUERY, u(nameBody("Ace")))), q);
    EXPECT_EQ(q.present, 1);
    EXPECT_EQ(q.noValue, 1);
    readAccountQueryReply(u(state.handle(1, LOBBY_ACCOUNT_QUERY, u(nameBody("Ace")))), q);
    EXPECT_EQ(q.noValue, 0);
    EXPECT_EQ(q.value, 1);

    state.handle(2, LOBBY_LOGOUT, u(nameBody("Ace")));
    EXPECT_EQ(state.loggedIn(1), "Ace");
    state.handle(1, LOBBY_LOGOUT, u(nameBody("Ace")));
    EXPECT_EQ(state.loggedIn(1), "");
}

TEST(LobbyServerStateTest, RoomsGoWithTheirConnection) {
    LobbyServerState state;
    GameRoomRecord room{};
    room.kind = kRoomKindOpen;
    setTextField(room.title, "Mine");
    setTextField(room.hostAddress, "10.0.0.5");
    room.players = 1;
    unsigned char b[kGameRoomRecordSize];
    writeGameRoomRecord(room, b);
    EXPECT_EQ(replyCode(state.handle(4, LOBBY_GAME_ROOM_OPEN, b)), 0);
    EXPECT_EQ(replyCode(state.handle(4, LOBBY_GAME_ROOM_OPEN, b)), 0) << "a second open replaces the first";
    room.players = 3;
    writeGameRoomRecord(room, b);
    // Room updates are matched by connection: 5 opened no room, so the count of 3 players is not
    // taken until connection 4 sends the same bytes.
    state.handle(5, LOBBY_GAME_ROOM_UPDATE, b);  // not its room
    ASSERT_EQ(state.gameRooms().size(), 1u);
    EXPECT_EQ(state.gameRooms()[0].record.players, 1);
    state.handle(4, LOBBY_GAME_ROOM_UPDATE, b);
    EXPECT_EQ(state.gameRooms()[0].record.players, 3);

    std::string list = state.handle(6, LOBBY_GAME_ROOM_LIST, u(std::string("\x01\x00\x18\x00", 4)));
    // A list is one record per room and then an end record, told apart by replyCode: 0 for a room,
    // 1 for the end. With no rooms, only the end record is left.
    ASSERT_EQ(list.size(), 2 * kGameRoomRecordSize);
    GameRoomRecord first, end;
    readGameRoomRecord(u(list), first);
    readGameRoomRecord(u(list) + kGameRoomRecordSize, end);
    EXPECT_STREQ(first.title, "Mine");
    EXPECT_EQ(first.replyCode, 0);
    EXPECT_EQ(end.replyCode, 1);

    state.connectionClosed(4);
    EXPECT_TRUE(state.gameRooms().empty());
    EXPECT_EQ(state.handle(6, LOBBY_GAME_ROOM_LIST, u(std::string(4, '\0'))).size(), kGameRoomRecordSize);
    EXPECT_EQ(state.handle(6, LOBBY_GAME_ROOM_LIST, u(std::string(4, '\0')), 3).size(), kGameRoomRecordSize);
}

TEST(LobbyServerStateTest, RankingPagesByColumn) {
    LobbyServerState state;
    // Kills rise with the number while points fall, so the two columns rank the accounts in
    // opposite orders and a page sorted by the wrong one shows at once.
    for (int i = 0; i < 25; ++i) {
        LobbyServerState::Account a;
        a.name = "P" + std::to_string(i);
        a.kills = i;
        a.points = 1000 - i;
        a.rating = static_cast<float>(i % 5);
        state.addAccount(a);
    }
    // Takes the column and the first place, counted from 1. The row count comes from the reply's
    // size, so the end record is counted as a row too.
    auto page = [&](int32_t kind, int32_t first) {
        RankingQuery q{kind, first};
        unsigned char b[kRankingQuerySize];
        writeRankingQuery(q, b);
        std::string reply = state.handle(1, LOBBY_RANKING_PAGE, b);
        std::vector<RankingEntry> rows(reply.size() / kRankingEntrySize);
        for (size_t i = 0; i < rows.size(); ++i) readRankingEntry(u(reply) + i * kRankingEntrySize, rows[i]);
        return rows;
    };
    std::vector<RankingEntry> kills = page(35, 1);
    // A page holds at most ten places, and the end record makes eleven.
    ASSERT_EQ(kills.size(), 11u);
    EXPECT_STREQ(kills[0].name, "P24");
    EXPECT_EQ(kills[10].replyCode, 1);
    std::vector<RankingEntry> points = page(38, 21);
    ASSERT_EQ(points.size(), 6u) << "places 21 to 25 and the end";
    // Points are 1000 - i, so P0 is first and place 21 belongs to P20 with 980.
    EXPECT_STREQ(points[0].name, "P20");
    // Place 31 lies beyond the 25 accounts, which leaves just the end record.
    EXPECT_EQ(page(37, 31).size(), 1u);
    EXPECT_EQ(page(36, 1).size(), 1u) << "an unknown column has no rows";
}

TEST(LobbyServerStateTest, NewAccountsPastTheCapacityAreRefused) {
    LobbyServerState state;
    for (size_t i = 0; i < LobbyServerState::kAccountCapacity; ++i) {
        const std::string name = "P" + std::to_string(i);
        // Each account gets a connection of its own, numbered like its name, so closing connection
        // 7 later frees P7.
        ASSERT_EQ(replyCode(state.handle(static_cast<int>(i), LOBBY_NEW_ACCOUNT, u(accountBody(name.c_str(), "pw")))), 33) << i;
    }
    EXPECT_EQ(replyCode(state.handle(-2, LOBBY_NEW_ACCOUNT, u(accountBody("Late", "pw")))), LobbyServerState::kRefused);
    EXPECT_EQ(state.accounts().size(), LobbyServerState::kAccountCapacity);
    EXPECT_EQ(state.accounts().count("Late"), 0u);
    // The name is checked before the capacity: a full server still answers 30 for a taken name,
    // not kRefused.
    EXPECT_EQ(replyCode(state.handle(-2, LOBBY_NEW_ACCOUNT, u(accountBody("P7", "pw")))), 30) << "a taken id is still named so";
    state.connectionClosed(7);
    EXPECT_EQ(replyCode(state.handle(-2, LOBBY_LOGIN, u(accountBody("P7", "pw")))), 33) << "the accounts there still log in";
}

namespace {

// Whether the server has closed the client's link (its end reads, with what was sent drained).
bool closedByServer(int fd) {
    char scratch[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Nothing waiting to be read means the link still stands. Replies read on the way here are
        // thrown away, so a test that needs them must not call this first.
        if (::poll(&p, 1, 0) <= 0) return false;
        ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        // Zero is the server's orderly close; an error, such as a reset, counts as closed as well.
        if (n <= 0) return true;
    }
}

}  // namespace

TEST(LobbyServerLinks, AQuietLinkIsClosedAndOneThatKeepsTalkingStays) {
    LobbyServer::Options options;
    options.idleMs = 1000;
    RunningLobbyServer running(options);
    ASSERT_TRUE(running.thread.joinable());
    const int quiet = running.connect();
    const int talking = running.connect();
    ASSERT_GE(quiet, 0);
    ASSERT_GE(talking, 0);
    // A connect can succeed before the server has accepted the link, so the test waits until both
    // are counted.
    ASSERT_TRUE(within(10, [&] { return running.server.connectionCount() == 2; }));
    const std::string keepalive = request(LOBBY_GAME_KEEPALIVE, std::string(16, '\0'));
    // The condition does the talking: each try sends a keepalive and then waits 100 ms, well
    // inside the 1000 ms idle limit, while the quiet link sends nothing.
    EXPECT_TRUE(within(10, [&] {
        ::send(talking, keepalive.data(), keepalive.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return closedByServer(quiet);
    })) << "the quiet link is still open";
    EXPECT_FALSE(closedByServer(talking));
    EXPECT_EQ(running.server.connectionCount(), 1u);
    ::close(quiet);
    ::close(talking);
}

// A client that asks for room lists and never reads them: once its unsent replies pass the
// bound it is dropped, while another client is answered as before.
TEST(LobbyServerLinks, AClientThatNeverReadsIsDroppedOnceItsRepliesPileUp) {
    RunningLobbyServer running(LobbyServer::Options{});
    ASSERT_TRUE(running.thread.joinable());
    // The server is already running on its own thread, so the rooms are put in through withState.
    // With 256 of them each list reply is 257 records, and the unsent bytes grow quickly.
    running.server.withState([](LobbyServerState& state) {
        for (int i = 0; i < 256; ++i) {
            GameRoomRecord room{};
            room.kind = kRoomKindOpen;
            setTextField(room.title, ("room " + std::to_string(i)).c_str());
            state.addGameRoom(room);
        }
    });
    const int deaf = running.connect(4096);
    ASSERT_GE(deaf, 0);
    ASSERT_TRUE(within(10, [&] { return running.server.connectionCount() == 1; }));
    const std::string list = request(LOBBY_GAME_ROOM_LIST, std::string("\x01\x00\x18\x00", 4));
    int asked = 0;
    for (; asked < 2000 && running.server.connectionCount() > 0; ++asked) {
        // MSG_NOSIGNAL turns a write to a dropped link into an error return instead of a SIGPIPE
        // that would end the test program. The failed send is one sign of the drop, the connection
        // count the other.
        if (::send(deaf, list.data(), list.size(), MSG_NOSIGNAL) <= 0) break;
        // A short pause after every 50 requests gives the server's thread time to work through
        // them.
        if (asked % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(within(10, [&] { return running.server.connectionCount() == 0; })) << "still linked after " << asked;
    EXPECT_LT(asked, 2000) << "the server kept it through every request";

    const int other = running.connect();
    ASSERT_GE(other, 0);
    ASSERT_EQ(::send(other, list.data(), list.size(), MSG_NOSIGNAL), static_cast<ssize_t>(list.size()));
    std::string reply;
    // The reply arrives in parts, so it is gathered over many tries; a read that finds nothing yet
    // just leads to the next one. It is complete at 257 records, the 256 rooms and the end.
    EXPECT_TRUE(within(10, [&] {
        char b[65536];
        ssize_t n = ::recv(other, b, sizeof b, MSG_DONTWAIT);
        if (n > 0) reply.append(b, static_cast<size_t>(n));
        return reply.size() >= 257 * kGameRoomRecordSize;
    }));
    ::close(deaf);
    ::close(other);
}
