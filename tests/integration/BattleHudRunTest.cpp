#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/FileHelpers.h"
#include "engine/TextureManager.h"
#include "shell/ScreenState.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace {
// A frame of the target in 8-bit channels.
struct Rgb {
    int r, g, b;
};
Rgb pixel(const std::vector<uint16_t>& f, int x, int y) {
    const uint16_t p = f[static_cast<size_t>(y * 640 + x)];
    return {(p >> 11) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
}
int countIn(const std::vector<uint16_t>& f, int x1, int y1, int x2, int y2, const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += test(pixel(f, x, y)) ? 1 : 0;
    return n;
}
double brightness(const std::vector<uint16_t>& f, int x1, int y1, int x2, int y2) {
    double sum = 0;
    int n = 0;
    for (int y = y1; y <= y2; y += 2)
        for (int x = x1; x <= x2; x += 2, ++n) {
            const Rgb p = pixel(f, x, y);
            sum += p.r + p.g + p.b;
        }
    return sum / n;
}
bool white(Rgb p) { return p.r > 225 && p.g > 225 && p.b > 225; }
bool yellow(Rgb p) { return p.r > 225 && p.g > 225 && p.b < 80; }

// Runs n passes of the game.
void runPasses(GameHarness& game, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(game.pass());
}

bool battleRunning() { return console && console->mode == 2 && console->isStageLoaded == 1 && console->modeFrameCount >= 3; }

// Presses a key (or, for a negative code, mouse button -code) for two passes from the next one.
std::string press(int code, int from = 1) {
    const std::string what = code < 0 ? "button " + std::to_string(-code) : "key " + std::to_string(code);
    return std::to_string(from) + " " + what + " down\n" + std::to_string(from + 2) + " " + what + " up\n";
}
}  // namespace

// A pilot's first skirmish stage through the in-game menu and the HUD: fire opens the MENU on
// START; starting places the mech after the countdown's messages in turn; once placed the
// crosshair and the bottom strip show; the score key held shows the ranking board and the
// help key the help page.
TEST(BattleHudRun, TheMenuCountdownPanelRankingAndHelpShowInABattle) {
    GameHarness game;
    game.captureFrames(25);
    ASSERT_TRUE(game.setInputScript("50 key 28 down\n52 key 28 up\n"              // break the title
                                    "115 text Ace\n125 key 28 down\n127 key 28 up\n"  // the pilot's name
                                    "195 key 24 down\n197 key 24 up\n"             // O: accept
                                    "210 key 23 down\n212 key 23 up\n"));          // I: start
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 400)) << "screen " << screenState;
    game.handOver(GameHarness::skirmishStage(0), 3);
    ASSERT_TRUE(game.runUntil(battleRunning, 200));
    Console& c = *console;
    const std::vector<uint16_t> before = game.frame();

    // Fire before joining opens the menu on its first item. The mouse's click reads on every
    // other frame, so it clicks twice, an odd number of passes apart; the second click falls
    // within the menu's input delay.
    ASSERT_TRUE(game.setInputScript(press(-1, 1) + press(-1, 4)));
    ASSERT_TRUE(game.runUntil([&] { return c.menuOpen && c.menuTimer >= 0.3f; }, 60));
    EXPECT_EQ(c.menuPage, 0);
    EXPECT_EQ(c.menuItem, 0);
    const std::vector<uint16_t> menu = game.frame();
    // The START row's panel and text over the middle of the screen, pale yellow for the cursor.
    const int startRow = 220;  // below the title at 180
    EXPECT_GT(countIn(menu, 290, startRow, 350, startRow + 15, [](Rgb p) { return p.r > 225 && p.g > 225 && p.b > 100 && p.b < 160; }), 20);
    // The row's dark panel over the sand.
    EXPECT_LT(brightness(menu, 224, startRow, 416, startRow + 16), brightness(before, 224, startRow, 416, startRow + 16) - 60);

    // START; a team stage asks for the team first.
    ASSERT_TRUE(game.setInputScript(press(28)));
    ASSERT_TRUE(game.runUntil([&] { return !c.menuOpen || c.menuPage == 1; }, 20));
    if (c.menuOpen) {
        ASSERT_TRUE(game.runUntil([&] { return c.menuTimer >= 0.3f; }, 30));
        ASSERT_TRUE(game.setInputScript(press(28)));
        ASSERT_TRUE(game.runUntil([&] { return !c.menuOpen; }, 20));
    }

    // The countdown's messages in turn, each drawn in yellow.
    std::vector<std::string> messages;
    bool yellowShown = false;
    ASSERT_TRUE(game.runUntil(
        [&] {
            if (c.centerMessageTimer > 1.5f && (messages.empty() || messages.back() != c.centerMessage)) {
                messages.push_back(c.centerMessage);
                yellowShown |= countIn(game.frame(), 160, 370, 480, 386, yellow) > 20;
            }
            return !messages.empty() && messages.back() == "FIGHT!";
        },
        300))
        << (messages.empty() ? "" : messages.back());
    ASSERT_GE(messages.size(), 4u);
    const std::vector<std::string> countdown(messages.end() - 4, messages.end());
    EXPECT_EQ(countdown, (std::vector<std::string>{"SET!", "DOOL!", "HANA!", "FIGHT!"}));
    EXPECT_TRUE(yellowShown);

    // Placed: the green crosshair at the centre and the strip's cyan line across the bottom.
    ASSERT_TRUE(c.isLocalActorPlaced);
    ASSERT_TRUE(game.runUntil([&] { return c.centerMessageTimer <= 0.0f; }, 200));
    const std::vector<uint16_t> placed = game.frame();
    EXPECT_GT(countIn(placed, 288, 208, 352, 272, [](Rgb p) { return p.g > 200 && p.r < 150 && p.b < 160; }), 20);
    EXPECT_GT(countIn(placed, 0, 410, 639, 420, [](Rgb p) { return p.b > 200 && p.g > 180 && p.r < 150; }), 200);
    // The current weapon's picture is the game folder's Actor/<item name>/SnapShot.
    const Actor& me = c.stage.actorPool[c.localPlayerIndex];
    ASSERT_TRUE(me.actorType >= 0 && me.actorType < Stage::kPlayerCount);
    const int weapon = c.stage.actorType[me.actorType].itemIndex[me.weaponSlot];
    const ActorItemInfo* item = c.stage.actorItemInfo.find(weapon);
    ASSERT_NE(item, nullptr);
    std::string name = std::string("Actor/") + item->name() + "/SnapShot";
    std::vector<char> picture(name.begin(), name.end());
    picture.push_back('\0');
    toUpperPath(picture.data());
    ASSERT_NE(textureManager, nullptr);
    const int snapshot = c.itemSnapshotTextureBy(weapon);
    EXPECT_GE(snapshot, 0);
    EXPECT_EQ(snapshot, textureManager->getIdBy(picture.data(), 0, 0, 0, 0, 0, 0, 0)) << picture.data();

    // The score key held shows the ranking board's title.
    ASSERT_TRUE(game.setInputScript("1 key 15 down\n40 key 15 up\n"));
    ASSERT_TRUE(game.runUntil([&] { return c.commands.showScore != 0; }, 20));
    runPasses(game, 10);
    const std::vector<uint16_t> ranking = game.frame();
    EXPECT_GT(countIn(ranking, 112, 112, 528, 128, white), countIn(placed, 112, 112, 528, 128, white) + 40);
    ASSERT_TRUE(game.runUntil([&] { return !c.commands.showScore; }, 60));

    // The help key: the page darkens the screen under its white lines.
    ASSERT_TRUE(game.setInputScript(press(59, 5)));
    ASSERT_TRUE(game.runUntil([&] { return c.helpShown; }, 30));
    runPasses(game, 3);
    const std::vector<uint16_t> help = game.frame();
    EXPECT_TRUE(c.helpShown);
    EXPECT_GT(countIn(help, 192, 40, 639, 400, white), countIn(placed, 192, 40, 639, 400, white) + 500);
    EXPECT_LT(brightness(help, 0, 100, 180, 400), brightness(placed, 0, 100, 180, 400));

    ASSERT_TRUE(game.setInputScript("5 quit\n"));
    ASSERT_FALSE(game.runUntil([] { return false; }, 50));
    EXPECT_EQ(game.exitCode(), 0);
    for (const auto& e : std::filesystem::directory_iterator(game.folder() + "/frames")) EXPECT_GT(e.file_size(), 3000u);
}
