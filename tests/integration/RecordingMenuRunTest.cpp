// The in-game menu's recording in a network battle, as a player plays it: the game hosts a LAN
// game from the arena lobby alone, Escape opens the menu, RECORD asks for the file's name, the
// name is typed and Return, held as a hand holds it, ends it. The recording starts, no chat
// line opens with it, and the next Escape opens the menu again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/ScreenState.h"
#include "shell/TextEntry.h"
#include "tests/integration/ArenaRuns.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace {
constexpr int kI = 23, kEscape = 1, kDown = 208;

bool inBattle() {
    return screenState == SCREEN_IN_GAME && console && console->mode == 2 && console->isStageLoaded == 1 &&
           console->modeFrameCount >= 3;
}

// A key held for `held` passes from pass n on.
std::string hold(int pass, int code, int held) {
    return std::to_string(pass) + " key " + std::to_string(code) + " down\n" + std::to_string(pass + held) + " key " +
           std::to_string(code) + " up\n";
}
}  // namespace

TEST(RecordingMenuRun, TheReturnThatNamesTheRecordingOpensNoChatLine) {
    GameHarness game;
    {
        char port[64];
        std::snprintf(port, sizeof port, "\"SessionPort\"=dword:%08x\n", freeStationPort());
        std::ofstream(game.folder() + "/registry.ini", std::ios::app) << "[SOFTWARE\\QorvArena\\SelectServer]\n" << port;
    }
    // The recording goes into a folder of the run's own, not the demo folder's.
    const std::string autoPlay = game.gameFolder() + "/AutoPlay";
    std::filesystem::remove(autoPlay);
    std::filesystem::create_directories(autoPlay);
    // The arena lobby (M), its create panel (C), LAN creation (I).
    ASSERT_TRUE(game.setInputScript(kCreateAce + press(320, kM) + press(420, kC) + press(620, kI)));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil(inBattle, 3000)) << "screen " << screenState;
    Console& c = *console;
    ASSERT_EQ(c.playKind, 1);

    // Escape, Down to RECORD, Return; the name, and Return held for six passes (0.12 s).
    ASSERT_TRUE(game.setInputScript(press(10, kEscape) + press(40, kDown) + press(70, kReturn) + "100 text rec1\n" +
                                    hold(110, kReturn, 6)));
    ASSERT_TRUE(game.runUntil([&] { return c.isRecording == 1; }, 300)) << "page " << c.menuPage;
    EXPECT_STREQ(c.recordName, "rec1");
    EXPECT_TRUE(std::filesystem::exists(autoPlay + "/rec1.ape"));
    game.captureFrames(1);
    game.runUntil([] { return false; }, 30);
    EXPECT_EQ(c.chatMode, 0) << "the Return that ended the name opened a chat line";
    EXPECT_FALSE(textEntryActive);
    EXPECT_FALSE(c.menuOpen);
    const std::string seen = newestFrame(game.folder() + "/frames");
    keepForInspection(seen, "recording-started.png");

    ASSERT_TRUE(game.setInputScript(press(5, kEscape)));
    ASSERT_TRUE(game.runUntil([&] { return c.menuOpen == 1; }, 30)) << "Escape opens the menu";
    EXPECT_EQ(c.menuPage, 0);
    EXPECT_EQ(c.chatMode, 0);
    game.runUntil([] { return false; }, 20);
    keepForInspection(newestFrame(game.folder() + "/frames"), "recording-menu-again.png");
    c.stopRecording();
}
