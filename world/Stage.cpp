/*
 * Brings a Stage to its starting state and holds the small setters for folders, stage name, game
 * type, dynamic light and status line. initBy stores the folders first because the texture names
 * and the mesh and animation managers are built from those fields. It then sets up collision,
 * lights, world limits and managers, and ends by resetting game type, players and play state.
 * Names are copied into fixed buffers in the Stage.
 */
#include "world/Stage.h"

#include <cstdio>
#include <cstring>

#include "engine/ClassTags.h"
#include "engine/FileHelpers.h"
#include "engine/GL.h"
#include "engine/PackedColor.h"
#include "engine/TextureManager.h"
#include "world/GameText.h"

namespace {
void copyName(char (&out)[Stage::kNameSize], const char* name) {
    // A null name becomes an empty string, and one longer than 255 characters is cut to fit with
    // its NUL.
    std::snprintf(out, sizeof out, "%s", name ? name : "");
}

int textureIdOf(const char* name, int flags) {
    // Without a texture manager the id is -1, so set-up can go on without textures.
    return textureManager ? textureManager->getIdBy(name, flags, 0, 0, 0, 0, 0, 0) : -1;
}
}  // namespace

Stage::Stage() { isInitialised = 0; }

Stage::~Stage() = default;

void Stage::setFoldersBy(const char* stage, const char* map, const char* texture, const char* shape,
                         const char* skeleton, const char* actor, const char* bullet, const char* effect,
                         const char* scene) {
    copyName(stageFolder, stage);
    copyName(mapFolder, map);
    copyName(textureFolder, texture);
    copyName(shapeFolder, shape);
    copyName(skeletonFolder, skeleton);
    copyName(actorFolder, actor);
    copyName(bulletFolder, bullet);
    copyName(effectFolder, effect);
    copyName(sceneFolder, scene);
}

void Stage::initBy(const char* stage, const char* map, const char* texture, const char* shape,
                   const char* skeleton, const char* actor, const char* bullet, const char* effect,
                   const char* scene) {
    setFoldersBy(stage, map, texture, shape, skeleton, actor, bullet, effect, scene);
    collisionVolume.initBy(kCollisionPlanes, kCollisionNodes, kCollisionUnits, kCollisionBlocks, kCollisionCells,
                           collisionVolumeMemory, kCollisionDataSize);

    for (int i = 0; i < kCommonTextureCount; ++i) {
        char name[kNameSize + 8];
        // Names run from 00 to 09 under the texture folder; the 8 extra bytes leave room for the
        // separator, the digits and the NUL.
        std::snprintf(name, sizeof name, "%s\\%02d", textureFolder, i);
        commonTextureId[i] = textureIdOf(name, i >= 8 ? 1 : 0);
    }

    stageLight.clear();
    stageLight.addAmbientFactorBy(PackedColor{255, 255, 255, 255});
    clearDynamicLight();
    actorLight.clear();
    actorLight.addAmbientFactorBy(PackedColor{64, 64, 64, 255});
    actorLight.addDirectionalFactorBy(PackedColor{255, 255, 255, 255}, Vector3{-1.0f, -1.0f, -1.0f});

    areaMin = {-100000.0f, -100000.0f, -100000.0f};
    areaMax = {100000.0f, 100000.0f, 100000.0f};
    moveAreaMin = areaMin;
    moveAreaMax = areaMax;
    groundAreaFactor = 1.0f;
    groundLayerCount = 0;
    layerDataHeap.clear();
    // The shapes point into arrays held by this Stage, so the Stage must stay at its address while
    // they are in use.
    groundShape.parts = groundShapeParts;
    skirtShape.parts = skirtShapeParts;
    backgroundPoints.build();

    objectShapeManager.initBy(shapeFolder, 400, SHAPE_SOURCE_ARCHIVE, 939200, nullptr, 0);
    objectSkeletonManager.initBy(skeletonFolder, 100, SKELETON_SOURCE_ARCHIVE, 28800, nullptr, 0);
    objectTypeCount = 0;

    // Each player set-up's part meshes and animations: head, chest, arm, leg, booster.
    static constexpr int kPartShapes[5] = {8, 8, 16, 16, 20};
    // Each pool is 3848 per mesh (30784 / 8, 61568 / 16, 76960 / 20), so a changed mesh count
    // needs its pool changed in step.
    static constexpr int kPartShapePools[5] = {30784, 30784, 61568, 61568, 76960};
    static constexpr int kPartSkeletonPools[5] = {1776, 1776, 3776, 3776, 3776};
    for (ActorType& t : actorType)
        for (int part = 0; part < 5; ++part) {
            t.partShapeManager[part].initBy(shapeFolder, kPartShapes[part], SHAPE_SOURCE_ARCHIVE,
                                            kPartShapePools[part], nullptr, 0);
            t.partSkeletonManager[part].initBy(skeletonFolder, 2, SKELETON_SOURCE_ARCHIVE, kPartSkeletonPools[part],
                                               nullptr, 0);
        }

    itemShapeManager.initBy(shapeFolder, 600, SHAPE_SOURCE_ARCHIVE, 2908800, nullptr, 0);
    itemSkeletonManager.initBy(skeletonFolder, 100, SKELETON_SOURCE_ARCHIVE, 88800, nullptr, 0);
    loadEffectShapes();

    // These paths are written out in full and do not follow textureFolder.
    static constexpr const char* kOverlayTextures[3] = {"Texture\\Item_damagemap_ani0", "Texture\\Item_booster_ani0",
                                                        "Texture\\Item_shield_ani0"};
    for (int i = 0; i < 3; ++i) overlayTextureId[i] = textureIdOf(kOverlayTextures[i], 0);
    cloakSurface = Matrix4::identity;
    overlaySurface = Matrix4::identity;
    // Elements 0, 5 and 10 are the diagonal, so this matrix scales all three axes by 1.1.
    overlaySurface[0] = overlaySurface[5] = overlaySurface[10] = 1.1f;

    // Needs a current GL context, so initBy cannot run before the window's context exists.
    qgl::glGenTextures(1, &emblemTextureName);
    std::memset(emblemTexturePixels, 0, sizeof emblemTexturePixels);

    setGameTypeBy(0);
    resetPlayers();
    resetPlayState();
    // Set last, so the flag stays 0 until every step above has finished.
    isInitialised = 1;
}

void Stage::setStageNameBy(const char* name) {
    copyName(stageName, name);
    toUpperPath(stageName);
}

void Stage::setGameTypeBy(int type) {
    gameType = type;
    // All flags are cleared before the type is applied, so a change of type keeps nothing from the
    // previous one.
    isTeamGame = isSuddenDeath = isShotgunArena = isIonCannonArena = 0;
    isRocketArena = isGladiator = isKingOfTheHill = isPlatoon = 0;
    // Odd types up to 11 are the team forms of the even ones: 4 is the shotgun arena alone, 5 the
    // same with teams. Type 13 sets its team flag in its own case.
    if (type >= 1 && type <= 11 && type % 2 == 1) isTeamGame = 1;
    switch (type) {
    case 2:
    case 3: isSuddenDeath = 1; break;
    case 4:
    case 5: isShotgunArena = 1; break;
    case 6:
    case 7: isIonCannonArena = 1; break;
    case 8:
    case 9: isRocketArena = 1; break;
    case 10:
    case 11: isGladiator = 1; break;
    case 12: isKingOfTheHill = 1; break;
    case 13:
        isTeamGame = 1;
        isPlatoon = 1;
        break;
    default: break;
    }
    // Every mech of an arena type carries its items from here on: a component database
    // without them ends the game now, naming it, not when the first player is set up.
    checkForcedLoadoutBy("setGameTypeBy");
}

void Stage::clearDynamicLight() {
    dynamicLightCount = 0;
    dynamicLight.clear();
}

void Stage::setStatusLineBy(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatTextBy(statusLine, sizeof statusLine, format, args);
    va_end(args);
}
