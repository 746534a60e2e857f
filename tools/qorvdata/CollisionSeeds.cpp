// Seeds of the collision build's fuzz target: a small arena, pools too small for it, and grids
// the volume refuses.
#include <string>

#include "CollisionScenario.h"
#include "Registry.h"

namespace qorvdata {
namespace {

// The valid baseline from which the other seeds are derived by changing one setting each.
CollisionScenario arena() {
    CollisionScenario s;
    s.areaMin = {-20000, 0, -20000};
    s.areaMax = {20000, 20000, 20000};
    s.moveAreaMin = {-19000, 0, -19000};
    s.moveAreaMax = {19000, 19000, 19000};
    s.floorType = 1;
    s.pools = {1000, 4000, 16, 1000, 64};
    s.cellSize = {20000, 20000, 20000};
    s.margin = 500;
    s.split = 16;
    s.depth = 3;
    CollisionScenarioLayer floor;
    floor.origin = {-16000, 100, -16000};
    floor.nz = floor.nx = 4;
    floor.cellSize = 8000;
    floor.heightScale = 20;
    // Four by four cells need 5 x 5 = 25 corner heights. The encoder stores no height count and
    // the reader derives it from nz and nx, so a mismatch would shift every later field. The
    // largest value, 24 * 7 = 168, still fits a byte.
    for (int i = 0; i < 25; ++i) floor.heights.push_back(static_cast<uint8_t>(i * 7));
    CollisionScenarioLayer ceiling = floor;
    ceiling.type = 1;
    ceiling.origin.y = 15000;
    // Cell size and x/z origin stay the floor's, so two 8000-unit cells each way cover only a
    // quarter of it, with 3 x 3 = 9 heights.
    ceiling.nz = ceiling.nx = 2;
    ceiling.heights.assign(9, 10);
    s.layers = {floor, ceiling};
    // Two triangles sharing a diagonal form one upright 3000 x 3000 square in the plane x = 0.
    s.triangles = {{Vector3{0, 0, 0}, Vector3{0, 3000, 0}, Vector3{0, 0, 3000}},
                   {Vector3{0, 3000, 0}, Vector3{0, 3000, 3000}, Vector3{0, 0, 3000}}};
    // Shown, shown without planes, hidden, animated and moved.
    s.objects = {{1, {2000, 0, 2000}, {}},
                 {3, {-2000, 0, 2000}, {}},
                 {0, {2000, 0, -2000}, {}},
                 {5, {-5000, 0, -5000}, {1500, 0, 0}}};
    // The first sphere moves from x 2600 to 1400, through the shown square at x 2000. The third's
    // motion ends at x 30000, outside the area. For lines the fourth value is an end point, not a
    // motion.
    s.queries = {{COLLISION_QUERY_SPHERE, 500, {2600, 600, 2500}, {-1200, -300, 0}, 500, 0, 0},
                 {COLLISION_QUERY_SPHERE, 500, {-3000, 600, -4000}, {0, -200, 400}, 500, 1, 1},
                 {COLLISION_QUERY_SPHERE, 500, {0, 800, 0}, {30000, 0, 0}, 500, 0, 0},
                 {COLLISION_QUERY_LINE, 0, {5000, 10000, 2500}, {-5000, -1000, 2500}, 0, 0, 0},
                 {COLLISION_QUERY_LINE, 0, {-19000, 100, -3000}, {19000, 19000, 3000}, 0, 0, 0}};
    return s;
}

bool write(const std::string& path, const CollisionScenario& s) { return writeFile(path, encodeCollisionScenario(s)); }

bool collisionSeeds(const std::string& dir) {
    CollisionScenario tiny = arena();
    tiny.pools = {8, 16, 2, 8, 8};
    CollisionScenario tooManyCells = arena();
    // The area spans 40000 x 20000 x 40000, so 100-unit cells make 400 x 200 x 400 = 32 million,
    // against 2 x 1 x 2 = 4 in the arena.
    tooManyCells.cellSize = {100, 100, 100};
    CollisionScenario tooDeep = arena();
    tooDeep.depth = 9;
    CollisionScenario flat = arena();
    // The top now equals the bottom at y 0, giving a box with no height.
    flat.areaMax.y = 0;
    return write(dir + "/arena", arena()) && write(dir + "/tiny-pools", tiny) &&
           write(dir + "/too-many-cells", tooManyCells) && write(dir + "/too-deep", tooDeep) &&
           write(dir + "/flat-box", flat);
}
QORVDATA_REGISTER(qorvdata::SeedMaker{"collision", collisionSeeds});

}  // namespace
}  // namespace qorvdata
