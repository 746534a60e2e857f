#pragma once
#include <cstdint>
#include <memory>

// The engine's drawing interface: the calls, arguments and enumeration values of OpenGL 1.1
// and its utility library, carried out on the render device of platform/render. Only the
// subset the game uses exists. The projection-matrix query is 2985. The matrix stacks live
// here in software and work without a device (the world uses them for its maths).
namespace platform::render {
class Device;
}

namespace qgl {

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLbyte = signed char;
using GLshort = short;
using GLint = int;
using GLsizei = int;
using GLubyte = unsigned char;
using GLushort = unsigned short;
using GLuint = unsigned int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;
using GLvoid = void;

inline constexpr GLboolean GL_FALSE = 0;
inline constexpr GLboolean GL_TRUE = 1;

// Primitives
inline constexpr GLenum GL_POINTS = 0x0000;
inline constexpr GLenum GL_LINES = 0x0001;
inline constexpr GLenum GL_LINE_LOOP = 0x0002;
inline constexpr GLenum GL_LINE_STRIP = 0x0003;
inline constexpr GLenum GL_TRIANGLES = 0x0004;
inline constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
inline constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
inline constexpr GLenum GL_QUADS = 0x0007;
inline constexpr GLenum GL_QUAD_STRIP = 0x0008;
inline constexpr GLenum GL_POLYGON = 0x0009;

// Matrices
inline constexpr GLenum GL_MODELVIEW = 0x1700;
inline constexpr GLenum GL_PROJECTION = 0x1701;
inline constexpr GLenum GL_TEXTURE = 0x1702;
inline constexpr GLenum GL_MODELVIEW_MATRIX = 0x0BA6;  // 2982
inline constexpr GLenum GL_PROJECTION_MATRIX = 2985;   // this interface's number for the query

// Buffers
inline constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
inline constexpr GLbitfield GL_ACCUM_BUFFER_BIT = 0x00000200;
inline constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
inline constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;

// Capabilities
inline constexpr GLenum GL_POINT_SMOOTH = 0x0B10;
inline constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
inline constexpr GLenum GL_POLYGON_SMOOTH = 0x0B41;
inline constexpr GLenum GL_CULL_FACE = 0x0B44;
inline constexpr GLenum GL_LIGHTING = 0x0B50;
inline constexpr GLenum GL_COLOR_MATERIAL = 0x0B57;
inline constexpr GLenum GL_FOG = 0x0B60;
inline constexpr GLenum GL_DEPTH_TEST = 0x0B71;
inline constexpr GLenum GL_STENCIL_TEST = 0x0B90;
inline constexpr GLenum GL_NORMALIZE = 0x0BA1;
inline constexpr GLenum GL_ALPHA_TEST = 0x0BC0;
inline constexpr GLenum GL_DITHER = 0x0BD0;
inline constexpr GLenum GL_BLEND = 0x0BE2;
inline constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
inline constexpr GLenum GL_TEXTURE_1D = 0x0DE0;
inline constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
inline constexpr GLenum GL_LIGHT0 = 0x4000;
inline constexpr GLenum GL_POLYGON_OFFSET_FILL = 0x8037;

// Shading
inline constexpr GLenum GL_FLAT = 0x1D00;
inline constexpr GLenum GL_SMOOTH = 0x1D01;

// Faces and polygon modes
inline constexpr GLenum GL_FRONT = 0x0404;
inline constexpr GLenum GL_BACK = 0x0405;
inline constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
inline constexpr GLenum GL_CW = 0x0900;
inline constexpr GLenum GL_CCW = 0x0901;
inline constexpr GLenum GL_POINT = 0x1B00;
inline constexpr GLenum GL_LINE = 0x1B01;
inline constexpr GLenum GL_FILL = 0x1B02;

// Blending
inline constexpr GLenum GL_ZERO = 0;
inline constexpr GLenum GL_ONE = 1;
inline constexpr GLenum GL_SRC_COLOR = 0x0300;
inline constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr GLenum GL_SRC_ALPHA = 0x0302;
inline constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr GLenum GL_DST_ALPHA = 0x0304;
inline constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
inline constexpr GLenum GL_DST_COLOR = 0x0306;
inline constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;

// Depth functions
inline constexpr GLenum GL_NEVER = 0x0200;
inline constexpr GLenum GL_LESS = 0x0201;
inline constexpr GLenum GL_EQUAL = 0x0202;
inline constexpr GLenum GL_LEQUAL = 0x0203;
inline constexpr GLenum GL_GREATER = 0x0204;
inline constexpr GLenum GL_NOTEQUAL = 0x0205;
inline constexpr GLenum GL_GEQUAL = 0x0206;
inline constexpr GLenum GL_ALWAYS = 0x0207;

// Texture environment
inline constexpr GLenum GL_TEXTURE_ENV = 0x2300;
inline constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
inline constexpr GLenum GL_TEXTURE_ENV_COLOR = 0x2201;
inline constexpr GLenum GL_MODULATE = 0x2100;
inline constexpr GLenum GL_DECAL = 0x2101;
inline constexpr GLenum GL_REPLACE = 0x1E01;

// Hints
inline constexpr GLenum GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
inline constexpr GLenum GL_POINT_SMOOTH_HINT = 0x0C51;
inline constexpr GLenum GL_LINE_SMOOTH_HINT = 0x0C52;
inline constexpr GLenum GL_POLYGON_SMOOTH_HINT = 0x0C53;
inline constexpr GLenum GL_FOG_HINT = 0x0C54;
inline constexpr GLenum GL_DONT_CARE = 0x1100;
inline constexpr GLenum GL_FASTEST = 0x1101;
inline constexpr GLenum GL_NICEST = 0x1102;

// Fog
inline constexpr GLenum GL_FOG_INDEX = 0x0B61;
inline constexpr GLenum GL_FOG_DENSITY = 0x0B62;
inline constexpr GLenum GL_FOG_START = 0x0B63;
inline constexpr GLenum GL_FOG_END = 0x0B64;
inline constexpr GLenum GL_FOG_MODE = 0x0B65;
inline constexpr GLenum GL_FOG_COLOR = 0x0B66;
inline constexpr GLenum GL_EXP = 0x0800;
inline constexpr GLenum GL_EXP2 = 0x0801;

// Pixel storage
inline constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;

// Client arrays
inline constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
inline constexpr GLenum GL_NORMAL_ARRAY = 0x8075;
inline constexpr GLenum GL_COLOR_ARRAY = 0x8076;
inline constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;

// Data types
inline constexpr GLenum GL_BYTE = 0x1400;
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum GL_SHORT = 0x1402;
inline constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
inline constexpr GLenum GL_INT = 0x1404;
inline constexpr GLenum GL_UNSIGNED_INT = 0x1405;
inline constexpr GLenum GL_FLOAT = 0x1406;
inline constexpr GLenum GL_DOUBLE = 0x140A;

// Textures
inline constexpr GLenum GL_ALPHA = 0x1906;
inline constexpr GLenum GL_RGB = 0x1907;
inline constexpr GLenum GL_RGBA = 0x1908;
inline constexpr GLenum GL_LUMINANCE = 0x1909;
inline constexpr GLenum GL_NEAREST = 0x2600;
inline constexpr GLenum GL_LINEAR = 0x2601;
inline constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
inline constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
inline constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
inline constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum GL_CLAMP = 0x2900;
inline constexpr GLenum GL_REPEAT = 0x2901;

// ---- Device, presentation and error texts ----

// Result codes of device creation (0 = success). Codes 1 and 2 are no result codes of the
// table: no usable 3D device, and no device library.
inline constexpr std::uint32_t RESULT_OK = 0;
inline constexpr std::uint32_t RESULT_NO_DEVICE = 1;
inline constexpr std::uint32_t RESULT_NOT_LOADED = 2;

// Opens the OpenGL device on an SDL_Window* made with an OpenGL context in mind (null makes
// a hidden window of its own) and sets the default states. colorBits is not used: the
// target is always 640 x 480 at 16 bits. 1 on success, else 0 after a box with the result text.
int initDevice(void* window, int width, int height, int colorBits, int fullScreen);
// The same without the box: 0 on success, else a result code.
std::uint32_t createDevice(void* window, int width, int height, int colorBits, int fullScreen);
// Takes a device made elsewhere (tests: the recording device; the caller keeps it alive until
// releaseDevice) and resets state as createDevice does.
std::uint32_t createDeviceOn(platform::render::Device& device);
// Shows the finished frame once.
void presentFrame();
// Releases every texture and the device; the interface state stays.
void releaseDevice(void* window);
// kind 0: the interface's own text of that number; kind 1: the result text of that code.
// A box with an OK button and the given caption (null: "Error"); the program goes on.
void reportRenderError(int kind, std::uint32_t number, const char* caption);

// The interface's own texts (0..5) and the result texts of device codes.
const char* renderOwnText(int number);  // null outside 0..5
const char* renderResultText(std::uint32_t code);
// The device in use, or null; for tests and the frame capture.
platform::render::Device* currentDevice();

// ---- State, matrix stacks and immediate-mode geometry ----

inline constexpr int MODELVIEW_DEPTH = 20;
inline constexpr int PROJECTION_DEPTH = 4;
inline constexpr int VERTEX_BUFFER_SIZE = 20000;

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void glClearDepth(GLclampd depth);
void glClear(GLbitfield mask);
void glEnable(GLenum capability);
void glDisable(GLenum capability);
void glCullFace(GLenum mode);
void glFrontFace(GLenum mode);
void glPolygonMode(GLenum face, GLenum mode);
void glBlendFunc(GLenum source, GLenum destination);
void glDepthFunc(GLenum function);
void glTexEnvf(GLenum target, GLenum name, GLfloat value);
void glHint(GLenum target, GLenum mode);
void glFogi(GLenum name, GLint value);
void glFogf(GLenum name, GLfloat value);
void glFogfv(GLenum name, const GLfloat* values);
void glPixelStorei(GLenum name, GLint value);
void glEnableClientState(GLenum array);
void glDisableClientState(GLenum array);
void glPolygonOffset(GLfloat factor, GLfloat units);
void glGetBooleanv(GLenum query, GLboolean* out);
void glGetFloatv(GLenum query, GLfloat* out);

void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glLoadMatrixf(const GLfloat* m);
void glMultMatrixf(const GLfloat* m);
void glPushMatrix();
void glPopMatrix();
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glScalef(GLfloat x, GLfloat y, GLfloat z);
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top);
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
               GLdouble upX, GLdouble upY, GLdouble upZ);

void glBegin(GLenum mode);
void glEnd();
void glColor3ub(GLubyte red, GLubyte green, GLubyte blue);
void glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha);
void glColor4ubv(const GLubyte* rgba);
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glTexCoord2f(GLfloat u, GLfloat v);
void glTexCoord2fv(const GLfloat* uv);
void glTexCoord2i(GLint u, GLint v);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glVertex3fv(const GLfloat* xyz);
void glVertex2i(GLint x, GLint y);

// Client arrays. count, where the caller knows it, is the number of entries in the array;
// glDrawElements refuses indices past it. -1: not known.
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer, GLsizei count = -1);
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer, GLsizei count = -1);
void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer, GLsizei count = -1);
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);

// ---- Texture objects and mipmaps ----

inline constexpr int TEXTURE_NAME_TABLE_SIZE = 1000;

void glGenTextures(GLsizei count, GLuint* names);
void glBindTexture(GLenum target, GLuint name);
void glTexParameterf(GLenum target, GLenum parameter, GLfloat value);
void glTexImage2D(GLenum target, GLint level, GLint components, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels);
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format, GLenum type,
                        const void* pixels);

// ---- Reading the state back (tests and the world's maths) ----

// The current colour word 0xAARRGGBB and texture coordinate.
std::uint32_t currentColor();
void currentTexCoord(float* u, float* v);
GLenum currentMatrixMode();
int modelviewTop();   // 0 = only the base entry
int projectionTop();
// Packs four 0..1 floats as glColor4f does (clamped, scaled by 255, truncated).
std::uint32_t packColor(float red, float green, float blue, float alpha);
// Number of mip levels gluBuild2DMipmaps makes for that size.
int mipLevelCount(int width, int height);
// Puts the whole interface state back to its start (for tests).
void resetState();

}  // namespace qgl
