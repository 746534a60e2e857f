#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {
using Env = std::vector<std::pair<std::string, std::string>>;

// Every run gets its own instance-lock folder, so tests running side by side never meet.
Env headless(const TempDir& dir) {
    return {{"XDG_RUNTIME_DIR", dir.path()}, {"QORV_FRAME_TIME", "0.02"}, {"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"}};
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Waits until some process holds the game's instance lock in dir.
bool waitForInstance(const TempDir& dir, double seconds) {
    std::string path = dir.file("qorv-QORV.lock");
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
            close(fd);  // also drops the lock if we got it
            if (held) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
}  // namespace

TEST(GameStart, RunsFramesAndEndsThroughItsOwnQuit) {
    TempDir dir;
    writeText(dir.file("script.txt"), "40 quit\n");
    Env env = headless(dir);
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, gameDir(), env));
    EXPECT_EQ(game.wait(60.0), 0) << game.errors() << game.output();
    EXPECT_EQ(game.errors().find("ERROR"), std::string::npos) << game.errors();
}

TEST(GameStart, SecondInstanceShowsTheWarningAndEnds) {
    TempDir dir;
    ProgramRun first;
    ASSERT_TRUE(first.start(binDir() + "/qorvgame", {}, gameDir(), headless(dir)));
    ASSERT_TRUE(waitForInstance(dir, 30.0)) << first.errors();

    ProgramRun second;
    ASSERT_TRUE(second.start(binDir() + "/qorvgame", {}, gameDir(), headless(dir)));
    EXPECT_NE(second.wait(60.0), 0);
    EXPECT_NE(second.errors().find("[Warning] This application is already run!!"), std::string::npos)
        << second.errors();
    EXPECT_TRUE(first.running());  // the first one goes on
    first.terminate();
}

TEST(GameStart, AnUnreadableInputScriptIsReportedAndTheRunGoesOn) {
    TempDir dir;
    Env env = headless(dir);
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("missing.txt")});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, gameDir(), env));
    ASSERT_TRUE(waitForInstance(dir, 30.0)) << game.errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(game.running());
    game.terminate();
    EXPECT_NE(game.errors().find("QORV_INPUT_SCRIPT"), std::string::npos) << game.errors();
}
