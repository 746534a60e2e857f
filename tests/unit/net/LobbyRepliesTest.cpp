// The lobby client's replies against the loopback server, through the real window's notices.
#include <gtest/gtest.h>

#include <cstring>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "net/LobbyReplyReader.h"
#include "shell/MainWindow.h"
#include "shell/ServerSelection.h"
#include "tests/unit/net/LobbyFixture.h"

using Script = lobbyserver::LobbyServer::Script;

namespace {
// Starts from an empty record, so nothing of an earlier case remains in the global body the tests
// fill with it.
void fillRoom(GameRoomRecord& r, const char* title, const char* host) {
    r = GameRoomRecord{};
    r.kind = kRoomKindOpen;
    setTextField(r.title, title);
    setTextField(r.hostAddress, host);
    r.maxPlayers = 8;
    r.players = 1;
}

// The ladder record also names the host's account, which the game record has no field for.
void fillRoom(LadderRoomRecord& r, const char* title, const char* host) {
    r = LadderRoomRecord{};
    r.kind = kRoomKindOpen;
    setTextField(r.title, title);
    setTextField(r.hostAddress, host);
    setTextField(r.hostAccount, "Host");
    r.maxPlayers = 8;
    r.players = 1;
}
}  // namespace

// Takes both servers through the same five answers to a room-open request. Code 0 registers the
// room (102), code 1 refuses it and costs the link (103), and code 3 reports a server failure, 41
// on the game server and 40 on the ladder. Code 7 ends nothing: the status stays 0 and the request
// is still awaited. A reply that stalls ends like a failure once its time is up.
TEST_F(LobbyFixture, RoomOpenAnswers) {
    struct Case {
        int channel;
        int code;        // the server's answer; -1 a stall after two bytes
        int status;      // the room-open status after it
        int replyResult;  // what the window procedure hands the screens
        bool linkOpen;
        int awaited;
    } cases[] = {
        {kGameChannel, 0, 102, 1, true, 0},    {kGameChannel, 1, 103, 3, false, 0},
        {kGameChannel, 3, 41, 4, true, 0},     {kGameChannel, 7, 0, 0, true, LOBBY_GAME_ROOM_OPEN},
        {kGameChannel, -1, 41, 4, true, 0},    {kLadderChannel, 0, 102, 1, true, 0},
        {kLadderChannel, 1, 103, 3, false, 0}, {kLadderChannel, 3, 40, 4, true, 0},
        {kLadderChannel, 7, 0, 0, true, LOBBY_LADDER_ROOM_OPEN}, {kLadderChannel, -1, 40, 4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " code " << c.code);
        gameRoomOpenStatus = ladderRoomOpenStatus = 0;
        // 9 is none of the expected results, so the 0 expected for code 7 has to be written by the
        // client and cannot be a leftover.
        lobbyReplyResult = 9;
        // A new connection for each case, because code 1 leaves the link closed.
        ASSERT_TRUE(connect(c.channel));
        const int type = c.channel == kGameChannel ? LOBBY_GAME_ROOM_OPEN : LOBBY_LADDER_ROOM_OPEN;
        Script s;
        s.type = type;
        if (c.code >= 0)
            s.code = c.code;
        else
            s.stallAfter = 2;
        server->script(s);
        if (c.channel == kGameChannel)
            fillRoom(lobbyBodies.gameRoomOpen, "Room", "127.0.0.1");
        else
            fillRoom(lobbyBodies.ladderRoomOpen, "Room", "127.0.0.1");
        ASSERT_GT(sendLobbyRequest(type, c.channel), 0);
        // A reference to the live global, so the conditions below see it change as the window
        // delivers notices.
        const int& status = c.channel == kGameChannel ? gameRoomOpenStatus : ladderRoomOpenStatus;
        if (c.code == -1) {
            // Waits until the client has begun to read the partial reply, so that the time-out is
            // tested on a reply cut off in the middle and not on one that never started.
            ASSERT_TRUE(pumpUntil([] { return lobbyReplyReader.inProgress(); }));
            // Real time passes here while the client's clock stands still, so the request must not
            // end.
            pumpFor(50);
            EXPECT_EQ(status, 0) << "not given up before its time";
            advance(kLobbyReplyTimeoutMs);
            ASSERT_TRUE(pumpUntil([&] { return status != 0; }));
        } else if (c.code == 7) {
            // No change is expected, so there is no condition to wait for. The passes give the
            // answer time to arrive and be handled before the checks.
            pumpFor(150);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return status != 0; }));
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(lobbyReplyResult, c.replyResult);
        EXPECT_EQ(lobbyLinkOpen(c.channel) == 1, c.linkOpen);
        EXPECT_EQ(awaitedRequest, c.awaited);
        disconnectLobby();
    }
}

// A complete room list sets off a ping pass over the hosts it names. The test follows both stages:
// first the list's own status, then the pinger's results, which have to line up with the list
// index by index.
TEST_F(LobbyFixture, ARoomListFillsTheListAndPingsItsHosts) {
    server->withState([](lobbyserver::LobbyServerState& state) {
        GameRoomRecord r;
        // The address doubles as the title; three different addresses make the order of the list
        // and of the pings visible.
        for (const char* host : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
            fillRoom(r, host, host);
            state.addGameRoom(r);
        }
    });
    ASSERT_TRUE(connect(kGameChannel));
    lobbyBodies.gameRoomListQuery = kRoomListQuery;
    // The return value is the number of body bytes sent, here the 4-byte list query.
    ASSERT_EQ(sendLobbyRequest(LOBBY_GAME_ROOM_LIST, kGameChannel), 4);
    ASSERT_TRUE(pumpUntil([] { return gameRoomListStatus != 0; }));
    EXPECT_EQ(gameRoomListStatus, kRoomListComplete);
    EXPECT_EQ(awaitedRequest, 0);
    EXPECT_EQ(roomListDone, 1);
    EXPECT_EQ(lobbyNoticeKind, 1);
    ASSERT_EQ(gameRoomCount, 3);
    EXPECT_STREQ(gameRoomList[2].hostAddress, "127.0.0.3");
    EXPECT_EQ(pingHostCount, 3);
    // The list status is set before the pings are done, so they need a wait of their own.
    ASSERT_TRUE(pumpUntil([] { return pingFinished != 0; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pingDone[i], 1);
        // 7 is the round trip the fixture's echo function returns, so no real network time enters
        // the result.
        EXPECT_EQ(pingTimes[i], 7);
        EXPECT_STREQ(pingHosts[i], gameRoomList[i].hostAddress);
    }
    // Only three hosts were listed, so the slot after them must stay untouched.
    EXPECT_EQ(pingDone[3], 0);
}

// Codes that end a list without completing it. Only code 2 from the game server has a status and
// notice of its own, 203 and 3. The other rows end as a server failure with notice 4: 41 for the
// game server, 40 for the ladder.
TEST_F(LobbyFixture, RoomListEndCodes) {
    struct Case {
        int channel;
        int code;
        int status;
        int noticeKind;
    } cases[] = {
        {kGameChannel, 2, 203, 3},
        {kGameChannel, 3, 41, 4},
        {kLadderChannel, 2, 40, 4},
        {kLadderChannel, 3, 40, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " code " << c.code);
        // The wait below ends on any value but 0, so what the case before left must go first.
        gameRoomListStatus = ladderRoomListStatus = lobbyNoticeKind = 0;
        ASSERT_TRUE(connect(c.channel));
        const int type = c.channel == kGameChannel ? LOBBY_GAME_ROOM_LIST : LOBBY_LADDER_ROOM_LIST;
        Script s;
        s.type = type;
        s.code = c.code;
        server->script(s);
        ASSERT_GT(sendLobbyRequest(type, c.channel), 0);
        const int& status = c.channel == kGameChannel ? gameRoomListStatus : ladderRoomListStatus;
        ASSERT_TRUE(pumpUntil([&] { return status != 0; }));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(lobbyNoticeKind, c.noticeKind);
        EXPECT_EQ(awaitedRequest, 0);
        // The pinger must not start on rooms from a list that did not complete.
        EXPECT_EQ(pingHostCount, 0) << "no pass for a failed list";
        disconnectLobby();
    }
}

// TCP does not keep message borders, so one record can arrive in pieces. The client has to hold
// the first piece and go on from there when the rest comes.
TEST_F(LobbyFixture, ALadderListRecordInTwoSegmentsIsAssembled) {
    server->withState([](lobbyserver::LobbyServerState& state) {
        LadderRoomRecord r;
        fillRoom(r, "Split", "127.0.0.9");
        state.addLadderRoom(r);
    });
    ASSERT_TRUE(connect(kLadderChannel));
    Script s;
    s.type = LOBBY_LADDER_ROOM_LIST;
    // A ladder room record has 1 + 50 + 16 + 30 = 97 bytes before its map value alone, so 40 bytes
    // cannot hold a whole one. The 100 ms delay keeps the two pieces from arriving together.
    s.splitAt = 40;
    s.splitDelayMs = 100;
    server->script(s);
    ASSERT_GT(sendLobbyRequest(LOBBY_LADDER_ROOM_LIST, kLadderChannel), 0);
    ASSERT_TRUE(pumpUntil([] { return ladderRoomListStatus != 0; }));
    EXPECT_EQ(ladderRoomListStatus, kRoomListComplete);
    EXPECT_EQ(ladderRoomListDone, 1);
    ASSERT_EQ(ladderRoomCount, 1);
    EXPECT_STREQ(ladderRoomList[0].title, "Split");
    EXPECT_STREQ(ladderRoomList[0].hostAccount, "Host");
    EXPECT_EQ(pingHostCount, 1);
}

// The server sends 12 rows but the client's list holds 10. The surplus rows must be taken off the
// link without being stored, and the page must still count as complete.
TEST_F(LobbyFixture, ARankingPageKeepsItsFirstTenRows) {
    server->withState([](lobbyserver::LobbyServerState& state) {
        state.setRankingPageRows(12);
        for (int i = 0; i < 12; ++i) {
            lobbyserver::LobbyServerState::Account a;
            a.name = "Pilot" + std::to_string(i);
            // Falling points give each row a value of its own: row 9, the last one kept, has 1000
            // - 9 = 991.
            a.points = 1000 - i;
            state.addAccount(a);
        }
    });
    ASSERT_TRUE(connect(kLadderChannel));
    // The second value is 10 x page + 1, so 1 asks for page 0.
    lobbyBodies.rankingQuery = {38, 1};
    rankingCount = 4;  // what an earlier page left
    ASSERT_GT(sendLobbyRequest(LOBBY_RANKING_PAGE, kLadderChannel), 0);
    // Checked before any main-loop pass: the send itself empties the list, so rows of an earlier
    // page are not shown while the new one is on its way.
    EXPECT_EQ(rankingCount, 0);
    ASSERT_TRUE(pumpUntil([] { return rankingComplete != 0; }));
    EXPECT_EQ(rankingPageDone, 1);
    EXPECT_EQ(awaitedRequest, 0);
    ASSERT_EQ(rankingCount, kRankingListCapacity);
    EXPECT_STREQ(rankingList[0].name, "Pilot0");
    EXPECT_STREQ(rankingList[9].name, "Pilot9");
    EXPECT_EQ(rankingList[9].points, 991);
}

// Runs logins and new accounts through the server's own answers and through scripted codes. For a
// login, 33 is success, 31 an unknown name and 32 a wrong password; for a new account, 33 is
// success and 30 a name already taken. A code that belongs to the other request, such as 30 for a
// login or 31 for a new account, does not end the wait.
TEST_F(LobbyFixture, LoginAndNewAccountCodes) {
    struct Case {
        int type;
        int code;  // scripted; 0 the server's own answer
        const char* name;
        const char* password;
        int status;  // 0: still awaited
    } cases[] = {
        {LOBBY_LOGIN, 0, "Ace", "secret", 33},  {LOBBY_LOGIN, 0, "Nobody", "x", 31},
        {LOBBY_LOGIN, 0, "Ace", "wrong", 32},   {LOBBY_LOGIN, 34, "Ace", "secret", 34},
        {LOBBY_LOGIN, 40, "Ace", "secret", 40}, {LOBBY_LOGIN, 42, "Ace", "secret", 42},
        {LOBBY_LOGIN, 35, "Ace", "secret", 0},  {LOBBY_LOGIN, 30, "Ace", "secret", 0},
        {LOBBY_NEW_ACCOUNT, 0, "Ace", "x", 30}, {LOBBY_NEW_ACCOUNT, 0, "Rookie", "pw", 33},
        {LOBBY_NEW_ACCOUNT, 42, "Other", "pw", 42}, {LOBBY_NEW_ACCOUNT, 31, "Other", "pw", 0},
    };
    server->withState([](lobbyserver::LobbyServerState& state) {
        lobbyserver::LobbyServerState::Account a;
        a.name = "Ace";
        a.password = "secret";
        a.email = "ace@example.org";
        a.kills = 12;
        state.addAccount(a);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " code " << c.code << " " << c.name);
        loginStatus = newAccountStatus = 0;
        ASSERT_TRUE(connect(kLadderChannel));
        // Without a script the server answers from its accounts, so the first three rows depend on
        // the "Ace" account added above.
        if (c.code) {
            Script s;
            s.type = c.type;
            s.code = c.code;
            server->script(s);
        }
        // The body is global and both request types send the same record, so tag, name and
        // password are written again for each case.
        lobbyBodies.account.tag = kAccountRecordTag;
        setTextField(lobbyBodies.account.name, c.name);
        setTextField(lobbyBodies.account.password, c.password);
        ASSERT_EQ(sendLobbyRequest(c.type, kLadderChannel), static_cast<int>(kAccountRecordSize));
        const int& status = c.type == LOBBY_LOGIN ? loginStatus : newAccountStatus;
        if (c.status) {
            ASSERT_TRUE(pumpUntil([&] { return status != 0; }));
            EXPECT_EQ(awaitedRequest, 0);
        } else {
            // A code that is not recognised changes nothing the test could wait for, so it runs a
            // fixed time and then checks that the request is still open.
            pumpFor(150);
            EXPECT_EQ(awaitedRequest, c.type);
        }
        EXPECT_EQ(status, c.status);
        // Only a successful login is checked for the account's data, which the client keeps in
        // accountReply.
        if (c.status == 33 && c.type == LOBBY_LOGIN) {
            EXPECT_STREQ(accountReply.name, "Ace");
            EXPECT_STREQ(accountReply.email, "ace@example.org");
            EXPECT_EQ(accountReply.kills, 12);
        }
        disconnectLobby();
    }
}

// An account reply with a first byte of 0 is read but does not complete the query. The request
// stays open, and a second query with an ordinary answer then completes it.
TEST_F(LobbyFixture, AnAccountQueryCountsOnlyWithItsFirstByteSet) {
    ASSERT_TRUE(connect(kLadderChannel));
    Script s;
    s.type = LOBBY_ACCOUNT_QUERY;
    s.code = 0;  // byte 0 zero
    server->script(s);
    setTextField(lobbyBodies.accountQueryName, "Ace");
    ASSERT_EQ(sendLobbyRequest(LOBBY_ACCOUNT_QUERY, kLadderChannel), 30);
    // accountQueryComplete stays 0 for this reply, so noValue is what shows that it has been read.
    ASSERT_TRUE(pumpUntil([] { return accountQueryReply.noValue == 1; }));
    EXPECT_EQ(accountQueryComplete, 0);
    EXPECT_EQ(awaitedRequest, LOBBY_ACCOUNT_QUERY);
    // No new script is set, so this query gets the server's own answer.
    ASSERT_EQ(sendLobbyRequest(LOBBY_ACCOUNT_QUERY, kLadderChannel), 30);
    ASSERT_TRUE(pumpUntil([] { return accountQueryComplete != 0; }));
    EXPECT_EQ(accountReplyDone, 1);
    EXPECT_EQ(awaitedRequest, 0);
}

// Follows a login reply that stops after 100 bytes. The client gives it up at the time-out but
// remembers how many bytes are still owed, so that these are not taken for the start of the next
// reply.
TEST_F(LobbyFixture, AStalledReplyIsGivenUpAndItsLateRestSkipped) {
    ASSERT_TRUE(connect(kLadderChannel));
    Script stalled;
    stalled.type = LOBBY_LOGIN;
    stalled.stallAfter = 100;
    server->script(stalled);
    lobbyBodies.account.tag = kAccountRecordTag;
    setTextField(lobbyBodies.account.name, "Nobody");
    ASSERT_GT(sendLobbyRequest(LOBBY_LOGIN, kLadderChannel), 0);
    ASSERT_TRUE(pumpUntil([] { return lobbyReplyReader.inProgress(); }));
    // One millisecond short of the limit; together with the advance(1) below this pins the
    // time-out to the exact value.
    advance(kLobbyReplyTimeoutMs - 1);
    pumpFor(50);
    EXPECT_EQ(loginStatus, 0);
    advance(1);
    ASSERT_TRUE(pumpUntil([] { return loginStatus != 0; }));
    EXPECT_EQ(loginStatus, kLadderServerFailed);
    EXPECT_EQ(awaitedRequest, 0);
    // The reply has a fixed size and 100 bytes of it were read, so the remainder is what has to be
    // thrown away when it comes.
    EXPECT_EQ(lobbyReplyReader.skipping(), kAccountReplySize - 100);

    // The rest comes late and is skipped; the next reply is read from its own first byte.
    server->releaseStalled();
    ASSERT_TRUE(pumpUntil([] { return lobbyReplyReader.skipping() == 0; }));
    loginStatus = 0;
    // The same body goes out again. Status 31, the answer for an unknown name, can only be read if
    // the skip ended exactly at the reply's border.
    ASSERT_GT(sendLobbyRequest(LOBBY_LOGIN, kLadderChannel), 0);
    ASSERT_TRUE(pumpUntil([] { return loginStatus != 0; }));
    EXPECT_EQ(loginStatus, 31);
}

// Keepalives and room updates have no reply, so sending them must not replace the request the
// client is waiting for. If they did, the list arriving afterwards would be dropped.
TEST_F(LobbyFixture, KeepalivesAndReportsLeaveAPendingReplyAwaited) {
    server->withState([](lobbyserver::LobbyServerState& state) {
        GameRoomRecord r;
        fillRoom(r, "Slow", "127.0.0.1");
        state.addGameRoom(r);
    });
    ASSERT_TRUE(connect(kGameChannel));
    Script slow;
    slow.type = LOBBY_GAME_ROOM_LIST;
    // Holds the list back long enough for the two other messages to go out first.
    slow.delayMs = 200;
    server->script(slow);
    ASSERT_GT(sendLobbyRequest(LOBBY_GAME_ROOM_LIST, kGameChannel), 0);
    ASSERT_GT(sendLobbyRequest(LOBBY_GAME_KEEPALIVE, kGameChannel), 0);
    ASSERT_GT(sendLobbyRequest(LOBBY_GAME_ROOM_UPDATE, kGameChannel), 0);
    EXPECT_EQ(awaitedRequest, LOBBY_GAME_ROOM_LIST);
    ASSERT_TRUE(pumpUntil([] { return gameRoomListStatus != 0; }));
    EXPECT_EQ(gameRoomListStatus, kRoomListComplete);
    EXPECT_EQ(gameRoomCount, 1);
}

// Bytes that arrive while no request is awaited must be taken off the link, or they would be read
// as the start of the next reply.
TEST_F(LobbyFixture, BytesWithNothingAwaitedAreReadAndDropped) {
    ASSERT_TRUE(connect(kGameChannel));
    Script s;
    s.type = LOBBY_GAME_ROOM_OPEN;
    s.code = 0;
    server->script(s);
    fillRoom(lobbyBodies.gameRoomOpen, "Room", "127.0.0.1");
    ASSERT_GT(sendLobbyRequest(LOBBY_GAME_ROOM_OPEN, kGameChannel), 0);
    ASSERT_TRUE(pumpUntil([] { return gameRoomOpenStatus != 0; }));
    // A second answer nobody asked for: read away, nothing changes.
    const size_t before = lobbyReplyReader.dropped();
    awaitedRequest = 0;
    server->script(s);
    ASSERT_GT(sendLobbyRequest(LOBBY_GAME_ROOM_OPEN, kGameChannel), 0);
    // The send marks the request as awaited again. Clearing it before the next main-loop pass
    // makes the answer one that nobody waits for.
    awaitedRequest = 0;
    // 5 is neither the idle 0 nor the 102 that this answer would set, so a change would show.
    gameRoomOpenStatus = 5;
    // A room-open answer is four bytes long, and all four have to be counted as dropped.
    ASSERT_TRUE(pumpUntil([&] { return lobbyReplyReader.dropped() == before + 4; }));
    EXPECT_EQ(gameRoomOpenStatus, 5);
}

// Every request with a reply ends with its time-out result when no whole reply comes in
// time: from a server that says nothing, one that sends bytes that make no reply, and one
// whose records never end the reply. Not a moment before.
TEST_F(LobbyFixture, EveryRequestEndsAtItsTimeWhateverTheServerSends) {
    using How = MisbehavingLobbyServer::Misbehaviour;
    // Takes the place of the fixture's server for this test alone. SetUp writes the ports anew, so
    // the next test is back on the usual server.
    MisbehavingLobbyServer front;
    ASSERT_TRUE(front.listening()) << front.error();
    serverSelection.tcpPort = front.gamePort();
    serverSelection.ladderPort = front.ladderPort();
    // The pointers let one loop watch eight different globals. The room and account requests
    // report a failure status, while the ranking page and the account query have a flag that
    // becomes 1.
    const struct Request {
        int type;
        int channel;
        const int* result;  // what shows the time-out, and its value
        int timedOut;
    } requests[] = {
        {LOBBY_GAME_ROOM_OPEN, kGameChannel, &gameRoomOpenStatus, kGameServerFailed},
        {LOBBY_GAME_ROOM_LIST, kGameChannel, &gameRoomListStatus, kGameServerFailed},
        {LOBBY_LOGIN, kLadderChannel, &loginStatus, kLadderServerFailed},
        {LOBBY_NEW_ACCOUNT, kLadderChannel, &newAccountStatus, kLadderServerFailed},
        {LOBBY_LADDER_ROOM_OPEN, kLadderChannel, &ladderRoomOpenStatus, kLadderServerFailed},
        {LOBBY_LADDER_ROOM_LIST, kLadderChannel, &ladderRoomListStatus, kLadderServerFailed},
        {LOBBY_RANKING_PAGE, kLadderChannel, &rankingTimedOut, 1},
        {LOBBY_ACCOUNT_QUERY, kLadderChannel, &accountQueryTimedOut, 1},
    };
    // Three kinds of misbehaviour times eight requests, less the one skipped below, make 23 runs.
    for (How how : {How::silent, How::garbage, How::endless}) {
        for (const Request& r : requests) {
            // Any bytes whose first is not 0 answer an account query.
            if (how == How::garbage && r.type == LOBBY_ACCOUNT_QUERY) continue;
            SCOPED_TRACE(testing::Message() << "request " << r.type << ", misbehaviour " << static_cast<int>(how));
            // The two time-out flags are not reset here, so the check for 0 below also needs the
            // client to clear them before a later run of the same request.
            gameRoomOpenStatus = ladderRoomOpenStatus = loginStatus = newAccountStatus = 0;
            gameRoomListStatus = ladderRoomListStatus = 0;
            ASSERT_TRUE(connect(r.channel));
            front.misbehave(r.type, how);
            fillRoom(lobbyBodies.gameRoomOpen, "Room", "127.0.0.1");
            fillRoom(lobbyBodies.ladderRoomOpen, "Room", "127.0.0.1");
            lobbyBodies.account.tag = kAccountRecordTag;
            setTextField(lobbyBodies.account.name, "Nobody");
            // The counter runs on over all cases, so progress is measured from its value before
            // this request.
            const size_t before = front.misbehaved();
            ASSERT_GT(sendLobbyRequest(r.type, r.channel), 0);
            if (how != How::silent)
                ASSERT_TRUE(pumpUntil([&] { return front.misbehaved() > before + 4096; })) << "nothing was sent";
            else
                pumpFor(100);
            advance(kLobbyReplyTimeoutMs - 1);
            pumpFor(50);
            EXPECT_EQ(*r.result, 0) << "given up before its time";
            // Bytes that make no complete reply must not end the request early.
            EXPECT_EQ(awaitedRequest, r.type);
            // The last millisecond is enough even while bytes keep coming, which shows that
            // incoming data does not extend the limit.
            advance(1);
            ASSERT_TRUE(pumpUntil([&] { return *r.result != 0; }));
            EXPECT_EQ(*r.result, r.timedOut);
            EXPECT_EQ(awaitedRequest, 0);
            disconnectLobby();
        }
    }
}
