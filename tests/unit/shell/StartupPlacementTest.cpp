#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/Startup.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

// The configured mode is the window's size: the whole desktop once it reaches the desktop's
// width or height, else a window of that size.
TEST(StartupPlacement, VideoModeFillsTheDesktopFromItsSizeOn) {
    struct Case {
        int width, height, desktopWidth, desktopHeight;
        bool full;
    } cases[] = {
        {640, 480, 1920, 1080, false},  {1024, 768, 1024, 768, true}, {1280, 1024, 1280, 720, true},
        {1600, 1200, 1280, 1024, true}, {800, 600, 1024, 768, false}, {640, 480, 640, 480, true},
        {1152, 864, 1152, 900, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(videoModeFillsDesktop(c.width, c.height, c.desktopWidth, c.desktopHeight), c.full)
            << c.width << "x" << c.height << " on " << c.desktopWidth << "x" << c.desktopHeight;
}

// The working folder stays the game folder when it holds the game; a game started from
// elsewhere takes its own program's folder; with neither, the working folder, where the
// missing table is then reported.
TEST(StartupPlacement, GameFolderIsTheWorkingFolderOrElseTheProgramsOwn) {
    TempDir dir;
    for (const char* folder : {"game", "other/game", "elsewhere", "plain"}) fs::create_directories(dir.file(folder));
    fs::create_directories(dir.file("game/initdata"));
    fs::create_directories(dir.file("other/game/InitData"));  // game paths match without regard to case
    const std::string game = dir.file("game"), other = dir.file("other/game"), elsewhere = dir.file("elsewhere");
    struct Case {
        std::string working, program, chosen;
    } cases[] = {
        {game, other + "/qorvgame", game},
        {elsewhere, game + "/qorvgame", game},
        {elsewhere, other + "/qorvgame", other},
        {elsewhere, dir.file("plain/qorvgame"), elsewhere},
        {elsewhere, "", elsewhere},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseGameFolder(c.working, c.program), c.chosen) << c.working << " " << c.program;
}
