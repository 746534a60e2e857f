/*
 * Keeps the player's settings in qorv.cfg, a text file whose lines are known by position and not
 * by their words. Loading works on a copy of the global records: parseConfig overwrites the copy,
 * which becomes global only if the header matched; otherwise the defaults become global and are
 * written out. Saving formats the globals and replaces the file in one step. The order of lines in
 * formatConfig, the line position constants and kKeyLines describe the same layout, so they must
 * change together.
 */
#include "shell/ConfigFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/GamePath.h"
#include "shell/KeyNameTable.h"
#include "shell/SaveNotice.h"

// The position of a name is the roomGameType value, while the file holds the text. Moving a name
// makes existing files load as another number.
const char* const kConfigGameTypeNames[kConfigGameTypeCount] = {
    "DEATH MATCH",     "TEAM DEATH MATCH",     "SUDDEN DEATH",    "TEAM SUDDEN DEATH",
    "SHOTGUN ARENA",   "TEAM SHOTGUN ARENA",   "IONCANNON ARENA", "TEAM IONCANNON ARENA",
    "ROCKET ARENA",    "TEAM ROCKET ARENA",    "GLADIATOR ARENA", "TEAM GLADIATOR ARENA",
    "KING ON THE HILL", "PLATOON MODE",        "ACCEPT ADVANCED MODE",
};

// The index is the videoMode value, so the order is not by size. Entry 0 also stands in for text
// that matches no mode.
const char* const kVideoModeNames[kVideoModeCount] = {"640x480",   "800x600",   "1024x768", "1280x1024",
                                                      "1600x1200", "512x384", "400x300",  "1152x864"};

namespace {

// One action of the key section. The name is only written, since reading goes by line position;
// the action picks the pair of slots in KeyBindings, and the default goes into the first of them.
struct KeyLine {
    const char* name;
    int action;
    int defaultKey;
};

// The key section in file order: the hand weapons stand before the shoulder weapons here,
// after them in the record.
const KeyLine kKeyLines[KEY_ACTION_COUNT] = {
    {"forward", ACTION_FORWARD, 17},
    {"backward", ACTION_BACKWARD, 31},
    {"left-step", ACTION_LEFT_STEP, 30},
    {"right-step", ACTION_RIGHT_STEP, 32},
    {"left-turn", ACTION_LEFT_TURN, 203},
    {"right-turn", ACTION_RIGHT_TURN, 205},
    {"fixed-altitude", ACTION_FIXED_ALTITUDE, 251},
    {"booster", ACTION_BOOSTER, 57},
    {"moveup", ACTION_MOVE_UP, 19},
    {"movedown", ACTION_MOVE_DOWN, 33},
    {"fire", ACTION_FIRE, 250},
    {"pre-weapon", ACTION_PREVIOUS_WEAPON, 16},
    {"next-weapon", ACTION_NEXT_WEAPON, 18},
    {"1st-hand-weapon", ACTION_HAND_WEAPON_1, 2},
    {"2nd-hand-weapon", ACTION_HAND_WEAPON_2, 3},
    {"3rd-hand-weapon", ACTION_HAND_WEAPON_3, 4},
    {"4th-hand-weapon", ACTION_HAND_WEAPON_4, 5},
    {"right-shoulder-weapon", ACTION_RIGHT_SHOULDER_WEAPON, 6},
    {"left-shoulder-weapon", ACTION_LEFT_SHOULDER_WEAPON, 7},
    {"zoom", ACTION_ZOOM, 42},
    {"alt-shoot", ACTION_ALT_SHOOT, 157},
    {"talk", ACTION_TALK, 28},
    {"team-talk", ACTION_TEAM_TALK, 46},
    {"use-item", ACTION_USE_ITEM, 45},
    {"feedback", ACTION_FEEDBACK, 48},
    {"call-menu", ACTION_CALL_MENU, 1},
    {"quick-save", ACTION_QUICK_SAVE, 62},
    {"quick-load", ACTION_QUICK_LOAD, 63},
    {"score", ACTION_SCORE, 15},
    {"mission-objective", ACTION_MISSION_OBJECTIVE, 68},
    {"change-viewmode", ACTION_CHANGE_VIEWMODE, 47},
    {"help", ACTION_HELP, 59},
};

// Line positions after the header; one line follows each group and is not read.
constexpr size_t kPlayerLine = 0;    // 3 lines
// Three player lines and the unread line after them: 0 + 3 + 1 = 4.
constexpr size_t kServerLine = 4;    // 7 lines
constexpr size_t kSoundLine = 12;    // 4 lines
constexpr size_t kGraphicLine = 17;  // 7 lines
// 17 + 7 graphic lines + 1 unread line = 25. The 64 lines are 32 actions with two keys each, so a
// new action moves the mouse lines by two.
constexpr size_t kKeyLine = 25;      // 64 lines
// 25 + 64 = 89: the mouse lines follow the last key line directly, as formatConfig writes them.
constexpr size_t kMouseLine = 89;    // 4 lines

// The line reader kept at most 79 characters with the newline; longer lines are cut here
// rather than split, so the lines after them keep their positions.
constexpr size_t kMaxLineChars = 78;

// The returned views point into the text, which must outlive them. Empty lines are kept because
// they hold positions, but a newline at the very end adds no further line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Dropped before the cut, so files with CR LF line ends give the same lines; the header
        // comparison is exact and would fail on a leftover CR.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineChars) line = line.substr(0, kMaxLineChars);
        lines.push_back(line);
        if (lines.size() > 100) break;  // the file has 94 lines; the rest is never read
        start = end + 1;
    }
    return lines;
}

// The words after the first two, joined with `separator` (blanks and tabs split words).
std::string valueOf(std::string_view line, const char* separator) {
    // For "set_server name RED  FOX" the result is "RED FOX" with a blank as separator and
    // "REDFOX" with an empty one. A line of two words or fewer gives an empty string.
    std::string value;
    int word = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (word++ < 2) continue;
        if (!value.empty()) value += separator;
        value.append(line.substr(start, i - start));
    }
    return value;
}

// C atoi, but saturating instead of overflowing.
int decimalOf(const std::string& text) {
    // Stops at the first character that is not a digit: "12abc" gives 12, and an empty text or
    // "abc" gives 0.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > INT_MAX) {
            // Holds one more than INT_MAX so that a negative overflow ends exactly at INT_MIN; the
            // positive case is brought back to INT_MAX below.
            v = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(v);
}

// The match is exact: "on", "1" or an empty value all mean off.
int flagOf(const std::string& text) { return text == "ON" ? 1 : 0; }

int clampTo(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Copies at most fieldSize - 1 bytes into a zeroed field, so the result is always terminated and
// nothing of a longer old text remains behind it.
void copyCut(char* field, size_t fieldSize, const std::string& text) {
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), text.size() < fieldSize ? text.size() : fieldSize - 1);
}

// Text that matches no name gives 0, the same as the first name, so callers cannot tell the two
// apart.
int indexOf(const std::string& text, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (text == names[i]) return i;
    return 0;
}

// Only 1 is written as ON; another nonzero flag is saved as OFF.
const char* onOff(int flag) { return flag == 1 ? "ON" : "OFF"; }

// The length is bounded by the field, so a field filled to its last byte is not read past its end.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string configPath(const char* dataFolder) { return std::string(dataFolder ? dataFolder : "") + "\\qorv.cfg"; }

ConfigRecords globalRecords() {
    return ConfigRecords{playerSettings, roomSettings, soundSettings, videoSettings, keyBindings, mouseSettings};
}

void setGlobalRecords(const ConfigRecords& r) {
    playerSettings = r.player;
    roomSettings = r.room;
    soundSettings = r.sound;
    videoSettings = r.video;
    keyBindings = r.keys;
    mouseSettings = r.mouse;
}

}  // namespace

// Each action owns two neighbouring slots, 2 * action and 2 * action + 1. The default key fills
// the first and the second becomes 0, which drops a second key the player had set.
void setDefaultKeyBindings(KeyBindings& keys, MouseSettings& mouse) {
    for (const KeyLine& k : kKeyLines) {
        keys.keys[2 * k.action] = k.defaultKey;
        keys.keys[2 * k.action + 1] = 0;
    }
    mouse.convertMouse = 0;
    mouse.smoothMouse = 0;
    mouse.sensitivity = 50;
    mouse.crosshair = 0;
}

// The mouse settings go back to their defaults together with the keys.
void resetKeyBindings() { setDefaultKeyBindings(keyBindings, mouseSettings); }

// Serves both as the full fallback of loadConfig and as the source for single lines that
// parseConfig finds absent.
void setDefaultConfig(ConfigRecords& r) {
    copyCut(r.player.playerName, sizeof r.player.playerName, "PLAYER");
    r.player.playerColor = 0;
    r.player.playerCustomize = 0;
    copyCut(r.room.roomTitle, sizeof r.room.roomTitle, "QORV ARENA");
    r.room.mapIndex = 0;
    r.room.maxPlayers = 8;
    r.room.roomCustomize = 0;
    r.room.roomGameType = 0;
    r.room.roomFragLimit = 0;
    r.room.roomTimeLimit = 0;
    r.sound = SoundSettings{100, 100, 1, 0};
    r.video = VideoSettings{0, 0, 1, 1, 1, 0, 0};
    setDefaultKeyBindings(r.keys, r.mouse);
}

std::string formatConfig(const ConfigRecords& r) {
    std::string out;
    char line[256];
    // A line is cut at 255 characters, and the newline is added after that, so even a cut line
    // ends properly and the following lines keep their positions.
    auto add = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof line, format, args...);
        out += line;
        out += '\n';
    };
    const char* colors[] = {"RED", "BLUE", "YELLOW"};
    int type = r.room.roomGameType;
    int mode = r.video.videoMode;

    add("%s", kConfigHeader);
    add("set_player name %s", fieldText(r.player.playerName, sizeof r.player.playerName).c_str());
    // The range test keeps a bad value from indexing outside the array: color 7 is saved as RED.
    // Game type and video mode below are guarded the same way.
    add("set_player color %s", colors[(r.player.playerColor == 1 || r.player.playerColor == 2) ? r.player.playerColor : 0]);
    add("set_player customize %s", onOff(r.player.playerCustomize));
    // This empty line fills position 3. Without it the server group would start one line early and
    // each later group would be read from the wrong lines.
    add("%s", "");
    add("set_server name %s", fieldText(r.room.roomTitle, sizeof r.room.roomTitle).c_str());
    add("set_server map %d", r.room.mapIndex);
    add("set_server numofplayer %d", r.room.maxPlayers);
    add("set_server customize %s", onOff(r.room.roomCustomize));
    add("set_server type %s", kConfigGameTypeNames[(type >= 0 && type < kConfigGameTypeCount) ? type : 0]);
    add("set_server gameflag %d", r.room.roomFragLimit);
    add("set_server timeflag %d", r.room.roomTimeLimit);
    add("%s", "");
    add("set_sound effectvolume %d", r.sound.effectVolume);
    add("set_sound musicvolume %d", r.sound.musicVolume);
    add("set_sound 3dsound %s", onOff(r.sound.sound3D));
    add("set_sound stereoreverse %s", onOff(r.sound.stereoReverse));
    add("%s", "");
    add("set_graphic videomode %s", kVideoModeNames[(mode >= 0 && mode < kVideoModeCount) ? mode : 0]);
    add("set_graphic colordepth %s", r.video.colorDepth != 0 ? "32" : "16");
    add("set_graphic polygondetail %s", r.video.polygonDetail != 0 ? "HIGH" : "LOW");
    add("set_graphic linearfiltering %s", onOff(r.video.linearFiltering));
    add("set_graphic mipmapping %s", onOff(r.video.mipmapping));
    add("set_graphic viewfps %s", onOff(r.video.viewFps));
    add("set_graphic simplemenu %s", onOff(r.video.simpleMenu));
    add("%s", "");
    // Writes two lines per action, ending in 1 and 2: "forward1" names slot 2 * action and
    // "forward2" the slot after it.
    for (const KeyLine& k : kKeyLines)
        for (int second = 0; second < 2; ++second)
            add("set_key %s%d %s", k.name, second + 1, keyNameOf(r.keys.keys[2 * k.action + second]));
    add("set_mouse convertmouse %s", onOff(r.mouse.convertMouse));
    add("set_mouse smoothmouse %s", onOff(r.mouse.smoothMouse));
    add("set_mouse sensitivity %d", r.mouse.sensitivity);
    add("set_mouse crosshairs %d", r.mouse.crosshair);
    return out;
}

bool parseConfig(std::string_view text, ConfigRecords& r) {
    // The names are cleared before the header check, so the record is already changed when this
    // returns false and must not be used as it is.
    std::memset(r.player.playerName, 0, sizeof r.player.playerName);
    std::memset(r.room.roomTitle, 0, sizeof r.room.roomTitle);
    std::vector<std::string_view> lines = splitLines(text);
    if (lines.empty() || lines[0] != kConfigHeader) return false;
    // With the header gone, index 0 is the first player line, as the position constants expect.
    lines.erase(lines.begin());

    ConfigRecords defaults{};
    setDefaultConfig(defaults);
    // Tells an absent line from a bad value: a file that ends early gets the default for each line
    // it lacks, while a line that is there goes through the field's own rule for bad text.
    auto has = [&](size_t n) { return n < lines.size(); };
    auto joined = [&](size_t n) { return valueOf(lines[n], " "); };
    // Joining without blanks lets "1024 x 768" match "1024x768". Player name, room title and game
    // type use joined instead, because blanks are part of them.
    auto packed = [&](size_t n) { return valueOf(lines[n], ""); };

    size_t p = kPlayerLine;
    if (has(p)) copyCut(r.player.playerName, sizeof r.player.playerName, joined(p));
    else std::memcpy(r.player.playerName, defaults.player.playerName, sizeof r.player.playerName);
    if (has(p + 1)) {
        std::string v = packed(p + 1);
        r.player.playerColor = v == "BLUE" ? 1 : (v == "YELLOW" ? 2 : 0);
    } else {
        r.player.playerColor = defaults.player.playerColor;
    }
    r.player.playerCustomize = has(p + 2) ? flagOf(packed(p + 2)) : defaults.player.playerCustomize;

    size_t s = kServerLine;
    if (has(s)) copyCut(r.room.roomTitle, sizeof r.room.roomTitle, joined(s));
    else std::memcpy(r.room.roomTitle, defaults.room.roomTitle, sizeof r.room.roomTitle);
    if (has(s + 1)) {
        // The range check sees the value after it is narrowed to 8 bits: 200 arrives as -56 and
        // gives map 0.
        int8_t map = static_cast<int8_t>(decimalOf(packed(s + 1)));
        r.room.mapIndex = (map < 0 || map > 21) ? 0 : map;
    } else {
        r.room.mapIndex = defaults.room.mapIndex;
    }
    if (has(s + 2)) {
        int8_t players = static_cast<int8_t>(decimalOf(packed(s + 2)));
        // A count out of range becomes 8, not the nearest limit; 0 is accepted.
        r.room.maxPlayers = (players < 0 || players > 16) ? 8 : players;
    } else {
        r.room.maxPlayers = defaults.room.maxPlayers;
    }
    r.room.roomCustomize = static_cast<uint8_t>(has(s + 3) ? flagOf(packed(s + 3)) : defaults.room.roomCustomize);
    r.room.roomGameType = static_cast<int8_t>(has(s + 4) ? indexOf(joined(s + 4), kConfigGameTypeNames, kConfigGameTypeCount)
                                                         : defaults.room.roomGameType);
    // The number is kept modulo 256, and 251 to 255 turn into 30: "-1" becomes 255 and gives 30,
    // while 250 stays.
    auto limit = [&](size_t n, uint8_t fallback) {
        if (!has(n)) return fallback;
        uint8_t v = static_cast<uint8_t>(decimalOf(packed(n)));
        return v >= 251 ? static_cast<uint8_t>(30) : v;
    };
    r.room.roomFragLimit = limit(s + 5, defaults.room.roomFragLimit);
    r.room.roomTimeLimit = limit(s + 6, defaults.room.roomTimeLimit);

    // Volumes index the volume tables: kept within 0..100.
    size_t o = kSoundLine;
    r.sound.effectVolume = clampTo(has(o) ? decimalOf(packed(o)) : defaults.sound.effectVolume, 0, 100);
    r.sound.musicVolume = clampTo(has(o + 1) ? decimalOf(packed(o + 1)) : defaults.sound.musicVolume, 0, 100);
    r.sound.sound3D = has(o + 2) ? flagOf(packed(o + 2)) : defaults.sound.sound3D;
    r.sound.stereoReverse = has(o + 3) ? flagOf(packed(o + 3)) : defaults.sound.stereoReverse;

    size_t g = kGraphicLine;
    r.video.videoMode = has(g) ? indexOf(packed(g), kVideoModeNames, kVideoModeCount) : defaults.video.videoMode;
    r.video.colorDepth = has(g + 1) ? (packed(g + 1) == "32" ? 1 : 0) : defaults.video.colorDepth;
    r.video.polygonDetail = has(g + 2) ? (packed(g + 2) == "HIGH" ? 1 : 0) : defaults.video.polygonDetail;
    r.video.linearFiltering = has(g + 3) ? flagOf(packed(g + 3)) : defaults.video.linearFiltering;
    r.video.mipmapping = has(g + 4) ? flagOf(packed(g + 4)) : defaults.video.mipmapping;
    r.video.viewFps = has(g + 5) ? flagOf(packed(g + 5)) : defaults.video.viewFps;
    r.video.simpleMenu = has(g + 6) ? flagOf(packed(g + 6)) : defaults.video.simpleMenu;

    for (int i = 0; i < KEY_ACTION_COUNT; ++i) {
        for (int second = 0; second < 2; ++second) {
            // The line follows the file order and the slot follows the action number. For
            // "backward2", i is 1 and second is 1, so the line is 25 + 2 + 1 = 28 and the slot is
            // 2 * ACTION_BACKWARD + 1.
            size_t n = kKeyLine + 2 * static_cast<size_t>(i) + static_cast<size_t>(second);
            int slot = 2 * kKeyLines[i].action + second;
            if (!has(n)) {
                r.keys.keys[slot] = defaults.keys.keys[slot];
                continue;
            }
            const int code = keyCodeFromName(packed(n));
            // A negative code means the name is not known. The slot then keeps the key that was in
            // the record on entry, not the default.
            if (code >= 0) r.keys.keys[slot] = code;
        }
    }

    size_t m = kMouseLine;
    r.mouse.convertMouse = has(m) ? flagOf(packed(m)) : defaults.mouse.convertMouse;
    r.mouse.smoothMouse = has(m + 1) ? flagOf(packed(m + 1)) : defaults.mouse.smoothMouse;
    r.mouse.sensitivity = has(m + 2) ? decimalOf(packed(m + 2)) : defaults.mouse.sensitivity;
    // The crosshair indexes the crosshair images.
    r.mouse.crosshair = clampTo(has(m + 3) ? decimalOf(packed(m + 3)) : defaults.mouse.crosshair, 0, 7);
    return true;
}

namespace {
bool writeConfig(const char* dataFolder) {
    const std::string text = formatConfig(globalRecords());
    return platform::writeFileAtomically(configPath(dataFolder), text.data(), text.size());
}
}  // namespace

// The path for a save the player should hear about: a failure shows a notice. loadConfig calls
// writeConfig directly and so stays silent.
bool saveConfig(const char* dataFolder) {
    if (writeConfig(dataFolder)) return true;
    showSaveFailure(kSettingsNotSavedLine, errno, configPath(dataFolder));
    return false;
}

void loadConfig(const char* dataFolder) {
    // Starting from the current globals gives each key slot with an unknown name a value to keep.
    ConfigRecords records = globalRecords();
    std::string text;
    // A file that cannot be read and one with another header end the same way: defaults in use,
    // and an attempt to write them over the file.
    if (platform::readWholeFile(configPath(dataFolder), text) && parseConfig(text, records)) {
        setGlobalRecords(records);
        return;
    }
    setDefaultConfig(records);
    setGlobalRecords(records);
    // Before the first screen and no save of the player's: a folder that cannot be written
    // plays with the defaults, and a later save tells why it fails.
    writeConfig(dataFolder);
}
