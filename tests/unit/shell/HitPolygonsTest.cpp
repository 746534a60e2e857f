#include <gtest/gtest.h>

#include "shell/HitPolygons.h"
#include "shell/MenuView.h"

// The ring menus' buttons are hit where they are drawn: each polygon holds the middle of its
// corners (so its winding suits the hit test), and none holds the screen centre.
TEST(HitPolygons, EachButtonHoldsItsMiddleAndNoneTheCentre) {
    buildMainMenuPolygons();
    buildOnlineMenuPolygons();
    buildArenaMenuPolygons();
    buildOptionsMenuPolygons();
    struct Table {
        const char* name;
        const HitPolygon* polygons;
        int count;
    } tables[] = {{"main", mainMenuPolygons, 6},
                  {"online", onlineMenuPolygons, 6},
                  {"arena", arenaMenuPolygons, 4},
                  {"options", optionsMenuPolygons, 4}};
    for (const Table& t : tables) {
        for (int i = 0; i < t.count; ++i) {
            const HitPolygon& p = t.polygons[i];
            ASSERT_EQ(p.count, 4) << t.name << i;
            EXPECT_EQ(p.x[4], p.x[0]) << t.name << i;
            EXPECT_EQ(p.y[4], p.y[0]) << t.name << i;
            int cx = 0, cy = 0;
            for (int k = 0; k < 4; ++k) cx += p.x[k], cy += p.y[k];
            // Centred coordinates, y up, to the virtual screen's pixels.
            EXPECT_EQ(pointInPolygon(320 + cx / 4, 240 - cy / 4, p), 1) << t.name << " " << i;
            EXPECT_EQ(pointInPolygon(320, 240, p), 0) << t.name << " " << i;
        }
    }
}
