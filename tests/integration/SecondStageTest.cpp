// The way from the first skirmish stage to the second in the real game, in process: a new pilot
// takes the first stage from the stage select, wins it (its frag limit set to one, as the
// whole-game run's table has it, the raider falling to the pilot), the stage select comes back
// on the second stage with the note of it, and the second stage loads and its mission sends
// its first raider. Every wait is for a state, within a bound.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "screens/StageSelect.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/SkirmishInfo.h"
#include "tests/integration/ScriptedGameRun.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace {

bool battleRunning() { return console && console->mode == 2 && console->isStageLoaded == 1 && console->modeFrameCount >= 3; }
bool stageSelectTakesInput() { return screenState == SCREEN_SKIRMISH && stageSelect.phase == 2 && !panelBusy && stageSelect.ended == 0; }

// Input given again and again, a few passes apart, until the game takes it (done says so);
// false when it never does within the tries.
bool inputUntil(GameHarness& game, const std::string& script, const std::function<bool()>& done, int tries = 40) {
    for (int i = 0; i < tries; ++i) {
        if (!game.setInputScript(script)) return false;
        if (game.runUntil(done, 8)) return true;
    }
    return false;
}
bool pressUntil(GameHarness& game, int code, const std::function<bool()>& done) {
    return inputUntil(game, press(1, code), done);
}

// From the battle's first passes: fire opens the in-game menu, START (and the team page where
// the stage has teams) places the pilot's mech.
void placeTheMech(GameHarness& game) {
    Console& c = *console;
    const auto menuReady = [&] { return c.menuOpen && c.menuTimer >= 0.3f; };
    ASSERT_TRUE(inputUntil(game, "1 button 1 down\n3 button 1 up\n", [&] { return c.menuOpen != 0; }));
    ASSERT_TRUE(game.runUntil(menuReady, 60));
    ASSERT_TRUE(pressUntil(game, 28, [&] { return !c.menuOpen || c.menuPage == 1; }));
    if (c.menuOpen) {
        ASSERT_TRUE(game.runUntil(menuReady, 30));
        ASSERT_TRUE(pressUntil(game, 28, [&] { return !c.menuOpen; }));
    }
    ASSERT_TRUE(game.runUntil([&] { return c.isLocalActorPlaced == 1; }, 60))
        << "menu " << c.menuOpen << " page " << c.menuPage;
}

TEST(SecondStage, WinningTheFirstStageOpensTheSecondWhichLoadsFromTheStageSelect) {
    GameHarness game;
    ASSERT_TRUE(game.setInputScript(createPilot("Ace")));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 400)) << "screen " << screenState;
    ASSERT_GE(skirmishCount, 2);
    skirmishRows[0].value[SKIRMISH_FRAG_LIMIT] = 1;

    // K: the stage select, on the first stage; O takes it.
    ASSERT_TRUE(pressUntil(game, 37, [] { return screenState == SCREEN_SKIRMISH; })) << "screen " << screenState;
    ASSERT_TRUE(game.runUntil(stageSelectTakesInput, 300)) << "screen " << screenState;
    EXPECT_EQ(stageSelect.shownStage, 0);
    ASSERT_TRUE(pressUntil(game, 24, [] { return stageSelect.phase == 0; }));
    ASSERT_TRUE(game.runUntil([] { return battleRunning() && console->stage.mapNumber == 0; }, 600))
        << "screen " << screenState << " mode " << (console ? console->mode : -1) << " map "
        << (console ? console->stage.mapNumber : -1);
    ASSERT_NO_FATAL_FAILURE(placeTheMech(game));

    // The mission's first raider comes; it falls to the pilot, which meets the frag limit.
    Console& c = *console;
    Stage& stage = c.stage;
    int raider = -1;
    ASSERT_TRUE(game.runUntil(
        [&] {
            for (int slot = 1; slot < Stage::kPlayerCount && raider < 0; ++slot)
                if (stage.isActorUsedBy(slot) && stage.actorPool[slot].isAlive() && stage.actorPool[slot].team == 1)
                    raider = slot;
            return raider > 0;
        },
        600));
    // A hit by the pilot's weapon, which the pilot has just fired: a fall is credited only so.
    const int weapon = stage.actorPool[c.localPlayerIndex].weaponItemIndex;
    stage.noteShotBy(c.localPlayerIndex, weapon, true);
    stage.actorPool[raider].lastAttacker = c.localPlayerIndex;
    stage.actorPool[raider].lastDamageValue = weapon;
    stage.actorPool[raider].armor = 0;
    ASSERT_TRUE(game.runUntil([] { return skirmishProgressNow() == 1; }, 200)) << "the stage is won";

    // After the result the stage select opens on the second stage with its note; Return clears it.
    ASSERT_TRUE(game.runUntil(stageSelectTakesInput, 1500)) << "screen " << screenState;
    EXPECT_EQ(stageSelect.shownStage, 1);
    EXPECT_EQ(stageSelect.newStageNotice, 1);
    ASSERT_TRUE(pressUntil(game, 28, [] { return stageSelect.newStageNotice == 0; }));

    // O: the second stage loads and plays; its mission sends its first raider (one at a time).
    ASSERT_TRUE(pressUntil(game, 24, [] { return stageSelect.phase == 0; }));
    ASSERT_TRUE(game.runUntil([] { return battleRunning() && console->stage.mapNumber == 1; }, 600))
        << "mode " << (console ? console->mode : -1);
    EXPECT_STREQ(console->stage.stageName, "CANYON");
    EXPECT_EQ(console->stage.numOfMultiPlayStartPoint, 16);
    ASSERT_NO_FATAL_FAILURE(placeTheMech(game));
    Stage& second = console->stage;
    int raiders = 0;
    ASSERT_TRUE(game.runUntil(
        [&] {
            raiders = 0;
            for (int slot = 1; slot < Stage::kPlayerCount; ++slot)
                raiders += second.isActorUsedBy(slot) && second.actorPool[slot].team == 1 ? 1 : 0;
            return raiders >= 1;
        },
        600))
        << raiders << " raiders";

    ASSERT_TRUE(game.setInputScript("1 quit\n"));
    ASSERT_FALSE(game.runUntil([] { return false; }, 200));
    EXPECT_EQ(game.exitCode(), 0);
}

}  // namespace
