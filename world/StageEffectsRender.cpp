// Effect drawing: billboards, shapes, scorch triangles and beam quads, with texture cells and
// sizes that follow the effect's normalised age.
#include <cmath>

#include "engine/ViewVolume.h"
#include "world/Stage.h"

namespace {

// The pass number goes to ViewVolume with each primitive: scorch triangles use 1, beam quads and
// billboards by default use 2, and effect type 4 uses 3.
constexpr int kPassDirect = 1;
constexpr int kPassSorted = 2;
constexpr int kPassOverlay = 3;

// Truncated toward zero, then limited to 0-255 (NaN gives 0).
uint8_t clampByte(float x) {
    // The negated test is what catches NaN, since comparisons with it are false; x <= 0.0f would
    // let it reach the cast, which is undefined for NaN.
    if (!(x > 0.0f)) return 0;
    if (x >= 255.0f) return 255;
    return static_cast<uint8_t>(x);
}

int frameOf(float t, int frames) {
    const float f = std::trunc(t * static_cast<float>(frames));
    return f < static_cast<float>(frames - 1) ? (f > 0.0f ? static_cast<int>(f) : 0) : frames - 1;
}

// One effect's drawing context: the queue, the effect and its normalised age.
struct EffectPainter {
    ViewVolume& vv;
    // This is the pool entry itself, so alpha written while drawing stays in it and is seen by
    // later draws of the same effect.
    EffectInfo& e;
    const int32_t* textures;
    // Nothing here limits this to 1; frameOf and clampByte keep cells and alpha in range if it
    // goes past.
    float t;
    bool cameraOwned;
    // The pool index varies the look between effects: it selects the fireball's orientation, the
    // first exhaust cell and the part shown by type 9.
    int index;

    // h is half the side, so the square is 2h wide around centre.
    void billboard(int texture, float u0, float v0, float u1, float v1, float depth, float h, const Vector3& centre,
                   int pass = kPassSorted) {
        vv.addBillboardBy(textures[texture], u0, v0, u1, v1, depth, e.color, Vector2{-h, -h}, Vector2{h, h}, centre,
                          pass, 1);
    }
    void billboard(int texture, float u0, float v0, float u1, float v1, float depth, float h) {
        billboard(texture, u0, v0, u1, v1, depth, h, e.position);
    }
    // The muzzle and explosion flash; smaller when the camera's own actor made it.
    void flash(float h) {
        // The fade is quadratic: alpha is 128 at t = 0, 32 at t = 0.5 and 0 at t = 1.
        e.color.alpha = clampByte(128.0f * (1.0f - t) * (1.0f - t));
        billboard(0, 0.5f, 0.125f, 0.625f, 0.25f, 0.0f, cameraOwned ? h * 0.5f : h);
    }
    void glow(float h, uint8_t alpha, float depth = 0.0f) {
        e.color.alpha = alpha;
        billboard(0, 0.875f, 0.125f, 1.0f, 0.25f, depth, h);
    }
    // Sets no alpha, so it draws with whatever the caller or an earlier flash left in the effect's
    // colour.
    void sparkle(float h, float depth, const Vector3& centre) {
        const float u = static_cast<float>(frameOf(t, 8)) / 16.0f;
        billboard(0, u, 0.9375f, u + 0.0625f, 1.0f, depth, h, centre);
    }
    void smallFireball(float h, float depth) {
        const int f = frameOf(t, 16);
        // The 16 frames fill two rows of an 8 by 8 grid, starting at row 3: frame 10 gives left =
        // 0.25 and top = (1 + 3) / 8 = 0.5.
        const float left = static_cast<float>(f % 8) / 8.0f, top = static_cast<float>(f / 8 + 3) / 8.0f;
        const float right = left + 0.125f, bottom = top + 0.125f;
        // Swapping left with right or top with bottom mirrors the cell, and swapping both is a
        // half turn. The choice depends on index and not on age, so it does not flicker between
        // frames.
        switch (index % 4) {  // four turns of the same cells
            case 0:
                billboard(0, left, top, right, bottom, depth, h);
                break;
            case 1:
                billboard(0, left, bottom, right, top, depth, h);
                break;
            case 2:
                billboard(0, right, bottom, left, top, depth, h);
                break;
            default:
                billboard(0, right, top, left, bottom, depth, h);
                break;
        }
    }
    void largeFireball(float h, float depth) {
        const int f = frameOf(t, 16);
        // Here the 16 frames cover the whole texture as a 4 by 4 grid: frame 6 gives u = 0.5 and v
        // = 0.25.
        const float u = static_cast<float>(f % 4) / 4.0f, v = static_cast<float>(f / 4) / 4.0f;
        billboard(2, u, v, u + 0.25f, v + 0.25f, depth, h);
    }
    void shape(const Shape* s, const PackedColor* tint, int clip) {
        if (s && !e.isShapeHidden) vv.addShapeBy(*s, nullptr, &e.matrix, nullptr, tint, clip, -1, nullptr);
    }
    void exhaust() {
        // Types 5, 6 and 7 take texture rows at 0, 0.125 and 0.25, so a further exhaust type must
        // follow on from 7.
        const float top = static_cast<float>(e.type - 5) * 0.125f;
        // target serves as two plain numbers here: x scales the plume's length and size, y its
        // opacity. With a unit axis and x = 1, the first puff lies 50 behind the position with
        // half-size 50.
        Vector3 d = -50.0f * e.target.x * Vector3{e.matrix[8], e.matrix[9], e.matrix[10]};
        float h = d.length();
        Vector3 c = e.position + d;
        const int first = index % 8;
        // Each puff is a tenth fainter and 1.1 times larger than the one before. d grows before c
        // moves, so from a first length of 50 the second centre is 0.3 * 55 = 16.5 further on.
        for (int j = 0; j < 10; ++j) {
            const float u = static_cast<float>((first + j) % 8) / 8.0f;
            e.color.alpha = clampByte((1.0f - 0.1f * static_cast<float>(j)) * e.target.y * 255.0f);
            billboard(5, u, top, u + 0.125f, top + 0.125f, 0.0f, h, c);
            d *= 1.1f;
            h *= 1.1f;
            c += 0.3f * d;
        }
    }
};

}  // namespace

void Stage::renderEffects(ViewVolume& viewVolume) {
    for (int i = 0; i < effectPool.count; ++i)
        if (effectPool[i].isUsed) renderEffectBy(i, viewVolume);
}

// Does not test isUsed; renderEffects does that before calling. Drawing also updates the alpha
// stored in the effect.
void Stage::renderEffectBy(int index, ViewVolume& viewVolume) {
    EffectInfo& e = effectPool[index];
    // Each axis is tested separately, so the kept region is a cube around the eye. Types from
    // EFFECT_BEAM_QUAD up skip the test; a beam quad is drawn from its own corners, without using
    // position.
    if (e.type < EFFECT_BEAM_QUAD &&
        (std::fabs(e.position.x - cameraEye.x) > viewRange || std::fabs(e.position.y - cameraEye.y) > viewRange ||
         std::fabs(e.position.z - cameraEye.z) > viewRange))
        return;
    // A life of zero or less gives age 0 instead of a division by zero.
    EffectPainter p{
        viewVolume, e, commonTextureId, e.life > 0.0f ? e.prevAge / e.life : 0.0f, e.param == cameraActorIndex, index};
    const float t = p.t;
    // What param means depends on the type: hidden flag for 20 to 22, 25 and 26, alpha for 4,
    // texture choice for 8 and actor type for 9.
    const bool hidden = e.param == 1;
    switch (e.type) {
        case 0: {
            // The unsigned cast keeps the cell in 0-7 for a negative serial too: -1 gives 7, so u
            // = 0.875.
            const float u = static_cast<float>(static_cast<uint32_t>(e.serial) % 8) / 8.0f;
            e.color.alpha = clampByte(255.0f * (1.0f - t));
            p.billboard(0, u, 0.0f, u + 0.125f, 0.125f, 100.0f, 100.0f * (1.0f + t));
            break;
        }
        case 2:
            if (e.prevAge < 0.01f) p.flash(600.0f);
            p.smallFireball(300.0f, 300.0f);
            break;
        case 3:
            if (e.prevAge < 0.01f) p.flash(1600.0f);
            p.largeFireball(800.0f, 800.0f);
            break;
        case 4:
            // Only the low byte counts, so values wrap instead of saturating: 300 gives 44.
            e.color.alpha = static_cast<uint8_t>(e.param & 0xFF);
            p.billboard(0, 0.75f, 0.75f, 1.0f, 1.0f, 0.0f, e.target.x, e.position, kPassOverlay);
            break;
        case 5:
        case 6:
        case 7:
            p.exhaust();
            break;
        case 8: {
            const float u = static_cast<float>(frameOf(t, 8)) / 8.0f;
            p.billboard(e.param == 0 ? 0 : 4, u, 0.625f, u + 0.125f, 0.75f, 300.0f, 300.0f);
            break;
        }
        case 9:
            if (e.param >= 0 && e.param < kActorTypeCount) {
                // With index 7 and three shapes in the manager, this takes manager 2 and then
                // shape 1.
                ShapeManager& parts = actorType[e.param].partShapeManager[index % 5];
                // A part manager holding no shape has nothing to show.
                if (parts.count() > 0) p.shape(parts.getShapePtrAt(index % parts.count()), nullptr, 1);
            }
            break;
        case 10:
            p.shape(effectShape[50], nullptr, 1);
            p.flash(600.0f);
            break;
        case 11:
            p.shape(effectShape[52], nullptr, 1);
            p.flash(600.0f);
            break;
        case 12:
            p.glow(50.0f, clampByte(255.0f * (1.0f - t) * (1.0f - t)));
            p.flash(200.0f);
            break;
        case 13:
        case 14:
            p.glow(100.0f, clampByte(255.0f * (1.0f - t) * (1.0f - t)));
            p.flash(600.0f);
            break;
        case 15:
        case 16:
            // flash comes first because the sparkle sets no alpha and so fades with the value
            // flash leaves behind.
            p.flash(600.0f);
            p.sparkle(100.0f, 0.0f, e.position + Vector3{0.0f, 100.0f * e.prevAge, 0.0f});
            break;
        case 18:
            p.shape(effectShape[53], nullptr, 1);
            p.flash(600.0f);
            break;
        case 20:
            if (!hidden) p.shape(effectShape[51], &e.color, 0);
            break;
        case 21:
            if (!hidden) p.shape(effectShape[54], &e.color, 0);
            break;
        case 22:
            if (!hidden) p.billboard(0, 0.875f, 0.25f, 1.0f, 0.375f, 0.0f, e.size + 100.0f);
            break;
        case 24:
            e.color.alpha = clampByte(256.0f * (1.0f - t) * (1.0f - t));
            p.shape(effectShape[55], &e.color, 0);
            break;
        case 25:
            if (hidden) break;
            p.shape(effectShape[56], nullptr, 1);
            // Draws the flash's cell directly, so alpha is left as it was and the size is not
            // halved for the camera's own actor.
            p.billboard(0, 0.5f, 0.125f, 0.625f, 0.25f, 0.0f, 500.0f);
            break;
        case 26:
            if (hidden) break;
            p.shape(effectShape[57], nullptr, 1);
            p.flash(e.size + 500.0f);
            break;
        case 30:
            // The reverse of types 15 and 16: the sparkle is drawn opaque before flash overwrites
            // the alpha.
            e.color.alpha = 255;
            p.sparkle(100.0f, 100.0f, e.position + Vector3{0.0f, 100.0f * t, 0.0f});
            p.flash(e.size + 2.0f);
            break;
        case 31:
        case 39:
            e.color.alpha = 255;
            p.sparkle(e.size + 100.0f, 100.0f, e.position + Vector3{0.0f, 100.0f * t, 0.0f});
            p.flash(e.size + 2.0f);
            break;
        case 32:
        case 33:
        case 34:
        case 37:
        case 38:
            p.glow(e.size + 200.0f, clampByte(256.0f * (1.0f - t) * (1.0f - t)), 200.0f);
            p.flash(e.size + 5.0f);
            break;
        case 35:
            e.color.alpha = 255;
            p.largeFireball(e.size + 2000.0f, 2000.0f);
            p.flash(e.size + 4000.0f);
            break;
        case 36:
            e.color.alpha = 255;
            p.smallFireball(1000.0f, 1000.0f);
            p.flash(e.size + 2000.0f);
            break;
        case EFFECT_BEAM_QUAD:
            viewVolume.addQuadBy(e.quad.textureId, e.quad.uv0.x, e.quad.uv0.y, e.quad.uv1.x, e.quad.uv1.y, e.quad.color,
                                 e.quad.corners, kPassSorted, 1);
            break;
        default:
            // Ten consecutive types share this branch, and other unlisted types draw nothing. At
            // prevAge 1.5 the alpha is 128; beyond 2 clampByte holds it at 0.
            if (e.type >= EFFECT_SCORCH && e.type < EFFECT_SCORCH + 10) {
                // Opaque for a second, then fading out by the end of its two.
                if (e.prevAge > 1.0f)
                    for (int k = 0; k < 3; ++k) e.vertexColor[k].alpha = clampByte(256.0f * (2.0f - e.prevAge));
                viewVolume.addTriangleBy(commonTextureId[8], e.uv, e.vertexColor, e.vertex, e.matrixRef, kPassDirect,
                                         1);
            }
            break;
    }
}
