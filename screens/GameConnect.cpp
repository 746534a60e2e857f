/*
 * Turns a start from the outside launcher into a hosted or a joined game. When hosting, the file's
 * text is cut into pieces and each piece into tokens, known keys fill gameConnectValues, and those
 * values are brought into range in roomSettings before the arena's hooks create the game. When
 * joining, the file is not read and only the launch address is passed on. The arena lobby has to
 * fill gameConnectArena before startGameConnect runs.
 */
#include "screens/GameConnect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/GamePath.h"
#include "shell/CommandLine.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"

GameConnectValues gameConnectValues{};
GameConnectArena gameConnectArena;

namespace {
constexpr int kDefaultMaxPlayers = 8, kDefaultLimit = 30;
constexpr int kLastGameType = GAME_PLATOON, kLimitMax = 250;

bool separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }

// Decimal with an optional sign after leading blanks; no digits give 0; kept within 32 bits.
int32_t number(std::string_view token) {
    // strtoll needs a terminated text, which a view into the file does not give, hence the copy.
    // It stops at the first character that is no digit, so "12ab" gives 12.
    std::string text(token);
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

void text(std::string_view token, char* field, size_t fieldSize, size_t keep) {
    // Zeroed first, so a short token leaves nothing of a longer earlier value. The name keeps 31
    // of 32 bytes and so stays terminated; the password may fill all 8.
    std::memset(field, 0, fieldSize);
    std::memcpy(field, token.data(), token.size() < keep ? token.size() : keep);
}

// The tokens of one piece of a line, and the key comparisons in their fixed order: a key's
// value token takes the key's place for the keys after it.
void parsePiece(std::string_view piece, GameConnectValues& v) {
    size_t at = 0;
    auto next = [&](std::string_view& token) {
        while (at < piece.size() && separator(piece[at])) ++at;
        if (at >= piece.size()) return false;
        const size_t start = at;
        while (at < piece.size() && !separator(piece[at])) ++at;
        token = piece.substr(start, at - start);
        return true;
    };
    std::string_view token;
    bool have = next(token);
    while (have) {
        // When the piece ends right after a key, have turns false, the old value stays and the
        // later comparisons are skipped. "password map 3" stores "map" as the password, then takes
        // that token as the key map and sets it to 3.
        if (token == "gamename" && (have = next(token))) text(token, v.gamename, sizeof v.gamename, 31);
        if (have && token == "secret" && (have = next(token))) v.secret = number(token);
        if (have && token == "password" && (have = next(token))) text(token, v.password, sizeof v.password, 8);
        if (have && token == "gametype" && (have = next(token))) v.gametype = number(token);
        if (have && token == "maxplayer" && (have = next(token))) v.maxplayer = number(token);
        if (have && token == "map" && (have = next(token))) v.map = number(token);
        if (have && token == "fraglimit" && (have = next(token))) v.fraglimit = number(token);
        if (have && token == "timelimit" && (have = next(token))) v.timelimit = number(token);
        if (have) have = next(token);
    }
}

uint8_t lowByte(int32_t value) { return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF); }

int32_t limit(int32_t value) { return value < 0 || value > kLimitMax ? kDefaultLimit : value; }
}  // namespace

void parseGameConnectText(std::string_view text, GameConnectValues& values) {
    size_t at = 0;
    while (at < text.size()) {
        // A line is read at most 79 characters at a time; the rest goes on as the next line.
        size_t end = at;
        while (end < text.size() && end - at < static_cast<size_t>(kGameConnectPieceSize) && text[end] != '\n') ++end;
        // A piece shorter than 79 takes its newline along. After exactly 79 characters the newline
        // becomes a piece of its own without tokens, so at moves forward on each pass.
        if (end < text.size() && text[end] == '\n' && end - at < static_cast<size_t>(kGameConnectPieceSize)) ++end;
        const std::string_view piece = text.substr(at, end - at);
        at = end;
        if (piece.size() >= 2 && piece[0] == '/' && piece[1] == '/') continue;
        parsePiece(piece, values);
    }
}

int readGameConnectFile(const char* path) {
    std::string bytes;
    if (!platform::readWholeFile(path, bytes)) return 0;
    parseGameConnectText(bytes, gameConnectValues);
    return 1;
}

void gameConnectRoomSettings() {
    const GameConnectValues& v = gameConnectValues;
    RoomSettings& r = roomSettings;
    // The copy goes by the target's size, so roomTitle must not grow past the 32 bytes of
    // gamename.
    std::memcpy(r.roomTitle, v.gamename, sizeof r.roomTitle);
    r.roomTitle[sizeof r.roomTitle - 1] = '\0';
    std::memset(r.roomPassword, 0, sizeof r.roomPassword);
    r.roomPasswordFlag = lowByte(v.secret);
    if (v.secret == 1) std::memcpy(r.roomPassword, v.password, sizeof r.roomPassword);
    // limit gives 0 to 250, so the byte loses nothing. A fraglimit that was never set is 0 and
    // stays 0, while an unset maxplayer, also 0, is below 2 and becomes 8.
    r.roomFragLimit = lowByte(limit(v.fraglimit));
    r.roomGameType = static_cast<int8_t>(v.gametype < 0 || v.gametype > kLastGameType ? 0 : v.gametype);
    r.mapIndex = static_cast<int8_t>(v.map < 0 || v.map >= mapCount ? 0 : v.map);
    r.maxPlayers = static_cast<int8_t>(v.maxplayer < 2 || v.maxplayer > 16 ? kDefaultMaxPlayers : v.maxplayer);
    r.roomTimeLimit = lowByte(limit(v.timelimit));
    r.roomCustomize = 0;
}

void startGameConnect() {
    if (launchHostsGame) {
        if (readGameConnectFile(kGameConnectFile) == 0) {
            postQuit(EXIT_QUIT);
            return;
        }
        gameConnectRoomSettings();
        callHook(gameConnectArena.enter);
        callHook(gameConnectArena.openJoinPanel);
        // Set before the creation, so that a notice it shows ends the start and gives the
        // input back.
        GameConnectStep = kConnectHosting;
        callHook(gameConnectArena.createTcpGame);
        return;
    }
    callHook(gameConnectArena.enter);
    callHook(gameConnectArena.openJoinPanel);
    char address[kTypedAddressLength + 1] = {};
    // At most 23 characters go into 24 zeroed bytes, so the address stays terminated and a longer
    // one is cut. The buffer ends with this function; the hook must copy what it wants to keep.
    std::memcpy(address, launchAddress, strnlen(launchAddress, kTypedAddressLength));
    GameConnectStep = kConnectJoining;
    if (gameConnectArena.joinByAddress) gameConnectArena.joinByAddress(address);
}
