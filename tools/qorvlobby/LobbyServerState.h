#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/LobbyRecords.h"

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

    struct Account {
        std::string name;
        std::string password;
        std::string email;
        uint8_t loadout[kLoadoutSize] = {};
        float paint[kPaintFloats] = {};
        int32_t level = 1;
        int32_t games = 0;
        int32_t kills = 0;
        int32_t deaths = 0;
        int32_t points = 0;
        float rating = 0.0f;
        float ratio = 0.0f;
    };
    template <typename Record>
    struct Room {
        int connection;
        Record record;
    };
    using GameRoom = Room<GameRoomRecord>;
    using LadderRoom = Room<LadderRoomRecord>;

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

    std::map<std::string, Account> accounts_;
    std::map<int, std::string> logins_;  // connection to account name
    std::vector<GameRoom> gameRooms_;
    std::vector<LadderRoom> ladderRooms_;
    int rankingPageRows_ = 10;
};

// A text field's text as a string, never past its width.
std::string fieldText(const char* field, size_t size);

}  // namespace lobbyserver
