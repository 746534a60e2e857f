#pragma once
#include "engine/Vector3.h"

// The unit shapes the background is drawn from, built once when the Stage is set up.
struct BackgroundPoints {
    static constexpr int kBoxFaces = 6;  // ceiling, east, south, west, north, floor
    static constexpr int kBoxSide = 7;
    static constexpr int kSkySide = 7;
    static constexpr int kSides = 6;
    static constexpr int kSidePoints = 4;
    static constexpr int kFloorSide = 11;

    // Six faces of 7 x 7 points; the corners lie on the unit sphere.
    Vector3 box[kBoxFaces][kBoxSide][kBoxSide];
    // A cap of the unit sphere reaching 60 degrees from the top, lowered by half a unit.
    Vector3 sky[kSkySide][kSkySide];
    // Six arcs of 60 degrees in three pieces each, at height 1 and at height 0.
    Vector3 side[kSides][kSidePoints][2];
    // The square from -1 to 1 at height 0.
    Vector3 floor[kFloorSide][kFloorSide];

    void build();
};
