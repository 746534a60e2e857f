/*
 * Calls the kit's drawing functions on a recording device and checks the vertices, colours and
 * texture coordinates they submit. The functions take much of their input from globals such as
 * frameFactor, editBuffer and the cursor position, so the tests set these before drawing and put
 * several back afterwards. Draws are picked by index, which makes the drawing order part of what
 * is checked. Recorded y grows upwards, hence the many 480 - y.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/GL.h"
#include "platform/render/RecordingDevice.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"
#include "shell/TextTable.h"
#include "shell/GlyphCells.h"

namespace pr = platform::render;

namespace {
struct Device {
    pr::RecordingDevice device;
    Device() { qgl::createDeviceOn(device); }
    // Runs before the member device is destroyed, so the recorder still exists while the GL layer
    // lets go of it.
    ~Device() { qgl::releaseDevice(nullptr); }
};
}  // namespace

TEST(InterfaceKit, OutlineCoversItsCorner) {
    Device d;
    drawRect(10, 10, 20, 20, 0);
    ASSERT_EQ(d.device.draws().size(), 1u);
    const auto& v = d.device.draws()[0].vertices;
    // Four separate segments of two vertices each.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[6].x, 10);
    EXPECT_FLOAT_EQ(v[7].x, 10);
    // The last segment runs up the left edge and one pixel past the corner at y 10, since a GL
    // line leaves out its end pixel.
    EXPECT_FLOAT_EQ(v[7].y, 480 - 9) << "the last segment ends at y1 - 1";
}

TEST(InterfaceKit, CaretStandsRightOfTheMaskedText) {
    Device d;
    buildAsciiGlyphCells();
    buildHangulGlyphCells();
    panelBusy = 0;
    editMasked = 1;
    std::snprintf(editBuffer, sizeof editBuffer, "abc");
    editLength = 3;
    drawEditField(100, 200);
    ASSERT_FALSE(d.device.draws().empty());
    const auto& caret = d.device.draws()[0].vertices;
    // 100 plus three characters of 8 pixels. The caret is the first draw and the text the last.
    EXPECT_FLOAT_EQ(caret[0].x, 124);
    size_t glyphs = d.device.draws().back().vertices.size();
    EXPECT_EQ(glyphs, 3u * 6u) << "three asterisks as quads";
    editMasked = 0;
}

namespace {
struct Box {
    float left, top, right, bottom;  // virtual screen, y down
};
// Needs at least one vertex, as the first one seeds the box. Flipping y swaps the ends, so top is
// the smallest 480 - y.
Box boxOf(const std::vector<pr::Vertex>& v) {
    Box b{v[0].x, 480 - v[0].y, v[0].x, 480 - v[0].y};
    for (const auto& p : v) {
        b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
        b.top = std::min(b.top, 480 - p.y), b.bottom = std::max(b.bottom, 480 - p.y);
    }
    return b;
}
// Alpha is the top byte of the packed colour.
float alphaOf(const pr::Vertex& v) { return static_cast<float>(v.color >> 24) / 255.0f; }
}  // namespace

TEST(InterfaceKit, TitleQuartersBreakApartAndASlowFrameCountsAsOne) {
    Device d;
    // A slow frame: the value must fall back to 1 before the animation steps, or the flash would
    // move further than checked below.
    frameFactor = 4.0f;
    titleBreaking = 1;
    titleBreakStep = 19;
    titleFlash = 0.5f;
    drawTitle();
    EXPECT_FLOAT_EQ(frameFactor, 1.0f) << "the global itself is reset";
    const auto& draws = d.device.draws();
    ASSERT_EQ(draws.size(), 9u) << "four quarters, four overlay quarters, the fading loading picture";
    Box topLeft = boxOf(draws[0].vertices), bottomRight = boxOf(draws[3].vertices);
    EXPECT_FLOAT_EQ(topLeft.left, -512);
    EXPECT_FLOAT_EQ(topLeft.bottom, 240 - 512);
    EXPECT_FLOAT_EQ(bottomRight.left, 320 + 512) << "off the screen";
    // 1 - 0.02 * 19 = 0.62; the tolerance covers rounding to an 8-bit alpha.
    EXPECT_NEAR(alphaOf(draws[0].vertices[0]), 1 - 0.02f * 19, 0.01f);
    Box picture = boxOf(draws[8].vertices);
    EXPECT_FLOAT_EQ(picture.left, 160);
    EXPECT_FLOAT_EQ(picture.bottom, 316);
    // The flash goes from 0.5 to 0.6 in this frame, which leaves 0.4 for the picture.
    EXPECT_NEAR(alphaOf(draws[8].vertices[0]), 0.4f, 0.01f) << "1 - the flash after its step";
    titleBreaking = 0;
    titleBreakStep = 0;
}

TEST(InterfaceKit, TitleOverlayPulsesBetweenItsBounds) {
    Device d;
    struct Case {
        // The step is added first and the sum then held to 0.2 to 0.9: 0.89 + 0.02 = 0.91 becomes
        // 0.9 and the step turns to -0.018, while 0.21 - 0.018 = 0.192 becomes 0.2 and it turns to
        // 0.018.
        float alpha, step, alphaAfter, stepAfter;
    } cases[] = {{0.5f, 0.02f, 0.52f, 0.02f}, {0.89f, 0.02f, 0.9f, -0.018f}, {0.21f, -0.018f, 0.2f, 0.018f}};
    for (const Case& c : cases) {
        frameFactor = 1.0f;
        titleOverlayAlpha = c.alpha;
        titleOverlayStep = c.step;
        drawTitle();
        EXPECT_NEAR(titleOverlayAlpha, c.alphaAfter, 1e-5f) << c.alpha;
        EXPECT_NEAR(titleOverlayStep, c.stepAfter, 1e-6f) << c.alpha;
    }
}

TEST(InterfaceKit, CursorShowsFifteenOfItsSixteenFrames) {
    Device d;
    frameFactor = 1.0f;
    menuCursorX = 100;
    menuCursorY = 200;
    cursorFrame = 5;
    cursorTimer = 0;
    drawMouseCursor();
    const auto& v = d.device.draws().at(0).vertices;
    Box quad = boxOf(v);
    EXPECT_FLOAT_EQ(quad.left, 100);
    EXPECT_FLOAT_EQ(quad.top, 200);
    EXPECT_FLOAT_EQ(quad.right, 147);
    EXPECT_FLOAT_EQ(quad.bottom, 247);
    // The bounds start inside out, so the first vertex sets them.
    float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
    for (const auto& p : v) u0 = std::min(u0, p.u), u1 = std::max(u1, p.u), v0 = std::min(v0, p.v), v1 = std::max(v1, p.v);
    // Frame 5 in a sheet of four by four is column 1, row 1, so both coordinates run from 1/4 to
    // 2/4.
    EXPECT_FLOAT_EQ(u0, 0.25f);
    EXPECT_FLOAT_EQ(u1, 0.5f);
    EXPECT_FLOAT_EQ(v0, 0.25f);
    EXPECT_FLOAT_EQ(v1, 0.5f);

    // Starts at 1 because the draw above was already the first of the five.
    for (int i = 1; i < 5; ++i) drawMouseCursor();
    EXPECT_EQ(cursorFrame, 6) << "a frame every 5 frame units";
    // Frame 14 is the last one shown: the next step goes to 0 and skips 15.
    cursorFrame = 14;
    for (int i = 0; i < 5; ++i) drawMouseCursor();
    EXPECT_EQ(cursorFrame, 0);
}

TEST(InterfaceKit, NoticeBoxShowsTheNoticeAndTheCloseLineInYellow) {
    Device d;
    buildAsciiGlyphCells();
    buildHangulGlyphCells();
    std::snprintf(noticeText, sizeof noticeText, "AB");
    // Entry 0 of the text table supplies the close line.
    std::snprintf(textTable[0], sizeof textTable[0], "C");
    drawNoticeBox();
    const auto& draws = d.device.draws();
    // The order is box, notice, close line, so index 2 below is the yellow text.
    ASSERT_EQ(draws.size(), 3u);
    Box box = boxOf(draws[0].vertices);
    EXPECT_FLOAT_EQ(box.left, 80);
    EXPECT_FLOAT_EQ(box.top, 200);
    EXPECT_FLOAT_EQ(box.right, 560);
    EXPECT_FLOAT_EQ(box.bottom, 280);
    // Alpha, red, green, blue from the top byte down: about 0.7, 0.2, 0.2 and 0.7.
    EXPECT_EQ(draws[0].vertices[0].color, 0xB23333B2u);
    EXPECT_FLOAT_EQ(boxOf(draws[1].vertices).top, 220);
    EXPECT_FLOAT_EQ(boxOf(draws[2].vertices).top, 244);
    EXPECT_EQ(draws[2].vertices[0].color, 0xFFFFFF00u);
    noticeText[0] = 0;
    textTable[0][0] = 0;
}
