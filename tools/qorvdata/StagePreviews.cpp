// The preview picture of every map, "stage/NAME/NAME", which the stage select and the lobbies
// show beside a map's name: a small landscape of its own colours under the map's name. A stage
// made from a recipe (stages/NAME/stage.txt) lends it its sky and soil colours and, by its
// land form, the height of its ridges.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ArtCanvas.h"
#include "DemoTextures.h"
#include "MapInfoWriter.h"
#include "Registry.h"

namespace qorvdata {
namespace {

// Paints a small landscape for each map of the map table that has no preview texture yet and adds
// it to the demo textures. Colours and ridge height come from the map's recipe where it gives
// them, otherwise from the map's place in the table and a hash of its name. Nothing depends on
// time or on a shared random state, so the same name, index and recipe give the same picture. A
// table, font or texture that fails stops the step, while a missing recipe does not.
constexpr int kPreviewSize = 128;

// The 32-bit FNV-1a hash. Reading the bytes as unsigned char keeps those above 127 from being
// sign-extended, which would change the seed between platforms.
uint32_t seedOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

// Advances s and returns a number from 0 up to but not including 1. The upper 24 bits are used
// because the low bits of such a generator repeat quickly, and 24 bits fit a float exactly.
float unit(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
}

// What a recipe tells of its look; have is false without a recipe.
struct RecipeLook {
    bool have = false;
    ArtColor zenith{}, horizon{}, ground{};
    float relief = 1;  // ridge height factor
};

// Lines with other words are passed over, and a sky or soil line with too few numbers is ignored.
// If a word comes twice, the later good line wins.
RecipeLook recipeLookOf(const std::string& path) {
    RecipeLook look;
    std::string text;
    if (!readFile(path, text)) return look;
    std::istringstream in(text);
    bool sky = false, soil = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        float v[6] = {};
        if (word == "sky" && (words >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5])) {
            look.zenith = {v[0] / 255, v[1] / 255, v[2] / 255, 1};
            look.horizon = {v[3] / 255, v[4] / 255, v[5] / 255, 1};
            sky = true;
        } else if (word == "soil") {
            std::string pattern;
            if (words >> pattern >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]) {
                // The mean of the soil's two colours, scaled to 0 to 1: channels of 100 and 155
                // give 255 / 510 = 0.5.
                look.ground = {(v[0] + v[3]) / 510, (v[1] + v[4]) / 510, (v[2] + v[5]) / 510, 1};
                soil = true;
            }
        } else if (word == "land") {
            std::string kind;
            words >> kind;
            // Any other kind, even a missing one, counts as steep land. The factor applies even if
            // have ends up false.
            look.relief = kind == "flat" ? 0.2f : kind == "hills" || kind == "dunes" ? 1.0f : 2.0f;
        }
    }
    // Both lines are needed, so that recipe colours are never mixed with made-up ones.
    look.have = sky && soil;
    return look;
}

ArtCanvas preview(ArtFont& font, const std::string& name, int index, const RecipeLook& look) {
    uint32_t s = seedOf(name);
    const float hue = static_cast<float>(index) * 0.41f;
    // Three cosines about a third of a circle apart, each channel staying between 0.05 and 0.65.
    // Index 0 gives roughly 0.65, 0.20, 0.20, a dull red.
    ArtColor ground{0.35f + 0.3f * std::cos(hue), 0.35f + 0.3f * std::cos(hue - 2.1f),
                    0.35f + 0.3f * std::cos(hue + 2.1f), 1};
    // The braces fix the order of the three draws from left to right. They are made even when a
    // recipe replaces the colour, so the ridges below keep their shape either way.
    ArtColor sky{0.1f + 0.2f * unit(s), 0.2f + 0.2f * unit(s), 0.45f + 0.3f * unit(s), 1};
    ArtColor horizon = mixColor(sky, {1, 1, 1, 1}, 0.4f);
    if (look.have) ground = look.ground, sky = look.zenith, horizon = look.horizon;
    ArtCanvas c(kPreviewSize, kPreviewSize, sky);
    c.verticalGradient(sky, horizon);
    // Three ridges, each nearer one darker and lower.
    for (int layer = 0; layer < 3; ++layer) {
        const float base = 60.0f + 18.0f * static_cast<float>(layer);
        // 6 to 16 pixels before the factor: flat land gets about 1 to 3, steep land 12 to 32.
        const float amplitude = (6.0f + 10.0f * unit(s)) * look.relief;
        const float phase = 6.28f * unit(s), wave = 0.03f + 0.05f * unit(s);
        // The outline is a flat list of x, y pairs from the lower left corner along the wave to
        // the lower right one, so the polygon fills all below the ridge.
        std::vector<float> ridge = {0, static_cast<float>(kPreviewSize)};
        for (int x = 0; x <= kPreviewSize; x += 4)
            ridge.insert(ridge.end(), {static_cast<float>(x),
                                       base + amplitude * std::sin(phase + wave * static_cast<float>(x))});
        ridge.insert(ridge.end(), {static_cast<float>(kPreviewSize), static_cast<float>(kPreviewSize)});
        c.polygon(ridge, mixColor(ground, {0, 0, 0, 1}, 0.25f * static_cast<float>(layer)));
    }
    // Darkens the foot of the picture after the ridges and before the name, so that white letters
    // stand out on any ground colour.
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
        // A skipped map still counts in i, so the made-up colours of the others do not shift.
        if (hasDemoTexture(name)) continue;
        const RecipeLook look = recipeLookOf(context.contentDir + "/stages/" + maps[i].name + "/stage.txt");
        const ArtCanvas picture = preview(font, maps[i].name, static_cast<int>(i), look);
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
