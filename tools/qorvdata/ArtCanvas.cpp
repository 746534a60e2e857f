/*
 * Paints antialiased shapes and text into a float canvas and converts the result to 8-bit RGBA.
 * The shape methods work out how much of each pixel they cover, measuring from pixel centres at
 * +0.5, and pass that to blend, which does the source-over arithmetic and drops pixels outside the
 * canvas. Text takes the same path, with FreeType's glyph bitmaps as the coverage. Colours are
 * stored unmultiplied by alpha, so code that averages pixels has to weight them by alpha itself.
 */
#include "ArtCanvas.h"
#include "SystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace qorvdata {
namespace {

const char* const artFontPath = kSansBoldFont;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage of a pixel whose centre is d outside an edge (negative: inside).
float edgeCoverage(float d) { return clamp01(0.5f - d); }

// Projects the point onto the segment and measures to the nearest spot on it. For (0,0)-(4,0) and
// the point (6,0), t is 24/16 = 1.5, clamped to 1, and the distance is 2. A segment of no length
// is treated as its first point.
float segmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0f;
    // Keeps the nearest spot between the ends, which is what gives lines their round caps.
    t = clamp01(t);
    const float ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// Mixes all four channels separately; t is not clamped, so callers keep it within 0 to 1.
ArtColor mixColor(const ArtColor& a, const ArtColor& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Pixels are stored row by row: (x, y) is at y * width_ + x.
ArtCanvas::ArtCanvas(int width, int height, ArtColor fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), fill) {}

// Coordinates outside the canvas read the nearest edge pixel, unlike set and blend, which ignore
// them.
ArtColor ArtCanvas::at(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y * width_ + x)];
}

void ArtCanvas::set(int x, int y, const ArtColor& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y * width_ + x)] = c;
}

// Half-transparent paint over an opaque pixel gives sa = 0.5 and oa = 1, the plain average of the
// two colours. Over a fully clear pixel the result is exactly the paint's colour, whatever colour
// the clear pixel held.
void ArtCanvas::blend(int x, int y, const ArtColor& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float sa = clamp01(c.a * coverage);
    if (sa <= 0.0f) return;
    ArtColor& d = pixels_[static_cast<size_t>(y * width_ + x)];
    // The resulting alpha; the colours are divided by it because they are stored unmultiplied.
    const float oa = sa + d.a * (1.0f - sa);
    if (oa <= 0.0f) return;
    d.r = (c.r * sa + d.r * d.a * (1.0f - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1.0f - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1.0f - sa)) / oa;
    // Stored last, since the three colour lines still need the old alpha.
    d.a = oa;
}

// The first row gets top and the last row bottom; with three rows t is 0, 0.5 and 1. A single row
// would divide by zero, so it takes top. The colours are blended, so translucent ones tint what is
// already there.
void ArtCanvas::verticalGradient(const ArtColor& top, const ArtColor& bottom) {
    for (int y = 0; y < height_; ++y) {
        const ArtColor c = mixColor(top, bottom, height_ > 1 ? static_cast<float>(y) / (height_ - 1) : 0.0f);
        for (int x = 0; x < width_; ++x) blend(x, y, c);
    }
}

void ArtCanvas::radialGlow(float cx, float cy, float radius, const ArtColor& c, float power) {
    const int x0 = std::max(0, static_cast<int>(cx - radius)), x1 = std::min(width_ - 1, static_cast<int>(cx + radius));
    const int y0 = std::max(0, static_cast<int>(cy - radius)), y1 = std::min(height_ - 1, static_cast<int>(cy + radius));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Distance as a fraction of the radius. At half the radius a power of 2 leaves a
            // quarter of the strength. A zero radius gives infinity or NaN here, both of which
            // fail the test below, so nothing is drawn.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1.0f) blend(x, y, c, std::pow(1.0f - d, power));
        }
}

void ArtCanvas::fillRect(float x0, float y0, float x1, float y1, const ArtColor& c) {
    for (int y = std::max(0, static_cast<int>(std::floor(y0))); y < std::min(height_, static_cast<int>(std::ceil(y1))); ++y)
        for (int x = std::max(0, static_cast<int>(std::floor(x0))); x < std::min(width_, static_cast<int>(std::ceil(x1)));
             ++x) {
            // The area of the pixel inside the rectangle, as overlap in x times overlap in y. With
            // x0 = 1.25 and x1 = 3, column 1 gets 0.75 and column 2 gets 1. The clamp turns a
            // negative overlap into 0, so reversed corners draw nothing.
            const float cover = clamp01(std::min(x + 1.0f, x1) - std::max(static_cast<float>(x), x0)) *
                                clamp01(std::min(y + 1.0f, y1) - std::max(static_cast<float>(y), y0));
            blend(x, y, c, cover);
        }
}

void ArtCanvas::disc(float cx, float cy, float radius, const ArtColor& c) { ring(cx, cy, 0.0f, radius, c); }

// The box is a pixel larger than the outer radius so that the soft edge is not cut off. A pixel
// centre exactly on an edge gets half coverage, falling to none half a pixel beyond it.
void ArtCanvas::ring(float cx, float cy, float inner, float outer, const ArtColor& c) {
    const int x0 = std::max(0, static_cast<int>(cx - outer - 1)), x1 = std::min(width_ - 1, static_cast<int>(cx + outer + 1));
    const int y0 = std::max(0, static_cast<int>(cy - outer - 1)), y1 = std::min(height_ - 1, static_cast<int>(cy + outer + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float cover = edgeCoverage(d - outer);
            // Skipped for a disc: with inner at 0 this test would leave only half coverage at the
            // very centre.
            if (inner > 0) cover = std::min(cover, edgeCoverage(inner - d));
            blend(x, y, c, cover);
        }
}

void ArtCanvas::line(float x0, float y0, float x1, float y1, float width, const ArtColor& c) {
    const float half = width * 0.5f;
    const int bx0 = std::max(0, static_cast<int>(std::min(x0, x1) - half - 1));
    const int bx1 = std::min(width_ - 1, static_cast<int>(std::max(x0, x1) + half + 1));
    const int by0 = std::max(0, static_cast<int>(std::min(y0, y1) - half - 1));
    const int by1 = std::min(height_ - 1, static_cast<int>(std::max(y0, y1) + half + 1));
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x)
            blend(x, y, c, edgeCoverage(segmentDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1) - half));
}

// Takes x, y pairs and closes the outline itself, so the first point need not be repeated. Fewer
// than three points draw nothing. Where the outline overlaps itself, an area enclosed twice is
// left open.
void ArtCanvas::polygon(const std::vector<float>& xy, const ArtColor& c) {
    const size_t n = xy.size() / 2;
    if (n < 3) return;
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    // Four samples a pixel, even-odd.
    for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(height_ - 1, static_cast<int>(maxY)); ++y)
        for (int x = std::max(0, static_cast<int>(minX)); x <= std::min(width_ - 1, static_cast<int>(maxX)); ++x) {
            int inside = 0;
            for (int s = 0; s < 4; ++s) {
                // The samples sit at 0.25 and 0.75 in each direction; three of them inside give a
                // coverage of 0.75.
                const float px = x + 0.25f + 0.5f * (s & 1), py = y + 0.25f + 0.5f * (s >> 1);
                bool in = false;
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                    // Flips on each edge crossed to the right of the sample. The first test passes
                    // only when the edge's ends lie on different sides of py, so yj - yi cannot be
                    // zero in the division.
                    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
                }
                inside += in;
            }
            blend(x, y, c, inside / 4.0f);
        }
}

// One factor scales all three colours, which changes brightness rather than hue until a channel
// clips; alpha is untouched. The same seed on the same size gives the same grain, and seed 0 acts
// as seed 1.
void ArtCanvas::grain(float amount, uint32_t seed) {
    uint32_t s = seed ? seed : 1;
    for (ArtColor& p : pixels_) {
        s = s * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator repeat quickly and a float
        // holds 24 bits exactly. They map to -1 up to just under 1.
        const float f = 1.0f + amount * ((static_cast<float>(s >> 8) / 16777216.0f) * 2.0f - 1.0f);
        p.r = clamp01(p.r * f);
        p.g = clamp01(p.g * f);
        p.b = clamp01(p.b * f);
    }
}

void ArtCanvas::scaleAlpha(float m) {
    for (ArtColor& p : pixels_) p.a = clamp01(p.a * m);
}

// Aligned at the top left corner; if the sizes differ, only the shared area is painted.
void ArtCanvas::composite(const ArtCanvas& over) {
    for (int y = 0; y < std::min(height_, over.height_); ++y)
        for (int x = 0; x < std::min(width_, over.width_); ++x) blend(x, y, over.at(x, y));
}

// Halving a width of 4 makes target column 0 the average of source columns 0 and 1. Doubling a
// size repeats each source pixel, with no smoothing between neighbours.
ArtCanvas ArtCanvas::resized(int width, int height) const {
    ArtCanvas out(width, height);
    const float sx = static_cast<float>(width_) / width, sy = static_cast<float>(height_) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Averages the source pixels under the target pixel (a box filter when shrinking).
            const float fx0 = x * sx, fx1 = (x + 1) * sx, fy0 = y * sy, fy1 = (y + 1) * sy;
            ArtColor sum{0, 0, 0, 0};
            float weight = 0;
            for (int yy = static_cast<int>(fy0); yy < static_cast<int>(std::ceil(fy1)); ++yy)
                for (int xx = static_cast<int>(fx0); xx < static_cast<int>(std::ceil(fx1)); ++xx) {
                    const float w = (std::min(xx + 1.0f, fx1) - std::max(static_cast<float>(xx), fx0)) *
                                    (std::min(yy + 1.0f, fy1) - std::max(static_cast<float>(yy), fy0));
                    // The clamping in at covers a right or bottom bound that rounding has pushed
                    // slightly past the source.
                    const ArtColor c = at(xx, yy);
                    // Colours weighted by alpha, so that clear pixels do not darken edges.
                    sum.r += c.r * c.a * w;
                    sum.g += c.g * c.a * w;
                    sum.b += c.b * c.a * w;
                    sum.a += c.a * w;
                    weight += w;
                }
            // Colour is divided by the summed alpha but alpha by the area, so an opaque red pixel
            // averaged with a clear one becomes pure red at alpha 0.5. With no alpha the target
            // keeps its clear fill.
            if (weight > 0 && sum.a > 0)
                out.set(x, y, {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / weight});
        }
    return out;
}

// Parts of the rectangle outside the canvas repeat its edge pixels.
ArtCanvas ArtCanvas::cropped(int x, int y, int width, int height) const {
    ArtCanvas out(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) out.set(i, j, at(x + i, y + j));
    return out;
}

std::vector<uint8_t> ArtCanvas::rgba() const {
    std::vector<uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const ArtColor& p = pixels_[i];
        out[i * 4 + 0] = static_cast<uint8_t>(std::lround(clamp01(p.r) * 255.0f));
        out[i * 4 + 1] = static_cast<uint8_t>(std::lround(clamp01(p.g) * 255.0f));
        out[i * 4 + 2] = static_cast<uint8_t>(std::lround(clamp01(p.b) * 255.0f));
        out[i * 4 + 3] = static_cast<uint8_t>(std::lround(clamp01(p.a) * 255.0f));
    }
    return out;
}

// A failure leaves face_ null and the reason in error_; measuring then returns 0 and drawing does
// nothing.
ArtFont::ArtFont() {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        error_ = "cannot start FreeType";
        return;
    }
    // Stored before the face is opened, so the destructor releases the library even if the font
    // fails to open.
    library_ = library;
    FT_Face face;
    if (FT_New_Face(library, artFontPath, 0, &face) != 0) {
        error_ = std::string("cannot open the font ") + artFontPath;
        return;
    }
    face_ = face;
}

ArtFont::~ArtFont() {
    // The face goes first, because closing the library also destroys the faces it owns.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Each byte is looked up as a character code of its own, so multi-byte text is not decoded.
// Advances are in 64ths of a pixel: 640 adds 10. Glyphs that fail to load add nothing, as in draw,
// which keeps centring consistent.
float ArtFont::textWidth(const std::string& text, int size) {
    if (!face_) return 0;
    FT_Face face = static_cast<FT_Face>(face_);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    float width = 0;
    for (unsigned char ch : text)
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x / 64.0f;
    return width;
}

void ArtFont::draw(ArtCanvas& canvas, const std::string& text, int size, float x, float y, const ArtColor& c,
                   bool centred) {
    if (!face_) return;
    FT_Face face = static_cast<FT_Face>(face_);
    float pen = centred ? x - textWidth(text, size) * 0.5f : x;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const int left = static_cast<int>(std::lround(pen)) + g->bitmap_left;
        // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
        // subtraction.
        const int top = static_cast<int>(std::lround(y)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col)
                canvas.blend(left + static_cast<int>(col), top + static_cast<int>(row), c,
                             g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f);
        pen += g->advance.x / 64.0f;
    }
}

// Both draw calls use the default centring, so x is the middle of the text here. The mask is as
// large as the canvas, so the cost grows with the canvas and the radius, not with the text.
void ArtFont::drawGlowing(ArtCanvas& canvas, const std::string& text, int size, float x, float y, const ArtColor& c,
                          const ArtColor& glow, int radius) {
    ArtCanvas mask(canvas.width(), canvas.height());
    draw(mask, text, size, x, y, {1, 1, 1, 1});
    // A box blur of the text's coverage, run twice, makes the halo.
    std::vector<float> a(static_cast<size_t>(canvas.width() * canvas.height()));
    for (int j = 0; j < canvas.height(); ++j)
        for (int i = 0; i < canvas.width(); ++i) a[static_cast<size_t>(j * canvas.width() + i)] = mask.at(i, j).a;
    std::vector<float> tmp(a.size());
    const int w = canvas.width(), h = canvas.height();
    for (int pass = 0; pass < 2; ++pass) {
        // Rows are blurred from a into tmp, then columns from tmp back into a, so neither step
        // reads values it has already overwritten.
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k) s += a[static_cast<size_t>(j * w + std::clamp(i + k, 0, w - 1))];
                tmp[static_cast<size_t>(j * w + i)] = s / (2 * radius + 1);
            }
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k) s += tmp[static_cast<size_t>(std::clamp(j + k, 0, h - 1) * w + i)];
                a[static_cast<size_t>(j * w + i)] = s / (2 * radius + 1);
            }
    }
    // Doubling makes up for the blur's thinning: blurred coverage of 0.5 or more gives the full
    // glow.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) canvas.blend(i, j, glow, std::min(1.0f, a[static_cast<size_t>(j * w + i)] * 2.0f));
    // Drawn last so that the sharp letters lie on top of the halo.
    draw(canvas, text, size, x, y, c);
}

}  // namespace qorvdata
