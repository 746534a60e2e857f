#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

struct TitleRun {
    TempDir dir;
    ProgramRun game;
    // Runs the game headless at a fixed 50 frames a second with the script, keeping every
    // `every`-th frame; true when it ended by itself with code 0.
    bool run(const std::string& script, int every) {
        writeText(dir.file("script.txt"), script);
        std::vector<std::pair<std::string, std::string>> env = headlessGameEnv(dir.path());
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", std::to_string(every)});
        return game.start(binDir() + "/qorvgame", {}, gameDir(), env) && game.wait(passesAfter(lastScriptedPass(script))) == 0;
    }
    std::string frame(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        return dir.file(name);
    }
};

// The demo folder carries the game through the loading screen to the title, frame by frame at
// a fixed 50 frames a second.
TEST(TitleStart, LoadingBarThenTitleOnTheDemoFolder) {
    TitleRun t;
    ASSERT_TRUE(t.run("60 quit\n", 10)) << t.game.errors() << t.game.output();
    EXPECT_EQ(t.game.errors().find("Termination"), std::string::npos) << t.game.errors();
    EXPECT_EQ(t.game.errors().find("ERROR"), std::string::npos) << t.game.errors();

    // The loading screen presents the picture, then once per step: frame 20 shows 19 of the 38.
    const std::string loadingPath = t.frame(20);
    Frame loading;
    ASSERT_TRUE(readPng(loadingPath, loading)) << loadingPath;
    keepForInspection(loadingPath, "title-start-loading.png");
    ASSERT_EQ(loading.width, 640);
    ASSERT_EQ(loading.height, 480);
    EXPECT_FALSE(loading.dark(320, 188)) << "the loading picture";
    EXPECT_TRUE(loading.dark(60, 188)) << "nothing beside it";
    const unsigned char* first = loading.at(20, 476);
    EXPECT_GT(first[0], 150) << "the bar starts red";
    EXPECT_FALSE(loading.dark(20 + 19 * 16 - 1, 476)) << "19 steps of 16 columns";
    EXPECT_TRUE(loading.dark(20 + 19 * 16 + 2, 476));
    EXPECT_TRUE(loading.dark(320, 470)) << "the bar is 4 pixels high";

    // Sixty passes in, the title has been up for about a second.
    const std::string titlePath = t.frame(90);
    Frame title;
    ASSERT_TRUE(readPng(titlePath, title)) << titlePath;
    keepForInspection(titlePath, "title-start-title.png");
    EXPECT_GT(title.litShare(), 0.8) << "the title covers the screen";
    EXPECT_FALSE(title.dark(60, 188));
    EXPECT_FALSE(std::filesystem::exists(t.frame(110))) << "the quit ended the run";
}

// Enter, pressed through the input layer, breaks the title apart; 19 frames later the pilot
// screen starts opening its panel, whose first line runs along y 60 from the left edge. A tap
// whose press and release come in one pass does it as a held key does.
TEST(TitleStart, EnterBreaksTheTitleIntoThePilotScreen) {
    for (const char* script : {"50 key 28 down\n52 key 28 up\n75 quit\n", "50 key 28 down\n50 key 28 up\n75 quit\n"}) {
        SCOPED_TRACE(script);
        TitleRun t;
        // Pass p presents frame 39 + p: the key comes with frame 89, the pilot screen with 108.
        ASSERT_TRUE(t.run(script, 1)) << t.game.errors();
        Frame title;
        ASSERT_TRUE(readPng(t.frame(88), title));
        EXPECT_GT(title.litShare(), 0.3) << "frame 88 shows the title";
        auto panelLine = [](const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; };
        struct Case {
            int frame;
            int least, most;  // cyan pixels of the panel's opening line
        };
        for (const Case& c : {Case{106, 0, 0}, Case{108, 0, 0}, Case{109, 50, 100}, Case{113, 300, 420}}) {
            Frame f;
            ASSERT_TRUE(readPng(t.frame(c.frame), f)) << c.frame;
            const int line = f.count(0, 60, 639, 60, panelLine);
            EXPECT_GE(line, c.least) << "frame " << c.frame;
            EXPECT_LE(line, c.most) << "frame " << c.frame;
        }
    }
}
