// The flush: preparation, the direct triangles, the lines, the depth-sorted merge and the
// overlay quads. The mesh buckets are drawn in ViewVolumeShapes.cpp.
#include "engine/GL.h"
#include "engine/TextureManager.h"
#include "engine/ViewVolume.h"

using namespace qgl;

namespace {

// Leaves GL_MODELVIEW as the current matrix mode, which the glPushMatrix and glMultMatrixf calls
// of the passes rely on. A null modelview loads the identity, for passes whose vertices are
// already in eye space.
void loadFrameMatrices(const Matrix4& projection, const Matrix4* modelview) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    if (modelview)
        glLoadMatrixf(modelview->m);
    else
        glLoadIdentity();
    glDisable(GL_FOG);
}

// An open immediate-mode batch that starts a new one before the interface's vertex buffer
// would overflow, so that a long list is split instead of cut off.
class Batch {
public:
    // No destructor ends the batch, so the owner must call close() itself, and before any state
    // change that GL forbids between glBegin and glEnd.
    explicit Batch(GLenum mode) { open(mode); }
    GLenum mode() const { return mode_; }
    void open(GLenum mode) {
        mode_ = mode;
        used_ = 0;
        glBegin(mode);
    }
    void close() { glEnd(); }
    void reopen(GLenum mode) {
        close();
        open(mode);
    }
    // The interface stores a quad as two triangles: six vertices.
    void makeRoom(int vertices) {
        // Must be called before the first vertex of a primitive, with its full vertex count, so
        // that a split never falls inside one. Two vertices short of the limit, a quad asking for
        // 6 restarts the batch, and used_ goes to 0 and then 6.
        if (used_ + vertices > VERTEX_BUFFER_SIZE) reopen(mode_);
        used_ += vertices;
    }

private:
    GLenum mode_ = GL_TRIANGLES;
    int used_ = 0;
};

void vertexOf(const Vector3& p) { glVertex3f(p.x, p.y, p.z); }

}  // namespace

Texture* ViewVolume::textureSetOf(int textureId) {
    return textureManager ? textureManager->getSetBy(textureId) : nullptr;
}

void ViewVolume::bindTextureBy(int textureId, int renderMode) {
    // Render mode 2 draws untextured, so it leaves the same way as an id without a set: texturing
    // goes off and no bind is counted.
    Texture* set = renderMode == 2 ? nullptr : textureSetOf(textureId);
    if (!set) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // The remainder is the object's place within its set: with a capacity of 8, id 19 would bind
    // object 3.
    set->bind(textureId % textureObjectCapacity);
    ++textureBinds;
}

void ViewVolume::renderBy(int renderMode, float scroll) {
    // The caller's matrices and matrix mode are put back at the end, since the passes overwrite
    // them.
    Matrix4 keptProjection, keptModelview;
    glGetFloatv(GL_PROJECTION_MATRIX, keptProjection.m);
    glGetFloatv(GL_MODELVIEW_MATRIX, keptModelview.m);
    GLenum keptMatrixMode = currentMatrixMode();
    if (renderMode == 1) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    loadFrameMatrices(projection, &modelview);

    // Shape parts go first because depth-sorted ones are not drawn here but queued as triangles,
    // which renderSortedItems picks up later in the same flush. That pass also fills the list that
    // renderOverlayQuads draws, so those two must keep their order.
    renderShapeParts(renderMode, scroll);
    renderDirectTriangles(renderMode);
    renderLines();
    renderSortedItems(renderMode);
    renderOverlayQuads(renderMode);

    if (renderMode == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(keptProjection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(keptModelview.m);
    glMatrixMode(keptMatrixMode);
}

void ViewVolume::renderDirectTriangles(int renderMode) {
    loadFrameMatrices(projection, &modelview);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls these triangles slightly towards the viewer, so that they win the depth test against a
    // surface in the same plane.
    glPolygonOffset(-1.0f, -1.0f);
    int previous = -1;
    for (int i = 0; i < triangleCount; ++i) {
        const RenderTriangleInfo& t = triangles[i];
        if (t.pass != 1) continue;
        // A matrix cannot change between glBegin and glEnd, so each triangle, with its own
        // optional model matrix, gets its own batch.
        glPushMatrix();
        if (t.model) glMultMatrixf(t.model->m);
        if (t.textureId != previous) {
            bindTextureBy(t.textureId, renderMode);
            previous = t.textureId;
        }
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < 3; ++k) {
            glColor4ubv(&t.colors[k].red);
            if (t.textureId >= 0) glTexCoord2f(t.texCoords[k].x, t.texCoords[k].y);
            glVertex3f(t.positions[k].x, t.positions[k].y, t.positions[k].z);
        }
        glEnd();
        ++trianglesDrawn;
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void ViewVolume::renderLines() {
    loadFrameMatrices(projection, nullptr);
    Batch batch(GL_LINES);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < lineCount; ++i) {
        const RenderLineInfo& line = lines[i];
        batch.makeRoom(2);
        glColor3ub(line.color.red, line.color.green, line.color.blue);
        vertexOf(line.eyePositions[0]);
        vertexOf(line.eyePositions[1]);
    }
    batch.close();
}

void ViewVolume::renderSortedItems(int renderMode) {
    triangleDepthCount = 0;
    for (int i = 0; i < triangleCount; ++i) {
        const RenderTriangleInfo& t = triangles[i];
        if (t.pass != 2) continue;
        // The key is the mean eye-space z of the corners: -10, -20 and -30 give -20. The list
        // entry points into triangles, so that array must stay put until the merge has drawn it.
        float z = t.eyePositions[0].z + t.eyePositions[1].z + t.eyePositions[2].z;
        triangleDepthList[triangleDepthCount++] = {&t, z * 0.33333334f};
    }
    quadDepthCount = overlayDepthCount = 0;
    for (int i = 0; i < quadCount; ++i) {
        const RenderQuadInfo& q = quads[i];
        // A quad's key averages corners 0 and 1 only.
        float key = (q.eyePositions[0].z + q.eyePositions[1].z) * 0.5f;
        if (q.pass == 2)
            quadDepthList[quadDepthCount++] = {&q, key};
        else if (q.pass == 3)
            overlayDepthList[overlayDepthCount++] = {&q, key};
    }

    loadFrameMatrices(projection, nullptr);
    // The merge below takes the smaller key first, so both lists must be in ascending order. An
    // empty list passes an upper bound of -1.
    sortTriangleDepthList(triangleDepthList, 0, triangleDepthCount - 1);
    sortQuadDepthList(quadDepthList, 0, quadDepthCount - 1);
    glDisable(GL_CULL_FACE);

    Batch batch(GL_QUADS);
    int current = -1;
    // The primitive and the texture change only where the next record needs another.
    auto switchTo = [&](GLenum mode, int textureId) {
        if (batch.mode() != mode) batch.reopen(mode);
        if (textureId != current) {
            // A texture cannot be bound inside an open batch, so the batch ends before the bind
            // and a new one starts after it.
            batch.close();
            bindTextureBy(textureId, renderMode);
            current = textureId;
            batch.open(mode);
        }
    };
    int t = 0, q = 0;
    while (t < triangleDepthCount || q < quadDepthCount) {
        // Far to near; a quad goes first on a tie.
        bool takeQuad = q < quadDepthCount &&
                        (t >= triangleDepthCount || quadDepthList[q].key <= triangleDepthList[t].key);
        if (takeQuad) {
            const auto& quad = *static_cast<const RenderQuadInfo*>(quadDepthList[q++].record);
            switchTo(GL_QUADS, quad.textureId);
            batch.makeRoom(6);
            drawQuad(quad);
        } else {
            const auto& tri = *static_cast<const RenderTriangleInfo*>(triangleDepthList[t++].record);
            switchTo(GL_TRIANGLES, tri.textureId);
            batch.makeRoom(3);
            for (int k = 0; k < 3; ++k) {
                glColor4ubv(&tri.colors[k].red);
                if (tri.textureId >= 0) glTexCoord2f(tri.texCoords[k].x, tri.texCoords[k].y);
                vertexOf(tri.eyePositions[k]);
            }
            ++trianglesDrawn;
        }
    }
    batch.close();
    glDisable(GL_TEXTURE_2D);
}

void ViewVolume::renderOverlayQuads(int renderMode) {
    loadFrameMatrices(projection, nullptr);
    sortQuadDepthList(overlayDepthList, 0, overlayDepthCount - 1);
    glDisable(GL_CULL_FACE);
    // With the depth test off, overlay quads cover whatever is already drawn, and their sorted
    // order alone decides which one ends on top.
    glDisable(GL_DEPTH_TEST);
    Batch batch(GL_QUADS);
    int current = -1;
    for (int i = 0; i < overlayDepthCount; ++i) {
        const auto& quad = *static_cast<const RenderQuadInfo*>(overlayDepthList[i].record);
        if (quad.textureId != current) {
            batch.close();
            bindTextureBy(quad.textureId, renderMode);
            current = quad.textureId;
            batch.open(GL_QUADS);
        }
        batch.makeRoom(6);
        drawQuad(quad);
    }
    batch.close();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

void ViewVolume::drawQuad(const RenderQuadInfo& quad) {
    glColor4ubv(&quad.color.red);
    const Vector2& a = quad.texCoordA;
    const Vector2& b = quad.texCoordB;
    const Vector2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    for (int k = 0; k < 4; ++k) {
        if (quad.textureId >= 0) glTexCoord2f(corners[k].x, corners[k].y);
        // Positions run backwards against the texture corners: (a.x, a.y) goes to position 3 and
        // (a.x, b.y) to position 0.
        vertexOf(quad.eyePositions[3 - k]);
    }
    trianglesDrawn += 2;
}
