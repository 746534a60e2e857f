/*
 * Builds the volumes and shapes that the collision tests share. makeVolume only sizes the pools,
 * so setBy must give the volume its box and grid before planes go in, as buildRoomIn does. A
 * source from wallShape becomes a loaded Shape through loadShape, ready to be added to a volume.
 */
#include "tests/unit/world/CollisionFixture.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"

namespace coltest {

std::unique_ptr<CollisionVolume> makeVolume(int32_t planes, int32_t nodes, int32_t units, int32_t blocks,
                                            int32_t entries) {
    auto v = std::make_unique<CollisionVolume>();
    v->initBy(planes, nodes, units, blocks, entries, nullptr, 0);
    return v;
}

void addQuad(CollisionVolume& v, Vector3 a, Vector3 b, Vector3 c, Vector3 d, uint32_t flags) {
    // Both triangles share the diagonal a-c and keep the quad's winding, so they face the same
    // way.
    v.addPlaneBy(flags, a, b, c, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(flags, a, c, d, nullptr, -1, -1, -1, -1);
}

void buildRoomIn(CollisionVolume& v) {
    v.setBy({0, 0, 0}, {kRoom, kRoom, kRoom}, 2, 2, 2, 500.0f, 16, 3);
    const float L = kRoom;
    v.addPlaneBy(16, {0, 0, 0}, {0, 0, L}, {L, 0, 0}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(16, {L, 0, 0}, {0, 0, L}, {L, 0, L}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(0, {0, 0, 0}, {0, L, 0}, {0, 0, L}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(0, {0, L, 0}, {0, L, L}, {0, 0, L}, nullptr, -1, -1, -1, -1);
}

std::unique_ptr<CollisionVolume> makeRoom() {
    auto v = makeVolume();
    buildRoomIn(*v);
    return v;
}

std::unique_ptr<Shape> loadShape(const qorvdata::ShpSource& source) {
    std::string bytes, error;
    // A failed encode is recorded but does not end the function: gtest's ASSERT macros need a void
    // return type.
    EXPECT_TRUE(qorvdata::encodeShp(source, bytes, error)) << error;
    auto shape = std::make_unique<Shape>();
    BytesFile f(bytes);
    shape->loadShpFormatFrom(f.get(), nullptr, 0, "TEST.SHP");
    return shape;
}

qorvdata::ShpSource wallShape(float at, float lo, float hi) {
    qorvdata::ShpPartSource part;
    part.positions = {{at, lo, lo}, {at, hi, lo}, {at, hi, hi}, {at, lo, hi}};
    part.normals.assign(4, {1, 0, 0});
    part.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2, 0, 2, 3}}};
    return {{part}};
}

std::vector<const CollisionPlane*> unitPlanes(const CollisionVolume& v, const CollisionUnit& unit) {
    std::vector<const CollisionPlane*> out;
    // A negative index ends the chain. The pointers refer to records inside the volume and must
    // not outlive it.
    for (int32_t i = unit.planeChain; i >= 0; i = v.plane(i).next) out.push_back(&v.plane(i));
    return out;
}

}  // namespace coltest
