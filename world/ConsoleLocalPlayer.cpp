#include <cstdio>
#include <cstring>

#include "world/Console.h"

void Console::setLocalPlayerNameBy(const char* name) {
    std::snprintf(localPlayerName, sizeof localPlayerName, "%s", name ? name : "");
    if (localPlayerIndex >= 0) stage.setActorTypeNameBy(localPlayerIndex, localPlayerName);
}

void Console::setLocalPlayerCharacterBy(int index) {
    localCharacterIndex = index;
    if (localPlayerIndex >= 0) stage.setActorTypeCharacterBy(localPlayerIndex, index);
}

void Console::setLocalPlayerTeamBy(int team) {
    localTeam = team;
    if (localPlayerIndex >= 0) stage.setActorTypeTeamBy(localPlayerIndex, team);
}

void Console::savePlayerNames() {
    for (int i = 0; i < Stage::kPlayerCount; ++i)
        std::memcpy(playerNameList[i], stage.actorPool[i].name, sizeof playerNameList[i]);
}

void Console::restorePlayerNames() {
    for (int i = 0; i < Stage::kPlayerCount; ++i) {
        playerNameList[i][sizeof playerNameList[i] - 1] = '\0';
        std::memcpy(stage.actorType[i].name, playerNameList[i], sizeof playerNameList[i]);
        std::memcpy(stage.actorPool[i].name, playerNameList[i], sizeof playerNameList[i]);
    }
}
