/*
 * Paints the interface's textures in code: title, loading picture, menu labels, buttons, cursor,
 * tunnel plates and portraits. The picture functions return canvases, and Maker copies their
 * pixels into named entries of the caller's list. makeInterfaceArtwork opens the font first, fills
 * the list, then checks it against the names the loading screen asks for. interfaceArtworkStep
 * passes the finished list on to addDemoTexture. Within a picture, later strokes cover earlier
 * ones, so the order of drawing calls is part of the result.
 */
#include "InterfaceArtwork.h"

#include <cmath>
#include <cstdio>

#include "ArtCanvas.h"
#include "Registry.h"
#include "engine/FileHelpers.h"
#include "shell/InterfaceTextures.h"

namespace qorvdata {
namespace {

constexpr float kPi = 3.14159265f;

const ArtColor kClear{0, 0, 0, 0};
const ArtColor kWhite{1, 1, 1, 1};
const ArtColor kCyan{0.25f, 0.9f, 1.0f, 1};
const ArtColor kBlue{0.15f, 0.45f, 1.0f, 1};
const ArtColor kDeep{0.01f, 0.02f, 0.07f, 1};
const ArtColor kNavy{0.04f, 0.09f, 0.22f, 1};
const ArtColor kOrange{1.0f, 0.62f, 0.15f, 1};

// The colour is passed by value, so the shared constants stay as they are. The alpha is replaced,
// not multiplied.
ArtColor withAlpha(ArtColor c, float a) {
    c.a = a;
    return c;
}

// Maker refers to the caller's list and must not outlive it. add copies the pixels, so a temporary
// canvas can be passed.
struct Maker {
    std::vector<DemoTexture>& out;
    void add(const std::string& name, const ArtCanvas& canvas, bool alpha, int quality = 100) {
        DemoTexture t;
        t.name = name;
        t.width = canvas.width();
        t.height = canvas.height();
        t.rgba = canvas.rgba();
        t.withAlpha = alpha;
        t.quality = quality;
        out.push_back(std::move(t));
    }
};

// A linear congruential generator that wraps modulo 2 to the 32nd. The low bits of such a
// generator repeat after short periods, so the lowest eight are dropped and 24 bits remain.
uint32_t nextRandom(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// ---- The title picture, drawn on the 640 x 480 screen it covers ----

void starField(ArtCanvas& c, int count, float bottom, uint32_t seed) {
    // A star takes four numbers in a fixed order: x, y, brightness, radius. A fixed seed gives the
    // same sky on each run, and one more draw in the loop would move the stars that follow.
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(nextRandom(seed) % 640);
        // bottom is cut to a whole number and used as a divisor, so it must be at least 1.
        const float y = static_cast<float>(nextRandom(seed) % static_cast<uint32_t>(bottom));
        const float bright = 0.3f + (nextRandom(seed) % 70) / 100.0f;
        c.disc(x, y, 0.6f + (nextRandom(seed) % 10) / 10.0f, withAlpha(kWhite, bright));
    }
}

void gridFloor(ArtCanvas& c, float horizon, const ArtColor& colour) {
    // The distance from the horizon grows with the square of k, which makes the floor seem to
    // recede. With the horizon at 300, the first line is at 303 and the seventh at 447; the eighth
    // would be at 492, so the loop stops there.
    for (int k = 1; k < 14; ++k) {
        const float y = horizon + 3.0f * k * k;
        if (y > 480) break;
        c.line(0, y, 640, y, 1.5f, withAlpha(colour, 0.25f + 0.04f * k));
    }
    // The lines fan out from one vanishing point and reach the bottom edge 90 pixels apart. The
    // outermost aim at x = -760 and 1400, far off the screen, so that the lower corners are
    // covered too.
    for (int k = -12; k <= 12; ++k) c.line(320, horizon, 320 + 90.0f * k, 480, 1.5f, withAlpha(colour, 0.35f));
}

// Sky, glow and floor go down first, the rings next, then the text. The grain comes last and so
// roughens the lettering as well.
ArtCanvas titlePicture(ArtFont& font) {
    ArtCanvas c(640, 480, kDeep);
    c.verticalGradient(kDeep, kNavy);
    starField(c, 220, 300, 7);
    c.radialGlow(320, 300, 420, withAlpha(kBlue, 0.45f), 1.5f);
    gridFloor(c, 300, kCyan);
    c.ring(320, 205, 150, 158, withAlpha(kCyan, 0.55f));
    c.ring(320, 205, 168, 170, withAlpha(kCyan, 0.35f));
    // Twelve ticks, 30 degrees apart, run from radius 176 to 192, just outside the outer ring at
    // 170.
    for (int k = 0; k < 12; ++k) {
        const float a = k * kPi / 6;
        c.line(320 + 176 * std::cos(a), 205 + 176 * std::sin(a), 320 + 192 * std::cos(a), 205 + 192 * std::sin(a), 3,
               withAlpha(kCyan, 0.5f));
    }
    // The dark copy, four pixels right and down, must come first to act as a shadow under the
    // bright word.
    font.draw(c, "QORV", 150, 324, 264, withAlpha(kDeep, 0.8f));
    font.draw(c, "QORV", 150, 320, 260, {0.85f, 0.93f, 1.0f, 1});
    font.draw(c, "MECH COMBAT ARENA", 24, 320, 318, withAlpha(kCyan, 0.9f));
    font.draw(c, "PRESS ENTER", 20, 320, 440, withAlpha(kWhite, 0.85f));
    c.grain(0.04f, 11);
    return c;
}

// The overlay glows over the title; its alpha pulses.
ArtCanvas titleOverlay(ArtFont& font) {
    ArtCanvas c(640, 480, kClear);
    c.radialGlow(320, 205, 260, withAlpha(kCyan, 0.35f), 2.0f);
    c.ring(320, 205, 148, 160, withAlpha(kWhite, 0.7f));
    c.line(40, 250, 600, 250, 2, withAlpha(kWhite, 0.5f));
    c.radialGlow(320, 250, 300, withAlpha(kWhite, 0.15f), 3.0f);
    font.drawGlowing(c, "QORV", 150, 320, 260, withAlpha(kWhite, 0.9f), withAlpha(kCyan, 0.8f), 6);
    return c;
}

// The 640 x 480 picture is squeezed into a square that splits into four 256-pixel textures;
// stretching them over the screen restores the proportions. The quarters are numbered from 1, row
// by row: q = 2 starts at (0, 256), the bottom left, and gets the suffix 3.
void addQuarters(Maker& m, const char* stem, const ArtCanvas& screen, bool alpha) {
    const ArtCanvas square = screen.resized(512, 512);
    for (int q = 0; q < 4; ++q)
        m.add(std::string(stem) + std::to_string(q + 1), square.cropped((q % 2) * 256, (q / 2) * 256, 256, 256), alpha);
}

// ---- The loading picture, shown over (160, 60)-(480, 316) ----

ArtCanvas loadingPicture(ArtFont& font) {
    // The picture is drawn at the size it is shown and squeezed to 256 wide at the end, so the
    // rings look round again once the texture is stretched to 320.
    ArtCanvas c(320, 256, kDeep);
    c.verticalGradient(kNavy, kDeep);
    c.radialGlow(160, 120, 200, withAlpha(kBlue, 0.5f), 1.5f);
    c.ring(160, 118, 86, 90, withAlpha(kCyan, 0.7f));
    c.ring(160, 118, 98, 99, withAlpha(kCyan, 0.4f));
    font.drawGlowing(c, "QORV", 72, 160, 143, kWhite, withAlpha(kCyan, 0.7f), 4);
    font.draw(c, "LOADING", 18, 160, 236, withAlpha(kCyan, 0.9f));
    for (float inset : {2.0f, 6.0f}) {
        const ArtColor edge = withAlpha(kCyan, inset < 3 ? 0.9f : 0.4f);
        c.line(inset, inset, 320 - inset, inset, 1.5f, edge);
        c.line(inset, 256 - inset, 320 - inset, 256 - inset, 1.5f, edge);
        c.line(inset, inset, inset, 256 - inset, 1.5f, edge);
        c.line(320 - inset, inset, 320 - inset, 256 - inset, 1.5f, edge);
    }
    return c.resized(256, 256);
}

// ---- Frame corner ornaments: three 128-pixel cells ----

// An angle bracket at the corner point, its arms running by (dx, dy).
void bracket(ArtCanvas& c, float ox, float oy, float cx, float cy, float dx, float dy) {
    // (ox, oy) is the cell's origin and (cx, cy) the corner point inside it. dx and dy are 1 or
    // -1, so one set of strokes serves the differently turned brackets.
    const float x = ox + cx, y = oy + cy;
    c.line(x, y, x + dx * 92, y, 3, kCyan);
    c.line(x, y, x, y + dy * 92, 3, kCyan);
    c.line(x + dx * 7, y + dy * 7, x + dx * 60, y + dy * 7, 1.5f, withAlpha(kCyan, 0.6f));
    c.line(x + dx * 7, y + dy * 7, x + dx * 7, y + dy * 60, 1.5f, withAlpha(kCyan, 0.6f));
    // The small square lies outside the angle, on the side away from the arms. With dx = -1 and x
    // = 230 it spans 230 to 237; min and max put its edges in order whichever way the arms run.
    c.fillRect(std::min(x, x - dx * 7), std::min(y, y - dy * 7), std::max(x, x - dx * 7), std::max(y, y - dy * 7),
               kWhite);
    c.disc(x + dx * 92, y, 2.5f, kWhite);
    c.disc(x, y + dy * 92, 2.5f, kWhite);
}

ArtCanvas cornerOrnaments() {
    ArtCanvas c(256, 256, kClear);
    // The arms are 92 long and must stay inside their 128-pixel cell: from 30 this one ends at
    // 122, and the bottom right one runs back from 102 to 10. The lower left cell stays clear.
    bracket(c, 0, 0, 30, 18, 1, 1);       // top left
    bracket(c, 128, 0, 102, 100, -1, -1);  // bottom right
    bracket(c, 128, 128, 114, 18, -1, 1);  // top right
    return c;
}

ArtCanvas panelBackground() {
    ArtCanvas c(256, 256, kClear);
    c.verticalGradient({0.06f, 0.12f, 0.3f, 0.85f}, {0.02f, 0.05f, 0.12f, 0.9f});
    // One row in four is tinted for a scan-line look; the wider grid below starts at 32, so it
    // puts no line on the sheet's left or top edge.
    for (int y = 0; y < 256; y += 4) c.fillRect(0, static_cast<float>(y), 256, y + 1.0f, withAlpha(kBlue, 0.08f));
    for (int k = 32; k < 256; k += 32) {
        c.line(static_cast<float>(k), 0, static_cast<float>(k), 256, 1, withAlpha(kCyan, 0.06f));
        c.line(0, static_cast<float>(k), 256, static_cast<float>(k), 1, withAlpha(kCyan, 0.06f));
    }
    return c;
}

// ---- Ring-menu labels: one row per panel; 02 is the lit form ----

void menuLabels(Maker& m, ArtFont& font, const char* stem, const std::vector<const char*>& labels) {
    // Six rows take 40 pixels each, 240 of the 256. Other counts take 64, so four rows fill the
    // sheet and a fifth would fall below it. A new menu needs six labels or at most four.
    const int rows = static_cast<int>(labels.size());
    const float rowHeight = rows == 6 ? 40.0f : 64.0f;
    const int size = rows == 6 ? 22 : 28;
    ArtCanvas plain(256, 256, kClear), lit(256, 256, kClear);
    for (int k = 0; k < rows; ++k) {
        const float top = k * rowHeight, mid = top + rowHeight * 0.5f;
        // The baseline sits 0.36 of the letter size below the row's middle, which centres capitals
        // by eye. For size 22 in the first row that is 20 + 7.92 = 27.92.
        const float baseline = mid + size * 0.36f;
        plain.line(24, top + rowHeight - 5, 232, top + rowHeight - 5, 1, withAlpha(kCyan, 0.5f));
        font.draw(plain, labels[static_cast<size_t>(k)], size, 129, baseline + 1, withAlpha(kDeep, 0.7f));
        font.draw(plain, labels[static_cast<size_t>(k)], size, 128, baseline, kWhite);
        // The lit bar is built column by column so that it fades towards both ends: alpha is 0.55
        // at x = 128, 0.275 at x = 32, where edge is 0.25, and 0 at x = 0.
        for (int x = 0; x < 256; ++x) {
            const float edge = 1.0f - std::abs(x - 128.0f) / 128.0f;
            lit.fillRect(static_cast<float>(x), top + 4, x + 1.0f, top + rowHeight - 4,
                         withAlpha(kCyan, 0.55f * std::sqrt(edge)));
        }
        // The lit label uses the same size and baseline as the plain one, so the text stays in
        // place when one sheet replaces the other.
        font.drawGlowing(lit, labels[static_cast<size_t>(k)], size, 128, baseline, kWhite, withAlpha(kWhite, 0.6f), 3);
    }
    m.add(std::string(stem) + "01", plain, true);
    m.add(std::string(stem) + "02", lit, true);
}

// ---- Tunnel plates: spirals of 2 to 4 arms, each its own twist ----

ArtCanvas spiral(int index) {
    // For the indices 1 to 6 used here, the arms number 3, 4, 2, 3, 4 and 2, and the twist grows
    // from 2.8 to 6.8.
    ArtCanvas c(128, 128, kClear);
    const int arms = 2 + index % 3;
    const float twist = 2.0f + 0.8f * index;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // The distance is taken from the pixel's middle, so it cannot be zero.
            const float dx = x + 0.5f - 64, dy = y + 0.5f - 64;
            const float r = std::sqrt(dx * dx + dy * dy) / 64.0f;
            // Outside the circle the plate stays clear. Close to the centre log(r) changes so fast
            // that the arms would break up into noise, so that spot is left out.
            if (r >= 1.0f || r < 0.02f) continue;
            const float theta = std::atan2(dy, dx);
            // Along an arm the angle follows the logarithm of the radius, which gives a
            // logarithmic spiral. The number of arms must be whole, or a seam would show where
            // atan2 jumps from pi to -pi. Odd and even plates wind in opposite directions.
            const float wave = std::cos(arms * theta - twist * std::log(r) * (index % 2 ? 1.0f : -1.0f));
            // Cutting the negative half of the wave leaves one arm per period, and the cube
            // narrows it.
            const float arm = std::pow(std::max(0.0f, wave), 3.0f);
            // The arms fade to nothing at the rim and rise from the centre to r = 1/6. At r = 0.5
            // the second factor is already 1, so the fade is 0.5.
            const float fade = (1.0f - r) * std::min(1.0f, r * 6.0f);
            const ArtColor colour = mixColor(kCyan, kWhite, 1.0f - r);
            c.blend(x, y, colour, arm * fade);
        }
    c.ring(64, 64, 60, 62, withAlpha(kCyan, 0.5f));
    return c;
}

// ---- The rest ----

ArtCanvas connectPicture(ArtFont& font) {
    ArtCanvas c(256, 256, kDeep);
    c.verticalGradient(kNavy, kDeep);
    for (float r : {30.0f, 60.0f, 90.0f}) c.ring(128, 110, r - 1, r + 1, withAlpha(kCyan, 0.5f));
    // The hand has the outer circle's radius of 90. Because y grows downwards, the angle of -0.7
    // points up and right, to about (197, 52).
    c.line(128, 110, 128 + 90 * std::cos(-0.7f), 110 + 90 * std::sin(-0.7f), 3, kCyan);
    c.radialGlow(128, 110, 100, withAlpha(kCyan, 0.2f));
    c.disc(170, 80, 4, kOrange);
    font.draw(c, "CONNECTING", 24, 128, 232, kWhite);
    return c;
}

// The body is filled row by row from the top colour to the bottom colour, and the edge is laid
// over it. The edge lines run one pixel inside the rectangle, which keeps them from spreading into
// the next button on the sheet.
void button(ArtCanvas& c, float x0, float y0, float x1, float y1, bool lit) {
    const ArtColor top = lit ? ArtColor{0.3f, 0.8f, 1.0f, 1} : ArtColor{0.1f, 0.25f, 0.55f, 1};
    const ArtColor bottom = lit ? ArtColor{0.1f, 0.45f, 0.8f, 1} : ArtColor{0.03f, 0.08f, 0.2f, 1};
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
        c.fillRect(x0, static_cast<float>(y), x1, y + 1.0f, mixColor(top, bottom, (y - y0) / (y1 - y0)));
    const ArtColor edge = lit ? kWhite : kCyan;
    c.line(x0 + 1, y0 + 1, x1 - 1, y0 + 1, 1.5f, edge);
    c.line(x0 + 1, y1 - 1, x1 - 1, y1 - 1, 1.5f, edge);
    c.line(x0 + 1, y0 + 1, x0 + 1, y1 - 1, 1.5f, edge);
    c.line(x1 - 1, y0 + 1, x1 - 1, y1 - 1, 1.5f, edge);
}

// A button cell with a triangle pointing along (dx, dy).
void arrowButton(ArtCanvas& c, float x0, float y0, float x1, float y1, float dx, float dy, bool lit) {
    button(c, x0, y0, x1, y1, lit);
    // The triangle is scaled by the shorter side, so it fits wide and tall buttons alike. For the
    // first left arrow the button is 60 x 28, s is 8.4 and the centre (32, 80): the tip is at
    // (23.6, 80) and the base corners at (40.4, 71.6) and (40.4, 88.4).
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, s = std::min(x1 - x0, y1 - y0) * 0.3f;
    c.polygon({cx + dx * s, cy + dy * s, cx - dx * s - dy * s, cy - dy * s + dx * s, cx - dx * s + dy * s,
               cy - dy * s - dx * s},
              lit ? kWhite : kCyan);
}

// The button sheet: slider bar and fill, arrows, buttons and wide buttons at the regions the kit
// and the option screens cut.
ArtCanvas buttonSheet() {
    ArtCanvas c(256, 256, kClear);
    c.fillRect(0, 4, 256, 28, {0.02f, 0.05f, 0.12f, 0.9f});
    c.line(0, 5, 256, 5, 1.5f, kCyan);
    c.line(0, 27, 256, 27, 1.5f, kCyan);
    for (int x = 0; x <= 256; x += 16) c.line(static_cast<float>(x), 22, static_cast<float>(x), 27, 1, withAlpha(kCyan, 0.6f));
    // The slider fill runs from green to cyan over the full width; dividing by 255 makes the last
    // column pure cyan.
    for (int x = 0; x < 256; ++x)
        c.fillRect(static_cast<float>(x), 36, x + 1.0f, 60, mixColor({0.1f, 0.9f, 0.3f, 1}, kCyan, x / 255.0f));
    arrowButton(c, 2, 66, 62, 94, -1, 0, false);
    arrowButton(c, 66, 66, 126, 94, 1, 0, false);
    arrowButton(c, 130, 66, 190, 94, -1, 0, true);
    arrowButton(c, 194, 66, 254, 94, 1, 0, true);
    // Buttons come in pairs of equal size, plain and then lit, so a change to one rectangle needs
    // the same change in its partner.
    button(c, 2, 98, 95, 126, false);
    button(c, 98, 98, 191, 126, true);
    arrowButton(c, 194, 100, 222, 158, 0, -1, false);
    arrowButton(c, 226, 100, 254, 158, 0, -1, true);
    arrowButton(c, 194, 162, 222, 222, 0, 1, false);
    arrowButton(c, 226, 162, 254, 222, 0, 1, true);
    button(c, 1, 130, 159, 166, false);
    button(c, 1, 170, 159, 206, true);
    return c;
}

// Fifteen frames of the cursor in a 4 x 4 grid: the arrow with a pulsing ring at its tip. The
// game tests the point at the cell's top-left corner, so the tip sits there; each frame is drawn
// in a cell of its own so that the ring cut at the corner never spills into a neighbour.
ArtCanvas cursorFrames() {
    ArtCanvas c(256, 256, kClear);
    // Fifteen frames leave the sixteenth cell of the grid clear.
    for (int f = 0; f < 15; ++f) {
        ArtCanvas cell(64, 64, kClear);
        // phase runs from 0 to 14/15. The ring grows while it fades, to about 5 percent alpha in
        // the last frame, so the jump back to the small ring hardly shows. pulse follows a full
        // cosine, so the arrow goes from white towards cyan and back without a jump.
        const float phase = f / 15.0f;
        const float pulse = 0.5f + 0.5f * std::cos(phase * 2 * kPi);
        cell.ring(1, 1, 3 + 8 * phase, 5 + 8 * phase, withAlpha(kCyan, 0.8f * (1 - phase)));
        // The larger dark arrow goes down first and remains as an outline around the bright one,
        // which keeps the cursor visible on light ground.
        cell.polygon({-1, -1, 39, 21, 21, 25, 29, 43, 21, 47, 14, 29, 1, 41}, withAlpha(kDeep, 0.8f));
        cell.polygon({2, 2, 33, 20, 18, 23, 26, 41, 22, 43, 14, 25, 3, 35}, mixColor(kCyan, kWhite, pulse));
        // Frames run row by row: frame 6 goes to column 2, row 1, at (128, 64).
        const int ox = (f % 4) * 64, oy = (f / 4) * 64;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) c.set(ox + x, oy + y, cell.at(x, y));
    }
    return c;
}

// The tube: rings and a lengthwise seam of light over a dark body; tinted by the tunnel. The
// loading screen draws it over its pale blue at half strength: the dark body is what keeps
// the loading texts readable there.
ArtCanvas tubeTexture() {
    ArtCanvas c(128, 128, {0.1f, 0.1f, 0.2f, 0.8f});
    for (int y = 0; y < 128; ++y) {
        // The wave peaks at the top and bottom rows alike, so the two halves of the ring join when
        // the texture repeats. max is needed because an even power would turn the negative half
        // into a second ring in the middle.
        const float ring = std::pow(std::max(0.0f, std::cos((y + 0.5f) / 128.0f * 2 * kPi)), 16.0f);
        c.fillRect(0, static_cast<float>(y), 128, y + 1.0f, withAlpha(kWhite, ring));
    }
    for (int x = 0; x < 128; ++x) {
        // The same shape runs across x, narrower through the higher power, and joins at the left
        // and right edges.
        const float seam = std::pow(std::max(0.0f, std::cos((x + 0.5f) / 128.0f * 2 * kPi)), 24.0f);
        c.fillRect(static_cast<float>(x), 0, x + 1.0f, 128, withAlpha(kWhite, seam * 0.9f));
    }
    // The dots stand at 16, 48, 80 and 112, so their spacing of 32 carries on over the edge when
    // the texture repeats.
    for (int k = 0; k < 4; ++k) c.disc(16 + 32.0f * k, 64, 3, withAlpha(kWhite, 0.8f));
    return c;
}

ArtCanvas boxTexture() {
    ArtCanvas c(128, 128, {0.35f, 0.37f, 0.42f, 1});
    c.verticalGradient({0.55f, 0.58f, 0.65f, 1}, {0.25f, 0.27f, 0.32f, 1});
    c.fillRect(10, 10, 118, 118, {0.18f, 0.2f, 0.25f, 1});
    for (int k = 0; k < 5; ++k) c.fillRect(18, 20 + 18.0f * k, 110, 28 + 18.0f * k, {0.45f, 0.6f, 0.7f, 1});
    // The four rivets are centred in the 10-pixel border that the dark inner panel leaves free.
    for (float x : {5.0f, 123.0f})
        for (float y : {5.0f, 123.0f}) c.disc(x, y, 3, {0.8f, 0.8f, 0.85f, 1});
    // Grain goes on last so that it covers panel, bars and rivets evenly.
    c.grain(0.06f, 23);
    return c;
}

// Upper half: the band that scrolls along the ring panels; lower half: the panel face.
ArtCanvas ringPanelTexture() {
    ArtCanvas c(256, 128, kClear);
    // The arrows are 12 wide and 24 apart, so gaps and arrows have equal width. The one that
    // starts at 240 has its tip at 264, past the right edge, so the band runs the full width.
    for (int k = -2; k < 12; ++k) {
        const float x = 24.0f * k;
        c.polygon({x, 8, x + 12, 8, x + 24, 32, x + 12, 56, x, 56, x + 12, 32}, withAlpha(kCyan, 0.7f));
    }
    c.line(0, 2, 256, 2, 2, withAlpha(kWhite, 0.6f));
    c.line(0, 62, 256, 62, 2, withAlpha(kWhite, 0.6f));
    // Dividing by 63 brings the last row, 127, exactly to the darker colour.
    for (int y = 64; y < 128; ++y)
        c.fillRect(0, static_cast<float>(y), 256, y + 1.0f,
                   mixColor({0.15f, 0.35f, 0.7f, 0.8f}, {0.03f, 0.08f, 0.2f, 0.8f}, (y - 64) / 63.0f));
    c.line(2, 66, 254, 66, 2, kCyan);
    c.line(2, 126, 254, 126, 2, kCyan);
    c.line(2, 66, 2, 126, 2, kCyan);
    c.line(254, 66, 254, 126, 2, kCyan);
    return c;
}

// Nine pilot portraits in 86-pixel cells, three by three.
ArtCanvas portraits(ArtFont& font) {
    ArtCanvas c(256, 256, kDeep);
    for (int k = 0; k < 9; ++k) {
        const float ox = (k % 3) * 86.0f, oy = (k / 3) * 86.0f;
        // hue is an angle, and the three channels are cosines about a third of a turn apart, which
        // spreads nine distinct tints around the colour circle. Channels stay between 0.1 and 0.9;
        // cell 0 gets red 0.9 with green and blue near 0.3.
        const float hue = k / 9.0f * 2 * kPi;
        const ArtColor tint{0.5f + 0.4f * std::cos(hue), 0.5f + 0.4f * std::cos(hue - 2.1f),
                            0.5f + 0.4f * std::cos(hue + 2.1f), 1};
        // The fill covers 85 of the 86 pixels, so a dark line of the ground colour separates
        // neighbouring portraits.
        for (int y = 0; y < 85; ++y)
            c.fillRect(ox, oy + y, ox + 85, oy + y + 1.0f, mixColor(mixColor(tint, kDeep, 0.5f), kDeep, y / 85.0f));
        // Shoulders, face, helmet ring and visor are laid over each other in this order; the visor
        // must follow the face or it would be hidden.
        c.polygon({ox + 12, oy + 85, ox + 22, oy + 62, ox + 63, oy + 62, ox + 73, oy + 85}, mixColor(tint, kWhite, 0.2f));
        c.disc(ox + 42.5f, oy + 40, 19, {0.85f, 0.7f, 0.58f, 1});
        c.ring(ox + 42.5f, oy + 38, 19, 24, tint);
        c.fillRect(ox + 27, oy + 34, ox + 58, oy + 41, withAlpha(kDeep, 0.85f));
        c.line(ox + 29, oy + 37, ox + 56, oy + 37, 1.5f, kCyan);
        font.draw(c, std::to_string(k + 1), 14, ox + 6, oy + 16, kWhite, false);
        c.line(ox + 0.5f, oy + 0.5f, ox + 84.5f, oy + 0.5f, 1, withAlpha(kWhite, 0.3f));
    }
    return c;
}

bool interfaceArtworkStep(const GameContext&) {
    std::vector<DemoTexture> textures;
    std::string error;
    bool ok = makeInterfaceArtwork(textures, error);
    // ok is part of the loop condition, so the first texture that is refused ends the loop and its
    // reason stays in error. Textures added before it are not taken back. The entries are moved
    // from and must not be read afterwards.
    for (size_t i = 0; ok && i < textures.size(); ++i) ok = addDemoTexture(std::move(textures[i]), error);
    if (!ok) std::fprintf(stderr, "qorvdata: interface artwork: %s\n", error.c_str());
    return ok;
}

QORVDATA_REGISTER(GameStep{520, "interface artwork", interfaceArtworkStep});

}  // namespace

bool makeInterfaceArtwork(std::vector<DemoTexture>& textures, std::string& error) {
    ArtFont font;
    // The text-bearing pictures share this one font, so it is tested before any drawing and a
    // failure leaves the list as it was.
    if (!font.ok()) {
        error = font.error();
        return false;
    }
    Maker m{textures};
    m.add(loadingPictureName, loadingPicture(font), false);
    // This adds four textures, iftex/m_intro1 to iftex/m_intro4; the overlay below has the same
    // layout, so its quarters lie exactly over these.
    addQuarters(m, "iftex/m_intro", titlePicture(font), false);
    addQuarters(m, "iftex/m2_intro", titleOverlay(font), true);
    m.add("iftex/corner", cornerOrnaments(), true);
    m.add("iftex/boxscreen", panelBackground(), true);
    // The order of the labels is the order of the rows in the texture, so reordering them here
    // moves the text to other panels. The two sheets are named iftex/mainmenu01 and
    // iftex/mainmenu02.
    menuLabels(m, font, "iftex/mainmenu", {"SINGLE PLAY", "ARENA", "ONLINE", "OPTIONS", "HANGAR", "PILOTS"});
    menuLabels(m, font, "iftex/arenamenu", {"PLAYER", "JOIN", "CREATE", "BACK"});
    menuLabels(m, font, "iftex/ctrlmenu", {"SOUND", "VIDEO", "CONTROLS", "BACK"});
    menuLabels(m, font, "iftex/laddermenu", {"ACCOUNT", "ROOMS", "CREATE ROOM", "HANGAR", "RANKING", "LEAVE"});
    for (int s = 1; s <= 6; ++s) m.add("iftex/spiral" + std::to_string(s), spiral(s), true);
    m.add("iftex/gameconnect", connectPicture(font), false);
    m.add("iftex/option", buttonSheet(), true);
    m.add("iftex/mouse", cursorFrames(), true);
    m.add("iftex/cylinder", tubeTexture(), true);
    m.add("iftex/cylinder_menu", boxTexture(), false);
    m.add("iftex/menu34", ringPanelTexture(), true);
    m.add("iftex/character", portraits(font), false);

    // Every name the loading screen asks for must be here, or the game would stop at start-up.
    const InterfaceTextureStep* steps = interfaceTextureSteps();
    for (int s = 0; s < interfaceTextureStepCount; ++s)
        for (const InterfaceTextureSlot& slot : steps[s].slots) {
            // A slot without a name asks for no texture.
            if (!slot.name) continue;
            bool found = false;
            // The comparison is on the text of the names and is exact, so a difference in case
            // counts as missing. The list is short enough for a plain search.
            for (const DemoTexture& t : textures) found = found || t.name == slot.name;
            if (!found) {
                // Just the first missing name is reported. The list stays filled on this failure,
                // so the caller must go by the return value.
                error = std::string("no artwork for ") + slot.name;
                return false;
            }
        }
    return true;
}

}  // namespace qorvdata
