#include "screens/ScreensInstall.h"

#include "screens/ArenaLobby.h"
#include "screens/GameConnect.h"
#include "screens/LadderAccount.h"
#include "screens/MainMenu.h"
#include "screens/MissionBriefing.h"
#include "screens/OnlineLobby.h"
#include "screens/StageSelect.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"

void installScreens() {
    setScreenHandlers(SCREEN_MAIN_MENU, {mainMenuEnter, mainMenuFrame, mainMenuKeys, mainMenuMouse});
    setScreenHandlers(SCREEN_ARENA, {arenaLobbyEnter, arenaLobbyFrame, arenaLobbyKeys, arenaLobbyMouse});
    shellHooks.arenaLobbyOnJoinTimer = arenaLobbyOnJoinTimer;
    gameConnectArena = {arenaLobbyEnter, openJoinPanel, createTcpGame, joinTypedAddress};
    installOnlineLobby();
    setScreenHandlers(SCREEN_SKIRMISH, {stageSelectScreenEnter, stageSelectScreenFrame, stageSelectKeys, stageSelectMouse});
    installLadderPages();
    setScreenHandlers(SCREEN_MISSIONS, {missionBriefingEnter, missionBriefingFrame, missionBriefingKeys, missionBriefingMouse});
}
