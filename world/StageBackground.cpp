/*
 * Draws the surroundings that lie behind the world and feeds the ground layers to the view volume.
 * animateBackgroundBy advances the sky scroll and the floor frame, which renderBackground reads
 * when it draws box, sky, side band and floor straight through OpenGL, in that order, each with a
 * view matrix suited to how it follows the viewer. The ground takes another path:
 * initLayerRendering ties the shape parts to the layers' buffers once, and processRenderingBy then
 * renews the visible strips and skirts and submits both shapes. The parts must have been set up
 * before the first such call.
 */
#include <cstring>

#include "engine/GL.h"
#include "engine/Texture.h"
#include "engine/ViewVolume.h"
#include "world/Stage.h"

using namespace qgl;

namespace {

// The id selects a texture set, and its remainder the place within that set. When no set is found,
// the texture bound before stays bound.
void bindTextureBy(int textureId) {
    if (Texture* set = ViewVolume::textureSetOf(textureId)) set->bind(textureId % textureObjectCapacity);
}

// What the box, the sky and the side band draw with: no depth, both sides, textured white.
void beginFlatBackground() {
    // With the depth test off OpenGL writes no depth either, so these surfaces cannot hide the
    // world, however near their scaled points lie. Among themselves only the drawing order counts.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void endFlatBackground() {
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
}

void vertexBy(const Vector3& p, float scale) { glVertex3f(p.x * scale, p.y * scale, p.z * scale); }

}  // namespace

void Stage::animateBackgroundBy(float t) {
    if (sceneType != 0 && isScenePausing == 1) return;
    // At 0.025 per second a scroll wraps after 40 seconds. Taking off 1 moves a repeating picture
    // by one whole width, and the inner layer, which uses twice the value, by two, so the wrap
    // does not show.
    skyScrollU += 0.025f * t;
    if (skyScrollU >= 1.0f) skyScrollU -= 1.0f;
    skyScrollV += 0.025f * t;
    if (skyScrollV >= 1.0f) skyScrollV -= 1.0f;
    if (floorType == FLOOR_ANIMATED) {
        // Fifteen frames a second, at most one step per call, with the remainder kept. With t =
        // 0.05 the time goes to 0.75, then to 1.5, which steps the frame and leaves 0.5.
        floorFrameTime += 15.0f * t;
        if (floorFrameTime >= 1.0f) {
            floorFrame = (floorFrame + 1) % kFloorFrameCount;
            floorFrameTime -= 1.0f;
        }
    }
}

void Stage::renderBackground(float far) {
    const Vector3& dir = cameraDirection;
    const Vector3& up = cameraUp;
    Matrix4 kept;
    // The caller's modelview matrix is kept here and loaded again at the end, because each part
    // below replaces it.
    glGetFloatv(GL_MODELVIEW_MATRIX, kept.m);

    // The box and the sky turn with the view around the viewer but never move.
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.0, dir.x, dir.y, dir.z, up.x, up.y, up.z);
    if (sphereType != SPHERE_NONE) {
        beginFlatBackground();
        const bool withoutFloor = sphereType == SPHERE_BOX;
        const int faces = withoutFloor ? 5 : 6;
        const int strips = withoutFloor ? 2 : 6;
        for (int f = 0; f < faces; ++f) {
            bindTextureBy(sphereTextureId[f]);
            // Without a floor the walls' upper third carries the whole upper half of their picture.
            const float rows = withoutFloor && f >= 1 && f <= 4 ? 3.0f : 6.0f;
            for (int s = 0; s < strips; ++s) {
                // Strip s spans v from s / rows to (s + 1) / rows. For a wall of SPHERE_BOX that
                // is 0.01 to 1/3 and 1/3 to 2/3; with 6 rows the six strips run from 0.01 to 1.
                // The 0.01 here and on u keeps filtering from blending in the opposite edge of the
                // picture.
                const float v0 = float(s) / rows + (s == 0 ? 0.01f : 0.0f);
                const float v1 = float(s + 1) / rows;
                glBegin(GL_TRIANGLE_STRIP);
                for (int c = 0; c < BackgroundPoints::kBoxSide; ++c) {
                    float u = float(c) / 6.0f;
                    if (c == 0) u += 0.01f;
                    if (c == 6) u -= 0.01f;
                    glTexCoord2f(u, v0);
                    vertexBy(backgroundPoints.box[f][s][c], 10000.0f);
                    glTexCoord2f(u, v1);
                    vertexBy(backgroundPoints.box[f][s + 1][c], 10000.0f);
                }
                glEnd();
            }
        }
        endFlatBackground();
    }
    if (skyType != SKY_NONE) {
        beginFlatBackground();
        // The inner layer lies in front of the outer one and drifts twice as fast.
        const int layers = skyType == SKY_OUTER_AND_INNER ? 2 : 1;
        // The outer layer has to be drawn first: without depth testing the smaller scale alone
        // would not put the inner one in front.
        for (int layer = 0; layer < layers; ++layer) {
            bindTextureBy(layer == 0 ? skyOuterTextureId : skyInnerTextureId);
            const float scale = layer == 0 ? 10000.0f : 9000.0f;
            const float du = layer == 0 ? skyScrollU : 2.0f * skyScrollU;
            const float dv = layer == 0 ? skyScrollV : 2.0f * skyScrollV;
            for (int r = 0; r + 1 < BackgroundPoints::kSkySide; ++r) {
                glBegin(GL_TRIANGLE_STRIP);
                for (int c = 0; c < BackgroundPoints::kSkySide; ++c) {
                    // Whole numbers at the grid points repeat the picture once per cell, and the
                    // scroll shifts all cells alike.
                    glTexCoord2f(float(c) + du, float(r) + dv);
                    vertexBy(backgroundPoints.sky[r][c], scale);
                    glTexCoord2f(float(c) + du, float(r + 1) + dv);
                    vertexBy(backgroundPoints.sky[r + 1][c], scale);
                }
                glEnd();
            }
        }
        endFlatBackground();
    }

    // The side band keeps the viewer's height in scale.
    const double k = 10000.0 / double(far);
    glLoadIdentity();
    gluLookAt(0.0, k * cameraEye.y, 0.0, k * dir.x, k * cameraEye.y + k * dir.y, k * dir.z, k * up.x, k * up.y,
              k * up.z);
    if (sideType != SIDE_NONE) {
        beginFlatBackground();
        const float top = sideType == SIDE_LOW ? 2094.3953f : 4188.7905f;
        for (int s = 0; s < BackgroundPoints::kSides; ++s) {
            bindTextureBy(sideTextureId[s]);
            glBegin(GL_TRIANGLE_STRIP);
            for (int p = 0; p < BackgroundPoints::kSidePoints; ++p) {
                // Only x and z of the stored point are used; the heights are top and 0, so the
                // band stands on height 0.
                const Vector3& point = backgroundPoints.side[s][p][0];
                glTexCoord2f(float(p) / 3.0f, 0.0f);
                glVertex3f(8000.0f * point.x, top, 8000.0f * point.z);
                glTexCoord2f(float(p) / 3.0f, 1.0f);
                glVertex3f(8000.0f * point.x, 0.0f, 8000.0f * point.z);
            }
            glEnd();
        }
        endFlatBackground();
    }

    // The floor square moves with the viewer; its pattern stays fixed to the world.
    glLoadIdentity();
    // The eye keeps its real height but stays at x = z = 0, since the floor points are relative to
    // the viewer.
    gluLookAt(0.0, cameraEye.y, 0.0, dir.x, cameraEye.y + dir.y, dir.z, up.x, up.y, up.z);
    if (floorType != FLOOR_NONE) {
        // Fog is set for the floor whether or not the stage fogs the world.
        setFogBy(fogColor, fogDensity, fogStart, fogEnd);
        glEnable(GL_FOG);
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        bindTextureBy(floorTextureId[floorType == FLOOR_ANIMATED ? floorFrame : 0]);
        for (int r = 0; r + 1 < BackgroundPoints::kFloorSide; ++r) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int c = 0; c < BackgroundPoints::kFloorSide; ++c)
                for (int row : {r, r + 1}) {
                    const Vector3 p = backgroundPoints.floor[row][c] * far;
                    // Adding the eye's position gives world coordinates, one picture to 10000
                    // units. A point at 5000 seen from 15000 gets 2.0, and keeps it when the
                    // viewer moves and the point becomes 4000 seen from 16000.
                    glTexCoord2f((p.x + cameraEye.x) * 0.0001f, (p.z + cameraEye.z) * 0.0001f);
                    glVertex3f(p.x, p.y, p.z);
                }
            glEnd();
        }
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_FOG);
    }
    glLoadMatrixf(kept.m);
}

void Stage::initLayerRendering() {
    groundShape.parts = groundShapeParts;
    skirtShape.parts = skirtShapeParts;
    groundShape.partCount = groundLayerCount;
    skirtShape.partCount = groundLayerCount;
    int groundVertices = 0, skirtVertices = 0;
    for (int i = 0; i < groundLayerCount; ++i) {
        GroundLayer& layer = groundLayers[i];
        // Ground and skirt of a layer share these flags, so both are culled and lit alike.
        const int32_t flags = layer.type == GROUND_LAYER_CEILING      ? SHAPE_PART_CULL_FRONT
                              : layer.type == GROUND_LAYER_DECORATION ? SHAPE_PART_UNLIT | SHAPE_PART_TWO_SIDED
                                                                      : 0;
        ShapePart& ground = groundShapeParts[i];
        // Clears the fields that are not set below, so it has to come before the assignments.
        std::memset(&ground, 0, sizeof ground);
        ground.flags = flags;
        ground.textureId = layer.textureId;
        // Running sum over the layers: with 100 and 50 vertices the parts start at 0 and 100, and
        // the shape's total is 150.
        ground.firstVertex = groundVertices;
        ground.vertexCount = layer.vertexCount();
        // Offsets count from the part itself, so a part copied or moved to another address would
        // no longer reach the layer's data.
        ground.positionsOffset = relativeOffset(&ground, layer.vertices());
        ground.colorsOffset = relativeOffset(&ground, layer.colors());
        ground.texCoordsOffset = relativeOffset(&ground, layer.texCoords());
        // Nothing is drawn until processRenderingBy sets the count. The groups offset is not
        // renewed there, so it must be right from here on.
        ground.groupCount = 0;
        ground.groupsOffset = relativeOffset(&ground, layer.primitiveBuffer());
        groundVertices += ground.vertexCount;

        layer.prepareSkirt();
        ShapePart& skirt = skirtShapeParts[i];
        std::memset(&skirt, 0, sizeof skirt);
        skirt.flags = flags;
        skirt.textureId = layer.textureId;
        skirt.firstVertex = skirtVertices;
        skirt.vertexCount = GroundLayer::kSkirtPointCount;
        skirt.positionsOffset = relativeOffset(&skirt, layer.skirtPositions);
        skirt.colorsOffset = relativeOffset(&skirt, layer.skirtColors);
        skirt.texCoordsOffset = relativeOffset(&skirt, layer.skirtTexCoords);
        // A layer without a skirt still takes up its part and vertex range, which keeps one index
        // i valid for layer, ground and skirt.
        skirt.groupCount = layer.skirt == 1 ? GroundLayer::kSkirtFanCount : 0;
        skirt.groupsOffset = relativeOffset(&skirt, layer.skirtGroups);
        skirtVertices += skirt.vertexCount;
    }
    groundShape.vertexCount = groundVertices;
    skirtShape.vertexCount = skirtVertices;
}

void Stage::processRenderingBy(ViewVolume& viewVolume, float far) {
    const float range = viewRange;
    for (int i = 0; i < groundLayerCount; ++i) {
        GroundLayer& layer = groundLayers[i];
        ShapePart& ground = groundShapeParts[i];
        int c0, c1, r0, r1;
        layer.getVisibleCellsBy(cameraEye.x, cameraEye.z, range, c0, c1, r0, r1);
        // Taken anew on every call, so the part follows whichever buffer colors() returns;
        // positions and texture coordinates keep the offsets from the set-up.
        ground.colorsOffset = relativeOffset(&ground, layer.colors());
        layer.buildStripsBy(c0, c1, r0, r1);
        // Read after buildStripsBy, which works on the cell range found above; an earlier read
        // could give the previous frame's count.
        ground.groupCount = layer.groupCount;
        ShapePart& skirt = skirtShapeParts[i];
        // Tested on every call, so switching a layer's skirt on or off takes effect here without a
        // new set-up.
        if (layer.skirt == 1) {
            skirt.groupCount = GroundLayer::kSkirtFanCount;
            layer.placeSkirtBy(cameraEye.x, cameraEye.z, range, far);
        } else {
            skirt.groupCount = 0;
        }
    }
    // Submitted after the loop, when all parts hold this frame's counts and offsets.
    viewVolume.addShapeBy(skirtShape, nullptr, nullptr, nullptr, nullptr, 0, -1, nullptr);
    viewVolume.addShapeBy(groundShape, nullptr, nullptr, nullptr, nullptr, 0, -1, nullptr);
}
