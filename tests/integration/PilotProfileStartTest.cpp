#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
int32_t int32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

// The profile block of a profile file, unscrambled by its own first byte: the header's first
// character is known, so the scramble's start is too.
std::string profileBlock(const std::string& file) {
    std::string block = file.substr(20000, 940);
    const unsigned start = static_cast<unsigned char>(block[0]) ^ static_cast<unsigned char>('Q');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(block[i] ^ static_cast<char>(start + i));
    return block;
}

bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }
bool yellow(const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] < 100; }

// The game on a copy of the demo folder of its own, as a new user gets it.
struct PilotRun {
    TempDir dir;
    std::string game = dir.file("game");

    PilotRun() {
        // Pilots someone made in the build's folder are not the new user's.
        makeGameFolderCopy(game, {"initdata"}, {"save"});
        fs::remove(game + "/initdata/qorvuser.dat");
    }
    // Runs the script at a fixed 50 frames a second, keeping every fifth frame; pass p presents
    // frame 39 + p. True when the game ended by itself with code 0.
    bool run(const std::string& script, ProgramRun& program) {
        fs::remove_all(dir.file("frames"));
        writeBytes(dir.file("script.txt"), script);
        auto env = headlessGameEnv(dir.path());
        env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        env.push_back({"QORV_CAPTURE", dir.file("frames")});
        env.push_back({"QORV_CAPTURE_EVERY", "5"});
        return program.start(binDir() + "/qorvgame", {}, game, env) && program.wait(passesAfter(lastScriptedPass(script))) == 0;
    }
    std::string frame(int n) const {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        return dir.file(name);
    }
};
}  // namespace

// A new user breaks the title, names the first pilot, picks the second character and starts;
// a second run lists the pilot, refuses its name in other letters and deletes it, leaving a
// file that is not a profile where it was.
TEST(PilotProfileStart, ANewUserCreatesStartsAndDeletesAPilot) {
    PilotRun t;
    ProgramRun first;
    ASSERT_TRUE(
        t.run("50 key 28 down\n52 key 28 up\n"
              "115 text Ace\n125 key 28 down\n127 key 28 up\n"  // the name dialog opened by itself
              "185 key 205 down\n187 key 205 up\n"              // the second character
              "195 key 24 down\n197 key 24 up\n"                // O: accept
              "210 key 23 down\n212 key 23 up\n"                // I: start
              "240 quit\n",
              first))
        << first.errors() << first.output();
    EXPECT_EQ(first.errors().find("Termination"), std::string::npos) << first.errors();

    const std::string profile = readBytes(t.game + "/save/Ace.qvs");
    ASSERT_EQ(profile.size(), 45939u);
    const std::string block = profileBlock(profile);
    EXPECT_STREQ(block.c_str(), "QORV USER PROFILE DATA Master ver 1.00.0106");
    EXPECT_STREQ(block.c_str() + 128, "Ace");
    EXPECT_EQ(int32At(block, 256), 1) << "the character chosen";
    const std::string list = readBytes(t.game + "/initdata/qorvuser.dat");
    ASSERT_GE(list.size(), 52u);
    EXPECT_EQ(int32At(list, 4), 1) << "one pilot";
    EXPECT_STREQ(list.c_str() + 20, "Ace");
    EXPECT_NE(readBytes(t.game + "/initdata/qorv.cfg").find("set_player name Ace\n"), std::string::npos);

    writeBytes(t.game + "/save/Other.qvs", std::string(30000, 'x'));
    ProgramRun second;
    ASSERT_TRUE(
        t.run("50 key 28 down\n52 key 28 up\n"
              "100 key 28 down\n102 key 28 up\n"  // closes the notice of the file that is no profile
              "120 key 49 down\n122 key 49 up\n"  // N
              "160 text ACE\n170 key 28 down\n172 key 28 up\n"
              "220 key 28 down\n222 key 28 up\n"  // closes the notice; the field opens again
              "260 key 1 down\n262 key 1 up\n"    // Escape drops the name
              "280 key 32 down\n282 key 32 up\n"  // D
              "320 key 24 down\n322 key 24 up\n"  // O: delete
              "340 quit\n",
              second))
        << second.errors() << second.output();

    // The list panel lists Ace on its first row, selected, and nothing below.
    Frame listed;
    ASSERT_TRUE(readPng(t.frame(155), listed));
    keepForInspection(t.frame(155), "pilot-list.png");
    EXPECT_GT(listed.count(100, 96, 130, 112, cyan), 20) << "Ace on row 0";
    EXPECT_EQ(listed.count(100, 117, 200, 132, cyan), 0) << "no second pilot";

    Frame taken;
    ASSERT_TRUE(readPng(t.frame(250), taken));
    keepForInspection(t.frame(250), "pilot-name-taken.png");
    EXPECT_GT(taken.count(120, 180, 520, 200, yellow), 50) << "the name-taken notice";

    EXPECT_FALSE(fs::exists(t.game + "/save/Ace.qvs"));
    EXPECT_EQ(readBytes(t.game + "/save/Other.qvs"), std::string(30000, 'x')) << "a foreign file is left alone";
    EXPECT_EQ(int32At(readBytes(t.game + "/initdata/qorvuser.dat"), 4), 0);
}
