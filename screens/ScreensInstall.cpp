/*
 * Connects the screens to the shell: each screen registers its handlers, and the hooks let shell
 * code call into the arena lobby and the console without including their headers.
 */
#include "screens/ScreensInstall.h"

#include <cstring>

#include "screens/ArenaLobby.h"
#include "screens/GameConnect.h"
#include "screens/LadderAccount.h"
#include "screens/MainMenu.h"
#include "screens/MissionBriefing.h"
#include "screens/OnlineLobby.h"
#include "screens/StageSelect.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "world/Console.h"

namespace {
// An arena game names the player after the player settings.
void setGameNameFromPlayer() {
    // Without a console there is no local player to name, so the call does nothing.
    if (!console) return;
    char name[32] = {};
    // At most 31 bytes are copied into the zeroed buffer, so the name stays terminated whatever
    // its length.
    std::memcpy(name, playerSettings.playerName, strnlen(playerSettings.playerName, sizeof name - 1));
    console->setLocalPlayerNameBy(name);
}
}  // namespace

void installScreens() {
    setScreenHandlers(SCREEN_MAIN_MENU, {mainMenuEnter, mainMenuFrame, mainMenuKeys, mainMenuMouse});
    setScreenHandlers(SCREEN_ARENA, {arenaLobbyEnter, arenaLobbyFrame, arenaLobbyKeys, arenaLobbyMouse});
    shellHooks.arenaLobbyOnJoinTimer = arenaLobbyOnJoinTimer;
    shellHooks.setGameNameFromPlayer = setGameNameFromPlayer;
    gameConnectArena = {arenaLobbyEnter, openJoinPanel, createTcpGame, joinTypedAddress};
    installOnlineLobby();
    // The handlers go by position: enter, frame, keys, mouse. Keys and mouse have the same
    // signature here, so a swap would still compile.
    setScreenHandlers(SCREEN_SKIRMISH, {stageSelectScreenEnter, stageSelectScreenFrame, stageSelectScreenKeys, stageSelectScreenMouse});
    installLadderPages();
    setScreenHandlers(SCREEN_MISSIONS, {missionBriefingEnter, missionBriefingFrame, missionBriefingKeys, missionBriefingMouse});
}
