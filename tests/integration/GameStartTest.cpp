#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {
using Env = std::vector<std::pair<std::string, std::string>>;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every run gets its own instance-lock folder and settings store (with the server choice the
// outside launcher leaves), so tests running side by side never meet.
Env headless(const TempDir& dir) {
    writeText(dir.file("registry.ini"),
              "[SOFTWARE\\QorvArena\\SelectServer]\n"
              "\"TcpDNS\"=sz:\"127.0.0.1\\x00\"\n\"TcpPort\"=dword:00002710\n"
              "\"LadderDNS\"=sz:\"127.0.0.1\\x00\"\n\"LadderPort\"=dword:00002711\n");
    return {{"XDG_RUNTIME_DIR", dir.path()}, {"QORV_REGISTRY", dir.file("registry.ini")},
            {"QORV_FRAME_TIME", "0.02"},      {"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"}};
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
    writeText(dir.file("script.txt"), "41 quit\n");
    Env env = headless(dir);
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "10"});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, gameDir(), env));
    EXPECT_EQ(game.wait(60.0), 0) << game.errors() << game.output();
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
    // The script is read at the first pass of the main loop.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (game.errors().find("QORV_INPUT_SCRIPT") == std::string::npos && game.running() &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(game.errors().find("QORV_INPUT_SCRIPT"), std::string::npos) << game.errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(game.running());  // and the run goes on
    game.terminate();
}
