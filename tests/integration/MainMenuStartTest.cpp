#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/integration/ScriptedGameRun.h"

namespace fs = std::filesystem;

namespace {
bool white(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool paleBlue(const unsigned char* p) { return p[0] > 120 && p[1] > 120 && p[2] > 170; }
bool markRed(const unsigned char* p) { return p[0] > 110 && p[1] < 90 && p[0] > p[2] + 20; }
bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }

// The game with three recorded battles.
struct MenuRun : ScriptedGameRun {
    MenuRun() : ScriptedGameRun({"save", "AutoPlay", "autoplay"}) {
        fs::create_directories(game + "/AutoPlay");
        for (const char* name : {"first.ape", "second.ape", "third.ape"}) writeBytes(game + "/AutoPlay/" + name, "x");
    }
};
}  // namespace

// The main menu shows its cylinder and the hovered choice's hint; F1 lists the recorded
// battles, a click marks the first, and X goes back to the pilots with the profile saved.
TEST(MainMenuStart, CylinderHintDemoListAndBackToThePilots) {
    MenuRun t;
    ProgramRun first;
    ASSERT_TRUE(t.run(std::string(kCreateAce) + "330 quit\n", first)) << first.errors();
    const std::string created = readBytes(t.game + "/save/Ace.qvs");
    ASSERT_EQ(created.size(), 45939u);

    ProgramRun second;
    ASSERT_TRUE(t.run("50 key 28 down\n52 key 28 up\n"
                      "120 key 23 down\n122 key 23 up\n"  // I: start Ace
                      "250 mouse -140 -140\n"             // onto panel 0
                      "300 key 59 down\n302 key 59 up\n"  // F1
                      "380 mouse 30 2\n390 button 1 down\n392 button 1 up\n"
                      "430 key 1 down\n432 key 1 up\n"  // Escape closes the list
                      "460 key 45 down\n462 key 45 up\n"  // X
                      "560 quit\n",
                      second))
        << second.errors() << second.output();
    EXPECT_EQ(second.errors().find("Termination"), std::string::npos) << second.errors();

    const Frame idle = t.frame(275, "main-menu.png");
    const Frame hovered = t.frame(310, "main-menu-hint.png");
    EXPECT_GT(hovered.litShare(), 0.3) << "the cylinder fills the screen";
    EXPECT_GT(hovered.count(200, 446, 440, 458, white), 100) << "hint line 71";
    EXPECT_LT(idle.count(200, 446, 440, 458, white), 10) << "no hint without a hovered choice";

    const Frame listed = t.frame(420, "demo-list.png");
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(listed.count(120, 86 + 20 * row, 220, 98 + 20 * row, paleBlue), 30) << "row " << row;
    EXPECT_EQ(listed.count(120, 146, 220, 158, paleBlue), 0) << "three names only";
    EXPECT_EQ(listed.count(300, 86, 470, 98, markRed), 0);

    const Frame marked = t.frame(445, "demo-list-marked.png");
    EXPECT_GT(marked.count(300, 86, 470, 98, markRed), 500) << "row 0 marked";
    EXPECT_EQ(marked.count(300, 106, 470, 118, markRed), 0) << "row 1 not";

    const std::string saved = readBytes(t.game + "/save/Ace.qvs");
    ASSERT_EQ(saved.size(), 45939u);
    EXPECT_NE(saved, created) << "X saved the profile (with new filler)";
    const Frame pilots = t.frame(590, "back-at-the-pilots.png");
    EXPECT_GT(pilots.count(100, 96, 130, 112, cyan), 20) << "Ace listed on the pilot screen";
}

// K opens the stage select; O flies into the first stage.
TEST(MainMenuStart, SkirmishStageOneStartsFromTheStageSelect) {
    MenuRun t;
    ProgramRun run;
    ASSERT_TRUE(t.run(std::string(kCreateAce) +
                          "320 key 37 down\n322 key 37 up\n"  // K
                          "440 key 24 down\n442 key 24 up\n"  // O
                          "700 quit\n",
                      run, "\n[SOFTWARE\\QorvArena\\Launcher]\n\"EndMode\"=dword:00000005\n"))
        << run.errors() << run.output();
    EXPECT_EQ(run.errors().find("Termination"), std::string::npos) << run.errors();
    const Frame stage = t.frame(475, "stage-select.png");
    EXPECT_GT(stage.count(190, 18, 450, 34, cyan), 100) << "the stage title";
    EXPECT_GT(stage.litShare(), 0.05);
    // The tunnel flew into the stage. A stage that has ended wrote EndMode 0 and came back to
    // the stage select; one still running shows no stage select.
    const bool ended = readBytes(t.dir.file("registry.ini")).find("\"EndMode\"=dword:00000000") != std::string::npos;
    const Frame after = t.frame(735, "after-stage-one-began.png");
    if (ended)
        EXPECT_GT(after.count(190, 18, 450, 34, cyan), 100) << "back at the stage select";
    else
        EXPECT_LT(after.count(190, 18, 450, 34, cyan), 20) << "the stage is on screen";
    const Frame flight = t.frame(520, "flight-into-stage-one.png");
    EXPECT_LT(flight.count(190, 18, 450, 34, cyan), 20) << "the stage select has flown out";
}
