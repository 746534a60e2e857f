// The showroom in the real game: a play of the showroom kind started as the hangar starts its
// preview, run by the in-game screen state of the real main loop with scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "shell/HangarSelection.h"
#include "shell/ScreenState.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"
#include "world/GameSettings.h"

namespace {
// RGB565 pixels: the showroom's sky blue (0.1, 0.5, 1.0) and the white of its grid.
bool isSky(uint16_t p) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return r <= 5 && g >= 28 && g <= 36 && b >= 29;
}
bool isWhite(uint16_t p) { return (p >> 11) >= 29 && ((p >> 5) & 63) >= 58 && (p & 31) >= 29; }

struct Census {
    int sky = 0, grid = 0, mech = 0;  // mech: neither sky nor grid, within the middle of the view
};
Census censusOf(const std::vector<uint16_t>& frame) {
    Census c;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint16_t p = frame[y * 640 + x];
            if (isSky(p))
                ++c.sky;
            else if (isWhite(p))
                ++c.grid;
            else if (x >= 160 && x < 480 && y >= 80 && y < 400)
                ++c.mech;
        }
    return c;
}
}  // namespace

// From the main menu a pilot's mech is shown over the sky-blue clear inside the white grid,
// with nothing else on the screen; CONTROL with UP brings the camera in to its nearest, SPACE
// puts it back, W walks the mech, the mouse turns it, and ESCAPE leaves for the main menu.
TEST(ShowroomRun, AMechIsShownZoomedWalkedTurnedAndLeftForTheMainMenu) {
    GameHarness game;
    ASSERT_TRUE(game.setInputScript("50 key 28 down\n52 key 28 up\n"              // break the title
                                    "115 text Ace\n125 key 28 down\n127 key 28 up\n"  // the first pilot's name
                                    "195 key 24 down\n197 key 24 up\n"             // O: accept
                                    "210 key 23 down\n212 key 23 up\n"));          // I: start
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 400)) << "screen " << screenState;
    ASSERT_NE(console, nullptr);
    Console& c = *console;

    // The preview's start, then the in-game screen state with no front end of its own.
    const HangarSelection& w = savedSelection;
    c.startPlayBy(0, 2);
    c.setLocalPlayerBy("Ace", savedCharacterIndex, 0, w.parts[0], w.parts[1], w.parts[2], w.parts[3], w.parts[4],
                       w.weapons[0], w.weapons[1], w.weapons[2], w.weapons[3], w.items[0], w.items[1]);
    c.stage.respawnLocalActor();
    GameOrigin = 0;
    gameSettings.map = 0;
    screenState = nextScreenState = SCREEN_IN_GAME;
    ASSERT_TRUE(game.runUntil([&] { return c.mode == 3 && c.modeFrameCount >= 3; }, 20)) << "mode " << c.mode;
    ASSERT_TRUE(c.stage.isActorUsedBy(0));
    const Actor& mech = c.stage.actorPool[0];

    ASSERT_TRUE(game.runUntil([&] { return c.modeFrameCount >= 100; }, 100));  // past the mech's fade-in
    const Census first = censusOf(game.frame());
    EXPECT_GT(first.sky, 640 * 480 / 2) << "the sky-blue clear";
    EXPECT_GT(first.grid, 300) << "the grid's lines";
    EXPECT_GT(first.mech, 300) << "the mech in the middle";
    EXPECT_EQ(c.workingCameraPresets[0].distance, c.cameraPresets[0].distance);

    // CONTROL and UP held for two seconds: the camera comes in to 500 and the mech grows.
    ASSERT_TRUE(game.setInputScript("1 key 29 down\n1 key 200 down\n150 key 200 up\n150 key 29 up\n"));
    int from = game.passes();
    float nearest = 1e9f;
    ASSERT_TRUE(game.runUntil(
        [&] {
            nearest = std::min(nearest, c.workingCameraPresets[0].distance);
            return game.passes() >= from + 152;
        },
        160));
    EXPECT_EQ(c.workingCameraPresets[0].distance, 500.0f);
    EXPECT_GE(nearest, 500.0f);
    EXPECT_EQ(c.freeCamera.pitch, 0.0f);
    const Census near = censusOf(game.frame());
    EXPECT_GT(near.mech, first.mech * 2) << "seen from nearer";

    // SPACE: the distance of the reset; W held a second walks the mech; the mouse turns it.
    const Vector3 before = mech.current.position;
    const float yawBefore = mech.current.yaw;
    ASSERT_TRUE(game.setInputScript("1 key 57 down\n3 key 57 up\n5 key 17 down\n55 key 17 up\n"
                                    "60 mouse 40 0\n61 mouse 40 0\n62 mouse 40 0\n"));
    from = game.passes();
    ASSERT_TRUE(game.runUntil([&] { return game.passes() >= from + 80; }, 90));
    EXPECT_EQ(c.workingCameraPresets[0].distance, 2000.0f);
    const Vector3 walked = mech.current.position - before;
    EXPECT_GT(std::hypot(walked.x, walked.z), 100.0f) << "the mech walked";
    EXPECT_NE(mech.current.yaw, yawBefore) << "the mouse turned it";
    EXPECT_EQ(c.mode, 3);

    // ESCAPE leaves the play; the shell goes back to the main menu.
    ASSERT_TRUE(game.setInputScript("1 key 1 down\n3 key 1 up\n"));
    ASSERT_TRUE(game.runUntil([&] { return c.mode == 0; }, 10));
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 50)) << "screen " << screenState;
    // The shell's main loop runs on in the menus.
    EXPECT_TRUE(game.runUntil([&, at = game.passes()] { return game.passes() >= at + 20; }, 25));
}
