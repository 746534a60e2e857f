/*
 * Carries settings between registry keys and the game's globals. The Character key goes both ways:
 * readCharacterSettings starts from the defaults, overlays what readValue finds, stores a default
 * wherever reading failed, and hands the result to applyCharacterValues, which limits it and fills
 * the globals. The server selection goes straight into serverSelection without such limits, and
 * EndMode is written but not read here. The query helpers leave their target alone on failure, and
 * both readers rely on that to keep earlier or default contents.
 */
#include "shell/RegistrySettings.h"

#include <cstring>

#include "platform/registry/RegistryStore.h"
#include "shell/ServerSelection.h"
#include "shell/UserMessage.h"

char ladderAccountName[31] = {};
RoomSettings registryRoomSettings{};

namespace {

using platform::RegistryKey;
using platform::RegistryStatus;

// "     게임서버를 선택하지 않았습니다.\nQorvPlay.exe를 실행후 게임서버를 먼저 선택해 주십시오" in EUC-KR.
const char kNoServerKorean[] =
    "     \xb0\xd4\xc0\xd3\xbc\xad\xb9\xf6\xb8\xa6 \xbc\xb1\xc5\xc3\xc7\xcf\xc1\xf6 "
    "\xbe\xca\xbe\xd2\xbd\xc0\xb4\xcf\xb4\xd9.\nQorvPlay.exe"
    "\xb8\xa6 \xbd\xc7\xc7\xe0\xc8\xc4 \xb0\xd4\xc0\xd3\xbc\xad\xb9\xf6\xb8\xa6 "
    "\xb8\xd5\xc0\xfa \xbc\xb1\xc5\xc3\xc7\xd8 \xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0";
const char kNoServerEnglish[] = "     Cannot find Server list.\nSelect Game server in QorvPlay.exe";

// A string value of at most storedSize bytes into a field of fieldSize bytes; false (field
// untouched) when it is missing, not a string or longer. The field always ends with a zero
// byte, so a stored value that fills storedSize keeps all its bytes only when the field is
// one byte wider.
bool queryString(const RegistryKey& key, const char* name, char* field, uint32_t fieldSize, uint32_t storedSize) {
    char buffer[64];
    // The query may fill storedSize bytes, so a limit above the 64-byte buffer is refused before
    // the registry is asked.
    if (fieldSize == 0 || storedSize > sizeof buffer) return false;
    uint32_t size = storedSize;
    uint32_t type = 0;
    if (platform::queryRegistryValue(key, name, &type, buffer, &size) != RegistryStatus::ok) return false;
    if (type != platform::kRegistryString) return false;
    std::memset(field, 0, fieldSize);
    // With a 31-byte field and 30 stored bytes all 30 are copied; with 30 and 30 only 29 are,
    // since the last byte is kept for the zero.
    std::memcpy(field, buffer, size < fieldSize ? size : fieldSize - 1);
    field[fieldSize - 1] = 0;
    return true;
}
bool queryString(const RegistryKey& key, const char* name, char* field, uint32_t fieldSize) {
    return queryString(key, name, field, fieldSize, fieldSize);
}

// Leaves value untouched on failure, so a port that cannot be read keeps what serverSelection held
// before.
bool queryDword(const RegistryKey& key, const char* name, uint32_t& value) {
    unsigned char bytes[4];
    uint32_t size = 4;
    uint32_t type = 0;
    if (platform::queryRegistryValue(key, name, &type, bytes, &size) != RegistryStatus::ok) return false;
    if (type != platform::kRegistryDword || size != 4) return false;
    // Puts the bytes together lowest first on any machine: 0A 00 00 00 gives 10. The top byte is
    // widened to unsigned before its shift, as shifting it as an int could reach the sign bit.
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

// Stores a negative byte as a full negative DWORD: -1 becomes 0xFFFFFFFF, and readValue gets -1
// back from its low byte.
uint32_t signExtended(int8_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

// The account name is stored in its 30-byte field; read back, it keeps all 30 characters.
constexpr uint32_t kStoredNameSize = 30;

struct CharacterValues {
    char name[kStoredNameSize + 1];
    RoomSettings room;
};

// These values must lie inside the limits of applyCharacterValues, or a first start would store
// one value and play with another.
CharacterValues characterDefaults() {
    CharacterValues d{};
    std::strcpy(d.name, "QorvPlayer");
    std::strcpy(d.room.roomTitle, "Qorv Ladder Game");
    d.room.mapIndex = 0;
    d.room.roomGameType = 0;
    d.room.roomFragLimit = 10;
    d.room.roomTimeLimit = 10;
    d.room.maxPlayers = 8;
    d.room.roomCustomize = 0;
    return d;
}

// The eight values in their order; each either reads into v or writes v's default.
enum Value { NAME, GAME_NAME, MAP, PLAYER_NUM, GAME_TYPE, FLAG_LIMIT, TIME_LIMIT, CUSTOMIZE, VALUE_COUNT };
// Indexed by Value, so the order must match the enum; a new entry also needs its case in
// writeDefault and readValue.
const char* const kValueNames[VALUE_COUNT] = {"Name",     "GameName",  "Map",       "PlayerNum",
                                              "GameType", "FlagLimit", "TimeLimit", "Customize"};

void writeDefault(const RegistryKey& key, Value which, const CharacterValues& d) {
    const char* name = kValueNames[which];
    switch (which) {
        case NAME: platform::setRegistryString(key, name, d.name, kStoredNameSize); break;
        case GAME_NAME: platform::setRegistryString(key, name, d.room.roomTitle, sizeof d.room.roomTitle); break;
        case MAP: platform::setRegistryDword(key, name, signExtended(d.room.mapIndex)); break;
        case PLAYER_NUM: platform::setRegistryDword(key, name, signExtended(d.room.maxPlayers)); break;
        case GAME_TYPE: platform::setRegistryDword(key, name, signExtended(d.room.roomGameType)); break;
        case FLAG_LIMIT: platform::setRegistryDword(key, name, d.room.roomFragLimit); break;
        case TIME_LIMIT: platform::setRegistryDword(key, name, d.room.roomTimeLimit); break;
        case CUSTOMIZE:
            platform::setRegistryDword(key, name, signExtended(static_cast<int8_t>(d.room.roomCustomize)));
            break;
        case VALUE_COUNT: break;
    }
}

// On false v is unchanged and still holds the default that the caller then writes back.
bool readValue(const RegistryKey& key, Value which, CharacterValues& v) {
    const char* name = kValueNames[which];
    if (which == NAME) return queryString(key, name, v.name, sizeof v.name, kStoredNameSize);
    if (which == GAME_NAME) return queryString(key, name, v.room.roomTitle, sizeof v.room.roomTitle);
    uint32_t dword = 0;
    if (!queryDword(key, name, dword)) return false;
    // Only the low byte counts: a stored 266 (0x10A) reads as 10, and 255 becomes -1 in the signed
    // fields, which applyCharacterValues then replaces.
    uint8_t low = static_cast<uint8_t>(dword & 0xff);
    switch (which) {
        case MAP: v.room.mapIndex = static_cast<int8_t>(low); break;
        case PLAYER_NUM: v.room.maxPlayers = static_cast<int8_t>(low); break;
        case GAME_TYPE: v.room.roomGameType = static_cast<int8_t>(low); break;
        case FLAG_LIMIT: v.room.roomFragLimit = low; break;
        case TIME_LIMIT: v.room.roomTimeLimit = low; break;
        case CUSTOMIZE: v.room.roomCustomize = low; break;
        default: break;
    }
    return true;
}

uint8_t limitInto5To30(uint8_t v) { return v < 5 ? 5 : (v > 30 ? 30 : v); }

// Limits the copy in memory only: a readable value that is out of range stays in the registry as
// it was. The frag and time limits move to the nearest bound (3 becomes 5, 45 becomes 30), while
// the other fields fall back to their default.
void applyCharacterValues(const CharacterValues& v) {
    std::memcpy(ladderAccountName, v.name, sizeof ladderAccountName);
    ladderAccountName[sizeof ladderAccountName - 1] = 0;
    registryRoomSettings = v.room;
    RoomSettings& r = registryRoomSettings;
    r.roomFragLimit = limitInto5To30(r.roomFragLimit);
    r.roomTimeLimit = limitInto5To30(r.roomTimeLimit);
    if (r.mapIndex < 0 || r.mapIndex > 21) r.mapIndex = 0;
    if (r.maxPlayers < 0 || r.maxPlayers > 16) r.maxPlayers = 8;
    if (r.roomGameType < 0 || r.roomGameType > 11) r.roomGameType = 0;
}

}  // namespace

bool readServerSelection(int language) {
    RegistryKey key;
    if (platform::openRegistryKey(kSelectServerKey, key) != RegistryStatus::ok) {
        showUserMessage("%s", language == 1 ? kNoServerKorean : kNoServerEnglish);
        return false;
    }
    // The four reads are independent and their results are ignored, so true means that the key
    // could be opened, not that every value was found.
    queryString(key, "TcpDNS", serverSelection.tcpHost, sizeof serverSelection.tcpHost);
    queryString(key, "LadderDNS", serverSelection.ladderHost, sizeof serverSelection.ladderHost);
    queryDword(key, "TcpPort", serverSelection.tcpPort);
    queryDword(key, "LadderPort", serverSelection.ladderPort);
    key.close();
    return true;
}

void readCharacterSettings() {
    const CharacterValues defaults = characterDefaults();
    CharacterValues v = defaults;
    RegistryKey key;
    bool created = false;
    if (platform::createRegistryKey(kCharacterKey, key, &created) != RegistryStatus::ok) {
        applyCharacterValues(v);
        return;
    }
    for (int i = 0; i < VALUE_COUNT; ++i) {
        Value which = static_cast<Value>(i);
        // A newly created key has nothing to read, so every default is written at once.
        if (created || !readValue(key, which, v)) writeDefault(key, which, defaults);
    }
    applyCharacterValues(v);
    key.close();
}

// endStage passes 1 once the skirmish progress has reached its end and 0 before that.
void writeEndMode(int value) {
    RegistryKey key;
    if (platform::openRegistryKey(kLauncherKey, key) != RegistryStatus::ok) return;
    platform::setRegistryDword(key, "EndMode", static_cast<uint32_t>(value));
    key.close();
}
