#include <gtest/gtest.h>

#include <cmath>

#include "engine/MathFunction.h"
#include "tests/support/TempDir.h"
#include "world/BackgroundPoints.h"

namespace {

class BackgroundPointsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TempDir dir;
        ScopedChdir cd(dir.path());
        initMathFunction();
    }
};

void expectNear(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST_F(BackgroundPointsTest, BoxFacesAroundTheViewerWithCornersOnTheUnitSphere) {
    BackgroundPoints points;
    points.build();
    const float d = 0.57735026f;
    // The centre of each face looks along its axis: ceiling, east, south, west, north, floor.
    const Vector3 centres[6] = {{0, d, 0}, {d, 0, 0}, {0, 0, d}, {-d, 0, 0}, {0, 0, -d}, {0, -d, 0}};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        expectNear(points.box[f][3][3], centres[f].x, centres[f].y, centres[f].z);
        for (int r : {0, 6})
            for (int c : {0, 6}) EXPECT_NEAR(points.box[f][r][c].length(), 1.0f, 1e-5f);
    }
    // Row 0 of a side face is its top edge, so strips 0 and 1 are its upper third.
    EXPECT_NEAR(points.box[1][0][3].y, d, 1e-5f);
    EXPECT_NEAR(points.box[1][6][3].y, -d, 1e-5f);
}

TEST_F(BackgroundPointsTest, SkyCapSideBandAndFloorSquare) {
    BackgroundPoints points;
    points.build();
    expectNear(points.sky[3][3], 0.0f, 0.5f, 0.0f);
    // 60 degrees from the top along each direction, lowered by half a unit.
    const float s60 = std::sin(3.14159265f / 3.0f), c60 = 0.5f;
    EXPECT_NEAR(points.sky[0][3].y, c60 - 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(points.sky[0][3].z), s60, 1e-5f);
    EXPECT_NEAR(std::fabs(points.sky[3][6].x), s60, 1e-5f);

    expectNear(points.side[0][0][0], 0.0f, 1.0f, 1.0f);
    expectNear(points.side[0][0][1], 0.0f, 0.0f, 1.0f);
    expectNear(points.side[1][0][0], s60, 1.0f, c60);  // side 1 starts at 60 degrees
    expectNear(points.side[0][3][1], s60, 0.0f, c60);  // where side 0 ends
    expectNear(points.side[5][3][0], 0.0f, 1.0f, 1.0f);

    expectNear(points.floor[0][0], -1.0f, 0.0f, -1.0f);
    expectNear(points.floor[10][10], 1.0f, 0.0f, 1.0f);
    expectNear(points.floor[5][7], 0.4f, 0.0f, 0.0f);
}

}  // namespace
