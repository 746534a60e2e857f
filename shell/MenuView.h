#pragma once

// Small view operations of the menus and the interface kit on the 640 x 480 virtual screen
// (origin at the top left, y downward).

// A screen polygon in centred coordinates (origin at the screen centre, y upward), listed
// clockwise as seen on the screen; the point after the last edge repeats the first.
struct HitPolygon {
    int count;  // edges, at most 4
    int x[5];
    int y[5];
};

// 1 when the virtual-screen point lies inside the polygon or on an edge.
int pointInPolygon(int x, int y, const HitPolygon& polygon);
