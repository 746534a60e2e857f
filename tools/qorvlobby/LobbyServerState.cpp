/*
 * Turns each lobby request into the reply bytes to send, working on accounts, rooms and logins
 * held in memory. handle picks a method by request type; that method reads the wire record from
 * the body, looks up or changes the state, and returns its answer or nothing. Login and new
 * account bind a connection to an account name, and later requests about an account take effect
 * only when they name that same one. Ranked values change through changeRanked, which keeps the
 * four ranking orders sorted for the ranking page and the standing query.
 */
#include "tools/qorvlobby/LobbyServerState.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/ByteOrder.h"
#include "net/LobbyProtocol.h"

namespace lobbyserver {

namespace {
// Counts for each server's list separately, so 256 game rooms and 256 ladder rooms can stand at
// once.
constexpr size_t kRoomCapacity = 256;
// Ranking kinds of request 21.
constexpr int32_t kRankByKills = 35, kRankByRating = 37, kRankByPoints = 38;

// Login and new-account reply codes.
constexpr int32_t kIdTaken = 30, kUnknownId = 31, kWrongPassword = 32, kAccepted = 33, kAlreadyIn = 34;

std::string bytesOf(const unsigned char* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

std::string code4(int32_t code) {
    unsigned char b[4];
    storeI32(b, code);
    return bytesOf(b, 4);
}

// Text as long as the field gets no closing zero, and longer text is cut at the width. Clearing
// first leaves no old bytes behind a short text.
void setField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

// The share of kills in percent: 3 kills and 1 death give 75. The sum is taken in 64 bits because
// two large 32-bit counts would overflow, and a sum of zero or less gives 0 instead of a division
// by zero.
float ratioOf(int32_t kills, int32_t deaths) {
    int64_t sum = static_cast<int64_t>(kills) + deaths;
    if (sum <= 0) return 0.0f;
    return static_cast<float>(kills * 100.0 / static_cast<double>(sum));
}

// Finds the first room of a connection. Rooms added with kNoConnection are never matched, so no
// request can reopen or update them. The pointer holds only until the vector grows or shrinks.
template <typename Room>
Room* roomOf(std::vector<Room>& rooms, int connection) {
    for (Room& r : rooms)
        if (connection != LobbyServerState::kNoConnection && r.connection == connection) return &r;
    return nullptr;
}

// A room opened or opened again by its connection: the answer code.
template <typename Record>
std::string openRoom(std::vector<LobbyServerState::Room<Record>>& rooms, int connection, const unsigned char* body,
                     int32_t code) {
    Record record;
    readRecord(body, record);
    record.replyCode = 0;
    auto* room = roomOf(rooms, connection);
    // A connection that already has a room may open it again even when the list is full: at 256
    // rooms it gets 0 while a newcomer gets 3. A code asked for by the caller skips this choice,
    // and only 0 stores the record.
    if (code == LobbyServerState::kOwnCode) code = room || rooms.size() < kRoomCapacity ? 0 : 3;
    if (code == 0) {
        if (room)
            room->record = record;
        else
            rooms.push_back({connection, record});
    }
    return code4(code);
}

// Takes over the player count alone; the other fields stay as the room was opened. An update from
// a connection without a room is dropped.
template <typename Record>
void updateRoom(std::vector<LobbyServerState::Room<Record>>& rooms, int connection, const unsigned char* body) {
    if (auto* room = roomOf(rooms, connection)) {
        Record update;
        readRecord(body, update);
        room->record.players = update.players;
    }
}

template <typename Record>
void closeRoom(std::vector<LobbyServerState::Room<Record>>& rooms, int connection) {
    std::erase_if(rooms, [connection](const LobbyServerState::Room<Record>& r) { return r.connection == connection; });
}

// Every room with code 0, then the end record; another code asked for is the end alone.
template <typename Record>
std::string roomList(const std::vector<LobbyServerState::Room<Record>>& rooms, int32_t code) {
    std::string out;
    unsigned char b[kRecordSize<Record>];
    if (code == LobbyServerState::kOwnCode || code == 1) {
        for (const auto& room : rooms) {
            // Works on a copy, because a record that came through addGameRoom or addLadderRoom may
            // still carry another code.
            Record r = room.record;
            r.replyCode = 0;
            writeRecord(r, b);
            out += bytesOf(b, sizeof b);
        }
        code = 1;
    }
    Record end{};
    end.replyCode = code;
    writeRecord(end, b);
    return out + bytesOf(b, sizeof b);
}
}  // namespace

// Stops at the first zero or at the width, so a name that fills its field without a closing zero
// is read whole and nothing past it is touched.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The places must be read before the change: placeOf is a binary search on the current values and
// could miss the account once they differ. moved then shifts the account from each old place. An
// account not yet ranked has the place size(), which makes moved insert it if it qualifies.
template <typename Change>
void LobbyServerState::changeRanked(Account& account, Change change) {
    RankingOrder* orders[] = {&byKills_, &byPoints_, &byRating_, &playedByRating_};
    size_t places[std::size(orders)];
    for (size_t i = 0; i < std::size(orders); ++i) places[i] = orders[i]->placeOf(account);
    change(account);
    for (size_t i = 0; i < std::size(orders); ++i) orders[i]->moved(account, places[i]);
}

void LobbyServerState::addAccount(const Account& account) {
    // A map node keeps its address when others are added, which the pointers in the ranking orders
    // rely on. An existing account is overwritten in place.
    Account& stored = accounts_[account.name];
    changeRanked(stored, [&account](Account& a) { a = account; });
}

// When the list is full the record is dropped and the caller is not told.
void LobbyServerState::addGameRoom(const GameRoomRecord& record, int connection) {
    if (gameRooms_.size() < kRoomCapacity) gameRooms_.push_back({connection, record});
}

void LobbyServerState::addLadderRoom(const LadderRoomRecord& record, int connection) {
    if (ladderRooms_.size() < kRoomCapacity) ladderRooms_.push_back({connection, record});
}

size_t LobbyServerState::heldBytes() const {
    // A tree node holds its value and about four words beside it.
    constexpr size_t kNode = 4 * sizeof(void*);
    size_t bytes = 0;
    // The name counts twice, as the map key and inside the account.
    for (const auto& [name, a] : accounts_)
        bytes += kNode + sizeof name + name.capacity() + sizeof a + a.name.capacity() + a.password.capacity() +
                 a.email.capacity();
    for (const auto& [connection, name] : logins_) bytes += kNode + sizeof connection + sizeof name + name.capacity();
    bytes += gameRooms_.size() * sizeof(GameRoom) + ladderRooms_.size() * sizeof(LadderRoom);
    for (const RankingOrder* order : {&byKills_, &byPoints_, &byRating_, &playedByRating_}) bytes += order->heldBytes();
    return bytes;
}

std::string LobbyServerState::loggedIn(int connection) const {
    auto it = logins_.find(connection);
    return it == logins_.end() ? std::string() : it->second;
}

// The account and its totals stay, so the same name can log in again from another connection.
void LobbyServerState::connectionClosed(int connection) {
    logins_.erase(connection);
    closeRoom(gameRooms_, connection);
    closeRoom(ladderRooms_, connection);
}

// body comes without a length, so the caller must pass at least the full record of the given type.
// code sets the reply code for requests that have an answer; the others ignore it.
std::string LobbyServerState::handle(int connection, int32_t type, const unsigned char* body, int32_t code) {
    switch (type) {
    case LOBBY_GAME_ROOM_OPEN:
        return openRoom(gameRooms_, connection, body, code);
    case LOBBY_GAME_ROOM_CLOSE:
        closeRoom(gameRooms_, connection);
        return {};
    case LOBBY_GAME_ROOM_UPDATE:
        updateRoom(gameRooms_, connection, body);
        return {};
    case LOBBY_GAME_ROOM_LIST:
        return roomList(gameRooms_, code);
    case LOBBY_LOGIN:
        return login(connection, body, code);
    case LOBBY_NEW_ACCOUNT:
        return newAccount(connection, body, code);
    case LOBBY_LADDER_RECORD:
        ladderRecord(connection, body);
        return {};
    case LOBBY_LADDER_ROOM_OPEN:
        return openRoom(ladderRooms_, connection, body, code);
    case LOBBY_LADDER_ROOM_LIST:
        return roomList(ladderRooms_, code);
    case LOBBY_LADDER_ROOM_UPDATE:
        updateRoom(ladderRooms_, connection, body);
        return {};
    case LOBBY_RANKING_PAGE:
        return rankingPage(body, code);
    case LOBBY_LADDER_ROOM_CLOSE:
        closeRoom(ladderRooms_, connection);
        return {};
    case LOBBY_LOGOUT:
        logout(connection, body);
        return {};
    case LOBBY_MECH_SETUP:
        mechSetup(connection, body);
        return {};
    case LOBBY_ACCOUNT_CHANGE:
        accountChange(connection, body);
        return {};
    case LOBBY_ACCOUNT_QUERY:
        return accountQuery(connection, body, code);
    default:  // keepalives and anything else: nothing to answer
        return {};
    }
}

// Without an account, all fields but the code stay zero, which is how refusals go out.
std::string LobbyServerState::accountReply(int32_t code, const Account* account) const {
    AccountReply reply{};
    reply.replyCode = code;
    if (account) {
        // The reply carries the e-mail, never the password.
        setField(reply.name, sizeof reply.name, account->name);
        setField(reply.email, sizeof reply.email, account->email);
        std::memcpy(reply.loadout, account->loadout, sizeof reply.loadout);
        std::memcpy(reply.paint, account->paint, sizeof reply.paint);
        reply.level = account->level;
        reply.games = account->games;
        reply.kills = account->kills;
        reply.deaths = account->deaths;
        reply.points = account->points;
        reply.rating = account->rating;
        reply.ratio = account->ratio;
    }
    unsigned char b[kAccountReplySize];
    writeAccountReply(reply, b);
    return bytesOf(b, sizeof b);
}

std::string LobbyServerState::login(int connection, const unsigned char* body, int32_t code) {
    AccountRecord request;
    readAccountRecord(body, request);
    const std::string name = fieldText(request.name, sizeof request.name);
    auto it = accounts_.find(name);
    Account* account = it == accounts_.end() ? nullptr : &it->second;
    // The checks run in order: unknown name, wrong password, then whether another connection holds
    // the account. The same connection may log in again and gets kAccepted.
    if (code == kOwnCode) {
        if (!account) {
            code = kUnknownId;
        } else if (account->password != fieldText(request.password, sizeof request.password)) {
            code = kWrongPassword;
        } else {
            code = kAccepted;
            for (const auto& [other, who] : logins_)
                if (other != connection && who == name) code = kAlreadyIn;
        }
    }
    // A kAccepted asked for by the caller can come with a name that has no account; then nothing
    // is bound. Logging in to a second account replaces the connection's earlier login.
    if (code == kAccepted && account) logins_[connection] = name;
    return accountReply(code, code == kAccepted ? account : nullptr);
}

std::string LobbyServerState::newAccount(int connection, const unsigned char* body, int32_t code) {
    AccountRecord request;
    readAccountRecord(body, request);
    const std::string name = fieldText(request.name, sizeof request.name);
    // An empty or existing name is refused before the capacity is looked at: with 10000 accounts,
    // a known name gets 30 and a new one 40.
    if (code == kOwnCode)
        code = name.empty() || accounts_.count(name) ? kIdTaken : accounts_.size() >= kAccountCapacity ? kRefused : kAccepted;
    Account* account = nullptr;
    if (code == kAccepted) {
        // The ladder totals are not taken from the request and keep the defaults of a fresh
        // Account.
        Account a;
        a.name = name;
        a.password = fieldText(request.password, sizeof request.password);
        a.email = fieldText(request.email, sizeof request.email);
        std::memcpy(a.loadout, request.loadout, sizeof a.loadout);
        std::memcpy(a.paint, request.paint, sizeof a.paint);
        account = &accounts_[name];
        changeRanked(*account, [&a](Account& stored) { stored = a; });
        // A new account is logged in at once, with no login request needed after it.
        logins_[connection] = name;
    }
    return accountReply(code, account);
}

// A connection with no login, or one that names another account, gets null, and the callers then
// drop the request. name must point at a full field of kAccountNameSize bytes.
LobbyServerState::Account* LobbyServerState::boundAccount(int connection, const char* name) {
    const std::string who = loggedIn(connection);
    if (who.empty() || who != fieldText(name, kAccountNameSize)) return nullptr;
    auto it = accounts_.find(who);
    return it == accounts_.end() ? nullptr : &it->second;
}

// The values sent replace the stored ones and are not added to them, while the ratio is worked out
// here from kills and deaths. Going from 0 games to 1 also brings the account into
// playedByRating_.
void LobbyServerState::ladderRecord(int connection, const unsigned char* body) {
    LadderRecord r;
    readLadderRecord(body, r);
    Account* a = boundAccount(connection, r.name);
    if (!a) return;
    changeRanked(*a, [&r](Account& account) {
        account.games = r.games;
        account.kills = r.kills;
        account.deaths = r.deaths;
        account.points = r.points;
        account.level = r.level;
        account.rating = r.rating;
        account.ratio = ratioOf(r.kills, r.deaths);
    });
}

// No ranking order reads loadout or paint, so the account is written directly, without
// changeRanked.
void LobbyServerState::mechSetup(int connection, const unsigned char* body) {
    MechSetup r;
    readMechSetup(body, r);
    Account* a = boundAccount(connection, r.name);
    if (!a) return;
    std::memcpy(a->loadout, r.loadout, sizeof a->loadout);
    std::memcpy(a->paint, r.paint, sizeof a->paint);
}

void LobbyServerState::accountChange(int connection, const unsigned char* body) {
    AccountChange r;
    readAccountChange(body, r);
    Account* a = boundAccount(connection, r.name);
    if (!a) return;
    std::string password = fieldText(r.password, sizeof r.password);
    if (!password.empty()) a->password = password;  // an empty entry keeps the old password
    // Unlike the password, an empty e-mail is stored and clears the old one.
    a->email = fieldText(r.email, sizeof r.email);
}

// Only the login ends; the connection's rooms stay until they are closed by request or the
// connection goes away.
void LobbyServerState::logout(int connection, const unsigned char* body) {
    char name[kAccountNameSize];
    std::memcpy(name, body, sizeof name);
    if (boundAccount(connection, name)) logins_.erase(connection);
}

// An unknown kind gives null, and rankingPage then sends its end record alone.
const RankingOrder* LobbyServerState::rankingOrder(int32_t kind) const {
    switch (kind) {
    case kRankByKills:
        return &byKills_;
    case kRankByRating:
        return &byRating_;
    case kRankByPoints:
        return &byPoints_;
    default:
        return nullptr;
    }
}

std::string LobbyServerState::rankingPage(const unsigned char* body, int32_t code) const {
    RankingQuery query;
    readRankingQuery(body, query);
    const RankingOrder* order = rankingOrder(query.kind);
    std::string out;
    unsigned char b[kRankingEntrySize];
    if (order && (code == kOwnCode || code == 1)) {
        // Ranks count from 1 and places from 0: firstRank 11 with ten rows covers places 10 to 19.
        // Ranks below 1 start at the top. The 64-bit sums keep a firstRank near the 32-bit limit
        // from overflowing.
        const int64_t first = query.firstRank < 1 ? 1 : query.firstRank;
        const int64_t ranked = static_cast<int64_t>(order->size());
        for (int64_t i = first - 1; i < first - 1 + rankingPageRows_ && i < ranked; ++i) {
            const Account& a = order->at(static_cast<size_t>(i));
            RankingEntry e{};
            setField(e.name, sizeof e.name, a.name);
            e.games = a.games;
            e.kills = a.kills;
            e.deaths = a.deaths;
            e.points = a.points;
            e.level = a.level;
            e.rating = a.rating;
            e.ratio = a.ratio;
            writeRankingEntry(e, b);
            out += bytesOf(b, sizeof b);
        }
    }
    // Closes every page, so a request past the last ranked account gets just this record.
    RankingEntry end{};
    end.replyCode = code == kOwnCode ? 1 : code;
    writeRankingEntry(end, b);
    return out + bytesOf(b, sizeof b);
}

std::string LobbyServerState::accountQuery(int connection, const unsigned char* body, int32_t code) const {
    const std::string who = loggedIn(connection);
    AccountQueryReply reply{};
    reply.present = code == kOwnCode ? 1 : static_cast<uint8_t>(code);
    reply.noValue = 1;
    auto it = accounts_.find(who);
    if (!who.empty() && who == fieldText(reinterpret_cast<const char*>(body), kAccountNameSize) &&
        it != accounts_.end() && it->second.games > 0) {
        // The standing: the place by rating among the accounts that have played.
        reply.noValue = 0;
        // Equal ratings share a standing: 80, 50, 50 and 20 give 1, 2, 2 and 4. The check for
        // games above matches the accounts that playedByRating_ holds.
        reply.value = static_cast<int32_t>(1 + playedByRating_.countAbove(it->second));
    }
    unsigned char b[kAccountQueryReplySize];
    writeAccountQueryReply(reply, b);
    return bytesOf(b, sizeof b);
}

}  // namespace lobbyserver
