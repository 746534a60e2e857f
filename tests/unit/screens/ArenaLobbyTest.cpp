/*
 * Runs the arena lobby's screens without drawing: the create and join panels, the room list, the
 * custom map list and the camera flight between menu and panel. The lobby keeps its state in
 * globals, so a test sets cursor, keys, edit buffer or ping results by hand, calls the handler
 * that a frame would call, and reads the globals back. The fixture enters the lobby anew for each
 * test and clears the shared lists afterwards. Room data passes from the settings into a draft, is
 * edited there and is saved back, while found games pass from the ping results into the session
 * list.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/HostPinger.h"
#include "net/LobbyClient.h"
#include "screens/ArenaLobby.h"
#include "screens/CustomMapList.h"
#include "screens/CylinderInstances.h"
#include "screens/PingedRooms.h"
#include "screens/SessionList.h"
#include "shell/MapInfo.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "tests/support/WorldFiles.h"
#include "world/Console.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace {
class ArenaLobby : public ScreensFixture {
protected:
    // A short name for the one global lobby state; changes made through it are seen by the
    // handlers.
    static ArenaLobbyState& a() { return arenaLobby; }
    void SetUp() override {
        ScreensFixture::SetUp();
        // Maps 0 to 25, of which 22 to 24 are the hidden ones that the tests below expect to be
        // skipped.
        mapCount = 26;
        for (int m = 0; m < mapCount; ++m) std::snprintf(mapInfo[m].name, sizeof mapInfo[m].name, "Map%d", m);
        std::snprintf(playerSettings.playerName, sizeof playerSettings.playerName, "Ace");
        roomSettings = RoomSettings{};
        std::snprintf(roomSettings.roomTitle, sizeof roomSettings.roomTitle, "Old title");
        roomSettings.maxPlayers = 8;
        arenaLobbyEnter();
        // Panel state 2 means the camera has arrived. It is set after entering the lobby, so the
        // panel tests need no flight first.
        arenaPanelState = 2;
        panelBusy = 0;
        customMapSetReady = 0;
        sessionCount = 0;
        noticeOpen = 0;
    }
    void TearDown() override {
        // These counts outlive the test, and a later one would otherwise find rooms and pings it
        // never made.
        pingHostCount = 0;
        pingFinished = 0;
        gameRoomCount = 0;
        sessionCount = 0;
        ScreensFixture::TearDown();
    }
    // A create field opened, typed into and ended, then committed by the panel's keys.
    void type(void (*open)(), const char* text) {
        open();
        std::snprintf(editBuffer, sizeof editBuffer, "%s", text);
        // Clearing this flag stands for the end of typing; the panel's key handler then finds a
        // finished entry and commits it to the draft.
        textEntryActive = 0;
        createPanelKeys();
    }
    static void clickAtPoint(int x, int y, void (*handler)()) {
        menuCursorX = x;
        menuCursorY = y;
        // The click lasts for one handler call only, so a later call does not see it again.
        leftClick = 1;
        handler();
        leftClick = 0;
    }
};

TEST_F(ArenaLobby, CreateFieldsCommitByTheirRules) {
    a().panel = ARENA_CREATE_PANEL;
    loadArenaRoom();
    RoomDraft& d = a().roomDraft;
    d.fragLimit = 20;
    struct Case {
        void (*open)();
        const char* typed;
        int* value;
        int expected;
    };
    // The rows work on the same draft, one after another. The 999 brings the frag limit from 20 to
    // 250, and after -5 and after an empty entry it still reads 250. For the time limit 0 is a
    // valid entry, while 251 is brought down to 250.
    const Case cases[] = {
        {editFragLimit, "999", &d.fragLimit, 250}, {editFragLimit, "-5", &d.fragLimit, 250},
        {editFragLimit, "", &d.fragLimit, 250},    {editFragLimit, "12", &d.fragLimit, 12},
        {editTimeLimit, "251", &d.timeLimit, 250}, {editTimeLimit, "0", &d.timeLimit, 0},
    };
    for (const Case& c : cases) {
        type(c.open, c.typed);
        EXPECT_EQ(*c.value, c.expected) << c.typed;
    }

    type(editRoomTitle, "");
    EXPECT_STREQ(d.title, "Old title") << "an empty title keeps it";
    type(editRoomTitle, "   ");
    EXPECT_STREQ(d.title, "Old title") << "a title of blanks is refused";
    type(editRoomTitle, "Duel");
    EXPECT_STREQ(d.title, "Duel");

    type(editRoomPassword, "secret12");
    // The password may fill its 8 bytes with no terminator, so it is compared by length; a string
    // comparison would read past the field.
    EXPECT_EQ(std::memcmp(d.password, "secret12", 8), 0) << "all 8 bytes, not terminated";
    type(editRoomPassword, "");
    EXPECT_EQ(d.password[0], '\0') << "an empty password is taken too";
}

TEST_F(ArenaLobby, CyclesOfPlayersTypesAndMaps) {
    RoomDraft& d = a().roomDraft;
    // The count goes up in steps of 2 and starts again at 2 after 16.
    d.maxPlayers = 14;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        stepMaxPlayers();
        seen.push_back(d.maxPlayers);
    }
    EXPECT_EQ(seen, (std::vector<int>{16, 2, 4}));

    // Passing true steps backwards. Without the custom map set the types run from 0 to 13 and wrap
    // at both ends; with it, type 14 joins the ring between 13 and 0.
    d.customize = 0;
    d.gameType = 13;
    stepRoomGameType(false);
    EXPECT_EQ(d.gameType, 0) << "13 wraps to 0 without the custom map set";
    stepRoomGameType(true);
    EXPECT_EQ(d.gameType, 13);
    toggleRoomCustomMaps();
    EXPECT_EQ(d.gameType, 14) << "the custom map set takes type 14";
    stepRoomGameType(false);
    EXPECT_EQ(d.gameType, 0);
    stepRoomGameType(true);
    EXPECT_EQ(d.gameType, 14);
    toggleRoomCustomMaps();
    EXPECT_EQ(d.gameType, 0) << "off again, 14 becomes 0";

    struct Step {
        int from, direction, to;
    };
    // Stepping skips the hidden maps 22 to 24 in both directions, so 21 leads to 25 and back, and
    // the ends 0 and 25 join. A start on hidden map 22 also finds its way out, down to 21.
    const Step steps[] = {{21, 1, 25}, {25, -1, 21}, {0, -1, 25}, {25, 1, 0}, {3, 1, 4}, {22, -1, 21}};
    for (const Step& s : steps) {
        d.map = s.from;
        stepArenaMap(s.direction);
        EXPECT_EQ(d.map, s.to) << s.from << " by " << s.direction;
    }
    d.customize = 1;
    d.map = 5;
    stepArenaMap(1);
    EXPECT_EQ(d.map, 5) << "no map steps while the custom map set is on";
}

TEST_F(ArenaLobby, ReservedTitlesAndTheRoomDraft) {
    struct Title {
        const char* title;
        int map;
    };
    // A reserved title counts in three spellings: as listed, all capitals or all small letters.
    // Other mixtures such as "Keepers lodge", and a trailing blank, give -1.
    const Title titles[] = {{"Keepers Lodge", 22},   {"KEEPERS LODGE", 22},  {"keepers lodge", 22},
                            {"Keepers lodge", -1},   {"Keepers Lodge ", -1}, {"engineers hall", 23},
                            {"PELLORIN", 24},        {"Pellorin", 24},       {"pelloriN", -1},
                            {"\xb0\xfc\xb8\xae\xc0\xda\xbd\xc7", 22}};
    for (const Title& t : titles) EXPECT_EQ(reservedTitleMap(t.title), t.map) << t.title;

    // This title is not kept: the draft gets one made of the player's name and " room" instead.
    std::snprintf(roomSettings.roomTitle, sizeof roomSettings.roomTitle, "QORV ARENA");
    roomSettings.mapIndex = 23;
    loadArenaRoom();
    EXPECT_STREQ(a().roomDraft.title, "Ace room");
    EXPECT_EQ(a().roomDraft.map, 0) << "a hidden map loads as 0";

    // The name has 31 characters and " room" adds 5, so the 36 have to be cut to fit the title
    // field with its terminator.
    std::snprintf(playerSettings.playerName, sizeof playerSettings.playerName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    std::snprintf(roomSettings.roomTitle, sizeof roomSettings.roomTitle, "QORV ARENA");
    loadArenaRoom();
    EXPECT_EQ(std::strlen(a().roomDraft.title), 31u) << "cut to 31 characters";

    std::snprintf(roomSettings.roomTitle, sizeof roomSettings.roomTitle, "Keepers Lodge");
    roomSettings.mapIndex = 4;
    // The reserved title overrides the chosen map 4 in the settings themselves. A hidden map can
    // thus be set by title, though stepping through the maps never stops on one.
    applyReservedTitle();
    EXPECT_EQ(roomSettings.mapIndex, 22);
}

TEST_F(ArenaLobby, SavingTheRoomKeepsThePasswordOutOfTheConfiguration) {
    loadArenaRoom();
    // The password is put into the draft only; saving has to turn it into a flag in the settings.
    std::memcpy(a().roomDraft.password, "hush", 4);
    saveArenaRoom();
    EXPECT_EQ(roomSettings.roomPasswordFlag, 1);
    std::FILE* f = std::fopen("initdata/qorv.cfg", "rb");
    ASSERT_NE(f, nullptr);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    // Finding the title proves that the file was written and read, without which the missing
    // password would prove nothing.
    EXPECT_NE(text.find("Old title"), std::string::npos);
    EXPECT_EQ(text.find("hush"), std::string::npos);
}

TEST_F(ArenaLobby, PingedRoomsAreListedFastestFirstAsTheirPingsArrive) {
    // The ping of 0 stands for a host that did not answer: it counts as processed but gets no row
    // in the list.
    const int pings[4] = {120, 40, 300, 0};
    gameRoomCount = 4;
    pingHostCount = 4;
    pingFinished = 0;
    for (int i = 0; i < 4; ++i) {
        gameRoomList[i] = GameRoomRecord{};
        std::snprintf(gameRoomList[i].title, sizeof gameRoomList[i].title, "Room%d", i);
        pingDone[i] = 0;
    }
    a().processedCount = 0;
    a().pinging = 1;
    std::vector<std::vector<int>> listed;
    for (int i : {0, 1, 2, 3}) {
        pingTimes[i] = pings[i];
        // The done mark is set after the time, so a result is complete once it is marked.
        pingDone[i] = 1;
        mergeInternetGames();
        std::vector<int> now;
        for (int k = 0; k < sessionCount; ++k) now.push_back(sessionList[k].ping);
        listed.push_back(now);
    }
    // Each merge puts one new result in its place: 40 goes before 120, 300 goes to the end, and
    // the silent host changes nothing.
    EXPECT_EQ(listed, (std::vector<std::vector<int>>{{120}, {40, 120}, {40, 120, 300}, {40, 120, 300}}));
    EXPECT_EQ(a().processedCount, 4) << "the silent host is counted";
    EXPECT_STREQ(sessionList[0].title, "Room1");
    EXPECT_EQ(pingDone[3].load(), 0) << "every result is consumed";

    // With every result taken in, the finished mark lets the next merge end the pinging.
    pingFinished = 1;
    mergeInternetGames();
    EXPECT_EQ(a().pinging, 0) << "the finished pass ends";
}

TEST_F(ArenaLobby, SortKeepsEqualPingsInOrder) {
    const int pings[] = {50, 20, 50, 20, 10};
    sessionCount = 5;
    for (int i = 0; i < 5; ++i) {
        sessionList[i] = SessionEntry{};
        sessionList[i].ping = pings[i];
        // The map field carries the entry's first position, which tells equal pings apart. The two
        // entries with 20 stay in the order 1, 3 and the two with 50 in the order 0, 2.
        sessionList[i].map = static_cast<uint8_t>(i);
    }
    sortRoomList();
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) order.push_back(sessionList[i].map);
    EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 0, 2}));
}

TEST_F(ArenaLobby, SortGivesTheOrderOfRepeatedNeighbourPasses) {
    // Full lists of few distinct pings, shuffled or sorted with one entry appended: the order is
    // that of passes swapping strictly faster later neighbours until a pass swaps nothing.
    static_assert(kSessionListCapacity <= 256, "entries are told apart by their map byte");
    // A fixed seed gives the same lists on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::pair<int, int>> expected;  // ping, entry
        // Odd rounds draw from 8 pings and so have many ties; even rounds draw from 400.
        for (int i = 0; i < kSessionListCapacity; ++i)
            expected.emplace_back(static_cast<int>(random() % (round % 2 ? 8 : 400)), i);
        // From round 10 on, all but the last entry are sorted beforehand, which is the state of a
        // list that has just gained one room.
        if (round >= 10)
            std::stable_sort(expected.begin(), expected.end() - 1, [](auto& a, auto& b) { return a.first < b.first; });
        // The session list is filled before the expected order is worked out, so both sorts start
        // from the same sequence.
        sessionCount = kSessionListCapacity;
        for (int i = 0; i < kSessionListCapacity; ++i) {
            sessionList[i] = SessionEntry{};
            sessionList[i].ping = expected[static_cast<size_t>(i)].first;
            sessionList[i].map = static_cast<uint8_t>(expected[static_cast<size_t>(i)].second);
        }
        // The slow reference sort. It swaps only when the later ping is strictly smaller, so equal
        // pings never pass each other.
        for (bool exchanged = true; exchanged;) {
            exchanged = false;
            for (size_t i = 0; i + 1 < expected.size(); ++i)
                if (expected[i + 1].first < expected[i].first) {
                    std::swap(expected[i], expected[i + 1]);
                    exchanged = true;
                }
        }
        sortRoomList();
        for (int i = 0; i < kSessionListCapacity; ++i)
            ASSERT_EQ(sessionList[i].map, expected[static_cast<size_t>(i)].second)
                << "round " << round << " place " << i;
    }
}

TEST_F(ArenaLobby, RoomsFromOutsideAreCutToTheirFields) {
    GameRoomRecord room{};
    // Title and address are filled to the last byte with no terminator, as a record from the
    // network may be; the entry must cut them to 31 and 15 characters.
    std::memset(room.title, 'x', sizeof room.title);
    std::memset(room.hostAddress, '9', sizeof room.hostAddress);
    std::memcpy(room.password, "12345678", 8);
    // Map and type lie outside their tables, and their names must come back empty instead of being
    // read from beyond the end.
    room.map = 250;
    room.gameType = 99;
    const SessionEntry e = sessionEntryOfRoom(room, 7);
    EXPECT_EQ(std::strlen(e.title), 31u);
    EXPECT_EQ(strnlen(e.hostAddress, sizeof e.hostAddress), 15u);
    EXPECT_EQ(std::memcmp(e.password, "12345678", 8), 0);
    EXPECT_STREQ(sessionMapName(e.map), "") << "a map outside the table has no name";
    EXPECT_STREQ(sessionTypeLabel(e.gameType), "");

    // A two-byte character is never split by the cut.
    char text[40] = {};
    // The two-byte character takes bytes 30 and 31. A 32-byte target has room for 31 bytes of
    // text, which would keep only its first half, so the cut moves back to 30.
    std::memset(text, 'a', 30);
    text[30] = '\xb0';
    text[31] = '\xa1';
    char cut[32];
    copyCutText(cut, sizeof cut, text, sizeof text);
    EXPECT_EQ(std::strlen(cut), 30u);

    // With the count at capacity, the append must refuse and leave the count alone.
    sessionCount = kSessionListCapacity;
    EXPECT_FALSE(appendSessionEntry(e)) << "the first entries are kept";
    EXPECT_EQ(sessionCount, kSessionListCapacity);
}

// A row shows the title's first 32 bytes: the whole of the entry's title, whatever its width.
TEST_F(ArenaLobby, ARowShowsTheWholeTitle) {
    struct Case {
        std::string title;
        size_t kept;
    };
    const std::string hangul = "\xb0\xa1";  // one Hangul character of two bytes
    // The two-byte characters stand at the very end, across the middle and at the start of the
    // title, and none may be lost or halved: 29 + 2 and 15 + 2 + 14 both keep 31 bytes.
    const Case cases[] = {
        {std::string(31, 'x'), 31},
        {std::string(30, 'x'), 30},
        {std::string(29, 'x') + hangul, 31},
        {std::string(15, 'x') + hangul + std::string(14, 'y'), 31},
        {hangul + hangul + "ab", 6},
    };
    for (const Case& c : cases) {
        SessionEntry e{};
        std::snprintf(e.title, sizeof e.title, "%s", c.title.c_str());
        EXPECT_EQ(std::strlen(sessionRowTexts(e, "").title), c.kept) << c.title;
    }
}

TEST_F(ArenaLobby, CustomMapList) {
    // The first set-up turns on every map that is not hidden. Later edits go to the draft, and the
    // set changes only when the list is applied.
    initCustomMapList();
    for (int m = 0; m < mapCount; ++m)
        EXPECT_EQ(customMapSet[m].isOn, isHiddenMap(m) ? 0 : 1) << "map " << m << " on at the first set-up";
    openCustomMapList();
    clearCustomMaps();
    applyCustomMapList();
    EXPECT_EQ(customMapListOpen, 1) << "apply with no map on does nothing";
    selectAllCustomMaps();
    for (int m = 22; m <= 24; ++m) EXPECT_EQ(customMapDraft[m].isOn, 0) << "hidden map " << m;
    // A direct toggle of a hidden map is ignored, just as selecting all leaves it off.
    toggleCustomMap(23);
    EXPECT_EQ(customMapDraft[23].isOn, 0);
    customMapDraft[2].gameType = 0;
    cycleCustomMapType(2);
    EXPECT_EQ(customMapDraft[2].gameType, 1);
    // With left Shift held the types run backwards: 1 to 0, then 0 to 13.
    press(kLeftShift);
    cycleCustomMapType(2);
    cycleCustomMapType(2);
    release(kLeftShift);
    EXPECT_EQ(customMapDraft[2].gameType, 13) << "back from 0 gives 13";
    clearCustomMaps();
    toggleCustomMap(3);
    toggleCustomMap(7);
    applyCustomMapList();
    EXPECT_EQ(customMapListOpen, 0);
    std::vector<int> on;
    for (int m = 0; m < mapCount; ++m)
        if (customMapSet[m].isOn) on.push_back(m);
    EXPECT_EQ(on, (std::vector<int>{3, 7}));
    EXPECT_EQ(customMapSet[2].gameType, 0) << "none also sets the types to 0";

    // A second set-up would turn map 0 on again if it did its work anew; it has to keep the
    // player's choice.
    initCustomMapList();
    EXPECT_EQ(customMapSet[0].isOn, 0) << "the set is made once a run";
    openCustomMapList();
    cancelCustomMapList();
    EXPECT_EQ(customMapListOpen, 0);
}

TEST_F(ArenaLobby, JoinPanelRowsAndPasswords) {
    a().panel = ARENA_JOIN_PANEL;
    a().shownList = LIST_INTERNET;
    sessionCount = 2;
    for (int i = 0; i < 2; ++i) sessionList[i] = SessionEntry{};
    sessionList[1].passwordFlag = 1;
    std::memcpy(sessionList[1].password, "abc", 3);

    // Rows are 24 high and start at 138, so this click at y = 239 falls into row 4 of a list with
    // two entries. The next one, at y = 167, falls into row 1.
    clickAtPoint(100, 138 + 24 * 4 + 5, joinPanelMouse);
    EXPECT_EQ(a().selectedSession, 0) << "a row past the last entry takes no click";
    EXPECT_EQ(a().rowClickPending, 0);
    clickAtPoint(100, 138 + 24 * 1 + 5, joinPanelMouse);
    EXPECT_EQ(a().selectedSession, 1);
    EXPECT_EQ(a().cursorRow, 1);

    requestJoin();
    ASSERT_EQ(a().passwordPromptOpen, 1) << "a passworded game asks";
    // The typed password differs in its last letter. Ending the entry lets the join step compare
    // it, close the prompt and show a notice instead of connecting.
    std::snprintf(editBuffer, sizeof editBuffer, "abd");
    textEntryActive = 0;
    runJoinRequests();
    EXPECT_EQ(a().passwordPromptOpen, 0);
    EXPECT_EQ(a().internetJoinRequest, 0) << "a wrong password does not connect";
    EXPECT_EQ(a().joining, 0);
    EXPECT_STREQ(noticeText, "T39");

    requestJoin();
    std::snprintf(editBuffer, sizeof editBuffer, "abc");
    textEntryActive = 0;
    runJoinRequests();
    EXPECT_EQ(a().internetJoinRequest, 1) << "the right one leaves the join to the next frame";
    // The request is withdrawn here, so no later step acts on it.
    a().internetJoinRequest = 0;
}

TEST_F(ArenaLobby, MenuKeysAndTheBackChoice) {
    // With no tunnel segments there is no way back to the main menu, so Escape must change neither
    // the panel nor the next screen.
    tunnelSegmentCount = 0;
    press(kEscape);
    arenaLobbyKeys();
    release(kEscape);
    EXPECT_EQ(a().panel, ARENA_MENU_PAGE) << "no tunnel: Escape does nothing";
    EXPECT_NE(nextScreenState, SCREEN_MAIN_MENU);

    press(letterKey('C'));
    arenaLobbyKeys();
    release(letterKey('C'));
    EXPECT_EQ(a().panel, ARENA_CREATE_PANEL);
    EXPECT_EQ(arenaPanelState, 1) << "the camera turns to the panel";
}

TEST_F(ArenaLobby, CameraReachesThePanelAndComesBack) {
    // Copied before the panel opens, because the flight changes the target and the return is
    // measured against this copy.
    const float restTarget[3] = {menuCameraTarget[0], menuCameraTarget[1], menuCameraTarget[2]};
    openJoinPanel();
    // Taken at its full value, 40 would bring the camera there in far fewer frames; the count of
    // more than 20 shows that it is limited.
    frameFactor = 40.0f;  // counts as 1 here
    int frames = 0;
    // The frame limit turns a flight that never arrives into a failed check instead of an endless
    // loop.
    while (arenaPanelState == 1 && frames < 500) {
        flyArenaCamera();
        ++frames;
    }
    ASSERT_EQ(arenaPanelState, 2);
    EXPECT_GT(frames, 20) << "a long frame does not jump";
    EXPECT_FLOAT_EQ(menuCameraTarget[0], -70.0f);
    EXPECT_FLOAT_EQ(menuCameraTarget[1], -35.0f);
    EXPECT_FLOAT_EQ(menuCameraTarget[2], restTarget[2]) << "the depth taken at entry";
    EXPECT_EQ(panelBusy, 1) << "the panel opens";
    leaveArenaPanel();
    // The frame count runs on from the flight out, so the limit of 1000 covers both flights
    // together.
    while (arenaPanelState == 0 && frames < 1000) {
        flyArenaCamera();
        ++frames;
    }
    EXPECT_EQ(a().panel, ARENA_MENU_PAGE);
    EXPECT_FLOAT_EQ(menuCameraTarget[0], restTarget[0]);
    // The frame factor is a global too and goes back to 1 for what runs next.
    frameFactor = 1.0f;
}

TEST_F(ArenaLobby, TheLanFailureDialogTakesItsOwnClicksAndPlaysAlone) {
    a().panel = ARENA_CREATE_PANEL;
    loadArenaRoom();
    a().roomDraft.gameType = 3;
    a().lanFailedDialogOpen = 1;
    // Its cancel button lies over the game type's row: only the dialog closes.
    clickAtPoint(350, 265, createPanelMouse);
    EXPECT_EQ(a().lanFailedDialogOpen, 0);
    EXPECT_EQ(a().roomDraft.gameType, 3);

    a().lanFailedDialogOpen = 1;
    // The role starts as 2, so the change to 1 below can only come from the dialog's answer.
    gameStartRole = 2;
    press(letterKey('O'));
    createPanelKeys();
    release(letterKey('O'));
    EXPECT_EQ(a().lanFailedDialogOpen, 0);
    EXPECT_EQ(gameStarting, 1) << "playing alone";
    EXPECT_EQ(gameStartRole, 1) << "as a host, so the stage does not wait for one";
    EXPECT_EQ(lobbyHostingState, 1);
    EXPECT_EQ(arenaPanelState, 0);
    // Cleared so that the start asked for here is not taken up after the test.
    gameStarting = 0;
}

// An arena battle names the player after the player settings; a full, unterminated name field
// is cut to the Console's own; without a Console nothing happens.
TEST_F(ArenaLobby, TheArenaGameNamesThePlayerAfterThePlayerSettings) {
    writeEmptyWorldDatabases(dir.path());
    auto game = std::make_unique<Console>();
    // The global only points at the Console, and the local pointer owns it.
    console = game.get();
    // This name fills the whole settings field and leaves no terminator, so the hook must stop at
    // the field's size. What arrives is cut to the Console's own field less one byte.
    const std::string full(sizeof playerSettings.playerName, 'Z');
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {{"Zed", "Zed"}, {"", ""}, {full, full.substr(0, sizeof console->localPlayerName - 1)}};
    for (const auto& c : cases) {
        // Clearing the field first ends the shorter names and removes the name of the case before;
        // the copy then adds no terminator, which the full name needs.
        std::memset(playerSettings.playerName, 0, sizeof playerSettings.playerName);
        std::memcpy(playerSettings.playerName, c.name.data(), c.name.size());
        callHook(shellHooks.setGameNameFromPlayer);
        EXPECT_EQ(std::string(console->localPlayerName), c.expected) << c.name;
    }
    // The global is cleared while the Console still exists, so it never points at a destroyed one.
    // The last call then checks that the hook copes without a Console.
    console = nullptr;
    callHook(shellHooks.setGameNameFromPlayer);
}
}  // namespace
