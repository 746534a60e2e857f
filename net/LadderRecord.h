#pragma once

#include "net/LadderCharacter.h"
#include "net/LobbyRecords.h"

// The report of the ladder totals to the ladder server after each ladder battle (request 17,
// no reply awaited; nothing goes out while the ladder link is closed).

// What the record needs from above the lobby client, filled as the online lobby is installed.
struct LadderRecordLinks {
    int (*rankLevel)(int points) = nullptr;  // the rank table
    // The lobby's account records take the totals just reported.
    void (*recordSent)(const LadderRecord& record, float ratio) = nullptr;
};
extern LadderRecordLinks ladderRecordLinks;

// Kills per 100 kills and deaths, in float; 0 when there are none.
float ladderKillRatio(int kills, int deaths);
// ratio x 0.01 x points, in float.
float ladderRating(float ratio, int points);

// The character's name is the logged-in account's (the whole 30-byte field); an empty name
// sends nothing, else sendLadderRecord.
void submitLadderRecord();
// The character's rating from its totals, the request body from the character, the account
// records updated, the request sent.
void sendLadderRecord();
