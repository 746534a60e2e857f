/*
 * Converts the lobby records between their structs and the byte layout on the wire. Each writer
 * and its reader walk a cursor, Put or Get, over the buffer in the same field order, and that
 * order alone defines the layout. The two room records share the code for their common tail. The
 * cursors check no bounds, so the caller supplies a buffer of at least the record's size constant.
 * At the end are the helpers that keep text fields zero-padded.
 */
#include "net/LobbyRecords.h"

#include <cstring>

#include "engine/ByteOrder.h"

// The sums restate the wire layouts, since sizeof would include the padding compilers put before
// the 4-byte members. Here 1 + 50 + 16 + 7 + 4 + 4 + 1 + 8 = 91, where the 7 is the one-byte
// values from map to customMaps and the second 4 is the unused gap. The asserts compare constants
// only, so a changed writer or reader needs its sum and constant changed too.
static_assert(kGameRoomRecordSize ==
              1 + kRoomTitleSize + kAddressTextSize + 7 + 4 + 4 + 1 + kRoomPasswordSize);
static_assert(kLadderRoomRecordSize ==
              1 + kRoomTitleSize + kAddressTextSize + kAccountNameSize + 7 + 4 + 4 + 1 + kRoomPasswordSize);
static_assert(kAccountRecordSize == 4 + kAccountNameSize + kAccountPasswordSize + kEmailSize + kAddressTextSize +
                                        kLoadoutSize + 4 * kPaintFloats);
static_assert(kAccountReplySize == 4 + kAccountNameSize + kEmailSize + kLoadoutSize + 4 * kPaintFloats + 7 * 4);
static_assert(kLadderRecordSize == kAccountNameSize + 6 * 4);
static_assert(kRankingEntrySize == kAccountNameSize + 4 + 7 * 4);
// The 22 is the two flag bytes plus 20 unused bytes, which puts the value at offset 22; the last 8
// bytes are unused.
static_assert(kAccountQueryReplySize == 22 + 4 + 8);
static_assert(kRankingQuerySize == 4 + 4);
static_assert(kMechSetupSize == kAccountNameSize + kLoadoutSize + 4 * kPaintFloats);
static_assert(kAccountChangeSize == kAccountNameSize + kAccountPasswordSize + kEmailSize);

namespace {
// Writes fields one after another.
struct Put {
    unsigned char* p;
    void u8(uint8_t v) { *p++ = v; }
    void i32(int32_t v) {
        storeI32(p, v);
        p += 4;
    }
    void f32(float v) {
        storeF32(p, v);
        p += 4;
    }
    void bytes(const void* v, size_t n) {
        std::memcpy(p, v, n);
        p += n;
    }
    // Fills wire bytes that have no struct member, so no stale buffer contents are sent.
    void zeros(size_t n) {
        std::memset(p, 0, n);
        p += n;
    }
    // Goes value by value so that each float passes through the byte-order helper; a block copy
    // would keep the machine's own order.
    void floats(const float* v, size_t n) {
        for (size_t i = 0; i < n; ++i) f32(v[i]);
    }
};

// Reads fields one after another.
struct Get {
    const unsigned char* p;
    uint8_t u8() { return *p++; }
    int32_t i32() {
        int32_t v = loadI32(p);
        p += 4;
        return v;
    }
    float f32() {
        float v = loadF32(p);
        p += 4;
        return v;
    }
    void bytes(void* v, size_t n) {
        std::memcpy(v, p, n);
        p += n;
    }
    // The counterpart of Put::zeros: both must pass over the same count, or the fields that follow
    // shift.
    void skip(size_t n) { p += n; }
    void floats(float* v, size_t n) {
        for (size_t i = 0; i < n; ++i) v[i] = f32();
    }
};

// Writes the 24-byte tail common to both room records: 7 single bytes, the reply code, 4 unused
// bytes, the password flag and the 8-byte password. It is a template because the two structs share
// member names but no base type.
template <typename Room>
void putRoomValues(Put& w, const Room& r) {
    w.u8(r.map);
    w.u8(r.maxPlayers);
    w.u8(r.players);
    w.u8(r.gameType);
    w.u8(r.fragLimit);
    w.u8(r.timeLimit);
    w.u8(r.customMaps);
    w.i32(r.replyCode);
    w.zeros(4);
    w.u8(r.passwordFlag);
    w.bytes(r.password, kRoomPasswordSize);
}

// Mirrors putRoomValues step for step; a change to the order in one must be made in the other.
template <typename Room>
void getRoomValues(Get& g, Room& r) {
    r.map = g.u8();
    r.maxPlayers = g.u8();
    r.players = g.u8();
    r.gameType = g.u8();
    r.fragLimit = g.u8();
    r.timeLimit = g.u8();
    r.customMaps = g.u8();
    r.replyCode = g.i32();
    g.skip(4);
    r.passwordFlag = g.u8();
    g.bytes(r.password, kRoomPasswordSize);
}
}  // namespace

void writeGameRoomRecord(const GameRoomRecord& r, unsigned char* out) {
    Put w{out};
    w.u8(r.kind);
    w.bytes(r.title, kRoomTitleSize);
    w.bytes(r.hostAddress, kAddressTextSize);
    putRoomValues(w, r);
}

void readGameRoomRecord(const unsigned char* in, GameRoomRecord& r) {
    Get g{in};
    r.kind = g.u8();
    g.bytes(r.title, kRoomTitleSize);
    g.bytes(r.hostAddress, kAddressTextSize);
    getRoomValues(g, r);
}

// Differs from the game room record only by the 30-byte host account between address and map,
// which moves the tail from offset 67 to 97.
void writeLadderRoomRecord(const LadderRoomRecord& r, unsigned char* out) {
    Put w{out};
    w.u8(r.kind);
    w.bytes(r.title, kRoomTitleSize);
    w.bytes(r.hostAddress, kAddressTextSize);
    w.bytes(r.hostAccount, kAccountNameSize);
    putRoomValues(w, r);
}

void readLadderRoomRecord(const unsigned char* in, LadderRoomRecord& r) {
    Get g{in};
    r.kind = g.u8();
    g.bytes(r.title, kRoomTitleSize);
    g.bytes(r.hostAddress, kAddressTextSize);
    g.bytes(r.hostAccount, kAccountNameSize);
    getRoomValues(g, r);
}

// The tag is written as the struct holds it, so the caller must have set it. The body comes to 4 +
// 30 + 12 + 50 + 16 + 11 + 144 = 267 bytes, the longest request body.
void writeAccountRecord(const AccountRecord& r, unsigned char* out) {
    Put w{out};
    w.i32(r.tag);
    w.bytes(r.name, kAccountNameSize);
    w.bytes(r.password, kAccountPasswordSize);
    w.bytes(r.email, kEmailSize);
    w.bytes(r.address, kAddressTextSize);
    w.bytes(r.loadout, kLoadoutSize);
    w.floats(r.paint, kPaintFloats);
}

void readAccountRecord(const unsigned char* in, AccountRecord& r) {
    Get g{in};
    r.tag = g.i32();
    g.bytes(r.name, kAccountNameSize);
    g.bytes(r.password, kAccountPasswordSize);
    g.bytes(r.email, kEmailSize);
    g.bytes(r.address, kAddressTextSize);
    g.bytes(r.loadout, kLoadoutSize);
    g.floats(r.paint, kPaintFloats);
}

// Level comes first among the totals here, whereas the ladder record and the ranking entry put it
// after points. The same-named members therefore can't be moved between these layouts as a block.
void writeAccountReply(const AccountReply& r, unsigned char* out) {
    Put w{out};
    w.i32(r.replyCode);
    w.bytes(r.name, kAccountNameSize);
    w.bytes(r.email, kEmailSize);
    w.bytes(r.loadout, kLoadoutSize);
    w.floats(r.paint, kPaintFloats);
    w.i32(r.level);
    w.i32(r.games);
    w.i32(r.kills);
    w.i32(r.deaths);
    w.i32(r.points);
    w.f32(r.rating);
    w.f32(r.ratio);
}

void readAccountReply(const unsigned char* in, AccountReply& r) {
    Get g{in};
    r.replyCode = g.i32();
    g.bytes(r.name, kAccountNameSize);
    g.bytes(r.email, kEmailSize);
    g.bytes(r.loadout, kLoadoutSize);
    g.floats(r.paint, kPaintFloats);
    r.level = g.i32();
    r.games = g.i32();
    r.kills = g.i32();
    r.deaths = g.i32();
    r.points = g.i32();
    r.rating = g.f32();
    r.ratio = g.f32();
}

void writeLadderRecord(const LadderRecord& r, unsigned char* out) {
    Put w{out};
    w.bytes(r.name, kAccountNameSize);
    w.i32(r.games);
    w.i32(r.kills);
    w.i32(r.deaths);
    w.i32(r.points);
    w.i32(r.level);
    w.f32(r.rating);
}

void readLadderRecord(const unsigned char* in, LadderRecord& r) {
    Get g{in};
    g.bytes(r.name, kAccountNameSize);
    r.games = g.i32();
    r.kills = g.i32();
    r.deaths = g.i32();
    r.points = g.i32();
    r.level = g.i32();
    r.rating = g.f32();
}

// The name precedes the reply code, unlike in the account reply, which starts with its code.
void writeRankingEntry(const RankingEntry& r, unsigned char* out) {
    Put w{out};
    w.bytes(r.name, kAccountNameSize);
    w.i32(r.replyCode);
    w.i32(r.games);
    w.i32(r.kills);
    w.i32(r.deaths);
    w.i32(r.points);
    w.i32(r.level);
    w.f32(r.rating);
    w.f32(r.ratio);
}

void readRankingEntry(const unsigned char* in, RankingEntry& r) {
    Get g{in};
    g.bytes(r.name, kAccountNameSize);
    r.replyCode = g.i32();
    r.games = g.i32();
    r.kills = g.i32();
    r.deaths = g.i32();
    r.points = g.i32();
    r.level = g.i32();
    r.rating = g.f32();
    r.ratio = g.f32();
}

void writeAccountQueryReply(const AccountQueryReply& r, unsigned char* out) {
    Put w{out};
    w.u8(r.present);
    w.u8(r.noValue);
    w.zeros(20);
    w.i32(r.value);
    w.zeros(8);
}

// Stops after 26 of the 34 bytes: the trailing 8 are unused, and nothing is read after them that
// would need the cursor moved.
void readAccountQueryReply(const unsigned char* in, AccountQueryReply& r) {
    Get g{in};
    r.present = g.u8();
    r.noValue = g.u8();
    g.skip(20);
    r.value = g.i32();
}

void writeRankingQuery(const RankingQuery& r, unsigned char* out) {
    Put w{out};
    w.i32(r.kind);
    w.i32(r.firstRank);
}

void readRankingQuery(const unsigned char* in, RankingQuery& r) {
    Get g{in};
    r.kind = g.i32();
    r.firstRank = g.i32();
}

void writeMechSetup(const MechSetup& r, unsigned char* out) {
    Put w{out};
    w.bytes(r.name, kAccountNameSize);
    w.bytes(r.loadout, kLoadoutSize);
    w.floats(r.paint, kPaintFloats);
}

void readMechSetup(const unsigned char* in, MechSetup& r) {
    Get g{in};
    g.bytes(r.name, kAccountNameSize);
    g.bytes(r.loadout, kLoadoutSize);
    g.floats(r.paint, kPaintFloats);
}

void writeAccountChange(const AccountChange& r, unsigned char* out) {
    Put w{out};
    w.bytes(r.name, kAccountNameSize);
    w.bytes(r.password, kAccountPasswordSize);
    w.bytes(r.email, kEmailSize);
}

void readAccountChange(const unsigned char* in, AccountChange& r) {
    Get g{in};
    g.bytes(r.name, kAccountNameSize);
    g.bytes(r.password, kAccountPasswordSize);
    g.bytes(r.email, kEmailSize);
}

// The bounded search matters because a text that fills its field has no terminator, and plain
// strlen would run on into the next member.
size_t textFieldLength(const char* field, size_t size) { return strnlen(field, size); }

// The length is cut to the target's width, so a 50-byte text copied into a 30-byte field keeps its
// first 30 bytes and gets no terminator. A 3-character text in an 8-byte field is followed by 5
// zeros, which clears whatever a longer earlier text left there.
void copyTextField(char* to, size_t toSize, const char* from, size_t fromSize) {
    size_t n = textFieldLength(from, fromSize);
    if (n > toSize) n = toSize;
    // memmove allows the two fields to overlap, which memcpy would not.
    std::memmove(to, from, n);
    std::memset(to + n, 0, toSize - n);
}
