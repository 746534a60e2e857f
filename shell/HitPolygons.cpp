/*
 * Builds the clickable quadrilaterals of four ring menus from two corner tables. The online menu
 * copies the main menu's finished polygons and the options menu copies the arena menu's, so each
 * source has to be built before its copy.
 */
#include "shell/HitPolygons.h"

HitPolygon mainMenuPolygons[6];
HitPolygon onlineMenuPolygons[6];
HitPolygon arenaMenuPolygons[4];
HitPolygon optionsMenuPolygons[4];

namespace {
struct Corners {
    int x[4], y[4];
};

// Stores the first corner again as point 4, so each edge runs from point i to i + 1 without
// wrapping; count stays 4.
void fill(HitPolygon& polygon, const Corners& c) {
    polygon.count = 4;
    for (int i = 0; i < 4; ++i) {
        polygon.x[i] = c.x[i];
        polygon.y[i] = c.y[i];
    }
    polygon.x[4] = c.x[0];
    polygon.y[4] = c.y[0];
}

// Corners are relative to the screen centre, which is why they take both signs. Within an entry
// the four x values come first, then the four y values.
const Corners mainMenuCorners[6] = {
    {{-145, -70, -122, -250}, {232, 110, 50, 100}},   {{-260, -127, -127, -260}, {86, 40, -40, -83}},
    {{-255, -122, -72, -145}, {-100, -49, -111, -230}}, {{70, 145, 255, 120}, {111, 232, 103, 50}},
    {{125, 262, 262, 125}, {40, 86, -86, -40}},       {{120, 255, 146, 70}, {-50, -100, -230, -111}},
};
const Corners arenaMenuCorners[4] = {
    {{-155, -74, -130, -270}, {231, 110, 31, 66}},
    {{-270, -130, -75, -153}, {-63, -30, -112, -230}},
    {{73, 155, 270, 130}, {112, 231, 66, 31}},
    {{130, 270, 155, 75}, {-30, -63, -230, -112}},
};
}  // namespace

void buildMainMenuPolygons() {
    for (int i = 0; i < 6; ++i) fill(mainMenuPolygons[i], mainMenuCorners[i]);
}
// Needs buildMainMenuPolygons to have run; earlier, it would copy empty polygons.
void buildOnlineMenuPolygons() {
    for (int i = 0; i < 6; ++i) onlineMenuPolygons[i] = mainMenuPolygons[i];
}
void buildArenaMenuPolygons() {
    for (int i = 0; i < 4; ++i) fill(arenaMenuPolygons[i], arenaMenuCorners[i]);
}
// Needs buildArenaMenuPolygons to have run first.
void buildOptionsMenuPolygons() {
    for (int i = 0; i < 4; ++i) optionsMenuPolygons[i] = arenaMenuPolygons[i];
}
