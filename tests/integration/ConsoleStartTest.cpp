// The Console in the real game: made at start-up on the demo folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

// Start-up makes the Console: with no chat macros in the folder it writes them, all empty.
TEST(ConsoleStart, TheGameReachesTheTitleAndWritesEmptyChatMacros) {
    TempDir dir;
    const std::string folder = dir.file("game");
    makeGameFolderCopy(folder, {}, {"Chat.scp"});
    std::ofstream(dir.file("script.txt")) << "80 quit\n";
    auto env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, folder, env));
    EXPECT_EQ(game.wait(passesAfter(80)), 0) << game.errors() << game.output();
    EXPECT_EQ(game.errors().find("Termination"), std::string::npos) << game.errors();
    EXPECT_EQ(readBytes(folder + "/Chat.scp"), std::string(5700, '\0'));
}
