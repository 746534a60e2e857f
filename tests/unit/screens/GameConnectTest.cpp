/*
 * Reads key and value text into GameConnectValues, turns those values into room settings, and
 * walks the start that hosts or joins a game from them. The parser cases work on a local struct,
 * while the file, room and start tests go through the globals gameConnectValues and roomSettings.
 * The start tests put recorders into gameConnectArena, which note each call and, for creating and
 * joining, the step it was made at. They run in a directory of their own, so the file exists only
 * where a test writes it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "screens/GameConnect.h"
#include "shell/CommandLine.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "tests/support/TempDir.h"

namespace {
// Starts from zeroed values, so a key that the text does not name reads as 0 or as an empty string
// in the expectations.
GameConnectValues parsed(const std::string& text) {
    GameConnectValues v{};
    parseGameConnectText(text, v);
    return v;
}

// The field holds 8 bytes and has no terminator when it is full, so the length is bounded here
// instead of being left to a plain string conversion.
std::string password(const GameConnectValues& v) { return std::string(v.password, strnlen(v.password, 8)); }
}  // namespace

// Each row pins one rule of splitting and key lookup. In "gamename map 3" the word map is taken as
// the title and is still found as a key, so map becomes 3 as well.
TEST(GameConnectFile, KeysValuesAndLines) {
    struct Case {
        const char* what;
        std::string text;
        const char* title;
        int map, maxplayer, gametype, timelimit;
    } cases[] = {
        {"comments only", "// a\n//gamename X map 4\n", "", 0, 0, 0, 0},
        {"a value spelling a later key is that key too", "gamename map 3\n", "map", 3, 0, 0, 0},
        {"a blank before the slashes is no comment", " // gamename X map 4\n", "X", 4, 0, 0, 0},
        {"values hold no blanks", "gamename Red Base maxplayer 8\n", "Red", 0, 8, 0, 0},
        {"a key last on its line keeps its field", "gametype 5\ngametype\nmaxplayer\n", "", 0, 0, 5, 0},
        {"an earlier key after a later one is read in the next round", "map 2 gamename Z\n", "Z", 2, 0, 0, 0},
        {"CR LF lines", "gamename Test\r\nmap 1\r\ntimelimit 1\r\n", "Test", 1, 0, 0, 1},
        {"tabs split", "map\t6\ttimelimit\t-4\n", "", 6, 0, 0, -4},
        {"numbers stop at the first other character", "map 12abc maxplayer x\n", "", 12, 0, 0, 0},
        {"a long name is cut to 31", "gamename " + std::string(40, 'N') + "\n", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", 0, 0, 0, 0},
        // 9 + 70 characters fill the first 79-character piece; the rest is read as its own line.
        {"a long line goes on as the next", "gamename " + std::string(70, 'A') + " map 7 " + std::string(120, 'B') + "\n",
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 7, 0, 0, 0},
        {"a comment piece is only the piece", "//" + std::string(77, '/') + "map 9\n", "", 9, 0, 0, 0},
    };
    // One row checks five fields, so every expectation carries the row's text to tell which input
    // failed.
    for (const Case& c : cases) {
        const GameConnectValues v = parsed(c.text);
        EXPECT_STREQ(v.gamename, c.title) << c.what;
        EXPECT_EQ(v.map, c.map) << c.what;
        EXPECT_EQ(v.maxplayer, c.maxplayer) << c.what;
        EXPECT_EQ(v.gametype, c.gametype) << c.what;
        EXPECT_EQ(v.timelimit, c.timelimit) << c.what;
    }
}

TEST(GameConnectFile, PasswordFillsItsFieldWithoutTerminator) {
    EXPECT_EQ(password(parsed("password abcdefghijk\n")), "abcdefgh");
    // The second value is shorter than the first. Without the zeroing the field would read
    // "xycdefgh", the tail of the first password behind the new one.
    const GameConnectValues v = parsed("password abcdefgh\npassword xy\n");
    EXPECT_EQ(password(v), "xy") << "the field is zeroed before each value";
    // Fourteen digits do not fit 32 bits; the value stops at the largest int and does not wrap.
    EXPECT_EQ(parsed("map 99999999999999 fraglimit -99999999999999\n").map, INT32_MAX);
}

TEST(GameConnectFile, ReadsOnlyAFileThatOpens) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    gameConnectValues = GameConnectValues{};
    // A value set beforehand shows what a read leaves alone: it must outlast both the failed open
    // and the empty file.
    gameConnectValues.map = 5;
    EXPECT_EQ(readGameConnectFile(kGameConnectFile), 0);
    // The unnamed stream is destroyed at the end of the statement, which closes the file before it
    // is read.
    std::ofstream(kGameConnectFile) << "";
    EXPECT_EQ(readGameConnectFile(kGameConnectFile), 1) << "an empty file opens";
    EXPECT_EQ(gameConnectValues.map, 5) << "what the file does not name stays";
    std::ofstream(kGameConnectFile) << "map 2\n";
    EXPECT_EQ(readGameConnectFile(kGameConnectFile), 1);
    EXPECT_EQ(gameConnectValues.map, 2);
}

// The rows stand on the edges of the ranges: 16 players, type 13 and a limit of 250 are kept,
// while 17, 14 and 251 fall back to 8, 0 and 30. A limit of 0 is a value of its own and stays 0,
// but -1 becomes 30.
TEST(GameConnectFile, RoomSettingsTakeTheValuesWithinTheirRanges) {
    // Map indexes run from 0 to mapCount - 1, so the row with map 25 is the first one out of range
    // and gets map 0.
    mapCount = 25;
    struct Case {
        const char* what;
        GameConnectValues v;
        int map, maxPlayers, type, frag, time, flag;
        const char* password;
    } cases[] = {
        {"in range", {"Test", {'p', 'w'}, 3, 4, 13, 250, 0, 1}, 3, 4, 13, 250, 0, 1, "pw"},
        {"secret 1 without a password", {"T", {}, 0, 2, 0, 0, 0, 1}, 0, 2, 0, 0, 0, 1, ""},
        {"secret 2 keeps no password", {"T", {'p', 'w'}, 0, 16, 0, 0, 0, 2}, 0, 16, 0, 0, 0, 2, ""},
        {"out of range", {"T", {}, 25, 17, 14, 251, -1, 0}, 0, 8, 0, 30, 30, 0, ""},
        {"below range", {"T", {}, -1, 1, -1, 0, 0, 0}, 0, 8, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        gameConnectValues = c.v;
        roomSettings = RoomSettings{};
        // Set to 1 so that the 0 expected below has to come from the call.
        roomSettings.roomCustomize = 1;
        gameConnectRoomSettings();
        EXPECT_EQ(roomSettings.mapIndex, c.map) << c.what;
        EXPECT_EQ(roomSettings.maxPlayers, c.maxPlayers) << c.what;
        EXPECT_EQ(roomSettings.roomGameType, c.type) << c.what;
        EXPECT_EQ(roomSettings.roomFragLimit, c.frag) << c.what;
        EXPECT_EQ(roomSettings.roomTimeLimit, c.time) << c.what;
        EXPECT_EQ(roomSettings.roomPasswordFlag, c.flag) << c.what;
        EXPECT_EQ(std::string(roomSettings.roomPassword, strnlen(roomSettings.roomPassword, 8)), c.password) << c.what;
        EXPECT_EQ(roomSettings.roomCustomize, 0) << c.what;
        EXPECT_STREQ(roomSettings.roomTitle, c.v.gamename) << c.what;
    }
}

namespace {
// The recorders capture nothing, so what they note lives outside the fixture and is emptied in
// SetUp before each test.
std::vector<std::string> calls;
std::string joined;

class GameConnectStart : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        joined.clear();
        gameConnectArena.enter = [] { calls.push_back("enter"); };
        gameConnectArena.openJoinPanel = [] { calls.push_back("join panel"); };
        gameConnectArena.createTcpGame = [] {
            // The step is written down during the call, because by the time startGameConnect
            // returns it has moved on.
            calls.push_back("create at " + std::to_string(GameConnectStep));
            // Raises the notice from inside the creation call, so the walk meets it as soon as
            // that call returns.
            if (failCreate) showNotice(63);
        };
        gameConnectArena.joinByAddress = [](const char* address) {
            calls.push_back("join at " + std::to_string(GameConnectStep));
            joined = address;
        };
        GameConnectStep = 103;
        failCreate = false;
        quickLaunchMode = 1;
    }
    // These globals outlive the fixture; left as they are, a later test would run with the
    // recorders and the quick launch still in place.
    void TearDown() override {
        gameConnectArena = GameConnectArena{};
        quickLaunchMode = launchHostsGame = 0;
        GameConnectStep = 0;
    }
    static inline bool failCreate = false;
    // Members are built in this order and destroyed in reverse: the directory must exist before cd
    // enters it, and cd goes first at the end.
    TempDir dir;
    ScopedChdir cd{dir.path()};
};
}  // namespace

// The step starts at 103, is 104 while the game is created and ends as kConnectHosting.
TEST_F(GameConnectStart, HostsFromTheFile) {
    launchHostsGame = 1;
    std::ofstream(kGameConnectFile) << "gamename Test\nmap 1\ntimelimit 1\n";
    startGameConnect();
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "join panel", "create at 104"}));
    EXPECT_EQ(GameConnectStep, kConnectHosting);
    EXPECT_STREQ(roomSettings.roomTitle, "Test");
    EXPECT_EQ(roomSettings.roomTimeLimit, 1);
}

TEST_F(GameConnectStart, ACreationNoticeGivesTheInputBack) {
    launchHostsGame = 1;
    failCreate = true;
    std::ofstream(kGameConnectFile) << "gamename Test\n";
    startGameConnect();
    EXPECT_EQ(noticeOpen, 1);
    EXPECT_EQ(GameConnectStep, 0) << "a notice ends the walk, so Enter can close it";
    noticeOpen = 0;
}

TEST_F(GameConnectStart, WithoutTheFileTheGameQuits) {
    launchHostsGame = 1;
    // Set to something other than EXIT_QUIT, so the value checked below can only come from the
    // missing file.
    ExitMode = EXIT_RESTART;
    startGameConnect();
    EXPECT_EQ(ExitMode, EXIT_QUIT);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(GameConnectStep, 103) << "nothing else changes";
}

TEST_F(GameConnectStart, JoinsTheAddressCutToTheTypedField) {
    launchHostsGame = 0;
    std::memset(launchAddress, 0, sizeof launchAddress);
    // The input has 33 characters and 23 are kept: the 21 of address and port, then "-e". No file
    // is written here, since joining does without it.
    std::strcpy(launchAddress, "127.000.000.001:24000-extra-words");
    startGameConnect();
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "join panel", "join at 105"}));
    EXPECT_EQ(joined, "127.000.000.001:24000-e");
    EXPECT_EQ(GameConnectStep, kConnectJoining);
}
