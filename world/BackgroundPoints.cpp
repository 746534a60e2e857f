/*
 * Fills four independent tables of unit-scale points by index arithmetic and turns, with angles in
 * tenths of a degree.
 */
#include "world/BackgroundPoints.h"

#include "engine/MathFunction.h"

void BackgroundPoints::build() {
    constexpr float faceDistance = 0.57735026f;  // 1 / sqrt(3)
    constexpr float step = 0.19245009f;          // a third of that
    for (int f = 0; f < kBoxFaces; ++f)
        for (int r = 0; r < kBoxSide; ++r)
            for (int c = 0; c < kBoxSide; ++c) {
                // At r = 0, c = 6 this is (0.577, 0.577, 0.577), of length 1; face 1 turns by 0
                // and stays here.
                Vector3 p{faceDistance, float(3 - r) * step, float(c - 3) * step};
                if (f == 0)
                    p.rotateBy(0, 900);
                else if (f == 5)
                    p.rotateBy(0, -900);
                else
                    p.rotateBy(2, 900 - 900 * f);
                box[f][r][c] = p;
            }

    for (int r = 0; r < kSkySide; ++r)
        for (int c = 0; c < kSkySide; ++c) {
            Vector3 p = Vector3::unitY;
            p.rotateBy(1, (r - 3) * 200);
            p.rotateBy(0, (c - 3) * 200);
            // A single turn of 600 leaves height cos 60 = 0.5, which this brings to 0.
            p.y -= 0.5f;
            sky[r][c] = p;
        }

    for (int s = 0; s < kSides; ++s)
        for (int p = 0; p < kSidePoints; ++p) {
            // Neighbouring arcs share an end: s = 0, p = 3 and s = 1, p = 0 both give 600.
            const int a = 600 * s + 200 * p;
            side[s][p][0] = {angleSin(a), 1.0f, angleCos(a)};
            side[s][p][1] = {angleSin(a), 0.0f, angleCos(a)};
        }

    for (int r = 0; r < kFloorSide; ++r)
        for (int c = 0; c < kFloorSide; ++c) floor[r][c] = {float(c - 5) * 0.2f, 0.0f, float(r - 5) * 0.2f};
}
