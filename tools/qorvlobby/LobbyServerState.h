#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/LobbyRecords.h"
#include "tools/qorvlobby/LobbyAccount.h"
#include "tools/qorvlobby/RankingOrder.h"

namespace lobbyserver {

// What the two lobby servers keep, in memory: accounts with their ladder totals, the rooms
// of both servers and which connection each belongs to, and who is logged in on which
// connection. It answers one request at a time with the reply bytes to send.
class LobbyServerState {
public:
    // No reply code asked for: the server answers by its own rules.
    static constexpr int32_t kOwnCode = INT32_MIN;
    static constexpr int kNoConnection = -1;  // rooms that came with the server's start
    // New accounts past this many are refused with the protocol's failure code, so a flood of
    // them holds a few megabytes at most.
    static constexpr size_t kAccountCapacity = 10000;
    static constexpr int32_t kRefused = 40;

    using Account = LobbyAccount;
    template <typename Record>
    struct Room {
        int connection;
        Record record;
    };
    using GameRoom = Room<GameRoomRecord>;
    using LadderRoom = Room<LadderRoomRecord>;

    LobbyServerState() = default;
    // The ranking orders point into the account table.
    LobbyServerState(const LobbyServerState&) = delete;
    LobbyServerState& operator=(const LobbyServerState&) = delete;

    // Adds the account, or replaces the one of that name.
    void addAccount(const Account& account);
    void addGameRoom(const GameRoomRecord& record, int connection = kNoConnection);
    void addLadderRoom(const LadderRoomRecord& record, int connection = kNoConnection);
    // Rows of a ranking page (ten, as the game asks; tests ask for more).
    void setRankingPageRows(int rows) { rankingPageRows_ = rows; }

    // The reply to one request from a connection (empty when none is sent).
    std::string handle(int connection, int32_t type, const unsigned char* body, int32_t code = kOwnCode);
    // A connection went away: its rooms and its login with it.
    void connectionClosed(int connection);

    const std::map<std::string, Account>& accounts() const { return accounts_; }
    const std::vector<GameRoom>& gameRooms() const { return gameRooms_; }
    const std::vector<LadderRoom>& ladderRooms() const { return ladderRooms_; }
    // The account logged in on a connection, empty when none.
    std::string loggedIn(int connection) const;
    // About how many bytes the accounts, logins, rooms and ranking orders take.
    size_t heldBytes() const;

private:
    std::string login(int connection, const unsigned char* body, int32_t code);
    std::string newAccount(int connection, const unsigned char* body, int32_t code);
    std::string rankingPage(const unsigned char* body, int32_t code) const;
    std::string accountQuery(int connection, const unsigned char* body, int32_t code) const;
    void ladderRecord(int connection, const unsigned char* body);
    void mechSetup(int connection, const unsigned char* body);
    void accountChange(int connection, const unsigned char* body);
    void logout(int connection, const unsigned char* body);
    // The logged-in account of a connection when the request names it, else null.
    Account* boundAccount(int connection, const char* name);
    std::string accountReply(int32_t code, const Account* account) const;
    // Changes an account's ranked values with its places in the ranking orders.
    template <typename Change>
    void changeRanked(Account& account, Change change);
    const RankingOrder* rankingOrder(int32_t kind) const;

    std::map<std::string, Account> accounts_;
    std::map<int, std::string> logins_;  // connection to account name
    std::vector<GameRoom> gameRooms_;
    std::vector<LadderRoom> ladderRooms_;
    int rankingPageRows_ = 10;
    RankingOrder byKills_{RankingOrder::Column::kills};
    RankingOrder byPoints_{RankingOrder::Column::points};
    RankingOrder byRating_{RankingOrder::Column::rating};
    RankingOrder playedByRating_{RankingOrder::Column::rating, true};  // the standings
};

// A text field's text as a string, never past its width.
std::string fieldText(const char* field, size_t size);

}  // namespace lobbyserver
