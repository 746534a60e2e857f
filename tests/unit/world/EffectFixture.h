#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/MathFunction.h"
#include "engine/ViewVolume.h"
#include "tests/unit/world/WorldTestSupport.h"
#include "world/Stage.h"

// A Console's Stage with its effect and projectile pools empty, the camera at the origin with
// a wide view range, the common textures numbered 100 + i, and the Console's render queue set
// so that every point it is given is in view and its eye positions are the world positions.
class EffectWorld : public ConsoleWorld {
protected:
    static void SetUpTestSuite() {
        TempDir dir;
        ScopedChdir cd(dir.path());
        initMathFunction();
    }

    void SetUp() override {
        ConsoleWorld::SetUp();
        make();
        Stage& s = stage();
        s.clearEffects();
        s.viewRange = 1.0e6f;
        s.cameraEye = Vector3::zero;
        s.cameraDirection = {0.0f, 0.0f, -1.0f};
        s.cameraActorIndex = -1;
        for (int i = 0; i < Stage::kCommonTextureCount; ++i) s.commonTextureId[i] = 100 + i;
        Matrix4 projection{};
        projection[0] = projection[5] = 1.0e-7f;
        projection[14] = 0.5f;  // every depth lies between the near and the far plane
        projection[15] = 1.0f;
        queue().setMatricesBy(&projection, &Matrix4::identity);
        queue().clear();
        randomCounter = 0;
    }

    Stage& stage() { return console->stage; }
    ViewVolume& queue() { return console->viewVolume; }
    EffectInfo& effect(int i) { return stage().effectPool[i]; }

    static EffectSpawnInfo request(int type, const Vector3& position = Vector3::zero,
                                   const Vector3& target = Vector3::zero, float size = 0.0f, int param = 0) {
        EffectSpawnInfo r{};
        r.type = type;
        r.param = param;
        r.position = position;
        r.target = target;
        r.size = size;
        return r;
    }

    // One update and one drawing of every effect, as a battle frame runs them.
    void frame(float dt) {
        queue().clear();
        stage().processEffects(dt);
        stage().renderEffects(queue());
    }

    std::vector<RenderQuadInfo> quads() {
        return std::vector<RenderQuadInfo>(queue().quads, queue().quads + queue().quadCount);
    }
    std::vector<int> liveEffectTypes() {
        std::vector<int> types;
        for (int i = 0; i < stage().effectPool.count; ++i)
            if (effect(i).isUsed) types.push_back(effect(i).type);
        return types;
    }
};

// What a billboard's record tells: its centre (with the depth offset in z) and half size.
struct Billboard {
    Vector3 centre;
    float half;
};
inline Billboard billboardOf(const RenderQuadInfo& q) {
    const Vector3& a = q.eyePositions[0];
    const Vector3& b = q.eyePositions[2];
    return {{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, a.z}, (b.x - a.x) * 0.5f};
}
