/*
 * Runs the single-play stage page through whole game ticks, with a stage table and a progress
 * value that the tests control. Progress limits which stages can be shown, and a rise above the
 * remembered progress raises a note that takes the input until it is dismissed. open() enters the
 * screen and waits for phase 2; choosing a stage or going back sets phase 0, and the camera then
 * flies back to the main menu.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screens/MainMenu.h"
#include "screens/StageSelect.h"
#include "shell/MapInfo.h"
#include "shell/SkirmishInfo.h"
#include "tests/unit/screens/ScreensFixture.h"
#include "world/GameSettings.h"

namespace {
// Both progress hooks work on this variable: a test sets it before open() and can read back what
// the screen stored.
int progress = 0;

class StageSelect : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        shellHooks.skirmishProgress = [] { return progress; };
        shellHooks.setSkirmishProgress = [](int p) { progress = p; };
        progress = 0;
        mapCount = 25;
        for (int m = 0; m < mapCount; ++m) std::snprintf(mapInfo[m].name, sizeof mapInfo[m].name, "Map%d", m);
        skirmishCount = 15;
        for (int s = 0; s < skirmishCount; ++s) {
            // The limits differ from row to row, so a test can tell which row was used: stage 3
            // has a time limit of 8 and a frag limit of 13. The row is cleared first, which leaves
            // the blue side empty for tests that fill it.
            SkirmishRow& row = skirmishRows[s];
            row = SkirmishRow{};
            row.value[SKIRMISH_GAME_TYPE] = s % 14;
            row.value[SKIRMISH_TIME_LIMIT] = 5 + s;
            row.value[SKIRMISH_FRAG_LIMIT] = 10 + s;
            row.value[SKIRMISH_RED_COUNT] = 2;
            row.value[SKIRMISH_RED_CHARACTERS] = 1;
            row.value[SKIRMISH_RED_CHARACTERS + 1] = 4;
        }
        // No new-stage note unless a test asks for one.
        setRememberedSkirmishProgress(100);
    }
    // The screen entered and opened, as the main menu's single-play choice opens it.
    void open() {
        stageSelectScreenEnter();
        // Phase 2 alone is not enough, since a panel that is still opening holds the input back.
        for (int i = 0; i < 200 && (stageSelect.phase != 2 || panelBusy); ++i) pass();
        ASSERT_EQ(stageSelect.phase, 2);
    }
    // Portraits drawn in the row whose top is at y (48-pixel textured quads).
    int portraitsAt(int top) {
        // A portrait is two triangles, hence six vertices, and is known by the 48 by 48 box around
        // them. The device's y grows upwards, so 480 - y1 gives the distance from the screen's
        // top: y1 = 210 means a row at 270. Differing u values leave out quads that carry no
        // picture across their width.
        int n = 0;
        for (const auto& d : gl.device.draws()) {
            if (d.vertices.size() != 6) continue;
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (const auto& v : d.vertices) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            }
            if (x1 - x0 == 48 && y1 - y0 == 48 && 480 - y1 == top && d.vertices[0].u != d.vertices[1].u) ++n;
        }
        return n;
    }
};
}  // namespace

TEST_F(StageSelect, TheProgressDecidesTheStagesShown) {
    // The page opens on the newest stage reached, held between 0 and the last row: 20 shows 14 and
    // -3 shows 0. Right never goes past it.
    struct Case {
        int progress;
        int shown;
        int afterNext;
    } cases[] = {{0, 0, 0}, {14, 14, 14}, {20, 14, 14}, {-3, 0, 0}, {5, 5, 5}};
    for (const Case& c : cases) {
        progress = c.progress;
        open();
        EXPECT_EQ(stageSelect.shownStage, c.shown) << c.progress;
        key(kRight);
        EXPECT_EQ(stageSelect.shownStage, c.afterNext) << c.progress;
        if (c.shown > 0) {
            key(kLeft);
            EXPECT_EQ(stageSelect.shownStage, c.shown - 1) << c.progress;
            key(kRight);
            EXPECT_EQ(stageSelect.shownStage, c.shown) << c.progress;
        }
    }
    // Tables shorter than fifteen stages bound the page too.
    skirmishCount = 3;
    // With three rows the last index is 2, whatever the progress says.
    progress = 16;
    open();
    EXPECT_EQ(stageSelect.shownStage, 2);
}

TEST_F(StageSelect, OrdinalsAndTheChosenStage) {
    const std::vector<std::string> expected = {"ST ", "ND ", "RD ", "TH ", "TH "};
    // The index counts from zero, so 0 gives the ending of 1ST and 3 that of 4TH.
    for (int s = 0; s < 5; ++s) EXPECT_EQ(stageOrdinal(s), expected[static_cast<size_t>(s)]);
    EXPECT_STREQ(stageOrdinal(14), "TH ");
    progress = 3;
    open();
    key(letterKey('O'));
    EXPECT_EQ(gameSettings.map, 3);
    EXPECT_STREQ(gameSettings.title, "Map3");
    EXPECT_EQ(gameSettings.useCustomMaps, 0);
    EXPECT_EQ(gameSettings.gameType, 3);
    EXPECT_EQ(gameSettings.timeLimit, 8);
    EXPECT_EQ(gameSettings.fragLimit, 13);
    EXPECT_EQ(gameStarting, 1);
    EXPECT_EQ(GameOrigin, 3);
    EXPECT_EQ(stageSelect.phase, 0);
    // The camera flies back, then the main menu flies the tunnel into the stage.
    for (int i = 0; i < 300 && screenState == SCREEN_SKIRMISH; ++i) pass();
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(enteredScreenState, SCREEN_MAIN_MENU) << "the main menu's entry does not run again";
    EXPECT_EQ(stageSelect.ended, -1);
    EXPECT_FLOAT_EQ(menuCameraTarget[2], -550.0f);
    // One more tick lets the main menu see gameStarting and begin the flight.
    pass();
    EXPECT_EQ(nextScreenState, SCREEN_IN_GAME);
    EXPECT_EQ(TunnelMode, TUNNEL_FORWARD);
    gameStarting = 0;
}

TEST_F(StageSelect, ANewStageIsNotedOnce) {
    setRememberedSkirmishProgress(0);
    progress = 2;
    open();
    EXPECT_EQ(stageSelect.newStageNotice, 1);
    EXPECT_EQ(stageSelect.shownStage, 2);
    key(kLeft);
    EXPECT_EQ(stageSelect.shownStage, 2) << "the note takes the input";
    key(kEnter);
    EXPECT_EQ(stageSelect.newStageNotice, 0);
    key(kLeft);
    EXPECT_EQ(stageSelect.shownStage, 1);
    // Opening the page remembered progress 2, so the same value raises no note, while 3 does
    // further down.
    open();
    EXPECT_EQ(stageSelect.newStageNotice, 0) << "the same progress again";
    progress = 3;
    open();
    EXPECT_EQ(stageSelect.newStageNotice, 1);
    click(320, 240);
    EXPECT_EQ(stageSelect.newStageNotice, 0);
    // A loaded profile's progress is not new.
    setRememberedSkirmishProgress(9);
    progress = 9;
    open();
    EXPECT_EQ(stageSelect.newStageNotice, 0);
}

TEST_F(StageSelect, TheChordOpensEveryStage) {
    progress = 1;
    open();
    press(kLeftControl);
    press(kLeftShift);
    key(letterKey('U'));
    EXPECT_EQ(progress, kAllStagesOpen);
    // Not in a frame whose Right found the last stage.
    progress = 14;
    open();
    ASSERT_EQ(stageSelect.shownStage, 14);
    // Control and Shift are still held, so this completes the chord in the same tick as Right.
    press(letterKey('U'));
    press(kRight);
    pass();
    EXPECT_EQ(progress, 14);
    release(kRight);
    release(letterKey('U'));
    release(kLeftControl);
    release(kLeftShift);
    pass();
}

TEST_F(StageSelect, IndexesOutsideTheCharactersShowQuestionMarks) {
    skirmishRows[0].value[SKIRMISH_RED_CHARACTERS + 1] = 9;
    // Counts are held to the eight character slots: 12 reads as 8, and -2 as 0.
    skirmishRows[0].value[SKIRMISH_BLUE_COUNT] = 12;  // reads 8
    for (int i = 0; i < 8; ++i) skirmishRows[0].value[SKIRMISH_BLUE_CHARACTERS + i] = i == 3 ? 9 : i;
    EXPECT_EQ(skirmishListCount(0, false), 8);
    skirmishRows[1].value[SKIRMISH_BLUE_COUNT] = -2;
    EXPECT_EQ(skirmishListCount(1, false), 0);
    open();
    // Drops the draws made while the page opened, so the portraits of a single frame are counted.
    gl.device.forget();
    pass();
    EXPECT_EQ(portraitsAt(270), 1) << "red: index 1 drawn, index 9 shown as ???";
    EXPECT_EQ(portraitsAt(350), 7) << "blue: eight listed, one of them 9";
}

TEST_F(StageSelect, BackLeavesToTheMainMenu) {
    open();
    click(390, 428);
    EXPECT_EQ(stageSelect.phase, 0);
    EXPECT_LT(menuAspect, 0.5f) << "the flight back starts narrow";
    for (int i = 0; i < 300 && screenState == SCREEN_SKIRMISH; ++i) pass();
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(gameStarting, 0);
    EXPECT_FLOAT_EQ(menuAspect, 640.0f / 480.0f);
}
