/*
 * Turns the ladder character's totals into a rating and a request body and sends it on the ladder
 * channel. submitLadderRecord sets the name and then calls sendLadderRecord.
 */
#include "net/LadderRecord.h"

#include <cstring>

#include "net/LobbyClient.h"
#include "net/LobbyProtocol.h"
#include "shell/MainWindow.h"
#include "shell/RegistrySettings.h"

LadderRecordLinks ladderRecordLinks;

float ladderKillRatio(int kills, int deaths) {
    // The sum is widened so that two large counts cannot overflow; 3 kills and 1 death give 75.
    const long long sum = static_cast<long long>(kills) + deaths;
    if ((kills == 0 && deaths == 0) || sum <= 0) return 0.0f;
    return static_cast<float>(kills) * 100.0f / static_cast<float>(sum);
}

// A ratio of 75 with 200 points gives about 150.
float ladderRating(float ratio, int points) { return ratio * 0.01f * static_cast<float>(points); }

void submitLadderRecord() {
    copyTextField(ladderCharacter.name, sizeof ladderCharacter.name, ladderAccountName, kAccountNameSize);
    if (ladderCharacter.name[0] == '\0') return;
    sendLadderRecord();
}

void sendLadderRecord() {
    LadderCharacter& c = ladderCharacter;
    const float ratio = ladderKillRatio(c.kills, c.deaths);
    c.rating = ladderRating(ratio, c.points);
    LadderRecord& body = lobbyBodies.ladderRecord;
    body = LadderRecord{};
    std::memcpy(body.name, c.name, sizeof body.name);
    body.games = c.games;
    body.kills = c.kills;
    body.deaths = c.deaths;
    body.points = c.points;
    body.rating = c.rating;
    // Without a rank table the character's stored level is sent.
    body.level = ladderRecordLinks.rankLevel ? ladderRecordLinks.rankLevel(c.points) : c.level;
    // The link runs before the send, so it does not depend on the request going out.
    if (ladderRecordLinks.recordSent) ladderRecordLinks.recordSent(body, ratio);
    sendLobbyRequest(LOBBY_LADDER_RECORD, kLadderChannel);
}
