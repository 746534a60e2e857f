#pragma once
#include <string>

#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "world/Console.h"

// The texture sets, the texture manager and the mesh and animation archives of the game
// folder that is the working directory, opened as the game's start-up opens them, for the
// length of a scope. A drawing device must exist while textures are made.
class DemoGameData {
public:
    DemoGameData() {
        // The sets live for the whole process, as in the game: a later scope finds them made.
        for (int i = 0; i < textureSetCount; ++i)
            if (!textureSets[i].isInitialized())
                textureSets[i].initBy(".", i == 4 ? 80 : 40, textureSourceArchive, textureSetSizes[i][0],
                                      textureSetSizes[i][1], 0, 0);
        manager.initBy(&textureSets[0], &textureSets[1], &textureSets[2], &textureSets[3], &textureSets[4],
                       &textureSets[5]);
        textureManager = &manager;
        ShapeManager::openItemFile();
        SkeletonManager::openItemFile();
    }
    ~DemoGameData() {
        ShapeManager::closeItemFile();
        SkeletonManager::closeItemFile();
        textureManager = previous;
    }
    DemoGameData(const DemoGameData&) = delete;
    DemoGameData& operator=(const DemoGameData&) = delete;

    TextureManager manager;
    TextureManager* previous = textureManager;
};

// The stage file readers of the loading steps, in their order (a single-player play reads the
// actors too).
// The ground reader's answer.
inline int readStageFilesBy(Console& console, const char* name) {
    Stage& stage = console.stage;
    stage.resetPlayState();
    console.setStageNameBy(name);
    const std::string file = std::string(name) + ".bfd";
    const int ground = stage.loadGroundInfoFrom(file.c_str());
    stage.loadObjectInfoFrom(file.c_str(), 0);
    stage.loadPlayInfoFrom(file.c_str());
    stage.loadMissionInfoFrom(file.c_str());
    stage.loadActorInfoFrom(file.c_str());
    return ground;
}
