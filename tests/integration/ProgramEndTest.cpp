// How the game ends when something is missing, and where it finds its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
using Env = std::vector<std::pair<std::string, std::string>>;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

// Every end caused by an error exits non-zero, with a code for its kind, and says why.
TEST(ProgramEnd, ErrorsEndWithTheirOwnCodes) {
    struct Case {
        const char* what;
        int code;
        const char* says;
        bool gameFolder;   // run in the demo folder (else in an empty one)
        bool noDisplay;    // neither a display nor SDL_VIDEODRIVER
        bool noSelection;  // no server selection stored by the launcher
    } cases[] = {
        {"no display", 2, "no display", true, true, false},
        {"no game folder", 255, "initdata/msgeng.dat: missing", false, false, false},
        {"no server selection", 4, "Cannot find Server list.", true, false, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Env env = headlessGameEnv(dir.path());
        if (c.noSelection) writeText(dir.file("registry.ini"), "");
        // A run that misses its error quits soon instead of running on.
        writeText(dir.file("script.txt"), "5 quit\n");
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        std::string program = binDir() + "/qorvgame";
        std::vector<std::string> args;
        if (c.noDisplay) {
            args = {"-u", "SDL_VIDEODRIVER", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", program};
            program = "/usr/bin/env";
        }
        const std::string folder = c.gameFolder ? gameDir() : dir.path();
        ProgramRun game;
        ASSERT_TRUE(game.start(program, args, folder, env)) << c.what;
        EXPECT_EQ(game.wait(passesAfter(5)), c.code) << c.what << "\n" << game.errors();
        EXPECT_NE(game.errors().find(c.says), std::string::npos) << c.what << "\n" << game.errors();
    }
}

// Started from another folder, as `build/game/qorvgame` from the repository, the game takes its
// own folder as the game folder and reaches the title.
TEST(ProgramEnd, StartedFromAnotherFolderTheGameUsesItsOwn) {
    TempDir dir;
    const std::string elsewhere = dir.file("elsewhere");
    fs::create_directory(elsewhere);
    writeText(dir.file("script.txt"), "60 quit\n");
    Env env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "90"});
    ProgramRun game;
    ASSERT_TRUE(game.start(gameDir() + "/qorvgame", {}, elsewhere, env));
    EXPECT_EQ(game.wait(passesAfter(60)), 0) << game.errors();
    // Frame 90 is the title's (the loading screen draws the first 40).
    EXPECT_TRUE(fs::exists(dir.file("frames/frame-000090.png"))) << game.errors();
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing is written where it was started";
}
