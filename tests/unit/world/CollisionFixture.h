#pragma once
#include <memory>
#include <vector>

#include "engine/Shape.h"
#include "tools/qorvdata/ShpWriter.h"
#include "world/CollisionVolume.h"

namespace coltest {

constexpr float kRoom = 40000.0f;

// A volume allocating its own block, with pools large enough for the fixtures.
std::unique_ptr<CollisionVolume> makeVolume(int32_t planes = 2000, int32_t nodes = 8000, int32_t units = 16,
                                            int32_t blocks = 2000, int32_t entries = 64);

// Two triangles a, b, c and a, c, d (corners counter-clockwise seen from the front).
void addQuad(CollisionVolume& v, Vector3 a, Vector3 b, Vector3 c, Vector3 d, uint32_t flags = 0);

// The room (in a volume of its own, or in v): box 0..40000 in 2 x 2 x 2 cells, margin 500, split 16, depth 3; a floor
// in y = 0 facing up (split along x + z = 40000, as a stage's floor is) and a wall in x = 0 facing +x (split along y +
// z = 40000).
void buildRoomIn(CollisionVolume& v);
std::unique_ptr<CollisionVolume> makeRoom();

std::unique_ptr<Shape> loadShape(const qorvdata::ShpSource& source);
// One part holding a square in the plane x = at, facing +x, spanning y and z from lo to hi.
qorvdata::ShpSource wallShape(float at, float lo, float hi);

// Planes of a unit's chain in chain order.
std::vector<const CollisionPlane*> unitPlanes(const CollisionVolume& v, const CollisionUnit& unit);

}  // namespace coltest
