// The game in a window of a desktop with a window manager (openbox on a private Xvfb), the
// pointer moved and clicked as a user does: free in the menus, where the game's cursor follows
// it and a click lands under it; held in a battle; let go when another window takes the focus
// and when the battle is left. On the whole desktop the pointer stays held, menus or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/XDisplay.h"

namespace fs = std::filesystem;

namespace {
using Env = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kWindowManager = "/usr/bin/openbox";
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The inside of the game's arrow near its tip, drawn with the tip at (x, y) of the picture:
// bright cyan to white, where the places the test points at are dark.
bool cursorAt(const Frame& f, int x, int y) {
    auto bright = [](const unsigned char* p) { return p[1] > 170 && p[2] > 170; };
    return f.count(x + 3, y + 6, x + 7, y + 12, bright) >= 28;
}

// The stage select's title, "1ST STAGE [ Dunes ]", in cyan letters along the top of the
// picture; the thin cyan line the panel opens with crosses the same place in a row or two.
bool stageSelectShown(const Frame& f) {
    auto cyan = [](const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; };
    int rows = 0;
    for (int y = 18; y <= 32; ++y) rows += f.count(196, y, 430, y, cyan) > 10 ? 1 : 0;
    return rows >= 6;
}

// The game from a copy of the demo folder with no pilot, in a window of the given video mode
// on a private X server whose window manager gives it the focus, each fourth frame captured.
// Input that the test does not give through the pointer goes through the game's input script.
struct WindowedRun {
    XvfbServer x;
    TempDir dir;
    ProgramRun windowManager;
    ProgramRun game;
    XClient client;
    std::string frames = dir.file("frames");
    std::string script = dir.file("script.txt");
    unsigned long window = 0;
    int left = 0, top = 0, width = 0, height = 0;  // the game's window on the screen

    void start(const std::string& videoMode) {
        std::string why;
        ASSERT_TRUE(x.start(kScreenWidth, kScreenHeight, why)) << why;
        ASSERT_TRUE(client.open(x.display()));
        fs::create_directories(dir.file("config"));
        ASSERT_TRUE(windowManager.start(kWindowManager, {"--sm-disable"}, dir.path(),
                                        {{"DISPLAY", x.display()}, {"XDG_CONFIG_HOME", dir.file("config")}}));
        ASSERT_TRUE(waitUntil(
            windowManager, [&] { return client.windowManagerRunning(); }, Passes{0}, std::chrono::milliseconds(50)))
            << "the window manager announces itself\n"
            << windowManager.errors();

        const std::string folder = dir.file("game");
        makeGameFolderCopy(folder, {"initdata"});
        fs::remove(folder + "/initdata/qorvuser.dat");
        ASSERT_TRUE(writeConfigWithVideoMode(folder, videoMode));
        std::ofstream(script, std::ios::binary | std::ios::trunc).flush();
        fs::create_directories(frames);

        Env env = headlessGameEnv(dir.path());
        for (auto& [name, value] : env)
            if (name == "SDL_VIDEODRIVER") value = "x11";
        env.push_back({"DISPLAY", x.display()});
        env.push_back({"QORV_INPUT_SCRIPT", script});
        env.push_back({"QORV_CAPTURE", frames});
        env.push_back({"QORV_CAPTURE_EVERY", "4"});
        ASSERT_TRUE(game.start(folder + "/qorvgame", {}, folder, env));
        const bool shown = waitUntil(
            game, [&] { return (window = client.findWindow("QORV")) && client.hasFocus(window); }, passesAfter(0),
            std::chrono::milliseconds(50));
        ASSERT_TRUE(shown) << "the game's window is up with the focus\n" << game.errors();
        ASSERT_TRUE(client.geometry(window, left, top, width, height));
    }

    // The newest captured frame; the older ones are removed, so a long run keeps few.
    bool newest(Frame& frame) {
        const std::string path = newestFrame(frames);
        if (path.empty() || !readPng(path, frame)) return false;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(frames, ec))
            if (e.path().string() < path) fs::remove(e.path(), ec);
        return true;
    }

    // A point of the 640 x 480 picture as a point of the screen: the window shows the picture
    // scaled to fit, centred.
    void screenPoint(int px, int py, int& sx, int& sy) const {
        const double scale = std::min(width / 640.0, height / 480.0);
        const int ox = (width - static_cast<int>(640 * scale)) / 2, oy = (height - static_cast<int>(480 * scale)) / 2;
        sx = left + ox + static_cast<int>(px * scale);
        sy = top + oy + static_cast<int>(py * scale);
    }
    bool pointTo(int px, int py) {
        int sx = 0, sy = 0;
        screenPoint(px, py, sx, sy);
        return client.movePointer(sx, sy);
    }
    bool clickAt(int px, int py) {
        return pointTo(px, py) && client.pressButton(1, true) && client.pressButton(1, false);
    }
    // The user pushes the pointer to the screen's top left corner: true when it gets there, and
    // where it ended up.
    bool pushedToCorner(int& px, int& py) {
        px = py = -1;
        return client.movePointer(2, 2) && client.pointerPosition(px, py) && px == 2 && py == 2;
    }
    bool pushedToCorner() {
        int px = 0, py = 0;
        return pushedToCorner(px, py);
    }

    // Waits while the game advances until the condition holds of its newest frame.
    bool waitForFrame(const std::function<bool(const Frame&)>& condition, Passes bound) {
        return waitUntil(
            game,
            [&] {
                Frame f;
                return newest(f) && condition(f);
            },
            bound, std::chrono::milliseconds(50));
    }
    // Held: on its way out the pointer stops at the window's corner, kept in by the game's grab
    // (a grab of a moment, as a click makes, leaves it where it was); let go: nothing holds it
    // and it gets out. The wait for a hold pushes the pointer rather than ask for a grab of its
    // own, which could meet the game's as it takes one; the wait for the letting go asks, since
    // pushing a held pointer against its edge over and over keeps the game from hearing that
    // its window lost the focus. Once the state is seen, the other half is checked.
    bool confined() {
        int px = 0, py = 0;
        return !pushedToCorner(px, py) && px == left && py == top;
    }
    bool waitForHold(bool hold, Passes bound) {
        if (hold)
            return waitUntil(
                       game, [&] { return confined(); }, bound, std::chrono::milliseconds(50)) &&
                   client.pointerGrabbedElsewhere();
        return waitUntil(
                   game, [&] { return !client.pointerGrabbedElsewhere(); }, bound, std::chrono::milliseconds(50)) &&
               pushedToCorner();
    }
    bool letGo() { return !client.pointerGrabbedElsewhere() && pushedToCorner(); }
    std::string focusReport() {
        int px = 0, py = 0;
        const bool grabbed = client.pointerGrabbedElsewhere();
        pushedToCorner(px, py);
        return std::string("the game's window ") + (client.hasFocus(window) ? "has" : "has not") +
               " the focus; the pointer " + (grabbed ? "is" : "is not") + " grabbed and stopped at " +
               std::to_string(px) + "," + std::to_string(py) + " on its way to the corner; the window is at " +
               std::to_string(left) + "," + std::to_string(top);
    }
};

bool windowManagerInstalled() {
    std::error_code ec;
    return fs::exists(kWindowManager, ec);
}
}  // namespace

TEST(WindowPointer, FreeInTheMenusHeldInABattleLetGoWithTheFocus) {
    if (!windowManagerInstalled()) GTEST_SKIP() << kWindowManager << " is missing (scripts/setup installs it)";
    WindowedRun run;
    // 800 x 600 shows the picture at 1.25 times its size: a cursor moved by the pointer's motion
    // alone would not stay under it.
    run.start("800x600");
    if (HasFatalFailure()) return;
    ASSERT_EQ(run.width, 800);
    ASSERT_EQ(run.height, 600);

    // Once the title is up, a new pilot, Ace, takes the game to the main menu, which waits there.
    ASSERT_TRUE(run.waitForFrame([](const Frame& f) { return f.litShare() > 0.5; }, passesAfter(0)))
        << "the title\n"
        << run.game.errors();
    giveInput(run.script,
              "1 key 28 down\n3 key 28 up\n65 text Ace\n75 key 28 down\n77 key 28 up\n"
              "145 key 24 down\n147 key 24 up\n160 key 23 down\n162 key 23 up\n");

    // The menus: nothing holds the pointer; the user can take it out of the window, to the
    // title bar and to other windows.
    EXPECT_TRUE(run.letGo()) << "the pointer leaves the window in the menus";

    // The game's cursor follows the pointer, from one dark corner of the picture to the other, on
    // whichever screen the way to the main menu has reached.
    const int corners[2][2] = {{16, 16}, {600, 420}};
    for (int k = 0; k < 2; ++k) {
        const int* here = corners[k];
        const int* there = corners[1 - k];
        ASSERT_TRUE(run.pointTo(here[0], here[1]));
        EXPECT_TRUE(run.waitForFrame(
            [&](const Frame& f) { return cursorAt(f, here[0], here[1]) && !cursorAt(f, there[0], there[1]); },
            Passes{1500}))
            << "the cursor at (" << here[0] << ", " << here[1] << ")\n"
            << run.game.errors();
    }
    keepForInspection(newestFrame(run.frames), "window-pointer-cursor.png");

    // A click on SINGLE PLAY opens the stage select: the click lands under the pointer. The menu
    // takes no click while its cylinder turns into place: the user clicks again then.
    bool select = false;
    for (int tries = 0; tries < 6 && !select; ++tries) {
        ASSERT_TRUE(run.clickAt(172, 116));
        select = run.waitForFrame(stageSelectShown, Passes{250});
    }
    ASSERT_TRUE(select) << "the stage select\n" << run.game.errors();
    EXPECT_TRUE(run.letGo());

    // SELECT starts the first stage: the battle holds the pointer inside the window.
    bool battle = false;
    for (int tries = 0; tries < 6 && !battle; ++tries) {
        ASSERT_TRUE(run.clickAt(248, 428));
        battle = run.waitForHold(true, Passes{400});
    }
    ASSERT_TRUE(battle) << "the battle holds the pointer\n" << run.focusReport() << "\n" << run.game.errors();

    // Another window takes the focus: the pointer is let go, and taken again with the focus.
    const unsigned long other = run.client.openWindow("Other", kScreenWidth - 90, kScreenHeight - 50, 80, 40);
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(waitUntil(
        run.game, [&] { return run.client.hasFocus(other); }, Passes{1500}, std::chrono::milliseconds(50)))
        << "the other window has the focus";
    EXPECT_TRUE(run.waitForHold(false, Passes{1500})) << "the pointer is let go with the focus\n" << run.focusReport();
    ASSERT_TRUE(run.client.activate(run.window));
    EXPECT_TRUE(run.waitForHold(true, Passes{1500})) << "the battle holds the pointer again\n" << run.focusReport();

    // Leaving the battle through the in-game menu (QUIT, YES) lets the pointer go.
    giveInput(run.script,
              "1 key 1 down\n3 key 1 up\n30 key 200 down\n32 key 200 up\n60 key 28 down\n62 key 28 up\n"
              "90 key 28 down\n92 key 28 up\n");
    EXPECT_TRUE(run.waitForHold(false, Passes{3000})) << "the menus let the pointer go\n" << run.focusReport();
    run.game.terminate();
}

// On the whole desktop nothing lies beside the window: the pointer stays held, in the menus too.
TEST(WindowPointer, TheWholeDesktopHoldsThePointerInTheMenus) {
    if (!windowManagerInstalled()) GTEST_SKIP() << kWindowManager << " is missing (scripts/setup installs it)";
    WindowedRun run;
    run.start("1024x768");
    if (HasFatalFailure()) return;
    // The grab is taken with the mouse at start-up; the title comes after it.
    ASSERT_TRUE(run.waitForFrame([](const Frame& f) { return f.litShare() > 0.5; }, passesAfter(0)))
        << "the title\n"
        << run.game.errors();
    EXPECT_TRUE(run.client.pointerGrabbedElsewhere()) << run.focusReport();
    run.game.terminate();
}
