// Seeds of the online lobby's replies: a ping table, then login, new-account, account-query
// and ladder-room records (written with the protocol's own writers) and a typed password, as
// tests/fuzz/fuzz_onlinereplies.cpp reads them.
#include <cmath>
#include <cstring>
#include <string>

#include "Registry.h"
#include "net/LobbyRecords.h"

namespace {

std::string login(int32_t code, const char* name, int32_t level, float paintValue) {
    AccountReply r{};
    r.replyCode = code;
    setTextField(r.name, name);
    setTextField(r.email, "a@b");
    // The cast keeps the low eight bits: index 11 gives 253, and an index of 12 would give 276 -
    // 256 = 20.
    for (size_t i = 0; i < kLoadoutSize; ++i) r.loadout[i] = static_cast<uint8_t>(i * 23);
    for (float& v : r.paint) v = paintValue;
    r.level = level;
    r.points = 1200;
    r.kills = 3;
    r.deaths = 1;
    r.rating = 9.0f;
    r.ratio = 75.0f;
    unsigned char b[kAccountReplySize];
    writeAccountReply(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

std::string query(uint8_t present, uint8_t noValue, int32_t value) {
    AccountQueryReply r{present, noValue, value};
    unsigned char b[kAccountQueryReplySize];
    writeAccountQueryReply(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// The password bytes are filled in only along with the flag; otherwise they stay zero.
std::string room(const char* title, const char* host, uint8_t map, uint8_t passworded) {
    LadderRoomRecord r{};
    r.kind = kRoomKindOpen;
    setTextField(r.title, title);
    setTextField(r.hostAddress, host);
    setTextField(r.hostAccount, "host");
    r.map = map;
    r.maxPlayers = 8;
    r.players = 1;
    r.passwordFlag = passworded;
    if (passworded) std::memcpy(r.password, "12345678", sizeof r.password);
    unsigned char b[kLadderRoomRecordSize];
    writeLadderRoomRecord(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

std::string ping(int ms, bool done) {
    // Three bytes, the time with its low byte first: 40 ms and done give 40, 0, 1.
    return std::string{static_cast<char>(ms & 0xff), static_cast<char>((ms >> 8) & 0xff), static_cast<char>(done)};
}

// The byte that goes before each record. In the seeds below, 0 and 1 stand before login records, 2
// before queries, 3 before rooms and 4 before the typed password.
std::string kind(int k) { return std::string(1, static_cast<char>(k)); }

bool onlineReplySeeds(const std::string& dir) {
    // The first byte is the number of pings, here none. It is built as a string of length one
    // because the literal "\0" would convert to an empty string and shift all that follows.
    const std::string accepted = std::string(1, '\0') + kind(0) + login(33, "ace", 99, -0.5f) + kind(2) +
                                 query(1, 0, 7) + kind(2) + query(1, 1, 9);
    // Besides other reply codes, this one carries paint values that are not numbers, an empty name
    // and a name of 30 characters.
    const std::string refused = std::string(1, '\0') + kind(0) + login(31, "", 0, NAN) + kind(1) +
                                login(30, "bee", 1, 0.6f) + kind(1) + login(33, std::string(30, 'n').c_str(), 5, 1.0f);
    // The count of 3 must match the three pings after it, or the records would be read from the
    // wrong byte. The rooms vary the map number up to 250 and include a title of 50 characters.
    const std::string rooms = std::string(1, '\x03') + ping(40, true) + ping(0, true) + ping(40, true) + kind(3) +
                              room("First", "127.0.0.1", 0, 1) + kind(3) + room("Quiet", "10.0.0.2", 22, 0) +
                              kind(3) + room(std::string(50, 'T').c_str(), "10.0.0.3", 250, 0) + kind(4) +
                              std::string("12345678", 8);
    return qorvdata::writeFile(dir + "/accepted.bin", accepted) && qorvdata::writeFile(dir + "/refused.bin", refused) &&
           qorvdata::writeFile(dir + "/rooms.bin", rooms);
}

}  // namespace

QORVDATA_REGISTER(qorvdata::SeedMaker{"onlinereplies", onlineReplySeeds});
