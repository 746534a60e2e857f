// A header-only replay played through the Console's shell hooks on the real window and device,
// on the demo folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/GL.h"
#include "engine/MathFunction.h"
#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/TextureManager.h"
#include "platform/base/Counter.h"
#include "platform/window/FrameCapture.h"
#include "platform/window/Window.h"
#include "shell/InterfaceText.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/GameFolder.h"
#include "tests/support/HiddenGlWindow.h"
#include "tests/support/PngFrame.h"
#include "tests/support/TempDir.h"
#include "world/ConsoleFiles.h"
#include "world/GameSettings.h"
#include "world/WorldInstall.h"

namespace fs = std::filesystem;

namespace {
int countFiles(const std::string& dir) {
    std::error_code ec;
    int n = 0;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
}

std::string frameFile(const std::string& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", n);
    return dir + name;
}

// Pixels of a colour in the rows of one text line (top y, 16 rows), and the rightmost of them.
struct RowInk {
    int pixels = 0;
    int right = -1;
};
template <typename Is>
RowInk inkOf(const Frame& f, int top, Is is) {
    RowInk ink;
    for (int y = top; y < top + 16 && y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (is(f.at(x, y))) {
                ++ink.pixels;
                ink.right = std::max(ink.right, x);
            }
    return ink;
}
bool yellow(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 90; }
bool grey(const unsigned char* p) {
    return p[0] > 90 && p[0] < 170 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12;
}
bool white(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }
double whiteShare(const Frame& f) {
    long n = 0;
    for (int y = 0; y < f.height; y += 4)
        for (int x = 0; x < f.width; x += 4) n += white(f.at(x, y));
    return static_cast<double>(n) / ((f.height / 4) * (f.width / 4));
}
}  // namespace

// The demo folder's textures, fonts and tables on the real device, the world's hooks filled,
// and the Console made as game initialisation makes it.
class DemoFolderConsole : public ::testing::Test {
protected:
    void SetUp() override {
        makeGameFolderCopy(folder, {}, {"Chat.scp", "AutoPlay"});
        chdir = std::make_unique<ScopedChdir>(folder);
        ASSERT_TRUE(platform::initWindowSystem());  // its frame listener captures the frames
        ASSERT_TRUE(openHiddenGlWindow(0));
        // The loading display's clock moves 1/50 s a read, as a fixed frame time would.
        platform::setCounterSource({[] { return uint64_t{1000000}; }, [this](uint64_t& v) {
                                        v = (clock += 20000);
                                        return true;
                                    }});
        initMathFunction();
        ASSERT_TRUE(loadMapInfo("initdata/"));
        initInterfaceText();
        for (int i = 0; i < textureSetCount; ++i)
            textureSets[i].initBy(".", i == 4 ? 80 : 40, textureSourceArchive, textureSetSizes[i][0],
                                  textureSetSizes[i][1], 1, 1);
        theTextureManager.initBy(&textureSets[0], &textureSets[1], &textureSets[2], &textureSets[3],
                                 &textureSets[4], &textureSets[5]);
        textureManager = &theTextureManager;
        loadFontTextures();
        ShapeManager::openItemFile();
        SkeletonManager::openItemFile();
        installWorld();
        callHook(shellHooks.createConsole);
    }
    void TearDown() override {
        platform::setFrameCapture("", 1);
        callHook(shellHooks.deleteConsole);
        ShapeManager::closeItemFile();
        SkeletonManager::closeItemFile();
        textureManager = nullptr;
        platform::setCounterSource({});
        closeHiddenGlWindow();
        chdir.reset();
    }

    TempDir dir;
    std::string folder = dir.file("game");
    std::unique_ptr<ScopedChdir> chdir;
    ErrorCapture errors;
    uint64_t clock = 0;
};

TEST_F(DemoFolderConsole, AHeaderOnlyReplayLoadsItsStageOneStepAFrameAndEnds) {
    fs::create_directories("AutoPlay");
    AutoPlayHeader header{};
    header.version = kAutoPlayVersion;
    header.map = 0;
    std::snprintf(header.title, sizeof header.title, "Header only");
    header.gameType = 0;
    header.fragLimit = 20;
    header.timeLimit = 10;
    FILE* f = std::fopen("AutoPlay/header-only.ape", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(writeAutoPlayHeader(header, f));
    std::fclose(f);

    // As the stage start does for a demo.
    demoCount = 1;
    std::snprintf(demoList[0].name, sizeof demoList[0].name, "header-only.ape");
    demoList[0].marked = 1;
    GameOrigin = 0;
    callHook(shellHooks.startPlayBy, 0, 3);

    const std::string frames = dir.file("frames");
    fs::create_directories(frames);
    platform::setFrameCapture(frames, 1);
    std::vector<int> framesPerPass;
    int mode = 1;
    const std::string stop = terminationOf([&] {
        for (int pass = 0; pass < 40 && mode != 0; ++pass) {
            const int before = countFiles(frames);
            mode = askHook(shellHooks.processMode);
            framesPerPass.push_back(countFiles(frames) - before);
        }
    });
    ASSERT_EQ(stop, "");
    ASSERT_EQ(mode, 0) << "the replay has no records: its play ends";
    ASSERT_TRUE(errors.reports().empty()) << errors.reports()[0].message;
    EXPECT_EQ(askHook(shellHooks.takeMissingStageFlag), 0);

    // Pass 0 fades in, each of steps 1 to 6 presents its frame (and one for each report of the
    // loaders it runs), step 8 fades out, and the replay's first pass presents its frame.
    ASSERT_EQ(framesPerPass.size(), 9u);
    EXPECT_GE(framesPerPass[0], 50);
    for (int step = 1; step <= 6; ++step) EXPECT_GE(framesPerPass[step], 1) << "step " << step;
    EXPECT_EQ(framesPerPass[1], 1) << "the auto-play step reads no file of the stage";
    EXPECT_GE(framesPerPass[7], 50);
    EXPECT_EQ(framesPerPass[8], 1);
    std::vector<int> lastFrameOf;
    for (int n : framesPerPass) lastFrameOf.push_back((lastFrameOf.empty() ? 0 : lastFrameOf.back()) + n);

    Frame first, settled, step1, last;
    ASSERT_TRUE(readPng(frameFile(frames, 1), first));
    ASSERT_TRUE(readPng(frameFile(frames, lastFrameOf[0]), settled));
    ASSERT_TRUE(readPng(frameFile(frames, lastFrameOf[1]), step1));
    ASSERT_TRUE(readPng(frameFile(frames, lastFrameOf[7]), last));
    keepForInspection(frameFile(frames, lastFrameOf[1]), "console-loading-step1.png");
    EXPECT_GT(whiteShare(first), 0.99) << "the fade starts white";
    EXPECT_GT(whiteShare(last), 0.95) << "and ends white";
    EXPECT_LT(whiteShare(settled), 0.05);
    EXPECT_LT(whiteShare(step1), 0.05);

    // The tube: the light blue clear colour under the half-transparent textured tube.
    const unsigned char* centre = step1.at(320, 240);
    EXPECT_GT(centre[2], centre[0]) << "bluish";
    // The play's information in yellow: title, zone, type and the limits, one line each.
    const RowInk title = inkOf(step1, 102, yellow), zone = inkOf(step1, 134, yellow), type = inkOf(step1, 166, yellow),
                 frags = inkOf(step1, 198, yellow), time = inkOf(step1, 230, yellow);
    for (const RowInk& ink : {title, zone, type, frags, time}) EXPECT_GT(ink.pixels, 100);
    EXPECT_LT(zone.right, type.right) << "\"ZONE: Dunes\" is shorter than \"PLAY TYPE: DEATH MATCH\"";
    EXPECT_LT(frags.right, type.right);
    // The status line under them: the step's text, longer than the start's.
    const RowInk starting = inkOf(settled, 278, grey), stepText = inkOf(step1, 278, grey);
    EXPECT_GT(starting.pixels, 50);
    EXPECT_GT(stepText.pixels, 50);
    EXPECT_NE(starting.right, stepText.right) << "\".start loading process\" then \".load auto-play file\"";
}
