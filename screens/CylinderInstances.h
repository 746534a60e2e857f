#pragma once
#include "screens/MenuCylinder.h"

// Every screen's cylinder, one parameterless call per frame after the menu tunnel. The menu
// ones are the screens' pages of buttons; the backdrops stand behind panels and flights.

// What the cylinders read of their screens; each screen owns and sets its own values.
extern float mainMenuCylinderDepth;  // flies from -300 to -550 (its flag is the tunnel's)
extern float arenaCylinderDepth;
extern int arenaCylinderMoving;
extern int arenaPanelState;  // 1 the camera moves to a panel, 2 active, 0 moving back
extern float optionsCylinderDepth;
extern int optionsCylinderMoving;
extern int optionsPageState;  // 1 opening, 2 open, 0 closing
extern float backdropFade;    // the options backdrop's fade; each options page sets 0.7
extern float onlineCylinderDepth;
extern int onlineCylinderMoving;
extern int lobbyPanelState;  // 1 opening, 2 steady, 0 closing

enum CylinderInstance {
    CYLINDER_MAIN_MENU,
    CYLINDER_ARENA_LOBBY,
    CYLINDER_OPTIONS,
    CYLINDER_ONLINE_LOBBY,
    BACKDROP_ARENA_LOBBY,
    BACKDROP_OPTIONS,
    BACKDROP_ONLINE_LOBBY,
    BACKDROP_HANGAR,
    BACKDROP_HANGAR_LADDER,
    BACKDROP_STAGE_SELECT,
    BACKDROP_MISSION_BRIEFING,
    CYLINDER_INSTANCE_COUNT
};
const CylinderLayout& cylinderLayoutOf(int instance);

// Menu mode. The main menu's adds its fly-in and its idle hint (MainMenuCylinder.cpp).
void mainMenuCylinder();
void arenaLobbyCylinder();
void optionsScreenCylinder();
void onlineLobbyCylinder();

// Backdrop mode.
void arenaLobbyBackdrop();
void optionsScreenBackdrop();  // eases backdropFade by optionsPageState first
void onlineLobbyBackdrop();
void hangarScreenBackdrop();        // the hangar entered from the main menu
void hangarScreenLadderBackdrop();  // the hangar entered from the online lobby
void stageSelectScreenBackdrop();
void missionBriefingBackdrop();
