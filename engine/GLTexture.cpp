/*
 * Gives texture names to callers and turns their RGBA images into device textures. A name selects
 * an entry in the shared state table; glBindTexture makes that entry current, and the parameter
 * and image calls then act on it. An image call makes a surface if the entry has none, converts
 * the pixels through one shared buffer, uploads them and calls applyBinding, which brings the
 * device in line with the entry. The table must be reset before names are used, and surfaces need
 * a live device to be made or released.
 */
#include <algorithm>
#include <vector>

#include "engine/GLInternal.h"

namespace qgl {
using detail::state;
namespace pr = platform::render;

// DDERR_OUTOFVIDEOMEMORY: what a texture the device cannot make reports.
constexpr std::uint32_t textureCreationFailed = 0x8876017Cu;

namespace detail {

void resetTextureTable(State& s) {
    for (int k = 0; k < TEXTURE_NAME_TABLE_SIZE; ++k) {
        // Overwrites the handles without releasing them, so surfaces must have been released
        // first, as releaseDevice does.
        s.textures[k] = TextureEntry{};
        s.textures[k].name = static_cast<GLuint>(k + 1);
        s.textures[k].address = pr::Address::Wrap;
    }
    s.namesHandedOut = 0;
    s.surfaces = 0;
    s.bound = -1;
}

// Names, wrap modes and the count of names handed out stay as they are. With no device the handles
// are only forgotten.
void releaseTextureSurfaces() {
    auto& s = state();
    auto* d = device();
    for (auto& e : s.textures) {
        if (e.surface && d) d->releaseTexture(e.surface);
        e.surface = 0;
        e.width = e.height = e.levels = 0;
    }
    s.surfaces = 0;
}

void applyBinding() {
    auto& s = state();
    auto* d = device();
    if (!d || s.bound < 0) return;
    const TextureEntry& e = s.textures[s.bound];
    d->setMipFilter(e.mipmapped ? pr::MipFilter::Linear : pr::MipFilter::None);
    d->setAddress(e.address);
    d->setTexture(e.surface);
}

}  // namespace detail

namespace {
using detail::TextureEntry;

// Kept between calls to save an allocation per level; the next fillLevel overwrites it, so two
// fills must not overlap.
std::vector<std::uint32_t>& staging() {
    static std::vector<std::uint32_t> words;
    return words;
}

std::uint32_t toArgb8888(const GLubyte* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// Dividing by 17 maps 0..255 onto 0..15, since 255 / 17 = 15. RGBA 255, 128, 0, 255 gives 0xFF70.
std::uint16_t toArgb4444(const GLubyte* p) {
    return static_cast<std::uint16_t>(((p[3] / 17) << 12) | ((p[0] / 17) << 8) | ((p[1] / 17) << 4) | (p[2] / 17));
}

TextureEntry* boundEntry() {
    auto& s = state();
    return s.bound < 0 ? nullptr : &s.textures[s.bound];
}

// The first format the device offers, 32 bits before 16; false after the box when neither.
bool chooseFormat(pr::Device& d, pr::TextureFormat* format) {
    if (d.supportsFormat(pr::TextureFormat::Argb8888)) {
        *format = pr::TextureFormat::Argb8888;
        return true;
    }
    if (d.supportsFormat(pr::TextureFormat::Argb4444)) {
        *format = pr::TextureFormat::Argb4444;
        return true;
    }
    reportRenderError(0, 5, "no texture");
    return false;
}

// Fills one level of the entry's surface by point sampling the source image: level pixel
// (x, y) is source pixel (x << shift, y << shift). Source pixels outside the given image are
// never read; such level pixels become 0.
bool fillLevel(pr::Device& d, const TextureEntry& e, int level, const GLubyte* pixels, int srcWidth, int srcHeight,
               int shift, bool sequential) {
    int w = std::max(1, e.width >> level);
    int h = std::max(1, e.height >> level);
    auto& words = staging();
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    bool wide = e.format == pr::TextureFormat::Argb8888;
    // Two 16-bit pixels fit in a word, rounded up: 5 pixels need 3 words.
    words.resize(wide ? n : (n + 1) / 2);
    auto* out32 = words.data();
    auto* out16 = reinterpret_cast<std::uint16_t*>(words.data());
    size_t available = static_cast<size_t>(std::max(0, srcWidth)) * static_cast<size_t>(std::max(0, srcHeight));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t out = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            const GLubyte* p = nullptr;
            // Read in order, a 2 x 2 image on a 4 x 4 surface fills just the top row; the other 12
            // pixels become 0.
            if (sequential) {
                // The surface's own size decides; the given image is read in order.
                if (out < available) p = pixels + 4 * out;
            } else {
                // At shift 2, level pixel (3, 1) reads source pixel (12, 4).
                long sx = static_cast<long>(x) << shift, sy = static_cast<long>(y) << shift;
                if (sx < srcWidth && sy < srcHeight) p = pixels + 4 * (static_cast<size_t>(sy) * srcWidth + sx);
            }
            if (wide)
                out32[out] = p ? toArgb8888(p) : 0u;
            else
                out16[out] = p ? toArgb4444(p) : std::uint16_t{0};
        }
    return d.uploadLevel(e.surface, level, words.data());
}

void dropSurface(pr::Device& d, TextureEntry& e) {
    if (!e.surface) return;
    d.releaseTexture(e.surface);
    e.surface = 0;
    e.width = e.height = e.levels = 0;
    --state().surfaces;
}

// Makes a surface for the entry; false when the device cannot.
bool makeSurface(pr::Device& d, TextureEntry& e, int width, int height, int levels, bool reportSixteenBit) {
    pr::TextureFormat format;
    if (!chooseFormat(d, &format)) return false;
    pr::TextureHandle h = d.createTexture(width, height, levels, format);
    if (!h) {
        // A failed 32-bit texture is reported for both callers, a failed 16-bit one only when the
        // caller asks, as gluBuild2DMipmaps does. When no format is found, chooseFormat has shown
        // its own box already.
        if (format == pr::TextureFormat::Argb8888 || reportSixteenBit) reportRenderError(1, textureCreationFailed, nullptr);
        return false;
    }
    e.surface = h;
    e.width = width;
    e.height = height;
    e.levels = levels;
    e.format = format;
    ++state().surfaces;
    return true;
}
}  // namespace

void glGenTextures(GLsizei count, GLuint* names) {
    auto& s = state();
    if (!names) return;
    // The counter is raised before it is stored, so the first name is 1, in step with the entry
    // numbering, and 0 is never given out.
    for (GLsizei i = 0; i < count; ++i) {
        // A name past the table would belong to no entry: refused, left unwritten.
        if (s.surfaces < TEXTURE_NAME_TABLE_SIZE && s.namesHandedOut < TEXTURE_NAME_TABLE_SIZE)
            names[i] = static_cast<GLuint>(++s.namesHandedOut);
    }
}

void glBindTexture(GLenum target, GLuint name) {
    if (target != GL_TEXTURE_2D) {
        reportRenderError(0, 1, "glBindTexture()");
        return;
    }
    // A name outside the table leaves the earlier binding in place.
    if (name < 1 || name > static_cast<GLuint>(TEXTURE_NAME_TABLE_SIZE)) return;
    state().bound = static_cast<int>(name - 1);
    detail::applyBinding();
}

void glTexParameterf(GLenum target, GLenum parameter, GLfloat value) {
    TextureEntry* e = boundEntry();
    if (!e) reportRenderError(0, 2, "glTexParameterf()");
    if (target != GL_TEXTURE_2D ||
        (parameter != GL_TEXTURE_MAG_FILTER && parameter != GL_TEXTURE_MIN_FILTER && parameter != GL_TEXTURE_WRAP_S &&
         parameter != GL_TEXTURE_WRAP_T)) {
        reportRenderError(0, 1, "glTexParameterf");
        return;
    }
    auto* d = detail::device();
    // The range test comes first because converting a negative, huge or NaN float to an integer is
    // undefined; those become 0, which matches no accepted value. 9729.0 becomes GL_LINEAR.
    GLenum v = value >= 0.0f && value < 65536.0f ? static_cast<GLenum>(value) : 0u;
    if (parameter == GL_TEXTURE_MAG_FILTER || parameter == GL_TEXTURE_MIN_FILTER) {
        if (!d || (v != GL_LINEAR && v != GL_NEAREST)) return;
        // Filters go straight to the device and are not stored in the entry, so they stay in force
        // when another texture is bound.
        pr::Filter f = v == GL_LINEAR ? pr::Filter::Linear : pr::Filter::Point;
        if (parameter == GL_TEXTURE_MAG_FILTER)
            d->setMagFilter(f);
        else
            d->setMinFilter(f);
        return;
    }
    if (!e || (v != GL_CLAMP && v != GL_REPEAT)) return;
    // One mode serves both axes, so the last of the S and T calls wins.
    e->address = v == GL_CLAMP ? pr::Address::Clamp : pr::Address::Wrap;
    if (d) d->setAddress(e->address);
}

void glTexImage2D(GLenum target, GLint level, GLint components, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
    if (target != GL_TEXTURE_2D || level != 0 || components != 4) reportRenderError(0, 1, "glTexImage2D");
    if (format != GL_RGBA) {
        reportRenderError(0, 1, "glTexImage2D");
        return;
    }
    TextureEntry* e = boundEntry();
    auto* d = detail::device();
    if (!e || !d || !pixels || width <= 0 || height <= 0) return;
    // An existing surface keeps its size and format, whatever the new image measures.
    if (!e->surface && !makeSurface(*d, *e, width, height, 1, false)) {
        e->mipmapped = false;
        detail::applyBinding();
        return;
    }
    if (!fillLevel(*d, *e, 0, static_cast<const GLubyte*>(pixels), width, height, 0, true)) dropSurface(*d, *e);
    // Only level 0 was refilled, so mipmapping goes off before applyBinding reads the flag.
    e->mipmapped = false;
    detail::applyBinding();
}

// Counts halvings until either side is 16 or less: 64 x 64 gives 64, 32, 16, so 3 levels; 256 x 32
// gives 2.
int mipLevelCount(int width, int height) {
    int levels = 1;
    while (width > 16 && height > 16) {
        ++levels;
        width /= 2;
        height /= 2;
    }
    return levels;
}

GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format, GLenum type,
                        const void* pixels) {
    if (target != GL_TEXTURE_2D || components != 4 || format != GL_RGBA ||
        (type != GL_BYTE && type != GL_UNSIGNED_BYTE)) {
        reportRenderError(0, 1, "gluBuild2DMipmaps");
        return -1;
    }
    TextureEntry* e = boundEntry();
    auto* d = detail::device();
    if (!e || !d || !pixels || width <= 0 || height <= 0) return -1;
    // A surface that cannot be made or filled leaves the entry without one; the call was not
    // refused, and the creation failure has been shown.
    if (e->surface || makeSurface(*d, *e, width, height, mipLevelCount(width, height), true)) {
        const auto* src = static_cast<const GLubyte*>(pixels);
        // Each level samples the full image again rather than the level before it; the count is
        // the surface's own, which may come from an earlier image.
        for (int i = 0; i < e->levels; ++i) {
            if (!fillLevel(*d, *e, i, src, width, height, i, false)) {
                dropSurface(*d, *e);
                break;
            }
        }
    }
    e->mipmapped = true;
    detail::applyBinding();
    return 0;
}

}  // namespace qgl
