// What the lobby client sends, as the loopback server receives it, and how it leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/ByteOrder.h"
#include "net/LobbyClient.h"
#include "net/SessionMessages.h"
#include "shell/MainWindow.h"
#include "shell/ScreenState.h"
#include "shell/ServerSelection.h"
#include "shell/ShellHooks.h"
#include "tests/unit/net/LobbyFixture.h"

namespace {
using Received = lobbyserver::LobbyServer::Received;

// The cast keeps the low eight bits, so values up to 255 such as a loadout byte can be written as
// plain numbers.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}
// The text must not be longer than the width: the unsigned difference would wrap around and
// std::string would throw.
std::string padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), '\0'); }
std::string i32(int32_t v) {
    unsigned char b[4];
    storeI32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}

// The numbers differ from one field to the next, so two fields swapped in the message would show
// up in the byte comparison.
void fillGameRoom(GameRoomRecord& r) {
    r = GameRoomRecord{};
    r.kind = kRoomKindOpen;
    setTextField(r.title, "Arena");
    setTextField(r.hostAddress, "10.1.2.3");
    r.map = 5;
    r.maxPlayers = 8;
    r.players = 3;
    r.gameType = 1;
    r.fragLimit = 20;
    r.timeLimit = 15;
    r.customMaps = 1;
    r.replyCode = 77;  // what a screen left there goes out as it is
    r.passwordFlag = 1;
    setTextField(r.password, "pw123456");  // fills its field: no terminator
}

// The reply code and the password are left empty, which the expected tails state as 0 and "".
void fillLadderRoom(LadderRoomRecord& r) {
    r = LadderRoomRecord{};
    r.kind = kRoomKindOpen;
    setTextField(r.title, "Ladder");
    setTextField(r.hostAddress, "10.9.8.7");
    setTextField(r.hostAccount, "HostPilot");
    r.map = 2;
    r.maxPlayers = 6;
    r.players = 4;
    r.gameType = 3;
    r.fragLimit = 25;
    r.timeLimit = 30;
    r.customMaps = 0;
    r.passwordFlag = 0;
}

// The room values from +67 (+97 on the ladder) to the password, as they go out.
std::string roomTail(int map, int max, int players, int type, int frag, int time, int custom, int code, int flag,
                     const std::string& password) {
    // Seven single bytes, the 4-byte code, four zero bytes, the flag and the 8-byte password make
    // 24 bytes. After 67 bytes this gives the 91 of a game room record; after 97 it gives 121 on
    // the ladder.
    return bytes({map, max, players, type, frag, time, custom}) + i32(code) + std::string(4, '\0') + bytes({flag}) +
           padded(password, 8);
}

struct LobbyRequests : LobbyFixture {
    // Returns what the server has received since the test began, over all its connections, so a
    // later call has to count the earlier messages too. When time runs out it returns fewer than
    // asked for, which is why callers check the size before they index.
    std::vector<Received> waitFor(size_t count) {
        std::vector<Received> got;
        pumpUntil([&] {
            got = server->received();
            return got.size() >= count;
        });
        return got;
    }
};

// Measures real time, because the wait on leaving a room does not follow the counter the fixture
// moves.
double secondsOf(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST_F(LobbyRequests, GameServerRequestBytes) {
    ASSERT_TRUE(connect(kGameChannel));
    fillGameRoom(lobbyBodies.gameRoomOpen);
    lobbyBodies.gameRoomListQuery = kRoomListQuery;
    EXPECT_EQ(sendLobbyRequest(LOBBY_GAME_ROOM_OPEN, kGameChannel), 91);
    EXPECT_EQ(sendLobbyRequest(LOBBY_GAME_ROOM_LIST, kGameChannel), 4);
    EXPECT_EQ(sendLobbyRequest(LOBBY_GAME_KEEPALIVE, kGameChannel), 16);
    std::vector<Received> got = waitFor(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, LOBBY_GAME_ROOM_OPEN);
    EXPECT_EQ(got[0].channel, 100);
    EXPECT_EQ(got[0].body, bytes({24}) + padded("Arena", 50) + padded("10.1.2.3", 16) +
                               roomTail(5, 8, 3, 1, 20, 15, 1, 77, 1, "pw123456"));
    EXPECT_EQ(got[1].type, LOBBY_GAME_ROOM_LIST);
    EXPECT_EQ(got[1].body, bytes({1, 0, 24, 0}));
    EXPECT_EQ(got[2].type, LOBBY_GAME_KEEPALIVE);
    EXPECT_EQ(got[2].body, padded("10.1.2.3", 16)) << "the keepalive names the open room's host";
}

// Compares the ladder messages byte by byte, with the bodies all filled before the first send. The
// account record has 4 + 30 + 12 + 50 + 16 + 11 + 144 = 267 bytes: tag, name, password, e-mail,
// address, loadout and 36 paint floats. The mech setup is 30 + 11 + 144 = 185 and the account
// change 30 + 12 + 50 = 92.
TEST_F(LobbyRequests, LadderServerRequestBytes) {
    ASSERT_TRUE(connect(kLadderChannel));
    AccountRecord& account = lobbyBodies.account;
    account.tag = kAccountRecordTag;
    setTextField(account.name, "Ace");
    setTextField(account.password, "secret");
    setTextField(account.address, "1.1.1.1");  // replaced by this machine's address
    // One loadout byte is 255, the others equal their index, so both the order and the full byte
    // range are checked.
    for (size_t i = 0; i < kLoadoutSize; ++i) account.loadout[i] = static_cast<uint8_t>(i == 5 ? 255 : i);
    account.paint[0] = 1.0f;
    account.paint[35] = -2.5f;
    lobbyBodies.rankingQuery = {35, 10 * 4 + 1};
    setTextField(lobbyBodies.mechSetup.name, "Ace");
    lobbyBodies.mechSetup.loadout[0] = 9;
    lobbyBodies.mechSetup.paint[1] = 0.5f;
    setTextField(lobbyBodies.accountChange.name, "Ace");
    setTextField(lobbyBodies.accountChange.password, "new");
    setTextField(lobbyBodies.accountChange.email, "a@b.c");
    setTextField(lobbyBodies.logoutName, "Ace");
    EXPECT_EQ(sendLobbyRequest(LOBBY_NEW_ACCOUNT, kLadderChannel), 267);
    EXPECT_EQ(sendLobbyRequest(LOBBY_RANKING_PAGE, kLadderChannel), 8);
    EXPECT_EQ(sendLobbyRequest(LOBBY_MECH_SETUP, kLadderChannel), 185);
    EXPECT_EQ(sendLobbyRequest(LOBBY_ACCOUNT_CHANGE, kLadderChannel), 92);
    EXPECT_EQ(sendLobbyRequest(LOBBY_LADDER_KEEPALIVE, kLadderChannel), 16);
    EXPECT_EQ(sendLobbyRequest(LOBBY_LOGOUT, kLadderChannel), 30);
    std::vector<Received> got = waitFor(6);
    ASSERT_EQ(got.size(), 6u);

    std::string paint;
    for (size_t i = 0; i < kPaintFloats; ++i) {
        unsigned char b[4];
        storeF32(b, account.paint[i]);
        paint += std::string(reinterpret_cast<char*>(b), 4);
    }
    EXPECT_EQ(got[0].type, LOBBY_NEW_ACCOUNT);
    EXPECT_EQ(got[0].body, i32(24) + padded("Ace", 30) + padded("secret", 12) + std::string(50, '\0') +
                               padded("127.0.0.1", 16) + bytes({0, 1, 2, 3, 4, 255, 6, 7, 8, 9, 10}) + paint);
    EXPECT_EQ(got[1].body, i32(35) + i32(41)) << "kind, then 10 x page + 1";
    ASSERT_EQ(got[2].body.size(), 185u);
    EXPECT_EQ(got[2].body.substr(0, 31), padded("Ace", 30) + bytes({9}));
    // The paint starts at 41, after the 30-byte name and 11 loadout bytes, and the next 4 bytes
    // are paint[0]. So this is paint[1], 0.5f, stored low byte first.
    EXPECT_EQ(got[2].body.substr(41 + 4, 4), std::string("\0\0\0\x3f", 4));
    EXPECT_EQ(got[3].body, padded("Ace", 30) + padded("new", 12) + padded("a@b.c", 50));
    // No ladder room was filled in here; the ladder keepalive carries this machine's own address.
    EXPECT_EQ(got[4].body, padded("127.0.0.1", 16));
    EXPECT_EQ(got[5].body, padded("Ace", 30));
}

// Leaving with a registered room first tells the server to close it and then waits about a second
// before the link goes down. The second half does the same on the ladder server, whose close
// record is built differently.
TEST_F(LobbyRequests, LeavingWithARoomSendsItsCloseRecordAndWaits) {
    ASSERT_TRUE(connect(kGameChannel));
    fillGameRoom(lobbyBodies.gameRoomOpen);
    // 0 marks the room as registered; with 1 the client would leave without a close record.
    gameRoomIdle = 0;
    double took = secondsOf(disconnectLobby);
    // Slightly under one second, so that timer rounding does not fail the test.
    EXPECT_GE(took, 0.95);
    std::vector<Received> got = waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, LOBBY_GAME_ROOM_CLOSE);
    // The open record had three players and reply code 77; the close record goes out with 1 and 0.
    // The other values after the kind are unchanged.
    EXPECT_EQ(got[0].body, bytes({1}) + padded("Arena", 50) + padded("10.1.2.3", 16) +
                               roomTail(5, 8, 1, 1, 20, 15, 1, 0, 1, "pw123456"))
        << "kind 1 and one player; the open record's values";
    EXPECT_EQ(lobbyLinkOpen(kGameChannel), 0);
    EXPECT_EQ(lobbyLinkBusy, 0);
    EXPECT_EQ(lobbyLinkKind, 0);

    ASSERT_TRUE(connect(kLadderChannel));
    fillLadderRoom(lobbyBodies.ladderRoomOpen);
    ladderRoomIdle = 0;
    disconnectLobby();
    // The game server's close record is still in the list, so the ladder's is the second message.
    got = waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].type, LOBBY_LADDER_ROOM_CLOSE);
    EXPECT_EQ(got[1].body, bytes({1}) + std::string(50, '\0') + padded("10.9.8.7", 16) + padded("HostPilot", 30) +
                               roomTail(2, 6, 1, 3, 25, 30, 0, 0, 0, ""))
        << "the ladder close record goes without the title";
}

// Two ways to leave without delay: no room is registered, or a room is registered but the program
// is ending. In both the link must close in less than half a second and no close record may go
// out.
TEST_F(LobbyRequests, LeavingWithoutARoomOrWithTheProgramClosesAtOnce) {
    for (bool programEnds : {false, true}) {
        SCOPED_TRACE(programEnds ? "the program ends" : "no room");
        ASSERT_TRUE(connect(kGameChannel));
        fillGameRoom(lobbyBodies.gameRoomOpen);
        gameRoomIdle = programEnds ? 0 : 1;
        if (programEnds) lobbyLinksEndWithProgram();
        EXPECT_LT(secondsOf(disconnectLobby), 0.5);
        EXPECT_EQ(lobbyLinkOpen(kGameChannel), 0);
        // Once the server has seen the connection end, nothing more can arrive on it, so the empty
        // list below is conclusive.
        ASSERT_TRUE(pumpUntil([&] { return server->connectionCount() == 0; }));
        EXPECT_TRUE(server->received().empty());
    }
}

// Reports go out only while a room is registered. On the game server they repeat the open record
// with the new count. On the ladder the record depends on whether the count rises, as from 4 to 5,
// or falls, as from 5 back to 4.
TEST_F(LobbyRequests, PlayerCountsReportTheRegisteredRoom) {
    ASSERT_TRUE(connect(kGameChannel));
    fillGameRoom(lobbyBodies.gameRoomOpen);
    reportLobbyPlayerCount(2);  // no room registered yet: nothing
    gameRoomIdle = 0;
    reportLobbyPlayerCount(2);
    reportLobbyPlayerCount(3);
    reportLobbyPlayerCount(2);
    std::vector<Received> got = waitFor(3);
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].type, LOBBY_GAME_ROOM_UPDATE);
        EXPECT_EQ(got[i].body.substr(0, 67), bytes({24}) + padded("Arena", 50) + padded("10.1.2.3", 16));
    }
    // The room values start at +67 with map and maximum, so the player count is at +69. On the
    // ladder they start at +97, which puts it at +99.
    EXPECT_EQ(got[0].body[69], 2);
    EXPECT_EQ(got[1].body[69], 3);
    EXPECT_EQ(got[2].body[69], 2);
    gameRoomIdle = 1;
    disconnectLobby();

    ASSERT_TRUE(connect(kLadderChannel));
    fillLadderRoom(lobbyBodies.ladderRoomOpen);
    ladderRoomIdle = 0;
    reportLobbyPlayerCount(5);
    reportLobbyPlayerCount(4);
    // Three game server reports are already in the list, and two more are expected.
    got = waitFor(5);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3].type, LOBBY_LADDER_ROOM_UPDATE);
    EXPECT_EQ(got[3].body, bytes({1}) + std::string(50, '\0') + padded("10.9.8.7", 16) + padded("HostPilot", 30) +
                               roomTail(2, 6, 5, 3, 25, 30, 0, 0, 0, ""))
        << "a join: kind 1, no title";
    EXPECT_EQ(got[4].body[0], 24) << "a leave keeps the room's own kind";
    EXPECT_EQ(got[4].body[99], 4);
    ladderRoomIdle = 1;
}

// A send that cannot go out returns 0 and must not mark a request as awaited; otherwise the client
// would wait for a reply to something it never sent.
TEST_F(LobbyRequests, NothingGoesOutWithoutItsLinkOrBody) {
    EXPECT_EQ(sendLobbyRequest(LOBBY_GAME_ROOM_LIST, kGameChannel), 0) << "no link";
    ASSERT_TRUE(connect(kGameChannel));
    EXPECT_EQ(sendLobbyRequest(LOBBY_LOGIN, kLadderChannel), 0) << "the ladder link is closed";
    EXPECT_EQ(sendLobbyRequest(LOBBY_GAME_ROOM_LIST, kLadderChannel), 0) << "named for the other server";
    EXPECT_EQ(sendLobbyRequest(16, kLadderChannel), 0);
    EXPECT_EQ(sendLobbyRequest(26, kLadderChannel), 0);
    EXPECT_EQ(awaitedRequest, 0);
    // Gives a message sent by mistake time to reach the server before the list is checked.
    pumpFor(50);
    EXPECT_TRUE(server->received().empty());
}

// connectLobby returns 1 when connected, 2 when the connection is refused, and 0 when it cannot be
// tried, because the port is 0 or the host name does not resolve.
TEST_F(LobbyRequests, ConnectResults) {
    // A port nobody listens on: refused, and the link is left as after a disconnect.
    serverSelection.ladderPort = 1;
    EXPECT_EQ(connectLobby(kLadderChannel), 2);
    EXPECT_EQ(lobbyLinkBusy, 0);
    EXPECT_EQ(lobbyLinkKind, 0);
    serverSelection.ladderPort = 0;
    EXPECT_EQ(connectLobby(kLadderChannel), 0);
    serverSelection.ladderPort = server.ladderPort();
    // The .invalid domain is reserved and never resolves, so this holds on a machine with a
    // network too.
    setTextField(serverSelection.ladderHost, "no-such-host.invalid");
    EXPECT_EQ(connectLobby(kLadderChannel), 0);
    setTextField(serverSelection.ladderHost, "localhost");
    EXPECT_EQ(connectLobby(kLadderChannel), 1);
    EXPECT_EQ(lobbyLinkKind, kLobbyLinkLadderServer);
    // Opening the other link closes this one.
    EXPECT_EQ(connectLobby(kGameChannel), 1);
    EXPECT_EQ(ladderLinkOpen(), 0);
    EXPECT_EQ(lobbyLinkKind, kLobbyLinkGameServer);
}

// When the server closes the connection, the window's notice has to reset the client as a whole:
// link, awaited request, bodies and screen.
TEST_F(LobbyRequests, AServerCloseThroughTheWindowDropsTheLinks) {
    // The fixture starts in a game, where a lost link leaves the screen alone. A lobby screen is
    // needed to see the return to the main menu.
    screenState = enteredScreenState = SCREEN_ONLINE_LOBBY;
    ASSERT_TRUE(connect(kLadderChannel));
    lobbyserver::LobbyServer::Script none;
    none.type = LOBBY_ACCOUNT_QUERY;
    // Without a reply the request is still open when the link drops, so the check below shows that
    // the close clears it.
    none.noReply = true;
    server->script(none);
    ASSERT_GT(sendLobbyRequest(LOBBY_ACCOUNT_QUERY, kLadderChannel), 0);
    // Closing before the server has read the request would test a different order of events.
    ASSERT_TRUE(pumpUntil([&] { return server->received().size() == 1; }));
    EXPECT_EQ(awaitedRequest, LOBBY_ACCOUNT_QUERY);
    sessionClosed = 0;
    server->closeConnections();
    ASSERT_TRUE(pumpUntil([] { return ladderLinkOpen() == 0; }));
    EXPECT_EQ(sessionClosed, 1) << "a battle on the dropped link ends";
    EXPECT_EQ(awaitedRequest, 0);
    EXPECT_EQ(lobbyLinkKind, 0);
    EXPECT_EQ(lobbyBodiesReady, 0);
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU) << "outside a stage the lost link returns to the menus";
}

// Goes through the shell's hooks, the way a stage ends: the first prepares the close record from
// the open room, the second sends it, so their order matters.
TEST_F(LobbyRequests, TheStageEndClosesTheLadderRoomByItsHostAndAddress) {
    ASSERT_TRUE(connect(kLadderChannel));
    fillLadderRoom(lobbyBodies.ladderRoomOpen);
    // A stale account and a map of 9 tell apart what the hook overwrites and what it leaves: the
    // account must become "HostPilot", while the map must not change to the open room's 2.
    setTextField(lobbyBodies.ladderRoomClose.hostAccount, "Stale");
    lobbyBodies.ladderRoomClose.map = 9;
    callHook(shellHooks.prepareLadderRoomClose);
    callHook(shellHooks.sendLobbyRequest, static_cast<int>(LOBBY_LADDER_ROOM_CLOSE), kLadderChannel);
    std::vector<Received> got = waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, LOBBY_LADDER_ROOM_CLOSE);
    EXPECT_EQ(got[0].body.substr(0, 97), bytes({1}) + std::string(50, '\0') + padded("10.9.8.7", 16) + padded("HostPilot", 30));
    EXPECT_EQ(got[0].body[97], 9) << "only the host and its address are taken from the open room";
    // Closing the room this way leaves the link itself open, unlike disconnectLobby.
    EXPECT_EQ(askHook(shellHooks.ladderLinkOpen), 1);
}
