/*
 * Tests the ladder room page's logic: the room settings and the creation of a room, the room list
 * with its pinging, and joining. The functions under test communicate through global state, so the
 * tests write the values that the server's answers and the pinger would leave there, then call the
 * page's frame or watch function and read the result. SetUp puts that state back to a known start
 * for each test. Listing comes before pinging, and joining is possible only when neither is
 * running.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "screens/CylinderInstances.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobbyRooms.h"
#include "screens/SessionList.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "shell/TextTable.h"
#include "tests/support/TempDir.h"

namespace {

class LadderRoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each text line holds its own number, so a notice such as "T42" tells which line was
        // shown.
        for (int n = 0; n < kTextTableLines; ++n) std::snprintf(textTable[n], sizeof textTable[n], "T%d", n);
        noticeOpen = 0;
        ladderRooms = LadderRoomsState{};
        onlineRoomSettings = RoomSettings{};
        registryRoomSettings = RoomSettings{};
        lobbyBodies = LobbyBodies{};
        sessionCount = 0;
        ladderRoomCount = 0;
        ladderRoomListDone = lobbyNoticeKind = lobbyReplyResult = 0;
        awaitedRequest = 0;
        pingHostCount = 0;
        pingFinished = 0;
        savedMapCount = mapCount;
        // Thirty maps reach past the hidden indices 22 to 24, so there are ordinary maps on both
        // sides of them.
        mapCount = 30;
        // With a factor of one, each list frame counts as one frame unit, which the double click
        // test relies on.
        frameFactor = 1.0f;
        std::memset(ladderAccountName, 0, sizeof ladderAccountName);
        ::setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
    }
    void TearDown() override {
        mapCount = savedMapCount;
        pingHostCount = 0;
        ladderRoomIdle = 1;
        lobbyHostingState = 0;
        ::unsetenv("QORV_REGISTRY");
    }
    // A closed notice reads as "none", so one comparison checks both whether a notice is open and
    // what it says.
    static std::string notice() { return noticeOpen ? std::string(noticeText) : std::string("none"); }
    // Appends rooms with rising pings, 10, 11 and so on. The password is copied without its
    // terminator, so one that fills the field stays unterminated, as in a full record.
    static void addRooms(int n, uint8_t passwordFlag = 0, const char* password = "") {
        for (int i = 0; i < n; ++i) {
            SessionEntry e{};
            std::snprintf(e.title, sizeof e.title, "room %d", i);
            e.ping = 10 + i;
            e.passwordFlag = passwordFlag;
            std::memcpy(e.password, password, strnlen(password, sizeof e.password));
            appendSessionEntry(e);
        }
    }
    int savedMapCount = 0;
    // Holds the registry.ini named by QORV_REGISTRY during a test, which keeps the stored settings
    // apart from other runs.
    TempDir dir;
};

TEST_F(LadderRoomsTest, MapCyclingSkipsTheHiddenMapsBothWays) {
    struct Case {
        int count, from, direction, to;
    };
    // Columns are map count, start, direction and result. From 21 the next map is 25 and from 25
    // the previous is 21. With 24 maps, stepping back from 0 would land on 23, which is hidden, so
    // it goes on down to 21.
    const Case cases[] = {
        {30, 20, 1, 21}, {30, 21, 1, 25}, {30, 29, 1, 0}, {30, 25, -1, 21},
        {30, 0, -1, 29}, {30, 1, -1, 0},  {22, 21, 1, 0}, {22, 0, -1, 21},
        {24, 0, -1, 21},  // the last map index would be a hidden one
    };
    for (const Case& c : cases) {
        mapCount = c.count;
        onlineRoomSettings.mapIndex = static_cast<int8_t>(c.from);
        ladderRooms.previewReload = 0;
        cycleRoomMap(c.direction);
        EXPECT_EQ(onlineRoomSettings.mapIndex, c.to) << c.count << " " << c.from << " " << c.direction;
        EXPECT_EQ(ladderRooms.previewReload, 1);
    }
    onlineRoomSettings.roomCustomize = 1;
    onlineRoomSettings.mapIndex = 3;
    cycleRoomMap(1);
    EXPECT_EQ(onlineRoomSettings.mapIndex, 3) << "the custom map list holds the maps";
}

TEST_F(LadderRoomsTest, TheRoomValuesCycleThroughTheirRanges) {
    RoomSettings& r = onlineRoomSettings;
    r.maxPlayers = 2;
    std::string players;
    // Nine steps run past the wrap from 16 to 2 and one further, which shows that the cycle goes
    // on normally afterwards.
    for (int i = 0; i < 9; ++i) {
        cycleRoomMaxPlayers();
        players += std::to_string(r.maxPlayers) + " ";
    }
    EXPECT_EQ(players, "4 6 8 10 12 14 16 2 4 ");
    r.roomFragLimit = 45;
    cycleRoomFragLimit();
    EXPECT_EQ(r.roomFragLimit, 50);
    cycleRoomFragLimit();
    EXPECT_EQ(r.roomFragLimit, 5);
    r.roomTimeLimit = 55;
    cycleRoomTimeLimit();
    EXPECT_EQ(r.roomTimeLimit, 60);
    cycleRoomTimeLimit();
    EXPECT_EQ(r.roomTimeLimit, 5);
    // Argument 0 steps forward and 1 steps back; both wraps are tested, 9 to 0 and 0 to 9.
    r.roomGameType = 9;
    cycleRoomGameType(0);
    EXPECT_EQ(r.roomGameType, 0);
    cycleRoomGameType(1);
    EXPECT_EQ(r.roomGameType, 9);
}

TEST_F(LadderRoomsTest, TheRegistryRoomIsBoundedAndLoadedWithoutAHiddenMap) {
    struct Case {
        int8_t map, maximum, type;
        uint8_t frag, time;
        int8_t loadedMap, loadedMaximum, loadedType;
        uint8_t loadedFrag, loadedTime;
    };
    // The first five values are stored, the last five expected after loading. A value out of range
    // becomes a default and not the nearest limit: 17 players become 8, type 12 becomes 0, limits
    // of 51 and 61 become 30. The upper limits 16, 11, 50 and 60 themselves pass, and so does
    // zero. The hidden maps 22 to 24 load as map 0.
    const Case cases[] = {
        {23, 17, 12, 51, 61, 0, 8, 0, 30, 30},
        {22, -1, -1, 50, 60, 0, 8, 0, 50, 60},
        {24, 16, 11, 0, 0, 0, 16, 11, 0, 0},
        {21, 0, 0, 5, 5, 21, 0, 0, 5, 5},
    };
    for (const Case& c : cases) {
        registryRoomSettings.mapIndex = c.map;
        registryRoomSettings.maxPlayers = c.maximum;
        registryRoomSettings.roomGameType = c.type;
        registryRoomSettings.roomFragLimit = c.frag;
        registryRoomSettings.roomTimeLimit = c.time;
        std::strcpy(registryRoomSettings.roomTitle, "Title");
        // Bounding works on the registry copy and loading then copies it to the online settings,
        // so the order decides whether bad values reach the page.
        clampRegistryRoomSettings();
        loadRoomSettings();
        const RoomSettings& r = onlineRoomSettings;
        EXPECT_EQ(r.mapIndex, c.loadedMap) << int(c.map);
        EXPECT_EQ(r.maxPlayers, c.loadedMaximum) << int(c.maximum);
        EXPECT_EQ(r.roomGameType, c.loadedType) << int(c.type);
        EXPECT_EQ(r.roomFragLimit, c.loadedFrag);
        EXPECT_EQ(r.roomTimeLimit, c.loadedTime);
        EXPECT_STREQ(r.roomTitle, "Title");
    }
}

TEST_F(LadderRoomsTest, ReservedTitlesPickTheHiddenMapsByExactSpelling) {
    struct Case {
        const char* title;
        int map;
    };
    const Case cases[] = {
        {"KEEPERS LODGE", 22},
        {"keepers lodge", 22},
        {"Keepers Lodge", 22},
        {"Keepers lodge", 4},  // capitalisation alone differs: no hidden map
        {"Engineers Hall", 23},
        {"\xb1\xe2\xbc\xfa\xc0\xda\xbd\xc7", 23},
        {"Pellorin", 24},
        {"PELLORIN ", 4},
        {"Qorv Ladder Game", 4},
    };
    for (const Case& c : cases) {
        std::memset(&onlineRoomSettings, 0, sizeof onlineRoomSettings);
        std::strcpy(onlineRoomSettings.roomTitle, c.title);
        // Set anew each round, so a hidden map picked by the previous title cannot carry over; 4
        // coming back means that the title was not a reserved one.
        onlineRoomSettings.mapIndex = 4;
        createRoom();
        // The chosen map must reach both the stored settings and the request, since both describe
        // the same room.
        EXPECT_EQ(registryRoomSettings.mapIndex, c.map) << c.title;
        EXPECT_EQ(lobbyBodies.ladderRoomOpen.map, c.map) << c.title;
    }
}

TEST_F(LadderRoomsTest, TheRoomOpenBodyHoldsTheRegistryRoom) {
    std::strcpy(ladderAccountName, "ace");
    std::strcpy(accountForm.name, "ace");
    std::strcpy(onlineRoomSettings.roomTitle, "Ace's room");
    onlineRoomSettings.mapIndex = 5;
    onlineRoomSettings.maxPlayers = 6;
    onlineRoomSettings.roomCustomize = 0;
    onlineRoomSettings.roomGameType = 2;
    onlineRoomSettings.roomFragLimit = 15;
    onlineRoomSettings.roomTimeLimit = 20;
    // All eight bytes are used, so the code must neither look for a terminator nor write one over
    // the next field.
    std::memcpy(onlineRoomSettings.roomPassword, "12345678", 8);  // full: no terminator
    lobbyBodies.ladderRoomOpen.replyCode = 0x01020304;
    createRoom();
    // The test never sets the flag itself; it has to follow from the password being present.
    EXPECT_EQ(registryRoomSettings.roomPasswordFlag, 1);
    EXPECT_EQ(onlineRoomSettings.roomPasswordFlag, 1);
    unsigned char b[kLadderRoomRecordSize];
    writeLadderRoomRecord(lobbyBodies.ladderRoomOpen, b);
    const std::string bytes(reinterpret_cast<char*>(b), sizeof b);
    EXPECT_EQ(b[0], kRoomKindOpen);
    // The explicit length of 11 includes the zero byte after the ten characters of the title,
    // which a plain literal would drop.
    EXPECT_EQ(bytes.substr(1, 11), std::string("Ace's room\0", 11));
    EXPECT_NE(b[51], 0) << "the local address";
    EXPECT_EQ(bytes.substr(67, 4), std::string("ace\0", 4));
    // Among these bytes are map 5, 6 players, type 2, then the frag limit 15 as 0x0f and the time
    // limit 20 as 0x14.
    EXPECT_EQ(bytes.substr(97, 7), std::string("\x05\x06\x01\x02\x0f\x14\x00", 7));
    // The code 0x01020304 was set before createRoom and appears lowest byte first.
    EXPECT_EQ(bytes.substr(104, 4), std::string("\x04\x03\x02\x01", 4)) << "the result code is kept";
    EXPECT_EQ(b[112], 1);
    EXPECT_EQ(bytes.substr(113, 8), "12345678");
    EXPECT_EQ(ladderRooms.roomOpenPending, 1);
    EXPECT_EQ(lobbyReplyResult, kCreateWaiting);
    EXPECT_EQ(ladderRooms.hostingKind, 2);
}

TEST_F(LadderRoomsTest, TheCreationWaitEndsByTheServersAnswer) {
    struct Case {
        int result;
        int awaited;
        int pending, refused;
        std::string notice;
    };
    // Columns are the result, the request still awaited, then the expected pending flag, refused
    // flag and notice. An idle result alone does not end the wait: with the room request still
    // awaited it stays pending, and only with nothing awaited is it over.
    const Case cases[] = {
        {kCreateWaiting, LOBBY_LADDER_ROOM_OPEN, 1, 0, "none"},
        {kCreateRefused, 0, 0, 1, "none"},
        {kCreateNoAnswer, 0, 0, 0, "T42"},
        {kCreateIdle, LOBBY_LADDER_ROOM_OPEN, 1, 0, "none"},  // part of the answer only
        {kCreateIdle, 0, 0, 0, "none"},
    };
    for (const Case& c : cases) {
        noticeOpen = 0;
        // Every case changes these flags, so they are set again for each round.
        ladderRooms.roomOpenPending = 1;
        ladderRooms.createPending = 0;
        ladderRooms.roomRefused = 0;
        lobbyReplyResult = c.result;
        awaitedRequest = c.awaited;
        watchRoomCreation();
        EXPECT_EQ(ladderRooms.roomOpenPending, c.pending) << c.result;
        EXPECT_EQ(ladderRooms.roomRefused, c.refused) << c.result;
        EXPECT_EQ(notice(), c.notice) << c.result;
        EXPECT_EQ(gameStarting, 0);
        EXPECT_EQ(lobbyReplyResult, kCreateWaiting) << "ready for the next answer";
    }
}

TEST_F(LadderRoomsTest, TheListsEndShowsItsNoticeAndStartsThePinging) {
    struct Case {
        int kind;
        std::string notice;
        int refused;
    };
    // Kind 1 ends quietly, 3 sets the refused flag without a notice, and 4 and 0 each show their
    // own text. Pinging begins after all four.
    const Case cases[] = {{1, "none", 0}, {3, "none", 1}, {4, "T42", 0}, {0, "T64", 0}};
    for (const Case& c : cases) {
        noticeOpen = 0;
        resetRoomListPage();
        ladderRooms.roomRefused = 0;
        ASSERT_EQ(refreshRoomList(), 1);
        EXPECT_EQ(ladderRooms.roomListing, 1);
        EXPECT_EQ(lobbyBodies.ladderRoomListQuery, 1572865);
        EXPECT_EQ(refreshRoomList(), 0) << "refused while listing";
        roomListFrame();
        EXPECT_EQ(ladderRooms.roomListing, 1) << "nothing came yet";
        // These two values are what marks the end of the list; until the first is set, a frame
        // leaves the listing running.
        ladderRoomListDone = 1;
        lobbyNoticeKind = c.kind;
        roomListFrame();
        EXPECT_EQ(notice(), c.notice) << c.kind;
        EXPECT_EQ(ladderRooms.roomRefused, c.refused) << c.kind;
        EXPECT_EQ(ladderRooms.roomListing, 0);
        EXPECT_EQ(ladderRooms.roomPinging, 1) << c.kind;
        // The server sent no room: the first merge pass ends the pinging.
        for (int i = 0; i < 40 && ladderRooms.roomPinging; ++i) roomListFrame();
        EXPECT_EQ(ladderRooms.roomPinging, 0);
    }
}

TEST_F(LadderRoomsTest, OnlyRoomsWhoseHostAnsweredAreListedFastestFirst) {
    resetRoomListPage();
    refreshRoomList();
    ladderRoomCount = 4;
    for (int i = 0; i < 4; ++i) {
        ladderRoomList[i] = LadderRoomRecord{};
        std::snprintf(ladderRoomList[i].title, sizeof ladderRoomList[i].title, "r%d", i);
    }
    // A time of 0 on a finished ping means that the host gave no answer, so r1 is dropped. The
    // rest sort to 10, 30, 30, with r0 before r3 as they arrived.
    const int32_t times[4] = {30, 0, 10, 30};
    pingHostCount = 4;
    for (int i = 0; i < 4; ++i) {
        pingTimes[i] = times[i];
        pingDone[i] = 1;
    }
    pingFinished = 1;
    ladderRoomListDone = 1;
    lobbyNoticeKind = 1;
    roomListFrame();  // the list ended
    roomListFrame();  // the pinger finished: a last merge
    EXPECT_EQ(ladderRooms.roomPinging, 0);
    ASSERT_EQ(sessionCount, 3);
    EXPECT_STREQ(sessionList[0].title, "r2");
    EXPECT_STREQ(sessionList[1].title, "r0") << "equal times keep their order";
    EXPECT_STREQ(sessionList[2].title, "r3");
    // The count covers all hosts that were tried, including the one that did not answer.
    EXPECT_EQ(ladderRooms.pingedHostCount, 4);
}

TEST_F(LadderRoomsTest, StopWhileIdleOnlyMarksTheListAsEnded) {
    resetRoomListPage();
    stopRoomList();
    EXPECT_EQ(ladderRooms.listStatus, 1);
    EXPECT_EQ(pingFinished.load(), 1);
    // The first stop left this at 1, which the list's frames take for a finished pinger.
    pingFinished = 0;
    refreshRoomList();
    ladderRoomListDone = 1;
    lobbyNoticeKind = 1;
    roomListFrame();
    ASSERT_EQ(ladderRooms.roomPinging, 1);
    stopRoomList();
    EXPECT_EQ(ladderRooms.roomPinging, 0);
    EXPECT_EQ(ladderRooms.roomListing, 0);
    // Closing succeeds here because the stop ended both the listing and the pinging.
    EXPECT_EQ(closeRoomList(), 1);
    EXPECT_EQ(lobbyPanelState, 0);
}

// clickRoomRow returns 0 for a row without a room, 1 for a selection and 2 for a join. The late
// click opens a new window of its own: the third click comes 40 frames after the first but only 19
// after the second, and still joins.
TEST_F(LadderRoomsTest, ASecondClickJoinsOnlyWithinTwentyFrameUnits) {
    addRooms(3);
    EXPECT_EQ(clickRoomRow(5), 0) << "no room there";
    EXPECT_EQ(clickRoomRow(1), 1);
    EXPECT_EQ(ladderRooms.selected, 1);
    for (int i = 0; i < 21; ++i) roomListFrame();
    EXPECT_EQ(clickRoomRow(1), 1) << "too late: selected again";
    for (int i = 0; i < 19; ++i) roomListFrame();
    EXPECT_EQ(clickRoomRow(1), 2);
    EXPECT_EQ(ladderRooms.roomJoinArmed, 1);
    EXPECT_EQ(armRoomJoin(), -1) << "ignored while armed";
}

TEST_F(LadderRoomsTest, TheCursorScrollsTheListAndStaysOnItsRooms) {
    addRooms(12);
    // Fifteen steps are more than the twelve rooms allow, so the cursor stops at room 11, which is
    // first row 3 plus cursor row 8.
    for (int i = 0; i < 15; ++i) moveRoomCursor(1);
    EXPECT_EQ(ladderRooms.firstRow, 3);
    EXPECT_EQ(ladderRooms.cursorRow, 8);
    EXPECT_EQ(ladderRooms.selected, 11);
    // Eight steps take the cursor from row 8 to the top row, and the ninth scrolls the list from 3
    // to 2.
    for (int i = 0; i < 9; ++i) moveRoomCursor(-1);
    EXPECT_EQ(ladderRooms.firstRow, 2);
    EXPECT_EQ(ladderRooms.cursorRow, 0);
    EXPECT_EQ(ladderRooms.selected, 2);
}

TEST_F(LadderRoomsTest, ARoomPasswordIsComparedInItsEightBytes) {
    struct Case {
        const char* typed;
        int armed;
        std::string notice;
    };
    const Case cases[] = {
        {"12345678", 1, "none"},
        {"123456789", 1, "none"},  // the entry keeps eight bytes
        {"1234567", 0, "T39"},
        {"", 0, "T39"},
    };
    addRooms(1, 1, "12345678");
    for (const Case& c : cases) {
        noticeOpen = 0;
        // A matching password leaves the join armed, and armRoomJoin would then return -1 for the
        // next case.
        ladderRooms.roomJoinArmed = 0;
        ladderRooms.roomPasswordPrompt = 0;
        ASSERT_EQ(armRoomJoin(), 1);
        ASSERT_EQ(ladderRooms.roomPasswordPrompt, 1);
        // A null pointer means that typing is not finished, so the prompt stays. The empty string
        // is a finished entry and is refused like any wrong password.
        runRoomJoin(nullptr);
        EXPECT_EQ(ladderRooms.roomPasswordPrompt, 1) << "the entry is still open";
        runRoomJoin(c.typed);
        EXPECT_EQ(ladderRooms.roomJoinArmed, c.armed) << c.typed;
        EXPECT_EQ(ladderRooms.roomPasswordPrompt, 0) << c.typed;
        EXPECT_EQ(notice(), c.notice) << c.typed;
    }
}

// Each busy flag is set alone, so either one has to be enough to refuse. The result 0 is a
// refusal, unlike the -1 given when a join is already armed.
TEST_F(LadderRoomsTest, JoiningIsRefusedWhileBusyOrWithoutRooms) {
    EXPECT_EQ(armRoomJoin(), 0) << "empty list";
    addRooms(2);
    ladderRooms.roomPinging = 1;
    EXPECT_EQ(armRoomJoin(), 0);
    ladderRooms.roomPinging = 0;
    ladderRooms.roomListing = 1;
    EXPECT_EQ(armRoomJoin(), 0);
    EXPECT_EQ(closeRoomList(), 0) << "close is refused while listing";
}

}  // namespace
