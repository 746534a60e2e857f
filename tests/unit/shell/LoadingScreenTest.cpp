/*
 * Runs the loading screen on a recording GL device and checks its bar, its hand-over to the title
 * and the textures it loads. The bar is read back from the recorded draws: one-pixel columns are
 * picked out by shape and counted for each presented frame. Most of the result is global state, so
 * the fixture resets input, tunnel, texture and screen globals first. The last test builds real
 * archives in a temporary folder and loads through a texture manager; the others run without one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "DemoTextures.h"
#include "InterfaceArtwork.h"
#include "PtxEncoder.h"
#include "engine/GL.h"
#include "engine/Input.h"
#include "shell/DefaultKeys.h"
#include "engine/TextureManager.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "shell/Clock.h"
#include "shell/HitPolygons.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/LoadingScreen.h"
#include "shell/MenuInput.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/ScreenState.h"
#include "shell/TextEntry.h"
#include "shell/TitleScreen.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"

namespace pr = platform::render;
namespace pin = platform::input;

namespace {

constexpr int kBarTopY = 480 - 474;  // the bar's top edge in the device's upward y

// Knows a column by its shape alone: one quad whose first vertex lies on the bar's top edge and
// whose second is one pixel to the right.
bool isBarColumn(const pr::RecordingDevice::DrawCall& d) {
    return d.vertices.size() == 6 && d.vertices[0].y == kBarTopY && d.vertices[1].x - d.vertices[0].x == 1;
}

// The pointers refer to entries of the device's own draw list, so use them before the device is
// told to forget or draws again.
std::vector<const pr::RecordingDevice::DrawCall*> barColumns(const pr::RecordingDevice& device) {
    std::vector<const pr::RecordingDevice::DrawCall*> columns;
    for (const auto& d : device.draws())
        if (isBarColumn(d)) columns.push_back(&d);
    return columns;
}

// How many bar columns each presented frame showed.
std::vector<int> columnsPerPresent(const pr::RecordingDevice& device) {
    std::vector<int> shown;
    size_t draw = 0;
    int columns = 0;
    // The call log and the draw list are walked together: the nth call starting with "draw "
    // belongs to the nth entry of draws(). The count restarts at each present, and columns drawn
    // after the last present are left out.
    for (const std::string& call : device.calls()) {
        if (call.rfind("draw ", 0) == 0) {
            if (isBarColumn(device.draws()[draw])) ++columns;
            ++draw;
        } else if (call == "present") {
            shown.push_back(columns);
            columns = 0;
        }
    }
    return shown;
}

class LoadingScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        qgl::glMatrixMode(qgl::GL_MODELVIEW);
        initClock();
        pin::resetInput();
        ASSERT_EQ(initInput(), 1);
        setDefaultKeys();
        // With no manager and a picture id of -1, the tests run without artwork unless they set up
        // their own.
        textureManager = nullptr;
        loadingPictureId = -1;
        resetTunnelAnimation();
        freeTunnel();
        screenState = SCREEN_LOADING;
        enteredScreenState = 0;
    }
    void TearDown() override {
        releaseInput();
        pin::resetInput();
        freeTunnel();
    }
    RecordingGl gl;
};

}  // namespace

TEST_F(LoadingScreenTest, BarGrowsSixteenColumnsAStepThroughThreeColours) {
    loadingBarStep = loadingStepCount;
    drawLoadingBar();
    EXPECT_EQ(gl.device.presentCount(), 1);
    const auto columns = barColumns(gl.device);
    // 38 steps of 16 columns make 608. They start at x 20, so the last one spans 627 to 628.
    ASSERT_EQ(columns.size(), 608u) << "16 columns a step";
    for (size_t i = 0; i < columns.size(); ++i)
        ASSERT_FLOAT_EQ(columns[i]->vertices[0].x, 20.0f + static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(columns.back()->vertices[1].x, 628.0f) << "the full bar ends at x 628";

    struct Case {
        int column;
        float r, g, b;
    };
    // The colour fades over 200 columns at a time. At column 199 red is 1 - 199/200 = 0.005, and
    // at 399 green is 199/200 = 0.995 with blue at 0.005. In the third stretch red has already
    // reached full strength by column 500, which with green gives yellow.
    const Case cases[] = {
        {0, 1, 0, 0},              // red
        {199, 0.005f, 0, 1},       // blue clamped at 1
        {200, 0, 0, 1},            // blue
        {399, 0, 0.995f, 0.005f},  // nearly green
        {400, 0, 1, 0},            // green
        {500, 1, 1, 0},            // yellow
    };
    for (const Case& c : cases)
        EXPECT_EQ(columns[static_cast<size_t>(c.column)]->vertices[0].color, qgl::packColor(c.r, c.g, c.b, 1))
            << "column " << c.column;

    // Without this the 608 columns of the full bar would be counted again.
    gl.device.forget();
    loadingBarStep = 1;
    drawLoadingBar();
    EXPECT_EQ(barColumns(gl.device).size(), 16u);
}

TEST_F(LoadingScreenTest, LoadsInThirtyEightStepsAndHandsOverToTheTitle) {
    // These globals get values that a fresh start would not have, so the checks below can tell
    // that the loading reset them or filled them in.
    titleBreaking = 1;
    titleBreakStep = 7;
    tunnelShortStep = 1;
    std::memset(editHistory, 'x', sizeof editHistory);
    mainMenuPolygons[0].count = 0;
    runLoadingScreen();

    // The list becomes 0, 16, 32 and so on up to 608, which is 39 presented frames for 38 steps.
    std::vector<int> expected{0};  // the picture alone, then one more step each time
    for (int step = 1; step <= loadingStepCount; ++step) expected.push_back(step * 16);
    EXPECT_EQ(columnsPerPresent(gl.device), expected);

    EXPECT_EQ(screenState, SCREEN_TITLE);
    EXPECT_EQ(enteredScreenState, SCREEN_TITLE);
    EXPECT_EQ(titleBreaking, 0);
    EXPECT_EQ(titleBreakStep, 0);
    EXPECT_EQ(TunnelMode, TUNNEL_IDLE);
    ASSERT_EQ(tunnelSegmentsInList(), 1) << "the tunnel starts afresh";
    EXPECT_EQ(menuCursorX, 310);
    EXPECT_EQ(menuCursorY, 230);
    // The whole history was filled with x, so a zero this deep in it shows that more than the
    // first entry was cleared.
    EXPECT_EQ(editHistory[2][1023], 0);
    EXPECT_EQ(mainMenuPolygons[0].count, 4);
    EXPECT_EQ(optionsMenuPolygons[3].count, 4);
    EXPECT_FLOAT_EQ(interfaceColors[5].green, 1.0f);
    EXPECT_FLOAT_EQ(textColor.red, 1.0f);
}

TEST_F(LoadingScreenTest, InputHeldThroughTheLoadingDoesNotBreakTheTitle) {
    pin::handleEvent(pin::makeKeyEvent(28, true));  // Enter
    pin::handleEvent(pin::makeButtonEvent(1, true));
    runLoadingScreen();

    titleKeys();
    pollMenuMouse();
    titleMouse();
    EXPECT_EQ(titleBreaking, 0) << "a key or button held from the loading screen";

    // The release has to be seen by a poll before the key can count as newly pressed.
    pin::handleEvent(pin::makeKeyEvent(28, false));
    titleKeys();
    EXPECT_EQ(titleBreaking, 0);
    pin::handleEvent(pin::makeKeyEvent(28, true));
    titleKeys();
    EXPECT_EQ(titleBreaking, 1) << "a new press does";
}

// The demo folder's artwork must hold every texture the loading screen names, at a set's size.
TEST_F(LoadingScreenTest, DemoArtworkHasEveryInterfaceTexture) {
    std::vector<qorvdata::DemoTexture> textures;
    std::string error;
    ASSERT_TRUE(qorvdata::makeInterfaceArtwork(textures, error)) << error;
    // One archive for each texture size; the index found from width and height also picks the set
    // that will read it.
    std::vector<qorvdata::ArchiveItem> archives[6];
    for (const auto& t : textures) {
        const int index = qorvdata::textureArchiveIndexOf(t.width, t.height);
        ASSERT_GE(index, 0) << t.name;
        qorvdata::ArchiveItem item{t.name, {}};
        ASSERT_TRUE(qorvdata::encodePtxFitting(t.rgba.data(), t.width, t.height, false, t.quality, item.bytes, error))
            << t.name << ": " << error;
        archives[index].push_back(std::move(item));
    }
    TempDir dir;
    // The archives are opened relative to ".", so the working folder has to be the temporary one
    // before the sets are built.
    ScopedChdir cd(dir.path());
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(qorvdata::writeArchive(dir.file("Data/Image" + std::to_string(i) + ".dat"), archives[i]));
    std::unique_ptr<Texture> sets[6];
    for (int i = 0; i < 6; ++i) {
        sets[i] = std::make_unique<Texture>();
        sets[i]->initBy(".", i == 4 ? 80 : 40, textureSourceArchive, textureSetSizes[i][0], textureSetSizes[i][1], 1, 0);
    }
    TextureManager manager;
    manager.initBy(sets[0].get(), sets[1].get(), sets[2].get(), sets[3].get(), sets[4].get(), sets[5].get());
    textureManager = &manager;
    loadingPictureId = interfaceTextureIdBy(loadingPictureName);

    runLoadingScreen();
    // The manager is a local object, so the global pointer is cleared before an assertion can
    // leave the test.
    textureManager = nullptr;

    // A set drops duplicates, so two names sharing one texture would bring the count below 32.
    std::set<int> ids{loadingPictureId};
    const InterfaceTextureStep* steps = interfaceTextureSteps();
    for (int s = 0; s < interfaceTextureStepCount; ++s)
        for (const InterfaceTextureSlot& slot : steps[s].slots)
            if (slot.name) {
                EXPECT_GE(*slot.id, 0) << slot.name;
                ids.insert(*slot.id);
            }
    EXPECT_EQ(ids.size(), 32u) << "every name its own texture";
    // A texture id is the set number times 512 plus the place in the set: id 1030 would be object
    // 6 of set 2.
    const TextureObject* plate0 = sets[tunnelPlateTextures[0] / 512]->getObjectBy(tunnelPlateTextures[0] % 512);
    ASSERT_NE(plate0, nullptr);
    EXPECT_STREQ(plate0->name, "IFTEX\\SPIRAL6") << "the plates run from spiral 6 down to spiral 1";
}
