#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A small painter for procedural interface artwork: gradients, soft shapes, lines and text,
// composited source-over into straight RGBA floats, then written out as 8-bit RGBA.
namespace qorvdata {

struct ArtColor {
    float r, g, b, a;
};

ArtColor mixColor(const ArtColor& a, const ArtColor& b, float t);

class ArtCanvas {
public:
    ArtCanvas(int width, int height, ArtColor fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    ArtColor at(int x, int y) const;
    void set(int x, int y, const ArtColor& c);
    // Source-over with the colour's alpha scaled by coverage (0..1).
    void blend(int x, int y, const ArtColor& c, float coverage = 1.0f);

    // Top to bottom over the whole canvas.
    void verticalGradient(const ArtColor& top, const ArtColor& bottom);
    // A glow falling off from the centre to nothing at the radius.
    void radialGlow(float cx, float cy, float radius, const ArtColor& c, float power = 2.0f);
    void fillRect(float x0, float y0, float x1, float y1, const ArtColor& c);
    void disc(float cx, float cy, float radius, const ArtColor& c);
    // A ring between two radii, edges smoothed over a pixel.
    void ring(float cx, float cy, float inner, float outer, const ArtColor& c);
    // A line of the given width with round ends.
    void line(float x0, float y0, float x1, float y1, float width, const ArtColor& c);
    void polygon(const std::vector<float>& xy, const ArtColor& c);
    // Seeded grain: each pixel's colour is scaled by 1 +- amount.
    void grain(float amount, uint32_t seed);

    // Every pixel's alpha multiplied by m (for faded copies).
    void scaleAlpha(float m);
    // Lays another canvas of the same size over this one.
    void composite(const ArtCanvas& over);

    // Bilinear resample to another size.
    ArtCanvas resized(int width, int height) const;
    // The rectangle at (x, y) of the given size.
    ArtCanvas cropped(int x, int y, int width, int height) const;
    std::vector<uint8_t> rgba() const;

private:
    int width_, height_;
    std::vector<ArtColor> pixels_;
};

// Text of the DejaVu Sans Bold face through FreeType. Sizes are in pixels; x is the left edge
// of the pen or, centred, the middle of the text; y is the baseline.
class ArtFont {
public:
    ArtFont();
    ~ArtFont();
    ArtFont(const ArtFont&) = delete;
    ArtFont& operator=(const ArtFont&) = delete;
    bool ok() const { return face_ != nullptr; }
    const std::string& error() const { return error_; }

    float textWidth(const std::string& text, int size);
    void draw(ArtCanvas& canvas, const std::string& text, int size, float x, float y, const ArtColor& c,
              bool centred = true);
    // The text with a blurred halo of the glow colour behind it.
    void drawGlowing(ArtCanvas& canvas, const std::string& text, int size, float x, float y, const ArtColor& c,
                     const ArtColor& glow, int radius);

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
    std::string error_;
};

}  // namespace qorvdata
