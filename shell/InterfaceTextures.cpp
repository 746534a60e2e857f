/*
 * Keeps the ids of the interface pictures and a fixed table that pairs texture names with the
 * variables that receive their ids. The loading screen walks the table step by step, looks the
 * names up through interfaceTextureIdBy and writes the results through the stored pointers. The
 * ids start at -1 and mean something only once that walk has passed their step.
 */
#include "shell/InterfaceTextures.h"

#include "engine/TextureManager.h"
#include "shell/KitPanels.h"
#include "shell/MenuTunnel.h"

int panelTexture = -1;
int buttonTexture = -1;
int characterTexture = -1;
int gameConnectTexture = -1;
int menu34Texture = -1;
int mainMenuTextures[2] = {-1, -1};
int arenaMenuTextures[2] = {-1, -1};
int ctrlMenuTextures[2] = {-1, -1};
int ladderMenuTextures[2] = {-1, -1};

namespace {
// A step with a single entry leaves its second slot zero-initialised, and the loader skips a slot
// by that null name. The spirals fill the tunnel plates backwards: spiral1 goes to plate 5,
// spiral6 to plate 0. The loading bar grows once per step, so a change in the number of steps also
// changes the bar's final length.
const InterfaceTextureStep steps[interfaceTextureStepCount] = {
    {{{"iftex/m_intro1", &titleTextures[0]}}},
    {{{"iftex/m_intro2", &titleTextures[1]}}},
    {{{"iftex/m_intro3", &titleTextures[2]}}},
    {{{"iftex/m_intro4", &titleTextures[3]}}},
    {{{"iftex/m2_intro1", &titleOverlayTextures[0]}}},
    {{{"iftex/m2_intro2", &titleOverlayTextures[1]}}},
    {{{"iftex/m2_intro3", &titleOverlayTextures[2]}}},
    {{{"iftex/m2_intro4", &titleOverlayTextures[3]}}},
    {{{"iftex/corner", &cornerTexture}}},
    {{{"iftex/boxscreen", &panelTexture}}},
    {{{"iftex/mainmenu01", &mainMenuTextures[0]}, {"iftex/arenamenu01", &arenaMenuTextures[0]}}},
    {{{"iftex/ctrlmenu01", &ctrlMenuTextures[0]}, {"iftex/laddermenu01", &ladderMenuTextures[0]}}},
    {{{"iftex/mainmenu02", &mainMenuTextures[1]}, {"iftex/arenamenu02", &arenaMenuTextures[1]}}},
    {{{"iftex/ctrlmenu02", &ctrlMenuTextures[1]}, {"iftex/laddermenu02", &ladderMenuTextures[1]}}},
    {{{"iftex/spiral1", &tunnelPlateTextures[5]}}},
    {{{"iftex/spiral2", &tunnelPlateTextures[4]}}},
    {{{"iftex/spiral3", &tunnelPlateTextures[3]}}},
    {{{"iftex/spiral4", &tunnelPlateTextures[2]}}},
    {{{"iftex/spiral5", &tunnelPlateTextures[1]}}},
    {{{"iftex/spiral6", &tunnelPlateTextures[0]}}},
    {{{"iftex/gameconnect", &gameConnectTexture}}},
    {{{"iftex/option", &buttonTexture}}},
    {{{"iftex/mouse", &mouseTexture}}},
    {{{"iftex/cylinder", &tunnelCylinderTexture}}},
    {{{"iftex/cylinder_menu", &tunnelBoxTexture}}},
    {{{"iftex/menu34", &menu34Texture}}},
    {{{"iftex/character", &characterTexture}}},
};
}  // namespace

const InterfaceTextureStep* interfaceTextureSteps() { return steps; }

int interfaceTextureIdBy(const char* name) {
    if (!textureManager) return -1;
    return textureManager->getIdBy(name, 0, 0, 0, 0, 0, 0, 0);
}
