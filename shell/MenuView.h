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

struct RealColor;

// A vertex of the virtual screen, scaled to the drawing size (y flipped for the flat projection).
void vertex2D(int x, int y);
// 1: the menu perspective (menuFov, menuAspect, 1 to 20000) with depth test; any other kind:
// the flat projection of the drawing size without depth test. Nothing when kind is current.
void setProjection(int kind);
// The look-at view from menuCameraPosition to menuCameraTarget, y up.
void applyMenuCamera();
void rotateXYZ(float ax, float ay, float az);
void setColor(RealColor& color, float r, float g, float b, float a);
// Black, depth 1, both buffers cleared, white vertex colour, alpha blending on.
void clearMenuFrame();
