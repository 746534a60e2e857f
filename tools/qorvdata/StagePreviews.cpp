// The preview picture of every map, "stage/NAME/NAME", which the stage select and the lobbies
// show beside a map's name: a small landscape of its own colours under the map's name.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ArtCanvas.h"
#include "DemoTextures.h"
#include "MapInfoWriter.h"
#include "Registry.h"

namespace qorvdata {
namespace {

constexpr int kPreviewSize = 128;

uint32_t seedOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

float unit(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
}

ArtCanvas preview(ArtFont& font, const std::string& name, int index) {
    uint32_t s = seedOf(name);
    const float hue = static_cast<float>(index) * 0.41f;
    const ArtColor ground{0.35f + 0.3f * std::cos(hue), 0.35f + 0.3f * std::cos(hue - 2.1f),
                          0.35f + 0.3f * std::cos(hue + 2.1f), 1};
    const ArtColor sky{0.1f + 0.2f * unit(s), 0.2f + 0.2f * unit(s), 0.45f + 0.3f * unit(s), 1};
    ArtCanvas c(kPreviewSize, kPreviewSize, sky);
    c.verticalGradient(sky, mixColor(sky, {1, 1, 1, 1}, 0.4f));
    // Three ridges, each nearer one darker and lower.
    for (int layer = 0; layer < 3; ++layer) {
        const float base = 60.0f + 18.0f * static_cast<float>(layer);
        const float amplitude = 6.0f + 10.0f * unit(s);
        const float phase = 6.28f * unit(s), wave = 0.03f + 0.05f * unit(s);
        std::vector<float> ridge = {0, static_cast<float>(kPreviewSize)};
        for (int x = 0; x <= kPreviewSize; x += 4)
            ridge.insert(ridge.end(), {static_cast<float>(x),
                                       base + amplitude * std::sin(phase + wave * static_cast<float>(x))});
        ridge.insert(ridge.end(), {static_cast<float>(kPreviewSize), static_cast<float>(kPreviewSize)});
        c.polygon(ridge, mixColor(ground, {0, 0, 0, 1}, 0.25f * static_cast<float>(layer)));
    }
    c.fillRect(0, 104, kPreviewSize, kPreviewSize, {0, 0, 0, 0.55f});
    font.draw(c, name, 14, kPreviewSize / 2.0f, 121, {1, 1, 1, 1});
    c.line(1, 1, kPreviewSize - 1, 1, 1, {1, 1, 1, 0.5f});
    c.line(1, kPreviewSize - 1, kPreviewSize - 1, kPreviewSize - 1, 1, {1, 1, 1, 0.5f});
    c.grain(0.03f, s);
    return c;
}

bool stagePreviewsStep(const GameContext& context) {
    std::string text, error;
    std::vector<MapInfoSource> maps;
    if (!readFile(context.contentDir + "/tables/maps.txt", text) || !readMapInfoSource(text, maps, error)) {
        std::fprintf(stderr, "qorvdata: stage previews: %s\n", error.empty() ? "cannot read the map table" : error.c_str());
        return false;
    }
    ArtFont font;
    if (!font.ok()) {
        std::fprintf(stderr, "qorvdata: stage previews: %s\n", font.error().c_str());
        return false;
    }
    for (size_t i = 0; i < maps.size(); ++i) {
        const std::string name = "stage/" + maps[i].name + "/" + maps[i].name;
        if (hasDemoTexture(name)) continue;
        const ArtCanvas picture = preview(font, maps[i].name, static_cast<int>(i));
        DemoTexture t;
        t.name = name;
        t.width = t.height = kPreviewSize;
        t.rgba = picture.rgba();
        if (!addDemoTexture(std::move(t), error)) {
            std::fprintf(stderr, "qorvdata: stage previews: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

// After the stages, which may bring their own.
QORVDATA_REGISTER(GameStep{810, "stage previews", stagePreviewsStep});

}  // namespace qorvdata
