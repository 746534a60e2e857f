// Seeds of the lobby protocol's two readers: each reply kind the client reads (whole and cut
// short) and each request the server reads, written with the protocol's own writers.
#include <cstring>
#include <string>

#include "Registry.h"
#include "engine/ByteOrder.h"
#include "net/LobbyProtocol.h"
#include "net/LobbyRecords.h"

namespace {

// Four bytes in the order storeI32 writes, returned as a string so that numbers and records can be
// joined with +.
std::string i32(int32_t v) {
    unsigned char b[4];
    storeI32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}

// Encodes one room record. The record starts zeroed, so fields not set here go out as zero. The
// list seeds end with an empty room of code 1, after any rooms of code 0.
std::string gameRoom(const char* title, const char* host, int32_t code) {
    GameRoomRecord r{};
    r.kind = kRoomKindOpen;
    setTextField(r.title, title);
    setTextField(r.hostAddress, host);
    r.maxPlayers = 8;
    r.players = 2;
    r.replyCode = code;
    unsigned char b[kGameRoomRecordSize];
    writeGameRoomRecord(r, b);
    // The length is passed because the record holds zero bytes, and a string built from the
    // pointer alone would end at the first of them.
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// As gameRoom, with a host account that stays "Host" even in the nameless record that ends the
// ladder list.
std::string ladderRoom(const char* title, const char* host, int32_t code) {
    LadderRoomRecord r{};
    r.kind = kRoomKindOpen;
    setTextField(r.title, title);
    setTextField(r.hostAddress, host);
    setTextField(r.hostAccount, "Host");
    r.replyCode = code;
    unsigned char b[kLadderRoomRecordSize];
    writeLadderRoomRecord(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// Each entry carries the same 120 points, so entries in a seed differ only by name and code.
std::string ranking(const char* name, int32_t code) {
    RankingEntry r{};
    setTextField(r.name, name);
    r.replyCode = code;
    r.points = 120;
    unsigned char b[kRankingEntrySize];
    writeRankingEntry(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// One account reply with fixed name, email and level; only the code varies, so "new-account" is
// two records alike but for codes 35 and 30.
std::string account(int32_t code) {
    AccountReply r{};
    r.replyCode = code;
    setTextField(r.name, "Ace");
    setTextField(r.email, "ace@example.org");
    r.level = 3;
    unsigned char b[kAccountReplySize];
    writeAccountReply(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

std::string query(uint8_t present) {
    AccountQueryReply r{present, 0, 17};
    unsigned char b[kAccountQueryReplySize];
    writeAccountQueryReply(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// Writes two files for each row of the table, NAME.bin and NAME-cut.bin. The streams are joined
// from encoded records, so a change of record layout in the protocol's writers carries over to the
// seeds.
bool replySeeds(const std::string& dir) {
    struct Seed {
        const char* name;
        int type;
        std::string stream;
    } seeds[] = {
        {"open-game", LOBBY_GAME_ROOM_OPEN, i32(0)},
        {"open-ladder", LOBBY_LADDER_ROOM_OPEN, i32(7) + i32(1)},
        {"game-list", LOBBY_GAME_ROOM_LIST,
         gameRoom("One", "127.0.0.1", 0) + gameRoom("Two", "not-an-address", 0) + gameRoom("", "", 1)},
        {"game-list-failed", LOBBY_GAME_ROOM_LIST, gameRoom("", "", 3)},
        {"ladder-list", LOBBY_LADDER_ROOM_LIST, ladderRoom("Ladder", "127.0.0.2", 0) + ladderRoom("", "", 1)},
        {"ranking", LOBBY_RANKING_PAGE, ranking("Ace", 0) + ranking("Bob", 0) + ranking("", 1)},
        {"login", LOBBY_LOGIN, account(33)},
        {"new-account", LOBBY_NEW_ACCOUNT, account(35) + account(30)},
        {"account-query", LOBBY_ACCOUNT_QUERY, query(0) + query(1)},
        {"nothing-awaited", 0, i32(0) + i32(1)},
    };
    for (const Seed& s : seeds) {
        // A file is the type as one byte, a second byte that differs between whole and cut, then
        // the stream. The count form of the string constructor keeps a type of 0 as a real byte.
        std::string whole = std::string(1, static_cast<char>(s.type)) + std::string(1, '\x60') + s.stream;
        // Half the stream can end inside a record: "game-list" has three equal records, so its cut
        // stops midway through the second. "open-ladder" has 8 bytes, so its cut keeps the first
        // number whole and the file is 2 + 4 = 6 bytes long.
        std::string cut = std::string(1, static_cast<char>(s.type)) + std::string(1, '\x04') +
                          s.stream.substr(0, s.stream.size() / 2);
        // The first failed write ends the run; files written before it stay in the directory.
        if (!qorvdata::writeFile(dir + "/" + s.name + ".bin", whole) ||
            !qorvdata::writeFile(dir + "/" + s.name + "-cut.bin", cut))
            return false;
    }
    return true;
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"lobbyreply", replySeeds});

// A request opens with its type as four bytes, unlike the reply seeds, where the type is a single
// leading byte.
std::string request(int32_t type, const std::string& body) { return i32(type) + body; }

// Builds two sessions as unbroken runs of requests, one for game rooms and one for the ladder,
// then writes them whole and cut, along with a lone request of type 16.
bool requestSeeds(const std::string& dir) {
    AccountRecord a{};
    a.tag = kAccountRecordTag;
    setTextField(a.name, "Ace");
    setTextField(a.password, "pw");
    unsigned char accountBytes[kAccountRecordSize];
    writeAccountRecord(a, accountBytes);
    // New account and login send this same body, so the login names the account created just
    // before it with the same password.
    const std::string accountBody(reinterpret_cast<char*>(accountBytes), sizeof accountBytes);
    std::string name(kAccountNameSize, '\0');
    // Three letters replace three zeros, so the field keeps its full kAccountNameSize bytes and
    // whatever follows it in a request stays at the right offset.
    name.replace(0, 3, "Ace");
    LadderRecord l{};
    setTextField(l.name, "Ace");
    l.games = 2;
    l.kills = 5;
    unsigned char ladderBytes[kLadderRecordSize];
    writeLadderRecord(l, ladderBytes);
    const std::string rankingBody = i32(37) + i32(1);

    // The order is that of a room's life: open, update, list, keepalive, close. The three room
    // requests carry the same record. The 16 zero bytes need the count constructor, since a
    // literal would end at its first zero.
    const std::string game = request(LOBBY_GAME_ROOM_OPEN, gameRoom("Mine", "10.0.0.1", 0)) +
                             request(LOBBY_GAME_ROOM_UPDATE, gameRoom("Mine", "10.0.0.1", 0)) +
                             request(LOBBY_GAME_ROOM_LIST, i32(kRoomListQuery)) +
                             request(LOBBY_GAME_KEEPALIVE, std::string(16, '\0')) +
                             request(LOBBY_GAME_ROOM_CLOSE, gameRoom("Mine", "10.0.0.1", 0));
    // The account is created before it logs in, and logout comes last, so the requests between
    // them follow a login.
    const std::string ladder =
        request(LOBBY_NEW_ACCOUNT, accountBody) + request(LOBBY_LOGIN, accountBody) +
        request(LOBBY_LADDER_RECORD, std::string(reinterpret_cast<char*>(ladderBytes), sizeof ladderBytes)) +
        request(LOBBY_LADDER_ROOM_OPEN, ladderRoom("Ladder", "10.0.0.2", 0)) +
        request(LOBBY_LADDER_ROOM_LIST, i32(kRoomListQuery)) + request(LOBBY_RANKING_PAGE, rankingBody) +
        request(LOBBY_ACCOUNT_QUERY, name) + request(LOBBY_MECH_SETUP, name + std::string(155, '\0')) +
        request(LOBBY_ACCOUNT_CHANGE, name + std::string(62, '\0')) + request(LOBBY_LADDER_KEEPALIVE, std::string(16, '\0')) +
        request(LOBBY_LOGOUT, name);
    // One byte goes before the requests in every seed. "unknown-type" is thus 1 + 4 + 3 = 8 bytes:
    // the lead byte, the type 16 and "xyz".
    struct Seed {
        const char* name;
        std::string bytes;
    } seeds[] = {
        {"game", std::string(1, '\x7F') + game},
        {"game-cut", std::string(1, '\x05') + game.substr(0, game.size() / 2)},
        {"ladder", std::string(1, '\xFF') + ladder},
        {"ladder-cut", std::string(1, '\x03') + ladder.substr(0, ladder.size() / 3)},
        {"unknown-type", std::string(1, '\x10') + request(16, "xyz")},
    };
    for (const Seed& s : seeds)
        if (!qorvdata::writeFile(dir + "/" + s.name + ".bin", s.bytes)) return false;
    return true;
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"lobbyrequest", requestSeeds});
}  // namespace
