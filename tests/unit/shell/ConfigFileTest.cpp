/*
 * Checks how the settings file is written, read, loaded and saved. formatConfig turns a set of
 * records into text and parseConfig reads it back by line position, not by the words that start a
 * line. loadConfig and saveConfig work on the global records and on qorv.cfg in a given folder.
 * Most tests start from one expected default text and change a line or a record, then compare the
 * outcome; those that touch the disk do so in a temporary folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/GamePath.h"
#include "shell/ConfigFile.h"
#include "shell/KeyNameTable.h"
#include "shell/ScreenState.h"
#include "tests/support/DemoTextTable.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

// Line positions matter, as the tests below replace lines by index. The header is 0, the player
// lines start at 1, the server lines at 5, sound at 13, graphics at 18, the keys at 26 and the
// mouse at 90; the blank lines count too. Each action has two key lines, so the action in place n
// of this list starts at 26 + 2 * n: the right shoulder weapon, place 17, is at 60. A key slot
// that is not bound is written as a single blank after the separator.
const char* const kDefaultFile =
    "QORV CONFIGURATION FILE Master ver 1.00.0106\n"
    "set_player name PLAYER\n"
    "set_player color RED\n"
    "set_player customize OFF\n"
    "\n"
    "set_server name QORV ARENA\n"
    "set_server map 0\n"
    "set_server numofplayer 8\n"
    "set_server customize OFF\n"
    "set_server type DEATH MATCH\n"
    "set_server gameflag 0\n"
    "set_server timeflag 0\n"
    "\n"
    "set_sound effectvolume 100\n"
    "set_sound musicvolume 100\n"
    "set_sound 3dsound ON\n"
    "set_sound stereoreverse OFF\n"
    "\n"
    "set_graphic videomode 640x480\n"
    "set_graphic colordepth 16\n"
    "set_graphic polygondetail HIGH\n"
    "set_graphic linearfiltering ON\n"
    "set_graphic mipmapping ON\n"
    "set_graphic viewfps OFF\n"
    "set_graphic simplemenu OFF\n"
    "\n"
    "set_key forward1 W\nset_key forward2  \n"
    "set_key backward1 S\nset_key backward2  \n"
    "set_key left-step1 A\nset_key left-step2  \n"
    "set_key right-step1 D\nset_key right-step2  \n"
    "set_key left-turn1 LEFT\nset_key left-turn2  \n"
    "set_key right-turn1 RIGHT\nset_key right-turn2  \n"
    "set_key fixed-altitude1 RIGHT-BUTTON\nset_key fixed-altitude2  \n"
    "set_key booster1 SPACEBAR\nset_key booster2  \n"
    "set_key moveup1 R\nset_key moveup2  \n"
    "set_key movedown1 F\nset_key movedown2  \n"
    "set_key fire1 LEFT-BUTTON\nset_key fire2  \n"
    "set_key pre-weapon1 Q\nset_key pre-weapon2  \n"
    "set_key next-weapon1 E\nset_key next-weapon2  \n"
    "set_key 1st-hand-weapon1 1\nset_key 1st-hand-weapon2  \n"
    "set_key 2nd-hand-weapon1 2\nset_key 2nd-hand-weapon2  \n"
    "set_key 3rd-hand-weapon1 3\nset_key 3rd-hand-weapon2  \n"
    "set_key 4th-hand-weapon1 4\nset_key 4th-hand-weapon2  \n"
    "set_key right-shoulder-weapon1 5\nset_key right-shoulder-weapon2  \n"
    "set_key left-shoulder-weapon1 6\nset_key left-shoulder-weapon2  \n"
    "set_key zoom1 LEFT-SHIFT\nset_key zoom2  \n"
    "set_key alt-shoot1 RIGHT-CONTROL\nset_key alt-shoot2  \n"
    "set_key talk1 ENTER\nset_key talk2  \n"
    "set_key team-talk1 C\nset_key team-talk2  \n"
    "set_key use-item1 X\nset_key use-item2  \n"
    "set_key feedback1 B\nset_key feedback2  \n"
    "set_key call-menu1 ESCAPE\nset_key call-menu2  \n"
    "set_key quick-save1 F4\nset_key quick-save2  \n"
    "set_key quick-load1 F5\nset_key quick-load2  \n"
    "set_key score1 TAB\nset_key score2  \n"
    "set_key mission-objective1 F10\nset_key mission-objective2  \n"
    "set_key change-viewmode1 V\nset_key change-viewmode2  \n"
    "set_key help1 F1\nset_key help2  \n"
    "set_mouse convertmouse OFF\n"
    "set_mouse smoothmouse OFF\n"
    "set_mouse sensitivity 50\n"
    "set_mouse crosshairs 0\n";

ConfigRecords defaults() {
    ConfigRecords r{};
    setDefaultConfig(r);
    return r;
}

// The defaults in the six global records a save writes.
void useDefaultRecords() {
    const ConfigRecords r = defaults();
    playerSettings = r.player;
    roomSettings = r.room;
    soundSettings = r.sound;
    videoSettings = r.video;
    keyBindings = r.keys;
    mouseSettings = r.mouse;
}

// Splits at newlines and drops them; blank lines are kept, since they hold a position in the file.
// The text must end in a newline: without one, find returns npos, npos + 1 is 0, and the loop
// would start again from the top.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The line ending is a parameter so that the same lines can also be written with carriage returns.
std::string joinLines(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string text;
    for (const auto& l : lines) text += l + end;
    return text;
}

// The default file with one line replaced (index counted from the header, 0).
std::string withLine(size_t index, const std::string& line) {
    auto lines = linesOf(kDefaultFile);
    lines.at(index) = line;
    return joinLines(lines);
}

// The sound, video, key and mouse records are compared as whole blocks, the others field by field.
// Names are compared over the full 32 bytes, including what follows the terminator. Copying a
// shorter name over a longer one can therefore make records differ although they print alike:
// "Ace" over "PLAYER" leaves "ER" behind the terminator.
bool sameRecords(const ConfigRecords& a, const ConfigRecords& b) {
    return std::memcmp(a.player.playerName, b.player.playerName, 32) == 0 &&
           a.player.playerColor == b.player.playerColor && a.player.playerCustomize == b.player.playerCustomize &&
           std::memcmp(a.room.roomTitle, b.room.roomTitle, 32) == 0 && a.room.mapIndex == b.room.mapIndex &&
           a.room.maxPlayers == b.room.maxPlayers && a.room.roomCustomize == b.room.roomCustomize &&
           a.room.roomGameType == b.room.roomGameType && a.room.roomFragLimit == b.room.roomFragLimit &&
           a.room.roomTimeLimit == b.room.roomTimeLimit && std::memcmp(&a.sound, &b.sound, sizeof a.sound) == 0 &&
           std::memcmp(&a.video, &b.video, sizeof a.video) == 0 &&
           std::memcmp(&a.keys, &b.keys, sizeof a.keys) == 0 && std::memcmp(&a.mouse, &b.mouse, sizeof a.mouse) == 0;
}

}  // namespace

TEST(ConfigFile, DefaultsWriteTheGoldenFile) {
    EXPECT_EQ(formatConfig(defaults()), kDefaultFile);
    EXPECT_EQ(linesOf(kDefaultFile).size(), 94u);

    TempDir dir;
    ScopedChdir cd(dir.path());
    ::mkdir("initdata", 0755);
    // Emptied so that the name checked below must come from the load.
    playerSettings = {};
    loadConfig("initdata/");  // missing: defaults, and the file is written
    std::string written;
    ASSERT_TRUE(platform::readWholeFile("initdata/qorv.cfg", written));
    EXPECT_EQ(written, kDefaultFile);
    EXPECT_STREQ(playerSettings.playerName, "PLAYER");
    // Each action owns two neighbouring slots: 2 * action is the first key and 2 * action + 1 the
    // second. Code 250 is the left mouse button.
    EXPECT_EQ(keyBindings.keys[2 * ACTION_FIRE], 250);
    EXPECT_EQ(keyBindings.keys[2 * ACTION_RIGHT_SHOULDER_WEAPON], 6);
    EXPECT_EQ(mouseSettings.sensitivity, 50);
}

TEST(ConfigFile, EveryNamedKeyRoundTrips) {
    for (int code = 0; code < kKeyNameCount; ++code) {
        // A blank is the name of an unbound slot and does not identify a code, so codes that carry
        // it cannot round trip.
        if (std::strcmp(KeyNameTable[code], " ") == 0) continue;
        ConfigRecords r = defaults();
        for (int& k : r.keys.keys) k = code;
        ConfigRecords back{};
        ASSERT_TRUE(parseConfig(formatConfig(r), back));
        // A name that occurs twice always reads as its first (scan-code) entry.
        int expected = keyCodeFromName(KeyNameTable[code]);
        // Every slot was given the same code, so this also shows that no key line is skipped or
        // read into a wrong slot.
        for (int slot = 0; slot < 2 * KEY_ACTION_COUNT; ++slot)
            ASSERT_EQ(back.keys.keys[slot], expected) << KeyNameTable[code] << " slot " << slot;
        // Codes below 256 must come back unchanged. Higher ones may share a name with a lower
        // code, and then the lower one is read.
        if (code < 256) {
            EXPECT_EQ(expected, code) << KeyNameTable[code];
        }
    }
    EXPECT_EQ(keyCodeFromName("PGUP"), 201);
    EXPECT_EQ(keyCodeFromName("LEFT-BUTTON"), 250);
    EXPECT_EQ(keyCodeFromName("SHIFT"), 272);
}

TEST(ConfigFile, ChangedRecordsRoundTrip) {
    // The changed values differ from the defaults, so a field that was not written or not read
    // would show up. Several sit on the edge of what the parser accepts: map 21, 16 players and a
    // frag limit of 250.
    ConfigRecords r = defaults();
    std::strcpy(r.player.playerName, "Ace Two");
    r.player.playerColor = 2;
    r.player.playerCustomize = 1;
    std::strcpy(r.room.roomTitle, "Friday Night");
    r.room.mapIndex = 21;
    r.room.maxPlayers = 16;
    r.room.roomCustomize = 1;
    r.room.roomGameType = 14;
    r.room.roomFragLimit = 250;
    r.room.roomTimeLimit = 7;
    r.sound = {0, 55, 0, 1};
    r.video = {7, 1, 0, 0, 0, 1, 1};
    // The + 1 picks the second key of the action, which is unbound in the defaults.
    r.keys.keys[2 * ACTION_HAND_WEAPON_1 + 1] = 201;
    r.keys.keys[2 * ACTION_LEFT_SHOULDER_WEAPON + 1] = 254;
    r.mouse = {1, 1, 100, 7};
    ConfigRecords back{};
    ASSERT_TRUE(parseConfig(formatConfig(r), back));
    EXPECT_TRUE(sameRecords(r, back));
}

TEST(ConfigFile, ParseTable) {
    // One row replaces the line at this index with the text and then checks the records parsed
    // from the whole file. The index decides which setting is read, so the first two words may be
    // anything.
    struct Case {
        size_t line;
        const char* text;
        std::function<bool(const ConfigRecords&)> check;
        const char* what;
    };
    // The frag and time limits behave as a single byte that is then checked against 250: 300 wraps
    // to 300 - 256 = 44 and is kept, while 251 fits the byte but is too high and becomes 30. Other
    // settings treat bad input differently: a map or player count out of range falls back to its
    // default, volumes and the crosshair are held to the nearest limit, and the mouse sensitivity
    // is taken as it is.
    const Case cases[] = {
        {1, "set_player name \t Big \t  Guy   ", [](auto& r) { return std::string(r.player.playerName) == "Big Guy"; },
         "runs of blanks and tabs become one blank"},
        {1, "set_player name 0123456789012345678901234567890123456789",
         [](auto& r) { return std::string(r.player.playerName) == "0123456789012345678901234567890"; },
         "a long name is cut to 31 characters"},
        {1, "a b", [](auto& r) { return r.player.playerName[0] == 0; }, "no value: an empty name"},
        {2, "set_player color BLUE", [](auto& r) { return r.player.playerColor == 1; }, "blue"},
        {2, "set_player color blue", [](auto& r) { return r.player.playerColor == 0; }, "case matters"},
        {3, "whatever words ON", [](auto& r) { return r.player.playerCustomize == 1; }, "first two words skipped"},
        {3, "set_player customize on", [](auto& r) { return r.player.playerCustomize == 0; }, "lower-case on is off"},
        {5, "set_server name  Big   Room ", [](auto& r) { return std::string(r.room.roomTitle) == "Big Room"; }, "title"},
        {6, "set_server map -1", [](auto& r) { return r.room.mapIndex == 0; }, "map -1"},
        {6, "set_server map 22", [](auto& r) { return r.room.mapIndex == 0; }, "map 22"},
        {6, "set_server map 21", [](auto& r) { return r.room.mapIndex == 21; }, "map 21"},
        {6, "set_server map 2 1", [](auto& r) { return r.room.mapIndex == 21; }, "digits run together"},
        {7, "set_server numofplayer 17", [](auto& r) { return r.room.maxPlayers == 8; }, "17 players"},
        {7, "set_server numofplayer 16", [](auto& r) { return r.room.maxPlayers == 16; }, "16 players"},
        {9, "set_server type TEAM   DEATH\tMATCH", [](auto& r) { return r.room.roomGameType == 1; }, "type words"},
        {9, "set_server type PLATOON MODE", [](auto& r) { return r.room.roomGameType == 13; }, "platoon"},
        {9, "set_server type NO SUCH MODE", [](auto& r) { return r.room.roomGameType == 0; }, "unknown type"},
        {10, "set_server gameflag 251", [](auto& r) { return r.room.roomFragLimit == 30; }, "251 -> 30"},
        {10, "set_server gameflag 300", [](auto& r) { return r.room.roomFragLimit == 44; }, "300 -> 44"},
        {11, "set_server timeflag 250", [](auto& r) { return r.room.roomTimeLimit == 250; }, "250 kept"},
        {11, "set_server timeflag 99999999999999", [](auto& r) { return r.room.roomTimeLimit == 30; },
         "huge saturates"},
        {13, "set_sound effectvolume 150", [](auto& r) { return r.sound.effectVolume == 100; }, "volume above 100"},
        {14, "set_sound musicvolume -5", [](auto& r) { return r.sound.musicVolume == 0; }, "volume below 0"},
        {18, "set_graphic videomode 1152x864", [](auto& r) { return r.video.videoMode == 7; }, "mode 7"},
        {18, "set_graphic videomode 9999x1", [](auto& r) { return r.video.videoMode == 0; }, "unknown mode"},
        {19, "set_graphic colordepth 32", [](auto& r) { return r.video.colorDepth == 1; }, "32 bits"},
        {20, "set_graphic polygondetail LOW", [](auto& r) { return r.video.polygonDetail == 0; }, "low detail"},
        {26, "set_key forward1 PGUP", [](auto& r) { return r.keys.keys[0] == 201; }, "PGUP"},
        {26, "set_key forward1 LEFT BUTTON", [](auto& r) { return r.keys.keys[0] == 99; }, "blank inside a name"},
        {26, "set_key forward1 left", [](auto& r) { return r.keys.keys[0] == 99; }, "names are case-sensitive"},
        {27, "set_key forward2 SHIFT", [](auto& r) { return r.keys.keys[1] == 272; }, "a virtual-key name"},
        {52, "set_key 1st-hand-weapon1 Z", [](auto& r) { return r.keys.keys[2 * ACTION_HAND_WEAPON_1] == 44; },
         "hand weapons come before the shoulder weapons in the file"},
        {60, "set_key right-shoulder-weapon1 Z",
         [](auto& r) { return r.keys.keys[2 * ACTION_RIGHT_SHOULDER_WEAPON] == 44; }, "shoulder weapon line"},
        {92, "set_mouse sensitivity 1000", [](auto& r) { return r.mouse.sensitivity == 1000; }, "not range-checked"},
        {93, "set_mouse crosshairs 9", [](auto& r) { return r.mouse.crosshair == 7; }, "crosshair above 7"},
        {93, "set_mouse crosshairs -1", [](auto& r) { return r.mouse.crosshair == 0; }, "crosshair below 0"},
    };
    for (const Case& c : cases) {
        ConfigRecords r{};
        // A key name that is not in the table leaves the binding alone, and 99 makes that visible:
        // the rows with LEFT BUTTON and lower-case left expect to find it again.
        r.keys.keys[0] = 99;  // what the binding held before
        ASSERT_TRUE(parseConfig(withLine(c.line, c.text), r)) << c.what;
        EXPECT_TRUE(c.check(r)) << c.what;
    }
}

TEST(ConfigFile, CrLfLinesAndLongLines) {
    auto lines = linesOf(kDefaultFile);
    lines[1] = "set_player name Dawn";
    // The line is 224 characters long. If its tail were taken as a further line, every later
    // setting would be read one line too late, which the room title and the help key below would
    // show.
    lines[2] = "set_player color YELLOW " + std::string(200, 'x');  // cut, not split into more lines
    ConfigRecords r{};
    ASSERT_TRUE(parseConfig(joinLines(lines, "\r\n"), r));
    EXPECT_STREQ(r.player.playerName, "Dawn");
    EXPECT_EQ(r.player.playerColor, 0);  // the value ran into the long tail
    EXPECT_EQ(r.player.playerCustomize, 0);
    EXPECT_STREQ(r.room.roomTitle, "QORV ARENA");
    // Code 59 is F1. This line stands near the end of the file, so a carriage return left in a
    // name, or a shift in the lines, would be noticed here.
    EXPECT_EQ(r.keys.keys[2 * ACTION_HELP], 59);
    EXPECT_EQ(r.mouse.sensitivity, 50);
}

TEST(ConfigFile, ShortFileTakesDefaultsForMissingLines) {
    auto lines = linesOf(kDefaultFile);
    lines[1] = "set_player name Short";
    lines[6] = "set_server map 5";
    lines[26] = "set_key forward1 UP";
    lines.resize(28);  // header, player, server, sound, graphic and the first two key lines
    ConfigRecords r{};
    ASSERT_TRUE(parseConfig(joinLines(lines), r));
    EXPECT_STREQ(r.player.playerName, "Short");
    EXPECT_EQ(r.room.mapIndex, 5);
    EXPECT_EQ(r.keys.keys[0], 200);
    EXPECT_EQ(r.keys.keys[2 * ACTION_BACKWARD], 31);
    EXPECT_EQ(r.keys.keys[2 * ACTION_HELP], 59);
    EXPECT_EQ(r.mouse.sensitivity, 50);

    ConfigRecords headerOnly{};
    // The header alone, without even a newline, is a valid file and yields the defaults in full.
    ASSERT_TRUE(parseConfig(kConfigHeader, headerOnly));
    EXPECT_TRUE(sameRecords(headerOnly, defaults()));
}

TEST(ConfigFile, WrongHeaderRewritesTheDefaults) {
    // The header must match exactly: a trailing blank, lower-case letters, another version number
    // or an empty line each make the file count as foreign.
    const std::string headers[] = {
        std::string(kConfigHeader) + " ",
        "qorv configuration file master ver 1.00.0106",
        "QORV CONFIGURATION FILE Master ver 1.00.0105",
        "",
    };
    for (const std::string& header : headers) {
        TempDir dir;
        ScopedChdir cd(dir.path());
        ::mkdir("initdata", 0755);
        auto lines = linesOf(kDefaultFile);
        lines[0] = header;
        // A valid name behind a wrong header. It must not survive, which shows that the whole file
        // is dropped and not just its first line.
        lines[1] = "set_player name Lost";
        std::string text = joinLines(lines);
        ASSERT_TRUE(platform::writeFileAtomically("initdata/qorv.cfg", text.data(), text.size()));
        loadConfig("initdata/");
        EXPECT_STREQ(playerSettings.playerName, "PLAYER") << header;
        std::string written;
        ASSERT_TRUE(platform::readWholeFile("initdata/qorv.cfg", written));
        // The load also replaces the rejected file on disk with the defaults.
        EXPECT_EQ(written, kDefaultFile) << header;
    }
}

TEST(ConfigFile, SaveWritesTheGlobalRecords) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    ::mkdir("initdata", 0755);
    useDefaultRecords();
    std::strcpy(playerSettings.playerName, "Saved");
    mouseSettings.crosshair = 3;
    saveConfig("initdata/");
    // Both records are emptied between the save and the load, so the values checked below can only
    // come from the file.
    playerSettings = {};
    mouseSettings = {};
    loadConfig("initdata/");
    EXPECT_STREQ(playerSettings.playerName, "Saved");
    EXPECT_EQ(mouseSettings.crosshair, 3);
    // A folder that does not exist: nothing is written, and the notice tells it.
    noticeOpen = 0;
    // The save reports the failure through its result as well as the notice, and does not create
    // the folder.
    EXPECT_FALSE(saveConfig("missing/"));
    EXPECT_FALSE(platform::gameFileExists("missing/qorv.cfg"));
    EXPECT_EQ(noticeOpen, 1);
    noticeOpen = 0;
}

// A save on a full disk keeps the file it would have replaced and tells the player; the
// settings stay in use for the run.
TEST(ConfigFile, ASaveThatDoesNotFitIsToldAndKeepsTheOldFile) {
    DemoTextTable texts;
    TempDir dir;
    ScopedChdir cd(dir.path());
    ::mkdir("initdata", 0755);
    useDefaultRecords();
    // The first save succeeds under this name and gives the file that the failed save must leave
    // as it is.
    std::strcpy(playerSettings.playerName, "Before");
    ASSERT_TRUE(saveConfig("initdata/"));
    std::string before;
    ASSERT_TRUE(platform::readWholeFile("initdata/qorv.cfg", before));
    std::strcpy(playerSettings.playerName, "After");
    noticeOpen = 0;
    // Starts as true so that the false checked below has to come from saveConfig.
    bool saved = true;
    {
        // The limit of 100 bytes is far below the size of the settings file, so the write fails
        // part of the way. The inner scope ends it before the file is read again.
        FileSizeLimit full(100);
        saved = saveConfig("initdata/");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(noticeOpen, 1);
    EXPECT_STREQ(noticeText, "Settings not saved: disk full");
    std::string after;
    ASSERT_TRUE(platform::readWholeFile("initdata/qorv.cfg", after));
    // Equal contents show that the new text never went over the old file in place; a direct write
    // would have left a shortened one.
    EXPECT_EQ(after, before);
    // Only the file keeps the old name; the record in memory is not rolled back.
    EXPECT_STREQ(playerSettings.playerName, "After");
    noticeOpen = 0;
}

// The defaults written at start, before any screen, are no save of the player's: a folder that
// cannot take them plays with them and shows nothing.
TEST(ConfigFile, DefaultsThatCannotBeWrittenAtStartShowNoNotice) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    noticeOpen = 0;
    // The folder was not created, so writing the defaults fails. The same failure in saveConfig
    // opens a notice; here the defaults are simply in use.
    loadConfig("initdata/");
    EXPECT_EQ(noticeOpen, 0);
    EXPECT_STREQ(playerSettings.playerName, "PLAYER");
}
