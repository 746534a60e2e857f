// Mesh parts: queueing into texture buckets and the first pass of the flush.
#include <algorithm>
#include <cstring>

#include "engine/GL.h"
#include "engine/Light.h"
#include "engine/Shape.h"
#include "engine/TextureManager.h"
#include "engine/ViewVolume.h"

using namespace qgl;

namespace {

// Each corner's outcode has a bit set for every clip plane it lies beyond, and the AND keeps a bit
// only if all eight corners share it. A box that is out of view but not wholly beyond any single
// plane is therefore kept, which costs a draw but never loses a visible part.
bool boxBeyondOnePlane(const Matrix4& t, const Vector3& lo, const Vector3& hi) {
    uint32_t code = ~0u;
    for (int corner = 0; corner < 8 && code; ++corner) {
        // The three bits of the counter pick the corner: 5 is binary 101 and gives hi.x, lo.y,
        // hi.z.
        Vector3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        code &= getClipOutcodeBy(getClipPositionBy(t, p));
    }
    return code != 0;
}

// Returns 0, meaning no scrolling, when the texture has no set or no object.
int scrollKindOf(int textureId) {
    const Texture* set = ViewVolume::textureSetOf(textureId);
    const TextureObject* object = set ? set->getObjectBy(textureId % textureObjectCapacity) : nullptr;
    return object ? object->scrollKind : 0;
}

// Kinds 1 and 3 move v up and down, 2 and 4 do the same to u. With kind 3 and an amount of 0.25, v
// = 0.5 becomes 0.25.
Vector2 scrolledBy(const TexCoord& c, int kind, float amount) {
    switch (kind) {
        case 1: return {c.u, c.v + amount};
        case 2: return {c.u + amount, c.v};
        case 3: return {c.u, c.v - amount};
        case 4: return {c.u - amount, c.v};
        default: return {c.u, c.v};
    }
}

GLenum primitiveModeOf(int32_t kind) {
    switch (kind) {
        case PRIMITIVE_TRIANGLES: return GL_TRIANGLES;
        case PRIMITIVE_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
        case PRIMITIVE_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
        default: return GL_POINTS;  // not a mesh primitive: not drawn
    }
}

// The arrays of one part as the direct route draws them.
struct PartArrays {
    const Vector3* positions;
    const PackedColor* colors;
    const TexCoord* texCoords;  // null: untextured
    const Vector2* scrolled;    // the scrolled copy, or null
    int scrollKind;
    float scroll;
    int vertexCount;

    void emit(int k) const {
        // Colour and texture coordinate must be set before glVertex3f, which takes the current
        // values for its vertex.
        glColor4ubv(&colors[k].red);
        if (texCoords) {
            Vector2 uv = scrolled ? scrolled[k] : scrolledBy(texCoords[k], scrollKind, scroll);
            glTexCoord2f(uv.x, uv.y);
        }
        glVertex3f(positions[k].x, positions[k].y, positions[k].z);
    }
    void emitRun(const int32_t* indices, int from, int to) const {
        for (int i = from; i < to; ++i) emit(indices[i]);
    }
};

// A group the interface cannot take in one draw (longer than its vertex buffer, or scrolled
// past the scratch) goes vertex by vertex in pieces that keep every primitive whole: lists in
// whole triangles, strips overlapping by two at even starts so the winding holds, fans
// restarting at their first vertex.
void drawGroupInPieces(GLenum mode, const int32_t* indices, int count, const PartArrays& arrays) {
    // emit reads the arrays without a range check, so a single bad index drops the whole group
    // before anything is drawn.
    for (int i = 0; i < count; ++i)
        if (indices[i] < 0 || indices[i] >= arrays.vertexCount) return;
    constexpr int limit = VERTEX_BUFFER_SIZE;
    if (mode == GL_TRIANGLES) {
        // Rounded down to a multiple of three: a limit of 1000 would give pieces of 999 indices.
        constexpr int step = limit - limit % 3;
        for (int s = 0; s < count; s += step) {
            glBegin(GL_TRIANGLES);
            arrays.emitRun(indices, s, std::min(s + step, count));
            glEnd();
        }
    } else if (mode == GL_TRIANGLE_STRIP) {
        // With a limit of 8 the step is 6, so the pieces cover indices 0 to 7, then 6 to 13. An
        // odd start would flip the facing of every triangle in the piece.
        constexpr int step = (limit - 2) & ~1;
        for (int s = 0;; s += step) {
            int end = std::min(s + limit, count);
            glBegin(GL_TRIANGLE_STRIP);
            arrays.emitRun(indices, s, end);
            glEnd();
            if (end == count) break;
        }
    } else {
        for (int s = 1;;) {
            // The repeated hub takes one place of the limit, leaving limit - 1 for the rim. With a
            // limit of 8 the first piece has rim indices 1 to 7 and the next starts at 7 again, so
            // the triangle between 7 and 8 is not lost.
            int end = std::min(s + limit - 1, count);
            glBegin(GL_TRIANGLE_FAN);
            arrays.emit(indices[0]);
            arrays.emitRun(indices, s, end);
            glEnd();
            if (end >= count) break;
            s = end - 1;
        }
    }
}

}  // namespace

// Only queues: each visible part becomes an element in the bucket of its texture, and
// renderShapeParts draws it at the flush. The elements keep the pointers they are given, so
// colours, matrices, light, tint and the shape's parts must stay alive and unchanged until then.
void ViewVolume::addShapeBy(const Shape& shape, const PackedColor* colors, const Matrix4* model, const Light* light,
                            const PackedColor* tint, int clip, int textureOverride, const Matrix4* extra) {
    if (shape.partCount <= 0 || !shape.parts) return;
    if (!model) {
        if (matrixCount >= matrixCapacity) return;
        Matrix4& slot = matrices[matrixCount++];
        // Without a model matrix the current GL modelview is captured now, in a slot that outlives
        // this call, because GL's own matrix may have changed by the flush.
        glGetFloatv(GL_MODELVIEW_MATRIX, slot.m);
        model = &slot;
    }
    Matrix4 t;
    multiplyMatrixBy(t, projectionModelview, *model);
    for (int i = 0; i < shape.partCount; ++i) {
        const ShapePart& part = shape.parts[i];
        if (part.groupCount <= 0) continue;
        if (clip == 1 && boxBeyondOnePlane(t, part.boxMin, part.boxMax)) continue;
        int textureId = textureOverride >= 0 ? textureOverride : part.textureId;
        // Negative ids are untextured; an id past the sets names no texture to bind.
        int bucket = textureId < 0 ? 0 : textureId + 1;
        if (bucket >= kBucketCount) continue;
        // The caller's colours cover the shape's vertices; a part claiming others is not drawn.
        if (colors && !Shape::partSliceFits(shape, part)) continue;
        // Once the element pool is full no later part can fit either, so the loop ends; parts
        // already queued stay queued.
        if (elementCount >= elementCapacity) return;
        RenderElementInfo& e = elements[elementCount++];
        // Colours are offset to the part's first vertex, so that renderElementBy can index them
        // from 0 like the part's own arrays.
        e = {&part, colors ? colors + part.firstVertex : nullptr, light, tint, model, extra, nullptr};
        // Appending at the tail keeps the order of submission within a bucket. A bucket enters
        // usedBuckets with its first element only, so the flush visits it once and skips the empty
        // ones.
        if (bucketLast[bucket]) {
            bucketLast[bucket]->next = &e;
        } else {
            bucketFirst[bucket] = &e;
            usedBuckets[usedBucketCount++] = bucket;
        }
        bucketLast[bucket] = &e;
    }
}

// Draws bucket by bucket, so that a texture is bound once for all the parts that use it. Bucket 0
// holds the untextured parts and bucket b the texture id b - 1.
void ViewVolume::renderShapeParts(int renderMode, float scroll) {
    for (int b = 0; b < usedBucketCount; ++b) {
        int bucket = usedBuckets[b];
        bool textured = bucket > 0;
        Texture* set = textured && renderMode != 2 ? textureSetOf(bucket - 1) : nullptr;
        if (set) {
            glEnable(GL_TEXTURE_2D);
            set->bind((bucket - 1) % textureObjectCapacity);
            ++textureBinds;
        }
        for (const RenderElementInfo* e = bucketFirst[bucket]; e; e = e->next) {
            ++elementsDrawn;
            renderElementBy(*e, bucket, renderMode, scroll);
        }
        if (textured) glDisable(GL_TEXTURE_2D);
    }
    // The arrays pointed into the queued parts and the heap.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void ViewVolume::renderElementBy(const RenderElementInfo& e, int bucket, int renderMode, float scroll) {
    const ShapePart& part = *e.part;
    const int n = part.vertexCount;
    if (n <= 0) return;
    const bool unlit = (part.flags & SHAPE_PART_UNLIT) != 0;

    // The colours: the part's, the caller's, or lit and tinted in the heap.
    const PackedColor* colors;
    // Must stay in step with the branches below: it is true where they write to the heap, and a
    // part with more vertices than the heap holds is then skipped. An unlit part with a light but
    // no tint uses its own colours and needs no heap.
    bool needsHeap = e.colors ? !unlit && (e.light || e.tint) : (e.light && !(unlit && !e.tint)) || e.tint;
    if (needsHeap && n > heapCapacity) return;
    PackedColor* heap = shadingColorHeap;
    if (!e.colors) {
        if (unlit && !e.tint) {
            colors = part.colors();
        } else if (e.light) {
            Matrix4 inverse;
            // A model matrix that cannot be inverted falls back to the identity, so the part is
            // still shaded.
            if (!invertMatrixBy(inverse, *e.model)) inverse = Matrix4::identity;
            Shape::getShapeRenderingInfoShadingColorBufferBy(heap, 1, part, *e.light, &inverse);
            if (e.tint) Shape::applyPartColorBy(heap, 0, part, *e.tint);
            colors = heap;
        } else if (e.tint) {
            Shape::applyPartColorBy(heap, 1, part, *e.tint);
            colors = heap;
        } else {
            colors = part.colors();
        }
    } else if (unlit || (!e.light && !e.tint)) {
        colors = e.colors;
    } else {
        // Light and tint are applied to a copy, which leaves the caller's colours as they were for
        // later use.
        std::memcpy(heap, e.colors, sizeof(PackedColor) * static_cast<size_t>(n));
        if (e.light) {
            Matrix4 inverse;
            if (!invertMatrixBy(inverse, *e.model)) inverse = Matrix4::identity;
            Shape::getShapeRenderingInfoShadingColorBufferBy(heap, 0, part, *e.light, &inverse);
        }
        if (e.tint) Shape::applyPartColorBy(heap, 0, part, *e.tint);
        colors = heap;
    }

    const bool textured = bucket > 0;
    const int scrollKind = textured ? scrollKindOf(bucket - 1) : 0;
    const Vector3* positions = part.positions();
    const TexCoord* texCoords = part.texCoords();
    const PrimitiveGroup* groups = part.groups();

    if ((part.flags & SHAPE_PART_DEPTH_SORTED) || e.extra) {
        // Into the sorted pass as world-space triangles; only triangle lists take this road.
        Matrix4 t;
        // The extra matrix acts on the vertex first and the model matrix after it. Its presence
        // alone sends a part down this road, even without the depth-sorted flag.
        if (e.extra)
            multiplyMatrixBy(t, *e.model, *e.extra);
        else
            t = *e.model;
        for (int g = 0; g < part.groupCount; ++g) {
            if (groups[g].kind != PRIMITIVE_TRIANGLES) continue;
            const int32_t* indices = groups[g].indices();
            // One or two indices left over at the end are ignored: 7 indices give two triangles. A
            // bad index drops only its own triangle.
            for (int i = 0; i + 2 < groups[g].indexCount; i += 3) {
                int k[3] = {indices[i], indices[i + 1], indices[i + 2]};
                if (std::any_of(k, k + 3, [n](int v) { return v < 0 || v >= n; })) continue;
                Vector3 p[3];
                PackedColor c[3];
                Vector2 uv[3];
                for (int j = 0; j < 3; ++j) {
                    p[j] = transformPointBy(t, positions[k[j]]);
                    c[j] = colors[k[j]];
                    if (textured) uv[j] = scrolledBy(texCoords[k[j]], scrollKind, scroll);
                }
                // The corners are already transformed, so no model matrix goes with them. They are
                // counted in trianglesDrawn when the sorted pass draws them, not here.
                addTriangleBy(textured ? bucket - 1 : -1, textured ? uv : nullptr, c, p, nullptr, 2, 1);
            }
        }
        return;
    }

    PartArrays arrays{positions, colors, textured ? texCoords : nullptr, nullptr, scrollKind, scroll, n};
    const float* coordArray = textured ? &texCoords[0].u : nullptr;
    if (textured && scrollKind != 0) {
        if (n <= kScrollScratchSize) {
            for (int i = 0; i < n; ++i) scrollScratch[i] = scrolledBy(texCoords[i], scrollKind, scroll);
            arrays.scrolled = scrollScratch;
            coordArray = &scrollScratch[0].x;
        } else {
            // A null coordArray on a textured part also makes the draw loop below choose
            // drawGroupInPieces, where emit computes the scrolled coordinates one at a time.
            coordArray = nullptr;  // scrolled vertex by vertex instead of overrunning the scratch
        }
    }
    glVertexPointer(3, GL_FLOAT, 0, positions, n);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors, n);
    if (coordArray)
        glTexCoordPointer(2, GL_FLOAT, 0, coordArray, n);
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    glPushMatrix();
    glMultMatrixf(e.model->m);
    // A two-sided part needs no glDisable here, because each element drawn this way turns culling
    // off again when it ends.
    if (!(part.flags & SHAPE_PART_TWO_SIDED)) {
        glCullFace(part.flags & SHAPE_PART_CULL_FRONT ? GL_FRONT : GL_BACK);
        glEnable(GL_CULL_FACE);
    }
    if (part.flags & SHAPE_PART_NO_DEPTH_TEST)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    for (int g = 0; g < part.groupCount; ++g) {
        GLenum mode = primitiveModeOf(groups[g].kind);
        int count = groups[g].indexCount;
        if (mode == GL_POINTS || count <= 0) continue;
        // A list of 12 indices counts as 4 triangles, a strip or fan of 12 as 10.
        trianglesDrawn += mode == GL_TRIANGLES ? count / 3 : std::max(count - 2, 0);
        if (count <= VERTEX_BUFFER_SIZE && (coordArray || !textured))
            glDrawElements(mode, count, GL_UNSIGNED_INT, groups[g].indices());
        else
            drawGroupInPieces(mode, groups[g].indices(), count, arrays);
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPopMatrix();
}
