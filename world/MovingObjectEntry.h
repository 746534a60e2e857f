#pragma once
#include <cstdint>

#include "engine/Matrix4.h"

// A moving object that a query also tests: its unit's node list and the two matrices between
// the frame its planes were built in and the world as the object stands now.
struct MovingObjectEntry {
    int32_t nodes;  // first node of the object's CollisionUnit
    Matrix4 toWorld;
    Matrix4 toPlaneFrame;
};
