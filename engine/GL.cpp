/*
 * Carries out a subset of OpenGL 1.1 on software state and the render device. The calls share the
 * one State that state() returns: matrix calls edit the top of the stack glMatrixMode chose,
 * colour and texture coordinate calls set values that later vertices copy, and vertex calls fill
 * one buffer. glEnd passes both top matrices and that buffer to the device, so vertices belong
 * between glBegin and glEnd; glDrawElements takes the same path from client arrays. Without a
 * device the matrix maths still works and drawing is dropped.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/GLInternal.h"

namespace qgl {
namespace detail {

State& state() {
    // Zero-initialised static storage; too large for a copy on the stack.
    static State s;
    // The first call runs initialise exactly once. It receives s as an argument, because calling
    // state() from inside it would re-enter the static being initialised.
    static const bool ready = (initialise(s), true);
    (void)ready;
    return s;
}

// Matrices are 16 floats in column order: element (row, col) is at col * 4 + row, so the
// translation sits in 12, 13 and 14.
void setIdentity(float* m) {
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace detail

using detail::state;
using platform::render::Vertex;
namespace pr = platform::render;

namespace {
constexpr float degreesToRadians = 0.017453292f;

bool modelviewCurrent() { return state().matrixMode == GL_MODELVIEW; }

// The stack glMatrixMode chose, with the captions of its faults.
struct MatrixStack {
    float (*entries)[16];
    // A reference into State, so that push and pop move the real counter although currentStack
    // returns a temporary.
    int& top;
    int depth;
    const char* pushFault;
    const char* popFault;
};

MatrixStack currentStack() {
    auto& s = state();
    if (modelviewCurrent())
        return {s.modelview, s.modelviewTop, MODELVIEW_DEPTH, "glPushMatrix-GL_MODELVIEW", "glPopMatrix-GL_MODELVIEW"};
    return {s.projection, s.projectionTop, PROJECTION_DEPTH, "glPushMatrix-GL_PROJECTION", "glPopMatrix-GL_PROJECTION"};
}

// The pointer names the entry that is on top now. After a push, a pop or a change of matrix mode
// it has to be fetched again.
float* currentMatrix() {
    MatrixStack stack = currentStack();
    return stack.entries[stack.top];
}

// c = a x b, column order; c may be a or b.
void multiply(const float* a, const float* b, float* c) {
    // The product is gathered here first; writing straight into c would destroy inputs still
    // needed when it is a or b.
    float r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    std::memcpy(c, r, sizeof r);
}

// Multiplies from the right, so the newest transformation is the first one applied to a vertex.
void multiplyCurrent(const float* m) {
    float* c = currentMatrix();
    multiply(c, m, c);
}

// Builds 0xAARRGGBB, so 255, 128, 0 with alpha 255 gives 0xFFFF8000. Nothing is masked: each
// argument must already be 0..255, or it spills into its neighbour.
std::uint32_t packBytes(unsigned r, unsigned g, unsigned b, unsigned a) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
}

unsigned floatToByte(float f) {
    // NaN and values outside 0..1 would wrap when truncated into a byte.
    if (!(f > 0.0f)) return 0;
    if (f >= 1.0f) return 255;
    // Truncates and does not round: 0.5 gives 127.5 and so 127.
    return static_cast<unsigned>(f * 255.0f);
}

// Adds a vertex with the current colour and texture coordinate, which therefore have to be set
// before it. Quads are stored as two triangles, six entries each, because glEnd draws them as a
// triangle list.
void appendVertex(float x, float y, float z, const char* caption) {
    auto& s = state();
    // The first three corners fill entries 0 to 2 of a group of six; the fourth arrives when the
    // count is 3, 9, 15 and so on, and completes the group with three entries.
    bool quadEnd = s.mode == GL_QUADS && s.count % 6 == 3;
    int needed = quadEnd ? 3 : 1;
    if (s.count + needed > VERTEX_BUFFER_SIZE) {
        // One report per glBegin; without the flag every further vertex would raise its own box.
        // The vertices that do not fit are dropped.
        if (!s.overflowReported) {
            s.overflowReported = true;
            reportRenderError(0, 4, caption);
        }
        return;
    }
    Vertex v{x, y, z, s.color, s.u, s.v};
    if (quadEnd) {
        // Second triangle of the quad a, b, c, d: c, d, a.
        s.buffer[s.count] = s.buffer[s.count - 1];
        s.buffer[s.count + 1] = v;
        // With the count at 3, entry 3 copies entry 2 (c), entry 4 is d and entry 5 copies entry 0
        // (a).
        s.buffer[s.count + 2] = s.buffer[s.count - 3];
        s.count += 3;
    } else {
        s.buffer[s.count++] = v;
    }
}

void noteUnsupported(const char* caption) { reportRenderError(0, 1, caption); }

}  // namespace

// ---- State calls ----

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (auto* d = detail::device()) d->setViewport(x, y, width, height, 0.0f, 1.0f);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    state().clearColor = packColor(red, green, blue, alpha);
}

void glClearDepth(GLclampd depth) { state().clearDepth = static_cast<float>(depth); }

void glClear(GLbitfield mask) {
    bool color = (mask & GL_COLOR_BUFFER_BIT) != 0;
    bool depth = (mask & GL_DEPTH_BUFFER_BIT) != 0;
    // Accumulation and stencil bits are not looked at, so a mask with only those clears nothing.
    if (!color && !depth) return;
    if (auto* d = detail::device()) d->clear(color, depth, state().clearColor, state().clearDepth);
}

namespace {
// The switches glEnable and glDisable share; false for any other capability.
bool setSwitch(GLenum capability, bool on) {
    auto* d = detail::device();
    switch (capability) {
        case GL_FOG:
            if (d) d->setFog(on);
            return true;
        case GL_DEPTH_TEST:
            if (d) d->setDepthTest(on);
            return true;
        case GL_BLEND:
            if (d) d->setBlend(on);
            return true;
        case GL_POINT_SMOOTH:
        case GL_LINE_SMOOTH:
        case GL_POLYGON_SMOOTH:
        case GL_LIGHTING:
        case GL_LIGHT0:
        case GL_POLYGON_OFFSET_FILL:
            return true;  // accepted; the device has no switch for them
        default:
            return false;
    }
}
}  // namespace

void glEnable(GLenum capability) {
    auto* d = detail::device();
    auto& s = state();
    switch (capability) {
        case GL_CULL_FACE:
            if (!d) return;
            // Any other stored face, such as GL_FRONT_AND_BACK, leaves the device's culling as it
            // was.
            if (s.cullFace != GL_FRONT && s.cullFace != GL_BACK) return;
            // Turns face and winding into the winding to discard. With counter-clockwise fronts,
            // back faces run clockwise, so GL_BACK with GL_CCW culls clockwise; changing just one
            // of the two gives the opposite, changing both gives clockwise again.
            if ((s.cullFace == GL_BACK) == (s.frontFace == GL_CCW))
                d->setCull(pr::Cull::Clockwise);
            else
                d->setCull(pr::Cull::CounterClockwise);
            return;
        case GL_TEXTURE_2D:
        case GL_SMOOTH:
            return;
        default:
            if (!setSwitch(capability, true)) noteUnsupported("glEnable");
    }
}

void glDisable(GLenum capability) {
    auto* d = detail::device();
    switch (capability) {
        case GL_CULL_FACE:
            if (d) d->setCull(pr::Cull::None);
            return;
        case GL_TEXTURE_2D:
            // Switching texturing off also forgets the bound texture. glEnable does nothing for
            // GL_TEXTURE_2D, so it does not bring the binding back.
            state().bound = -1;
            if (d) d->setTexture(0);
            return;
        default:
            if (!setSwitch(capability, false)) noteUnsupported("glDisable");
    }
}

// Only stored here, as is the winding in glFrontFace; glEnable(GL_CULL_FACE) reads both, so set
// them before that call.
void glCullFace(GLenum mode) { state().cullFace = mode; }

void glFrontFace(GLenum mode) {
    if (mode == GL_CW || mode == GL_CCW) state().frontFace = mode;
}

// The face argument is not used: the fill mode applies to front and back alike.
void glPolygonMode(GLenum face, GLenum mode) {
    auto* d = detail::device();
    if (!d) return;
    switch (mode) {
        case GL_POINT: d->setFill(pr::Fill::Point); break;
        case GL_LINE: d->setFill(pr::Fill::Wireframe); break;
        case GL_FILL: d->setFill(pr::Fill::Solid); break;
        default: break;
    }
}

void glBlendFunc(GLenum source, GLenum destination) {
    auto* d = detail::device();
    if (!d) return;
    // Only the two source-alpha factors are translated. For any other value the device's present
    // factor is passed back in, so that side of the blend stays unchanged.
    auto factor = [](GLenum f, pr::Blend keep) {
        if (f == GL_SRC_ALPHA) return pr::Blend::SrcAlpha;
        if (f == GL_ONE_MINUS_SRC_ALPHA) return pr::Blend::InvSrcAlpha;
        return keep;
    };
    d->setBlendFunc(factor(source, d->state().blendSrc), factor(destination, d->state().blendDst));
}

void glDepthFunc(GLenum function) {
    auto* d = detail::device();
    if (!d || function < GL_NEVER || function > GL_ALWAYS) return;
    // Indexed by distance from GL_NEVER, so the order must follow the consecutive GL values:
    // GL_LEQUAL is 0x0203, which gives entry 3, LessEqual. The range check above keeps the index
    // within 0..7.
    static constexpr pr::Compare table[] = {pr::Compare::Never,   pr::Compare::Less,     pr::Compare::Equal,
                                            pr::Compare::LessEqual, pr::Compare::Greater, pr::Compare::NotEqual,
                                            pr::Compare::GreaterEqual, pr::Compare::Always};
    d->setDepthFunc(table[function - GL_NEVER]);
}

// Whatever the arguments, both stage operations are set to Modulate.
void glTexEnvf(GLenum target, GLenum name, GLfloat value) {
    if (auto* d = detail::device()) d->setStageOps(pr::StageOp::Modulate, pr::StageOp::Modulate);
}

void glHint(GLenum target, GLenum mode) {}
// Fog parameters do not reach the device; only the fog switch in glEnable and glDisable does.
void glFogi(GLenum name, GLint value) {}
void glFogf(GLenum name, GLfloat value) {}
void glFogfv(GLenum name, const GLfloat* values) {}
void glPixelStorei(GLenum name, GLint value) {}
// Nothing to switch on: an array takes part in glDrawElements as soon as its pointer is set.
void glEnableClientState(GLenum array) {}
void glPolygonOffset(GLfloat factor, GLfloat units) {}

void glDisableClientState(GLenum array) {
    auto& s = state();
    switch (array) {
        case GL_VERTEX_ARRAY: s.vertexArray.clear(); break;
        case GL_COLOR_ARRAY: s.colorArray.clear(); break;
        case GL_TEXTURE_COORD_ARRAY: s.texCoordArray.clear(); break;
        default: break;
    }
}

void glGetBooleanv(GLenum query, GLboolean* out) {
    if (query == GL_FOG && out) *out = GL_FALSE;
}

// Copies the top matrix of the stack asked for, whatever the current matrix mode. Any other query
// leaves out unwritten.
void glGetFloatv(GLenum query, GLfloat* out) {
    if (!out) return;
    auto& s = state();
    if (query == GL_MODELVIEW_MATRIX)
        std::memcpy(out, s.modelview[s.modelviewTop], sizeof(float) * 16);
    else if (query == GL_PROJECTION_MATRIX)
        std::memcpy(out, s.projection[s.projectionTop], sizeof(float) * 16);
}

// ---- Matrix calls ----

void glMatrixMode(GLenum mode) { state().matrixMode = mode == GL_MODELVIEW ? GL_MODELVIEW : GL_PROJECTION; }

void glLoadIdentity() { detail::setIdentity(currentMatrix()); }

void glLoadMatrixf(const GLfloat* m) {
    if (m) std::memcpy(currentMatrix(), m, sizeof(float) * 16);
}

void glMultMatrixf(const GLfloat* m) {
    if (m) multiplyCurrent(m);
}

void glPushMatrix() {
    MatrixStack stack = currentStack();
    // top is the index of the entry in use, not a count, so a depth of 20 allows 19 pushes above
    // the base entry.
    if (stack.top + 1 >= stack.depth) {
        reportRenderError(0, 3, stack.pushFault);
        return;
    }
    // entries points to arrays of 16 floats, so this sizeof is a whole matrix and not the size of
    // a pointer.
    std::memcpy(stack.entries[stack.top + 1], stack.entries[stack.top], sizeof stack.entries[0]);
    ++stack.top;
}

void glPopMatrix() {
    MatrixStack stack = currentStack();
    detail::setIdentity(stack.entries[stack.top]);
    if (stack.top > 0) {
        --stack.top;
        return;
    }
    // An unmatched pop is a caller's fault; the base entry stays, as identity.
    reportRenderError(0, 3, stack.popFault);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    float* c = currentMatrix();
    if (modelviewCurrent()) {
        // Multiplying by a translation changes only the last column, so the full product is
        // skipped. After a scale by 2, a move of x = 3 adds 2 x 3 = 6 to c[12]. The bottom row is
        // left out, which holds only while the matrix is affine; a projection takes the full
        // product below.
        for (int i = 0; i < 3; ++i) c[12 + i] += x * c[i] + y * c[4 + i] + z * c[8 + i];
        return;
    }
    float t[16];
    detail::setIdentity(t);
    t[12] = x;
    t[13] = y;
    t[14] = z;
    multiply(c, t, c);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    // Through the unit quaternion of the rotation; the axis is taken as given.
    float half = angle * degreesToRadians * 0.5f;
    float sn = std::sin(half);
    float w = std::cos(half);
    float qx = x * sn, qy = y * sn, qz = z * sn;
    float r[16];
    // For 90 degrees about z, half is 45 degrees and w = qz = 0.7071, so r[0] = 1 - 2 x 0.5 = 0
    // and r[1] = 2 x 0.5 = 1: the x axis turns onto y. These formulas give a pure rotation only
    // for an axis of length 1.
    r[0] = 1.0f - 2.0f * (qy * qy + qz * qz);
    r[1] = 2.0f * (qx * qy + w * qz);
    r[2] = 2.0f * (qx * qz - w * qy);
    r[3] = 0.0f;
    r[4] = 2.0f * (qx * qy - w * qz);
    r[5] = 1.0f - 2.0f * (qx * qx + qz * qz);
    r[6] = 2.0f * (qy * qz + w * qx);
    r[7] = 0.0f;
    r[8] = 2.0f * (qx * qz + w * qy);
    r[9] = 2.0f * (qy * qz - w * qx);
    r[10] = 1.0f - 2.0f * (qx * qx + qy * qy);
    r[11] = 0.0f;
    r[12] = r[13] = r[14] = 0.0f;
    r[15] = 1.0f;
    multiplyCurrent(r);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    float* c = currentMatrix();
    // The modelview matrix is affine: its bottom row is left alone.
    int rows = modelviewCurrent() ? 3 : 4;
    // Scales the first three columns, which equals multiplying by a diagonal matrix from the
    // right; the translation column keeps its values.
    for (int i = 0; i < rows; ++i) {
        c[i] *= x;
        c[4 + i] *= y;
        c[8 + i] *= z;
    }
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    // Right-handed eye space into the device's left-handed one.
    if (!modelviewCurrent()) glScalef(1.0f, 1.0f, -1.0f);
    // The named angle is spread over the horizontal: fovy x aspect degrees across.
    double w = 2.0 * zNear * std::tan(fovy * aspect / 2.0 * 0.017453292);
    // The height follows from the width. For fovy 60 and aspect 1.5 the angle across is 90
    // degrees, so w = 2 x zNear, p[0] = 1 and p[5] = 1.5.
    double h = w / aspect;
    float p[16] = {};
    p[0] = static_cast<float>(2.0 * zNear / w);
    p[5] = static_cast<float>(2.0 * zNear / h);
    // Together with p[11], which copies z into w, this maps depth to 0..1 after the division by w.
    // With zNear 1 and zFar 101, p[10] = 1.01 and p[14] = -1.01: z = 1 gives 0, and z = 101 gives
    // 101 / 101 = 1. The two distances must differ.
    p[10] = static_cast<float>(zFar / (zFar - zNear));
    p[11] = 1.0f;
    p[14] = static_cast<float>(-zNear * zFar / (zFar - zNear));
    float* c = currentMatrix();
    multiply(p, c, c);  // from the left, unlike the other matrix calls
}

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    float o[16];
    detail::setIdentity(o);
    // Maps left..right onto -1..1. For 0..640 the scale is 2 / 640 and o[12] is -1, so x = 640
    // lands on 1. Passing a bottom greater than top makes o[5] negative and flips y. Equal bounds
    // would divide by zero.
    o[0] = static_cast<float>(2.0 / (right - left));
    o[5] = static_cast<float>(2.0 / (top - bottom));
    o[10] = -1.0f;
    o[12] = static_cast<float>(-(right + left) / (right - left));
    o[13] = static_cast<float>(-(top + bottom) / (top - bottom));
    multiplyCurrent(o);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
               GLdouble upX, GLdouble upY, GLdouble upZ) {
    auto normalise = [](double* v) {
        double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector stays zero instead of becoming NaN. This happens to side when up is
        // parallel to the viewing direction.
        if (len > 0.0)
            for (int i = 0; i < 3; ++i) v[i] /= len;
    };
    auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    double f[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    double up[3] = {upX, upY, upZ};
    normalise(f);
    double side[3], u[3];
    cross(f, up, side);
    normalise(side);
    // side and f are perpendicular unit vectors, so u already has length 1. It replaces the
    // caller's up, which need not be perpendicular to the view.
    cross(side, f, u);
    float m[16];
    detail::setIdentity(m);
    // The three directions become rows, which turns world axes into eye axes; f is negated because
    // the eye looks along -z.
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = static_cast<float>(side[i]);
        m[i * 4 + 1] = static_cast<float>(u[i]);
        m[i * 4 + 2] = static_cast<float>(-f[i]);
    }
    multiplyCurrent(m);
    // Multiplied in after the rotation, so it acts on a vertex first: the eye moves to the origin,
    // then the world turns around it.
    glTranslatef(static_cast<float>(-eyeX), static_cast<float>(-eyeY), static_cast<float>(-eyeZ));
}

// ---- Geometry ----

void glBegin(GLenum mode) {
    auto& s = state();
    s.mode = mode;
    s.count = 0;
    s.overflowReported = false;
}

// Closes the batch: picks the device primitive for the mode, hands over the matrices and the
// vertices, and empties the buffer. The matrices are read here, so a change made since glBegin
// affects the whole batch.
void glEnd() {
    auto& s = state();
    pr::Primitive primitive;
    switch (s.mode) {
        case GL_LINES: primitive = pr::Primitive::LineList; break;
        case GL_LINE_LOOP:
            // The device gets a line strip, so the loop is closed by repeating the first vertex.
            // In a full buffer there is no room for it, and the loop is drawn open.
            if (s.count > 0) {
                if (s.count < VERTEX_BUFFER_SIZE) {
                    s.buffer[s.count] = s.buffer[0];
                    ++s.count;
                } else if (!s.overflowReported) {
                    s.overflowReported = true;
                    reportRenderError(0, 4, "glEnd");
                }
            }
            primitive = pr::Primitive::LineStrip;
            break;
        case GL_LINE_STRIP: primitive = pr::Primitive::LineStrip; break;
        case GL_TRIANGLES:
        case GL_QUADS: primitive = pr::Primitive::TriangleList; break;
        case GL_TRIANGLE_STRIP:
        case GL_QUAD_STRIP: primitive = pr::Primitive::TriangleStrip; break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON: primitive = pr::Primitive::TriangleFan; break;
        // Modes without a case, GL_POINTS among them, are reported and their vertices discarded.
        default:
            noteUnsupported("glEnd");
            s.count = 0;
            return;
    }
    auto* d = detail::device();
    if (d) {
        d->setProjection(s.projection[s.projectionTop]);
        d->setWorld(s.modelview[s.modelviewTop]);
        // An empty batch still sets the matrices but draws nothing.
        if (s.count > 0) d->draw(primitive, s.buffer, s.count);
    }
    s.count = 0;
}

void glColor3ub(GLubyte red, GLubyte green, GLubyte blue) { state().color = packBytes(red, green, blue, 255); }

void glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) {
    state().color = packBytes(red, green, blue, alpha);
}

void glColor4ubv(const GLubyte* rgba) {
    if (rgba) state().color = packBytes(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    state().color = packColor(red, green, blue, alpha);
}

void glTexCoord2f(GLfloat u, GLfloat v) {
    state().u = u;
    state().v = v;
}

void glTexCoord2fv(const GLfloat* uv) {
    if (uv) glTexCoord2f(uv[0], uv[1]);
}

void glTexCoord2i(GLint u, GLint v) { glTexCoord2f(static_cast<float>(u), static_cast<float>(v)); }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { appendVertex(x, y, z, "glVertex3f"); }

void glVertex3fv(const GLfloat* xyz) {
    if (xyz) appendVertex(xyz[0], xyz[1], xyz[2], "glVertex3fv");
}

void glVertex2i(GLint x, GLint y) { appendVertex(static_cast<float>(x), static_cast<float>(y), 0.0f, "glVertex2i"); }

// ---- Client arrays ----

namespace {
// Keeps the caller's pointer without copying, so the memory must stay valid until glDrawElements
// has read it. A refused layout leaves the earlier array in place. The callers do not pass stride
// on: entries are taken as tightly packed.
template <typename T>
void setClientArray(detail::ClientArray<T>& array, bool accepted, const GLvoid* pointer, GLsizei count,
                    const char* caption) {
    if (!accepted) {
        noteUnsupported(caption);
        return;
    }
    array.data = static_cast<const T*>(pointer);
    array.count = pointer ? count : -1;
}
}  // namespace

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer, GLsizei count) {
    setClientArray(state().vertexArray, size == 3 && type == GL_FLOAT, pointer, count, "glVertexPointer");
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer, GLsizei count) {
    setClientArray(state().texCoordArray, size == 2 && type == GL_FLOAT, pointer, count, "glTexCoordPointer");
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer, GLsizei count) {
    setClientArray(state().colorArray, size == 4 && type == GL_UNSIGNED_BYTE, pointer, count, "glColorPointer");
}

namespace {
// Checks every index before any vertex is emitted. The shortest array in use sets the limit: with
// 100 vertices and 80 texture coordinates, index 80 is refused. Arrays of unknown length (-1) set
// no limit, so their indices are the caller's responsibility.
template <typename Index>
bool indicesFit(const Index* indices, int count) {
    auto& s = state();
    unsigned long limit = ~0ul;
    auto tighten = [&](const auto& array) {
        if (array.data && array.count >= 0) limit = std::min(limit, static_cast<unsigned long>(array.count));
    };
    tighten(s.vertexArray);
    tighten(s.texCoordArray);
    tighten(s.colorArray);
    for (int i = 0; i < count; ++i)
        if (static_cast<unsigned long>(indices[i]) >= limit) return false;
    return true;
}

template <typename Index>
void emitIndexed(const Index* indices, int count) {
    auto& s = state();
    for (int i = 0; i < count; ++i) {
        // Entries have 4 colour bytes, 2 texture floats and 3 position floats, so index 5 reads
        // its position from floats 15 to 17. Colour and texture coordinate come first because
        // appendVertex copies the current ones; the last index's values stay current afterwards.
        size_t k = indices[i];
        if (s.colorArray.data) glColor4ubv(s.colorArray.data + 4 * k);
        if (s.texCoordArray.data) glTexCoord2fv(s.texCoordArray.data + 2 * k);
        if (const float* xyz = s.vertexArray.data) appendVertex(xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2], "glDrawElements");
    }
}
}  // namespace

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    // Begun before the checks, so that glEnd finds an empty buffer when the call is refused. One
    // index out of range drops the whole call, not just its vertex.
    glBegin(mode);
    if (type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT) {
        noteUnsupported("glDrawElements");
    } else if (indices && count > 0) {
        bool fit = type == GL_UNSIGNED_SHORT ? indicesFit(static_cast<const GLushort*>(indices), count)
                                             : indicesFit(static_cast<const GLuint*>(indices), count);
        if (!fit)
            noteUnsupported("glDrawElements");
        else if (type == GL_UNSIGNED_SHORT)
            emitIndexed(static_cast<const GLushort*>(indices), count);
        else
            emitIndexed(static_cast<const GLuint*>(indices), count);
    }
    glEnd();
}

// ---- Reading back ----

std::uint32_t currentColor() { return state().color; }

// Either pointer may be null when only the other value is wanted.
void currentTexCoord(float* u, float* v) {
    if (u) *u = state().u;
    if (v) *v = state().v;
}

GLenum currentMatrixMode() { return state().matrixMode; }
int modelviewTop() { return state().modelviewTop; }
int projectionTop() { return state().projectionTop; }

std::uint32_t packColor(float red, float green, float blue, float alpha) {
    return packBytes(floatToByte(red), floatToByte(green), floatToByte(blue), floatToByte(alpha));
}

void resetState() {
    // Goes first because initialise resets the texture table as its last step.
    detail::releaseTextureSurfaces();
    detail::initialise(state());
}

namespace detail {
// Sets the starting values for both the first use in state() and resetState.
void initialise(State& s) {
    s.matrixMode = GL_MODELVIEW;
    for (auto& m : s.modelview) setIdentity(m);
    for (auto& m : s.projection) setIdentity(m);
    s.modelviewTop = s.projectionTop = 0;
    // Opaque white: under Modulate, a texture drawn before any colour call keeps its own colours.
    s.color = 0xFFFFFFFFu;
    s.u = s.v = 0.0f;
    s.mode = GL_TRIANGLES;
    s.count = 0;
    s.overflowReported = false;
    s.clearColor = 0xFF000000u;
    s.clearDepth = 1.0f;
    s.cullFace = GL_BACK;
    s.frontFace = GL_CCW;
    s.vertexArray.clear();
    s.texCoordArray.clear();
    s.colorArray.clear();
    resetTextureTable(s);
}
}  // namespace detail

}  // namespace qgl
