#pragma once
#include <cstdint>

// A scripted scene of the mission. This game plays no scene scripts: a scene opens to nothing,
// draws nothing and ends at its first step.
class Scene {
public:
    Scene() = default;
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void openBy(const char* scriptName, const char* folderName);
    // 0 once the scene has ended.
    int stepBy(float frameTime);
    void renderBy(int x, int y, int width, int height);
};
