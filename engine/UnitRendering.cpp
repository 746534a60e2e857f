// A unit's kept colours and its queueing into the render queue.
#include <algorithm>

#include "engine/Light.h"
#include "engine/Shape.h"
#include "engine/Unit.h"
#include "engine/ViewVolume.h"

void Unit::computeShadingBy(const Light* light, const PackedColor* tint) {
    for (int i = 0; i < partCount; ++i) {
        UnitPart& part = parts[i];
        if (!part.shape || !part.colors) continue;
        const Shape& shape = *part.shape;
        // The inverse leads back into the part's own space, where the light is applied to its
        // vertices. A matrix that can't be inverted is replaced by identity, so the colours are
        // still written.
        Matrix4 inverse;
        if (!invertMatrixBy(inverse, part.matrix)) inverse = Matrix4::identity;
        if (light) {
            Shape::getShadingColorBufferBy(part.colors, 1, shape, *light, &inverse);
            if (tint) Shape::applyColorBy(part.colors, 0, shape, *tint);
        } else if (tint) {
            Shape::applyColorBy(part.colors, 1, shape, *tint);
        } else {
            // The lower bound of 0 keeps a negative count from giving std::fill a reversed range.
            std::fill(part.colors, part.colors + std::max(shape.vertexCount, 0), packedColorClear);
        }
    }
}

int Unit::renderBy(ViewVolume& volume, const Light* light, const PackedColor* tint, int clip, int textureOverride,
                   const Matrix4* extra) {
    if (!poses || poseCount <= 0 || !parts || partCount <= 0 || !currentSkeleton()) return 0;
    if (keepsColours) {
        // Kept colours are refreshed only when something asks for it: a tint, no light at all,
        // or a light that has changed.
        if (tint)
            computeShadingBy(light, tint);
        else if (!light)
            computeShadingBy(nullptr, nullptr);
        else if (light->changed == 1)
            computeShadingBy(light, nullptr);
    }
    for (int i = 0; i < partCount; ++i) {
        const UnitPart& part = parts[i];
        if (!part.shape) continue;
        // Kept colours already contain the light and tint, so both are passed as null; otherwise
        // they go along with the element. The queue holds pointers, so the part matrices and
        // colours must stay in place until it has been drawn.
        if (keepsColours)
            volume.addShapeBy(*part.shape, part.colors, &part.matrix, nullptr, nullptr, clip, textureOverride, extra);
        else
            volume.addShapeBy(*part.shape, nullptr, &part.matrix, light, tint, clip, textureOverride, extra);
    }
    return 1;
}
