#include <gtest/gtest.h>

#include <string>

#include "engine/GL.h"
#include "platform/render/RecordingDevice.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/KitPanels.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"
#include "shell/GlyphCells.h"

namespace pr = platform::render;

namespace {
struct Device {
    pr::RecordingDevice device;
    Device() { qgl::createDeviceOn(device); }
    ~Device() { qgl::releaseDevice(nullptr); }
};
}  // namespace

TEST(InterfaceKit, OutlineCoversItsCorner) {
    Device d;
    drawRect(10, 10, 20, 20, 0);
    ASSERT_EQ(d.device.draws().size(), 1u);
    const auto& v = d.device.draws()[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[6].x, 10);
    EXPECT_FLOAT_EQ(v[7].x, 10);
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
    EXPECT_FLOAT_EQ(caret[0].x, 124);
    size_t glyphs = d.device.draws().back().vertices.size();
    EXPECT_EQ(glyphs, 3u * 6u) << "three asterisks as quads";
    editMasked = 0;
}
