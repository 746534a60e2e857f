#include "screens/ScreensInstall.h"

#include "screens/MainMenu.h"
#include "screens/MissionBriefing.h"
#include "screens/StageSelect.h"
#include "shell/ScreenState.h"

void installScreens() {
    setScreenHandlers(SCREEN_MAIN_MENU, {mainMenuEnter, mainMenuFrame, mainMenuKeys, mainMenuMouse});
    setScreenHandlers(SCREEN_SKIRMISH, {stageSelectScreenEnter, stageSelectScreenFrame, stageSelectKeys, stageSelectMouse});
    setScreenHandlers(SCREEN_MISSIONS, {missionBriefingEnter, missionBriefingFrame, missionBriefingKeys, missionBriefingMouse});
}
