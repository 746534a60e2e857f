// Per-vertex lighting and tinting of mesh parts, on bytes and integers.
#include <algorithm>
#include <cstdint>

#include "engine/ClassTag.h"
#include "engine/Light.h"
#include "engine/Matrix4.h"
#include "engine/Shape.h"

namespace {

// Truncates toward zero into lo .. hi; NaN gives lo. Results past hi saturate the same way
// once limited to 255, so the clamp only keeps the integer arithmetic defined.
int64_t truncatedBy(float x, int64_t lo, int64_t hi) {
    // The negated test is what catches NaN: comparisons with NaN are false, so x <= lo would let
    // it through to the cast, which is undefined for it.
    if (!(x > static_cast<float>(lo))) return lo;
    if (x >= static_cast<float>(hi)) return hi;
    return static_cast<int64_t>(x);
}

// With base and light components of 1, 2^25 / 65536 is 512, already past 255, so a larger factor
// would give the same byte. At 255 * 255 * 2^25, about 2.2e12, the product still fits in 64 bits.
constexpr int64_t kFactorLimit = int64_t{1} << 25;

// Has no lower limit: a negative value would wrap, so callers must pass sums and products of
// non-negative numbers.
uint8_t limited(int64_t v) { return static_cast<uint8_t>(std::min<int64_t>(v, 255)); }

void fill(PackedColor* dst, int n, PackedColor c) { std::fill(dst, dst + n, c); }

// Sets (replace) or adds one value per colour component, as value(base, factor) gives it.
template <typename Value>
void shadeVertex(PackedColor& dst, const PackedColor& base, const PackedColor& f, bool replace, Value value) {
    // Components are widened to 64 bits before value multiplies them. Replacing makes the vertex
    // opaque, while adding leaves its alpha as it was.
    int64_t r = value(base.red, f.red), g = value(base.green, f.green), b = value(base.blue, f.blue);
    if (replace) {
        dst = {limited(r), limited(g), limited(b), 255};
    } else {
        dst.red = limited(dst.red + r);
        dst.green = limited(dst.green + g);
        dst.blue = limited(dst.blue + b);
    }
}

// The cube encloses the light's sphere, so a part that passes may still have no vertex in range.
// The box is in the part's own space, and p must be too.
bool boxMeetsCube(const ShapePart& part, const Vector3& p, float r) {
    return part.boxMin.x <= p.x + r && part.boxMax.x >= p.x - r && part.boxMin.y <= p.y + r &&
           part.boxMax.y >= p.y - r && part.boxMin.z <= p.z + r && part.boxMax.z >= p.z - r;
}

float squaredDistance(const Vector3& a, const Vector3& b) {
    Vector3 d = a - b;
    return dotProduct(d, d);
}

}  // namespace

void Shape::getShapeRenderingInfoShadingColorBufferBy(PackedColor* dst, int mode, const ShapePart& part,
                                                       const Light& light, const Matrix4* inverse) {
    const int n = part.vertexCount;
    if (n <= 0) return;
    // Tested before the unlit flag, so without lights mode 1 clears even an unlit part. In other
    // modes an unlit part turns white and a lit one keeps its buffer.
    if (light.count <= 0 && mode == 1) {
        fill(dst, n, packedColorClear);
        return;
    }
    if (part.flags & SHAPE_PART_UNLIT) {
        fill(dst, n, packedColorWhite);
        return;
    }
    const PackedColor* base = part.colors();
    const Vector3* positions = part.positions();
    const Vector3* normals = part.normals();
    const int factorCount = std::min(light.count, Light::kPoolSize);

    bool replace = mode == 1;
    for (int i = 0; i < factorCount; ++i) {
        const LightFactor& factor = light.factorPool[i];
        const PackedColor f = factor.color;
        switch (factor.kind) {
            case LIGHT_AMBIENT:
                // Ambient light ignores the part's own colours. Replacing copies the light's alpha
                // as well, where the other kinds write 255.
                if (replace) {
                    fill(dst, n, f);
                } else {
                    for (int v = 0; v < n; ++v) {
                        dst[v].red = limited(dst[v].red + f.red);
                        dst[v].green = limited(dst[v].green + f.green);
                        dst[v].blue = limited(dst[v].blue + f.blue);
                    }
                }
                break;
            case LIGHT_DIRECTIONAL: {
                Vector3 d = inverse ? transformDirectionBy(*inverse, factor.direction) : factor.direction;
                for (int v = 0; v < n; ++v) {
                    // With unit vectors the factor runs from 256, normal facing against the
                    // light's direction, through 128 at a right angle to 0 along it. Base 200
                    // under light 128 gives 256 * 200 * 128 / 65536 = 100, or 50 at a right angle.
                    int64_t k = truncatedBy((1.0f - dotProduct(d, normals[v])) * 128.0f, 0, kFactorLimit);
                    shadeVertex(dst[v], base[v], f, replace,
                                [k](int64_t b, int64_t c) { return (k * b * c) / 65536; });
                }
                break;
            }
            case LIGHT_POINT:
            case LIGHT_POINT_FACING: {
                const bool facing = factor.kind == LIGHT_POINT_FACING;
                Vector3 p = inverse ? transformPointBy(*inverse, factor.position) : factor.position;
                const float r = factor.range;
                if (!facing && !boxMeetsCube(part, p, r)) {
                    // Out of reach: nothing lit, and the next factor still replaces.
                    if (replace) fill(dst, n, packedColorClear);
                    continue;
                }
                const float r2 = r * r;
                // Limits are squared distances, which saves a root per vertex. For range 10, r2 is
                // 100 and full strength reaches to 20, or to 4 for the facing kind.
                const float inner = r2 * (facing ? 0.04f : 0.2f);
                for (int v = 0; v < n; ++v) {
                    const float s = squaredDistance(positions[v], p);
                    // Must come first: with a range of 0 it takes the vertex before the fade below
                    // can divide by zero.
                    if (s >= r2) {
                        if (replace) dst[v] = packedColorBlack;
                    } else if (s <= inner) {
                        shadeVertex(dst[v], base[v], f, replace, [](int64_t b, int64_t c) { return b * c / 256; });
                    } else if (!facing) {
                        // Fades linearly in squared distance, from 256 at inner to 0 at r2. For
                        // range 10 and s = 60 that is 128, so base 200 under light 128 gives 200 *
                        // 64 / 256 = 50.
                        int64_t a = truncatedBy((1.0f - (s - inner) / (r2 * 0.8f)) * 256.0f, 0, 256);
                        shadeVertex(dst[v], base[v], f, replace,
                                    [a](int64_t b, int64_t c) { return b * ((a * c) / 256) / 256; });
                    } else {
                        // Falls off with the inverse square instead: for range 10 and s = 16, a is
                        // 4 * 256 / 16 = 64, a quarter. Here s is above inner, so neither this
                        // division nor the normalizing meets a zero distance.
                        int64_t a = truncatedBy(inner * 256.0f / s, 0, 256);
                        Vector3 toVertex = positions[v] - p;
                        toVertex.normalize();
                        int64_t k = truncatedBy((1.0f - dotProduct(toVertex, normals[v])) * 128.0f, 0, kFactorLimit);
                        shadeVertex(dst[v], base[v], f, replace,
                                    [a, k](int64_t b, int64_t c) { return (((a * c) / 256) * b * k) / 65536; });
                    }
                }
                break;
            }
            default:
                errorTermination("light factor type(%d) not yet implemented-getShapeRenderingInfoShadingColorBufferBy()",
                                 factor.kind);
        }
        // Later factors add to what the first one wrote. The continue for a part out of reach
        // skips this line on purpose.
        replace = false;
    }
}

// The buffer holds one colour per vertex of the whole shape. The part function counts from 0, so
// it gets a pointer already moved to the part's slice; a part whose slice does not fit leaves the
// buffer untouched.
void Shape::getShadingColorBufferBy(PackedColor* buffer, int mode, const Shape& shape, const Light& light,
                                    const Matrix4* inverse) {
    for (int i = 0; i < shape.partCount; ++i) {
        const ShapePart& part = shape.parts[i];
        if (!partSliceFits(shape, part)) continue;
        getShapeRenderingInfoShadingColorBufferBy(buffer + part.firstVertex, mode, part, light, inverse);
    }
}

void Shape::applyPartColorBy(PackedColor* buffer, int mode, const ShapePart& part, const PackedColor& tint) {
    const int n = part.vertexCount;
    if (n <= 0) return;
    // Replacing takes the tint's alpha too; the adding path below takes the smaller alpha, so a
    // tint can make a vertex more transparent but not more opaque.
    if (mode == 1 || (part.flags & SHAPE_PART_UNLIT)) {
        fill(buffer, n, tint);
        return;
    }
    for (int v = 0; v < n; ++v) {
        PackedColor& c = buffer[v];
        c.red = limited(c.red + tint.red);
        c.green = limited(c.green + tint.green);
        c.blue = limited(c.blue + tint.blue);
        c.alpha = std::min(c.alpha, tint.alpha);
    }
}

void Shape::applyColorBy(PackedColor* buffer, int mode, const Shape& shape, const PackedColor& tint) {
    for (int i = 0; i < shape.partCount; ++i) {
        const ShapePart& part = shape.parts[i];
        if (!partSliceFits(shape, part)) continue;
        applyPartColorBy(buffer + part.firstVertex, mode, part, tint);
    }
}

// The sum is made in 64 bits, since two large int32_t values could overflow before the comparison.
// An empty slice starting exactly at the shape's vertex count still fits.
bool Shape::partSliceFits(const Shape& shape, const ShapePart& part) {
    return part.firstVertex >= 0 && part.vertexCount >= 0 &&
           static_cast<int64_t>(part.firstVertex) + part.vertexCount <= shape.vertexCount;
}
