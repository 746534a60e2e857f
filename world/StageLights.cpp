// The dynamic light of the actors and the stage light on the ground layers.
#include <algorithm>

#include "engine/ClassTags.h"
#include "world/ActorValues.h"
#include "world/Stage.h"

namespace {

// The sum is made as an int and capped before the cast: 200 plus 100 gives 255 and does not wrap
// to 44.
uint8_t addedChannel(uint8_t a, int b) { return static_cast<uint8_t>(std::min(255, a + b)); }

// A directional factor's colour at intensity i (0..256).
PackedColor litBy(const PackedColor& colour, int i) {
    // 256 stands for full strength, so 128 turns a red of 200 into 100 and 256 leaves it
    // unchanged.
    return PackedColor{static_cast<uint8_t>(std::min(255, i * colour.red / 256)),
                       static_cast<uint8_t>(std::min(255, i * colour.green / 256)),
                       static_cast<uint8_t>(std::min(255, i * colour.blue / 256)), 255};
}

void assignOrAdd(PackedColor& out, const PackedColor& lit, bool assign) {
    // The first factor overwrites whatever the buffer held; later ones add to it, channel by
    // channel.
    if (assign) {
        out = lit;
        return;
    }
    out.red = addedChannel(out.red, lit.red);
    out.green = addedChannel(out.green, lit.green);
    out.blue = addedChannel(out.blue, lit.blue);
    out.alpha = 255;
}

// A direction off the unit length (a damaged light) stays within the full intensity.
int intensityOf(float cosine) { return std::clamp(truncatedOf((1.0f - cosine) * 128.0f), 0, 256); }

}  // namespace

void Stage::processDynamicLights() {
    dynamicLightCount = 1;
    // The pool is rebuilt from nothing on each call, so lights of actors and effects that are gone
    // need no removal.
    dynamicLight.clear();
    // The pool holds 1024 factors: what comes after them is left out, the actors first in.
    for (int slot = 0; slot < actorPool.count && dynamicLight.firstFree < Light::kPoolSize; ++slot) {
        if (!actorPool.isUsed(slot)) continue;
        const Actor& a = actorPool[slot];
        // An actor with no glow passes 2500 where an effect passes its lightRadius; a glow of 1
        // doubles that.
        dynamicLight.addPointFactorBy(packedColorWhite, (a.glow + 1.0f) * 2500.0f, a.current.position);
    }
    for (int i = 0; i < effectPool.count && dynamicLight.firstFree < Light::kPoolSize; ++i) {
        const EffectInfo& e = effectPool[i];
        if (e.isUsed && e.lightRadius > 0.0f) dynamicLight.addPointFactorBy(packedColorWhite, e.lightRadius, e.position);
    }
}

void Stage::computeLayerLightBy(int index, PackedColor* colors, int assign, int firstRow, int firstColumn, int lastRow,
                                int lastColumn) {
    if (index < 0 || index >= kGroundLayerLimit || !colors) return;
    GroundLayer& layer = groundLayers[index];
    // The bounds are inclusive vertex indices, so a full layer runs from 0 to nz and from 0 to nx.
    // colors is indexed by the whole layer's vertex index even for a small rectangle and must
    // cover the entire grid.
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    lastRow = std::min(lastRow, layer.nz);
    lastColumn = std::min(lastColumn, layer.nx);

    if (layer.type == GROUND_LAYER_DECORATION) {
        // A decoration layer takes no stage light and is plain white, whatever assign says.
        for (int j = firstRow; j <= lastRow; ++j)
            for (int k = firstColumn; k <= lastColumn; ++k) colors[layer.vertexIndexOf(j, k)] = packedColorWhite;
        if (layer.skirt)
            for (PackedColor& c : layer.skirtColors) c = packedColorWhite;
        return;
    }

    const Vector3* normals = layer.normals();
    // The skirt has no normals of its own here. It is lit as if its normal pointed straight up, or
    // straight down on a ceiling, which reduces the dot product to direction.y times this sign.
    const float facing = layer.type == GROUND_LAYER_CEILING ? -1.0f : 1.0f;
    bool first = assign != 0;
    for (int f = 0; f < stageLight.count; ++f) {
        const LightFactor& factor = stageLight.factorPool[f];
        if (!factor.used) continue;
        // Ambient and point kinds do not light the ground.
        if (factor.kind == LIGHT_AMBIENT || factor.kind == LIGHT_POINT || factor.kind == LIGHT_POINT_FACING) continue;
        if (factor.kind != LIGHT_DIRECTIONAL)
            stageTag.errorTermination("light factor type(%d) not yet implemented-computeLayerLightBy()", factor.kind);
        for (int j = firstRow; j <= lastRow; ++j)
            for (int k = firstColumn; k <= lastColumn; ++k) {
                const int v = layer.vertexIndexOf(j, k);
                // Light falling straight against the normal has cosine -1 and gives 256, a grazing
                // one gives 128, and one from behind gives 0.
                assignOrAdd(colors[v], litBy(factor.color, intensityOf(dotProduct(normals[v], factor.direction))),
                            first);
            }
        if (layer.skirt) {
            // The skirt is coloured as a whole, even when the call covers just part of the grid.
            const PackedColor lit = litBy(factor.color, intensityOf(factor.direction.y * facing));
            for (PackedColor& c : layer.skirtColors) assignOrAdd(c, lit, first);
        }
        // Cleared after a complete pass, so the first directional factor assigns all its vertices;
        // skipped factors do not get here and leave the assignment to the next one.
        first = false;
    }
    // Without a directional factor an assigned layer is black, not what the heap held.
    if (first) {
        // When the caller asked to add and no factor applied, first is false and the colours stay
        // as they were.
        for (int j = firstRow; j <= lastRow; ++j)
            for (int k = firstColumn; k <= lastColumn; ++k) colors[layer.vertexIndexOf(j, k)] = packedColorBlack;
        if (layer.skirt)
            for (PackedColor& c : layer.skirtColors) c = packedColorBlack;
    }
}

void Stage::computeGroundLayerLightBy(int index) {
    if (index < 0 || index >= kGroundLayerLimit) return;
    GroundLayer& layer = groundLayers[index];
    computeLayerLightBy(index, layer.colors(), 1, 0, 0, layer.nz, layer.nx);
}
