#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The records and bodies of the lobby protocol, little-endian and packed on the wire, read
// and written field by field. Text fields are zero-padded byte arrays; a text that fills its
// field has no terminator. Bytes marked as not used go out as zero and are ignored.

inline constexpr size_t kRoomTitleSize = 50;
inline constexpr size_t kAddressTextSize = 16;
inline constexpr size_t kAccountNameSize = 30;
inline constexpr size_t kAccountPasswordSize = 12;
inline constexpr size_t kEmailSize = 50;
inline constexpr size_t kRoomPasswordSize = 8;
inline constexpr size_t kLoadoutSize = 11;  // 5 part indexes, 6 equipment bytes; 255 empty
inline constexpr size_t kPaintFloats = 36;  // 6 colour entries of 6 floats

inline constexpr size_t kGameRoomRecordSize = 91;
inline constexpr size_t kLadderRoomRecordSize = 121;
inline constexpr size_t kAccountRecordSize = 267;
inline constexpr size_t kAccountReplySize = 267;
inline constexpr size_t kLadderRecordSize = 54;
inline constexpr size_t kRankingEntrySize = 62;
inline constexpr size_t kAccountQueryReplySize = 34;
inline constexpr size_t kRankingQuerySize = 8;
inline constexpr size_t kMechSetupSize = 185;
inline constexpr size_t kAccountChangeSize = 92;

inline constexpr uint8_t kRoomKindOpen = 24;   // a room being opened or updated
inline constexpr uint8_t kRoomKindClose = 1;   // a room being closed
inline constexpr int32_t kAccountRecordTag = 24;

// Request bodies 10 to 12 on the game server; the list reply items of request 13.
struct GameRoomRecord {
    uint8_t kind;
    char title[kRoomTitleSize];
    char hostAddress[kAddressTextSize];  // dotted IPv4
    uint8_t map;
    uint8_t maxPlayers;
    uint8_t players;
    uint8_t gameType;
    uint8_t fragLimit;
    uint8_t timeLimit;
    uint8_t customMaps;  // the custom map list flag
    int32_t replyCode;   // list replies only
    uint8_t passwordFlag;
    char password[kRoomPasswordSize];
};

// Request bodies 18, 20 and 22 on the ladder server; the list reply items of request 19.
struct LadderRoomRecord {
    uint8_t kind;
    char title[kRoomTitleSize];
    char hostAddress[kAddressTextSize];
    char hostAccount[kAccountNameSize];
    uint8_t map;
    uint8_t maxPlayers;
    uint8_t players;
    uint8_t gameType;
    uint8_t fragLimit;
    uint8_t timeLimit;
    uint8_t customMaps;
    int32_t replyCode;
    uint8_t passwordFlag;
    char password[kRoomPasswordSize];
};

// Body of requests 14 (login) and 15 (new account).
struct AccountRecord {
    int32_t tag;  // always 24
    char name[kAccountNameSize];
    char password[kAccountPasswordSize];
    char email[kEmailSize];
    char address[kAddressTextSize];  // this machine's address, filled when sent
    uint8_t loadout[kLoadoutSize];
    float paint[kPaintFloats];
};

// The reply of requests 14 and 15: the result code and the account's character.
struct AccountReply {
    int32_t replyCode;
    char name[kAccountNameSize];
    char email[kEmailSize];
    uint8_t loadout[kLoadoutSize];
    float paint[kPaintFloats];
    int32_t level;
    int32_t games;
    int32_t kills;
    int32_t deaths;
    int32_t points;
    float rating;
    float ratio;
};

// Body of request 17: the ladder totals of the logged-in account.
struct LadderRecord {
    char name[kAccountNameSize];
    int32_t games;
    int32_t kills;
    int32_t deaths;
    int32_t points;
    int32_t level;
    float rating;
};

// The reply items of request 21.
struct RankingEntry {
    char name[kAccountNameSize];
    int32_t replyCode;
    int32_t games;
    int32_t kills;
    int32_t deaths;
    int32_t points;
    int32_t level;
    float rating;
    float ratio;
};

// The reply of request 29.
struct AccountQueryReply {
    uint8_t present;  // non-zero: a reply
    uint8_t noValue;  // 1: the account has no standing
    int32_t value;    // the standing
};

// Body of request 21.
struct RankingQuery {
    int32_t kind;       // 35, 37 or 38: the ranking column
    int32_t firstRank;  // 10 x page + 1
};

// Body of request 27.
struct MechSetup {
    char name[kAccountNameSize];
    uint8_t loadout[kLoadoutSize];
    float paint[kPaintFloats];
};

// Body of request 28.
struct AccountChange {
    char name[kAccountNameSize];
    char password[kAccountPasswordSize];
    char email[kEmailSize];
};

void writeGameRoomRecord(const GameRoomRecord& r, unsigned char* out);
void readGameRoomRecord(const unsigned char* in, GameRoomRecord& r);
void writeLadderRoomRecord(const LadderRoomRecord& r, unsigned char* out);
void readLadderRoomRecord(const unsigned char* in, LadderRoomRecord& r);
void writeAccountRecord(const AccountRecord& r, unsigned char* out);
void readAccountRecord(const unsigned char* in, AccountRecord& r);
void writeAccountReply(const AccountReply& r, unsigned char* out);
void readAccountReply(const unsigned char* in, AccountReply& r);
void writeLadderRecord(const LadderRecord& r, unsigned char* out);
void readLadderRecord(const unsigned char* in, LadderRecord& r);
void writeRankingEntry(const RankingEntry& r, unsigned char* out);
void readRankingEntry(const unsigned char* in, RankingEntry& r);
void writeAccountQueryReply(const AccountQueryReply& r, unsigned char* out);
void readAccountQueryReply(const unsigned char* in, AccountQueryReply& r);
void writeRankingQuery(const RankingQuery& r, unsigned char* out);
void readRankingQuery(const unsigned char* in, RankingQuery& r);
void writeMechSetup(const MechSetup& r, unsigned char* out);
void readMechSetup(const unsigned char* in, MechSetup& r);
void writeAccountChange(const AccountChange& r, unsigned char* out);
void readAccountChange(const unsigned char* in, AccountChange& r);

// The room records' writers and readers by type, for code that serves both servers.
inline void writeRecord(const GameRoomRecord& r, unsigned char* out) { writeGameRoomRecord(r, out); }
inline void writeRecord(const LadderRoomRecord& r, unsigned char* out) { writeLadderRoomRecord(r, out); }
inline void readRecord(const unsigned char* in, GameRoomRecord& r) { readGameRoomRecord(in, r); }
inline void readRecord(const unsigned char* in, LadderRoomRecord& r) { readLadderRoomRecord(in, r); }
template <typename Record>
inline constexpr size_t kRecordSize = 0;
template <>
inline constexpr size_t kRecordSize<GameRoomRecord> = kGameRoomRecordSize;
template <>
inline constexpr size_t kRecordSize<LadderRoomRecord> = kLadderRoomRecordSize;

// A text field copied into another of any width: never past either, zero-padded, with
// the source's bytes up to its first zero.
void copyTextField(char* to, size_t toSize, const char* from, size_t fromSize);
// A terminated text into a field, zero-padded, cut at the field's width.
template <size_t N>
void setTextField(char (&field)[N], const char* text) {
    copyTextField(field, N, text, std::strlen(text));
}
// The length of a text field's text (its width when it has no terminator).
size_t textFieldLength(const char* field, size_t size);
