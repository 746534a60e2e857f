#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {
using Env = std::vector<std::pair<std::string, std::string>>;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The first pass presents the loading screen's 40 frames, so this one comes from a later pass.
constexpr const char* kLaterPassFrame = "frames/frame-000050.png";

// A run that writes kLaterPassFrame once its main loop has gone past the first pass (the
// instance lock is taken before the window opens, the script read at the first pass).
Env capturingLaterPass(const TempDir& dir) {
    Env env = headlessGameEnv(dir.path());
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "50"});
    return env;
}
}  // namespace

TEST(GameStart, RunsFramesAndEndsThroughItsOwnQuit) {
    TempDir dir;
    writeText(dir.file("script.txt"), "41 quit\n");
    Env env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "10"});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, gameDir(), env));
    EXPECT_EQ(game.wait(passesAfter(41)), 0) << game.errors() << game.output();
    EXPECT_EQ(game.errors().find("ERROR"), std::string::npos) << game.errors();
    // Forty passes drew 79 frames (the loading screen's pass presents its picture and each of its
    // 38 steps before the pass's own frame): every tenth was written, and the quit came before more.
    for (const char* name : {"frame-000010.png", "frame-000070.png"}) {
        std::string png = readBytes(dir.file("frames/") + name);
        ASSERT_GT(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8)) << "640 x 480";
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("frames/frame-000080.png")));
}

TEST(GameStart, SecondInstanceShowsTheWarningAndEnds) {
    TempDir dir;
    ProgramRun first;
    ASSERT_TRUE(first.start(binDir() + "/qorvgame", {}, gameDir(), capturingLaterPass(dir)));
    // Watched through its frames: probing the lock could take it from the first run.
    ASSERT_TRUE(first.waitForFile(dir.file(kLaterPassFrame), passesAfter(50))) << first.errors();

    ProgramRun second;
    ASSERT_TRUE(second.start(binDir() + "/qorvgame", {}, gameDir(), headlessGameEnv(dir.path())));
    EXPECT_NE(second.wait(passesAfter(0)), 0);
    EXPECT_NE(second.errors().find("[Warning] This application is already run!!"), std::string::npos)
        << second.errors();
    EXPECT_TRUE(first.running());  // the first one goes on
    first.terminate();
}

TEST(GameStart, AnUnreadableInputScriptIsReportedAndTheRunGoesOn) {
    TempDir dir;
    Env env = capturingLaterPass(dir);
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("missing.txt")});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, gameDir(), env));
    // The report comes at the first pass; a frame of a later pass shows the loop went on.
    const bool later = game.waitForFile(dir.file(kLaterPassFrame), passesAfter(50));
    const std::string errors = game.errors();
    EXPECT_NE(errors.find("QORV_INPUT_SCRIPT: cannot read " + dir.file("missing.txt")), std::string::npos) << errors;
    EXPECT_TRUE(later) << errors;
    EXPECT_TRUE(game.running()) << errors;  // nothing in the script or the lack of one ends it
    game.terminate();
}

// Saves stopped before their rename (a kill, a power cut) leave temporaries beside the game's
// files and the settings store: the next start removes those and nothing else.
TEST(GameStart, AStartRemovesWhatStoppedSavesLeft) {
    TempDir dir;
    const std::string folder = dir.file("game");
    makeGameFolderCopy(folder, {"initdata"});
    writeText(dir.file("script.txt"), "20 quit\n");
    Env env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    const std::vector<std::string> leftovers = {folder + "/MATHFUNC.TBL.qorvtmp-Ab12Cd",
                                                folder + "/initdata/qorv.cfg.qorvtmp-000000",
                                                folder + "/initdata/qorvuser.dat.qorvtmp-zzzzzz",
                                                dir.file("registry.ini.qorvtmp-QQ99qq")};
    const std::vector<std::string> kept = {folder + "/initdata/notes.qorvtmp-abc", folder + "/keep.txt.tmp-ABCDEF",
                                           dir.file("other.ini.qorvtmp-QQ99qq")};
    for (const auto& path : leftovers) writeText(path, "half");
    for (const auto& path : kept) writeText(path, "mine");
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, folder, env));
    EXPECT_EQ(game.wait(passesAfter(20)), 0) << game.errors() << game.output();
    for (const auto& path : leftovers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& path : kept) EXPECT_EQ(readBytes(path), "mine") << path;
}
