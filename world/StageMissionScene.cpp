/*
 * Plays one scene at a time for the stage. startSceneBy stores the name and play type,
 * processSceneBy opens the scene on its first step and then advances it, and renderSceneBy draws
 * it while sceneType is not 0.
 */
#include <cstdio>

#include "engine/FileHelpers.h"
#include "engine/SoundTable.h"
#include "world/Stage.h"

void Stage::stopScene() {
    sceneType = 0;
    isScenePausing = 0;
    isSceneOpen = 0;
    for (int32_t& v : sceneSpare) v = 0;
}

void Stage::startSceneBy(const char* path, int playType) {
    stopScene();
    std::snprintf(sceneName, sizeof sceneName, "%s", path ? path : "");
    sceneType = playType;
    isScenePausing = playType == 1 ? 1 : 0;
}

void Stage::processSceneBy(float frameTime) {
    if (sceneType == 0) return;
    if (!isSceneOpen) {
        scene.openBy(sceneName, "Scene");
        isSceneOpen = 1;
    }
    // A step result of 0 ends the scene here; isScenePausing and isSceneOpen keep their values
    // until stopScene.
    if (scene.stepBy(frameTime) == 0) sceneType = 0;
    if (sceneSoundName[0] && isPlainFileName(sceneSoundName)) {
        char path[kNameSize + 16];
        std::snprintf(path, sizeof path, "scenePath\\%s", sceneSoundName);
        playSoundFileBy(path, 100);
    }
}

void Stage::renderSceneBy(int x, int y, int width, int height) {
    if (sceneType != 0) scene.renderBy(x, y, width, height);
}
