#pragma once
#include "shell/MenuView.h"

// Hit areas of the menus whose buttons stand in a ring around the screen centre.
extern HitPolygon mainMenuPolygons[6];
extern HitPolygon onlineMenuPolygons[6];
extern HitPolygon arenaMenuPolygons[4];
extern HitPolygon optionsMenuPolygons[4];

// Filled once while the interface loads, in this order.
void buildMainMenuPolygons();
void buildOnlineMenuPolygons();
void buildArenaMenuPolygons();
void buildOptionsMenuPolygons();
