#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/TextureManager.h"
#include "platform/render/RenderDevice.h"
#include "platform/textinput/TextConversion.h"
#include "platform/window/FrameCapture.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/MenuView.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/DemoTextures.h"
#include "tools/qorvdata/Registry.h"

using namespace qgl;

namespace {
struct Rgb {
    int r, g, b;
};

bool runGameStep(const char* name, const std::string& outDir) {
    for (const auto& step : qorvdata::gameSteps())
        if (std::string(step.name) == name) return step.run({"", outDir});
    ADD_FAILURE() << "no game step " << name;
    return false;
}

// A button sheet with the normal button's region blue and the highlighted one orange.
void addButtonSheet() {
    qorvdata::DemoTexture sheet;
    sheet.name = "iftex/test_buttons";
    sheet.width = sheet.height = 256;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool row = y >= 96 && y < 128;
            const bool normal = row && x >= 2 && x < 96, lit = row && x >= 97 && x < 192;
            sheet.rgba.insert(sheet.rgba.end(), {static_cast<uint8_t>(lit ? 255 : normal ? 0 : 128),
                                                 static_cast<uint8_t>(lit ? 128 : normal ? 0 : 128),
                                                 static_cast<uint8_t>(lit ? 0 : normal ? 255 : 128), 255});
        }
    std::string error;
    ASSERT_TRUE(qorvdata::addDemoTexture(std::move(sheet), error)) << error;
}

// One interface frame on the real OpenGL device, from font sheets packed the way the demo
// folder packs them and loaded through the texture sets.
class InterfaceFrame : public testing::Test {
protected:
    void SetUp() override {
        addButtonSheet();
        ASSERT_TRUE(runGameStep("interface font sheets", dir.path()));
        ASSERT_TRUE(runGameStep("texture archives", dir.path()));

        releaseDevice(nullptr);
        resetState();
        ASSERT_EQ(initDevice(nullptr, 640, 480, 16, 1), 1);
        projectionKind = 0;
        setDefaultDrawState(640, 480);
        set = std::make_unique<Texture>();
        set->initBy(".", 40, textureSourceArchive, 256, 256, 0, 0);
        manager.initBy(nullptr, nullptr, nullptr, nullptr, nullptr, set.get());
        textureManager = &manager;
        initInterfaceText();
        fillInterfaceColors();
        loadFontTextures();
        buttons = manager.getIdBy("iftex/test_buttons", 0, 0, 0, 0, 0, 0, 0);
        screenState = SCREEN_MAIN_MENU;
    }
    void TearDown() override {
        textureManager = nullptr;
        set.reset();
        releaseDevice(nullptr);
        resetState();
    }

    void readBack() {
        std::vector<uint16_t> words;
        ASSERT_TRUE(currentDevice()->readFrame(words));
        ASSERT_EQ(words.size(), 640u * 480u);
        frame.clear();
        for (uint16_t w : words)
            frame.push_back({((w >> 11) & 31) * 255 / 31, ((w >> 5) & 63) * 255 / 63, (w & 31) * 255 / 31});
    }
    Rgb at(int x, int y) const { return frame[static_cast<size_t>(y) * 640 + x]; }
    // Pixels brighter than the background inside [x1, x2) x [y1, y2).
    int ink(int x1, int y1, int x2, int y2) const {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) n += at(x, y).r + at(x, y).g + at(x, y).b > 120;
        return n;
    }
    void writeForInspection() const {
        const char* bin = std::getenv("QORV_BIN_DIR");
        if (!bin) return;
        const std::string out = std::string(bin) + "/../test-output";
        std::filesystem::create_directories(out);
        std::vector<uint8_t> rgb;
        for (const Rgb& p : frame)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b)});
        EXPECT_TRUE(platform::writePng(out + "/interface-frame.png", rgb.data(), 640, 480));
    }

    TempDir dir;
    ScopedChdir inGameFolder{dir.path()};
    ErrorCapture capture;
    std::unique_ptr<Texture> set;
    TextureManager manager;
    int buttons = -1;
    std::vector<Rgb> frame;
};
}  // namespace

TEST_F(InterfaceFrame, EnglishKoreanAndAButton) {
    const std::string korean = platform::utf8ToGameText("한글 시험");
    const std::string mixed = platform::utf8ToGameText("Pilot 한");
    ASSERT_EQ(korean.size(), 9u);

    clearMenuFrame();
    setTextColor(1, 1, 1, 1);
    drawText(40, 40, "Qorv Arena 0123");
    drawTextLarge(40, 80, korean.c_str());
    drawTextMedium(40, 140, mixed.c_str());
    drawText(40, 200, "$[1]xRed");
    drawTextSmall(40, 240, "small text");

    setProjection(2);
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttons);
    glColor4f(1, 1, 1, 1);
    drawButton(400, 300, 560, 340, 0);
    drawButton(400, 360, 560, 400, 1);
    glDisable(GL_TEXTURE_2D);
    readBack();
    writeForInspection();

    // Standard text: every glyph but the blanks has ink in its 8-pixel step, nothing above it.
    const char* line = "Qorv Arena 0123";
    for (int i = 0; line[i]; ++i) {
        int n = ink(40 + 8 * i, 40, 48 + 8 * i, 56);
        if (line[i] == ' ')
            EXPECT_EQ(n, 0) << "blank " << i;
        else
            EXPECT_GT(n, 4) << line[i];
    }
    EXPECT_EQ(ink(0, 20, 640, 39), 0);

    // Large Korean: syllables on 32-pixel steps, the blank between them 16; each syllable is made
    // of all its pieces: the initial and the vowel of HAN come from two different sheets.
    for (int x : {40, 72, 120, 152}) EXPECT_GT(ink(x, 80, x + 31, 111), 20) << "syllable at " << x;
    EXPECT_EQ(ink(104, 80, 120, 111), 0) << "the blank";
    EXPECT_GT(ink(40, 80, 56, 96), 10) << "initial of HAN";
    EXPECT_GT(ink(62, 80, 71, 104), 10) << "medial of HAN";
    EXPECT_GT(ink(44, 100, 68, 111), 10) << "final of HAN";

    // Medium mixed text: ASCII on 13-pixel steps, the syllable after the blank.
    EXPECT_GT(ink(40, 140, 55, 155), 10) << "P";
    EXPECT_GT(ink(40 + 13 * 4 + 11 + 8, 140, 40 + 13 * 4 + 11 + 8 + 13, 153), 10) << "HAN after Pilot";

    // The colour mark makes R red; e and d keep the text colour.
    int red = 0, white = 0;
    for (int y = 200; y < 215; ++y)
        for (int x = 40; x < 47; ++x) red += at(x, y).r > 150 && at(x, y).g < 60 && at(x, y).b < 60;
    for (int y = 200; y < 215; ++y)
        for (int x = 48; x < 63; ++x) white += at(x, y).r > 150 && at(x, y).g > 150 && at(x, y).b > 150;
    EXPECT_GT(red, 5);
    EXPECT_GT(white, 5);

    EXPECT_GT(ink(40, 240, 46, 247), 2) << "small s";

    // The buttons show their regions of the sheet.
    Rgb normal = at(480, 320), lit = at(480, 380);
    EXPECT_LT(normal.r, 40);
    EXPECT_GT(normal.b, 200);
    EXPECT_GT(lit.r, 200);
    EXPECT_LT(lit.b, 40);
}
