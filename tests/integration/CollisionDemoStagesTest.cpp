// Each demo stage builds its collision volume as the loading step does, within the pools, the
// same way twice (plane indices travel between stations), and a mech dropped at its start
// lands on the ground.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/integration/DemoFolder.h"

namespace {

struct CollisionDemoStage : DemoFolder {
    void build() {
        EXPECT_EQ(
            terminationOf([&] { console->stage.initCollisionVolume(20000.0f, 20000.0f, 20000.0f, 500.0f, 16, 3); }),
            "");
    }
    std::vector<unsigned char> planeBytes() const {
        const CollisionVolume& v = console->stage.collisionVolume;
        const auto* first = reinterpret_cast<const unsigned char*>(v.planes.array);
        return {first, first + static_cast<size_t>(v.planes.used) * sizeof(CollisionPlane)};
    }
};

TEST_F(CollisionDemoStage, EachDemoStageBuildsTwiceAlike) {
    for (const char* name : {"Arena", "Dunes"}) {
        load(name);
        Stage& stage = console->stage;
        build();
        const CollisionVolume& v = stage.collisionVolume;
        EXPECT_GT(v.planes.used, 2) << name;
        EXPECT_LE(v.blocks.used, v.blocks.capacity) << name;
        int units = 0;
        for (int i = 0; i < stage.objectCount; ++i) {
            const ObjectInstance& o = stage.objectPool[i];
            const bool solid = o.isShown == 1 && !(o.flags & OBJECT_NO_COLLISION);
            EXPECT_EQ(o.collisionUnit != nullptr, solid) << name << " object " << i;
            units += solid;
        }
        EXPECT_EQ(v.units.used, units) << name;
        const std::vector<unsigned char> first = planeBytes();
        const int nodes = v.nodes.used, blocks = v.blocks.used;
        build();
        EXPECT_EQ(planeBytes(), first) << name;
        EXPECT_EQ(v.nodes.used, nodes) << name;
        EXPECT_EQ(v.blocks.used, blocks) << name;

        // Dropped from 2000 above the start, a mech stops on the ground below it.
        const Vector3 start = stage.startPoint.position + Vector3{0, 2000, 0};
        Vector3 end, slide;
        float remaining, plane[4];
        EXPECT_EQ(stage.moveSphereBy(500, start, {0, -4000, 0}, 500, 0, end, slide, remaining, plane, nullptr), 1)
            << name;
        EXPECT_GT(plane[1], 0.5f) << name;  // a surface facing up
        EXPECT_LT(end.y, start.y) << name;
    }
}

}  // namespace
