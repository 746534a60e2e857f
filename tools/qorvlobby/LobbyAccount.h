#pragma once
#include <cstdint>
#include <string>

#include "net/LobbyRecords.h"

namespace lobbyserver {

// One ladder account as the server keeps it: the login, the set-up it shows in a battle and
// the ladder totals its player's battles report.
struct LobbyAccount {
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

}  // namespace lobbyserver
