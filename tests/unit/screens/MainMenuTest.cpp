/*
 * Drives the main menu and its demo list with simulated keys, clicks and frames, and reads the
 * outcome from the shell's globals. A choice either changes screenState at once or sets TunnelMode
 * and nextScreenState for a flight through the tunnel. The demo list is filled from a folder in
 * the working directory when it opens, so a test writes its files before that. Saving the profile
 * and entering the hangar are replaced by recorders that append to calls.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screens/DemoList.h"
#include "screens/MainMenu.h"
#include "screens/StageSelect.h"
#include "tests/unit/screens/ScreensFixture.h"
#include "world/GameSettings.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> calls;

class MainMenu : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        calls.clear();
        shellHooks.saveProfile = [] { calls.push_back("save"); };
        shellHooks.enterHangar = [](int origin) { calls.push_back("hangar " + std::to_string(origin)); };
        // Repeat on and shuffle off are the state that the toggling test starts from and that
        // unmarking all must bring back.
        isLooping = 1;
        isRandomOrder = 0;
    }
    // The files hold a single byte, since the list goes by their names alone. The folder can be
    // given in another case, and the list has to find it all the same.
    static void demoFiles(const std::vector<std::string>& names, const char* folder = "AutoPlay") {
        fs::create_directories(folder);
        for (const std::string& n : names) std::ofstream(std::string(folder) + "/" + n) << "x";
    }
    static std::vector<std::string> listedDemos() {
        std::vector<std::string> names;
        for (int i = 0; i < demoCount; ++i) names.emplace_back(demoList[i].name);
        return names;
    }
    // The window's rectangle r, clicked in its middle.
    static void clickRect(int r) {
        const Rect& rect = demoListRects[r];
        click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
};
}  // namespace

TEST_F(MainMenu, TheDemoFolderIsListedByName) {
    // The ending matches in either case and must stand last, so d.ape.bak is left out. 59 letters
    // and ".ape" make 63 characters, which with the terminator just fill 64 bytes; 60 letters need
    // 65.
    demoFiles({"b.ape", "A.APE", "c.txt", "d.ape.bak", ".ape", std::string(59, 'n') + ".ape", std::string(60, 'l') + ".ape"});
    // A folder with the right ending must not be listed as a demo.
    fs::create_directories("AutoPlay/folder.ape");
    openAutoplayList();
    EXPECT_EQ(listedDemos(), (std::vector<std::string>{".ape", "A.APE", "b.ape", std::string(59, 'n') + ".ape"}))
        << "a name of 64 bytes does not fit an entry and is left out";
    EXPECT_EQ(demoListOpen, 1);
    EXPECT_EQ(panelBusy, 1) << "the window opens with the panel animation";
}

TEST_F(MainMenu, TheListStopsAtItsCapacity) {
    std::vector<std::string> names;
    // Counting from 10000 gives every name the same width, so the order by name is the order of
    // creation and the one name too many is the last.
    for (int i = 0; i < kDemoListCapacity + 1; ++i) names.push_back("r" + std::to_string(10000 + i) + ".ape");
    demoFiles(names, "autoplay");
    openAutoplayList();
    EXPECT_EQ(demoCount, kDemoListCapacity);
    EXPECT_STREQ(demoList[kDemoListCapacity - 1].name, names[kDemoListCapacity - 1].c_str());
    // The array has an entry beyond its capacity, and filling the list must not touch it.
    EXPECT_EQ(demoList[kDemoListCapacity].name[0], '\0');
}

// Without anything to play the call returns early: no warp starts and the window stays open.
TEST_F(MainMenu, WithoutTheFolderTheListIsEmptyAndPlayDoesNothing) {
    openAutoplayList();
    EXPECT_EQ(demoCount, 0);
    playMarkedDemos();
    EXPECT_EQ(launchWarpActive, 0);
    EXPECT_EQ(demoListOpen, 1);
}

TEST_F(MainMenu, MarksToggleAndPlayStartsTheWarp) {
    demoFiles({"a.ape", "b.ape", "c.ape"});
    enterMainMenu();
    key(kF1);
    settle();
    ASSERT_EQ(demoListOpen, 1);
    clickRect(DEMO_FIRST_ROW);
    EXPECT_EQ(demoList[0].marked, 1);
    // Three demos fill rows 0 to 2, so row 5 is drawn but has no entry behind it.
    clickRect(DEMO_FIRST_ROW + 5);
    EXPECT_EQ(demoList[5].marked, 0) << "a row below the last entry marks nothing";
    // Each click flips its setting from the value given in SetUp: repeat from 1 to 0, shuffle from
    // 0 to 1.
    clickRect(DEMO_REPEAT);
    clickRect(DEMO_SHUFFLE);
    EXPECT_EQ(isLooping, 0);
    EXPECT_EQ(isRandomOrder, 1);
    key(letterKey('A'));
    EXPECT_EQ(demoList[2].marked, 1);
    key(letterKey('D'));
    EXPECT_EQ(demoList[0].marked, 0);
    EXPECT_EQ(isLooping, 1) << "unmark all turns repeat back on";
    EXPECT_EQ(isRandomOrder, 0) << "and shuffle off";
    // Unmarking all has left nothing to play, so one row is marked again before Play.
    clickRect(DEMO_FIRST_ROW + 1);
    clickRect(DEMO_PLAY);
    EXPECT_EQ(launchWarpActive, 1);
    EXPECT_EQ(demoListOpen, 0);
    // The warp takes no input while it runs, and ends in the demo game.
    key(letterKey('K'));
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    // The bound makes a warp that never ends fail at the next check instead of hanging the test.
    for (int i = 0; i < 150 && screenState == SCREEN_MAIN_MENU; ++i) pass();
    EXPECT_EQ(screenState, SCREEN_IN_GAME);
    EXPECT_EQ(playDemo, 1);
    // The game has only been entered in name, so the state goes back to the menu before the
    // fixture is taken down.
    screenState = enteredScreenState = SCREEN_MAIN_MENU;
}

TEST_F(MainMenu, TheListScrollsByArrowsAndHeldKeys) {
    std::vector<std::string> names;
    // Fourteen demos with ten rows shown leave four steps of scrolling, which is where the held
    // key has to stop.
    for (int i = 0; i < 14; ++i) names.push_back("d" + std::to_string(10 + i) + ".ape");
    demoFiles(names);
    enterMainMenu();
    key(kF1);
    settle();
    clickRect(DEMO_SCROLL_DOWN);
    EXPECT_EQ(demoListScroll, 1);
    // A held Down steps at once, then each time its countdown of 4 has run out.
    press(kDown);
    pass();
    EXPECT_EQ(demoListScroll, 2);
    passes(4);
    EXPECT_EQ(demoListScroll, 2);
    pass();
    EXPECT_EQ(demoListScroll, 3);
    passes(5);
    EXPECT_EQ(demoListScroll, 4);
    passes(20);
    EXPECT_EQ(demoListScroll, 4) << "the last ten rows are shown";
    // Down is let go and a frame passes before Up is tried, so the two keys do not act together.
    release(kDown);
    pass();
    key(kUp);
    EXPECT_EQ(demoListScroll, 3);
    key(kEscape);
    EXPECT_EQ(demoListOpen, 0);
}

TEST_F(MainMenu, KeysActOneAFrameInTheirOrder) {
    enterMainMenu();
    struct Case {
        const char* what;
        std::vector<int> keys;
        int screen, next, mode;
        std::vector<std::string> calls;
    } cases[] = {
        {"K before M", {letterKey('M'), letterKey('K')}, SCREEN_SKIRMISH, SCREEN_SKIRMISH, TUNNEL_IDLE, {}},
        {"M", {letterKey('M')}, SCREEN_MAIN_MENU, SCREEN_ARENA, TUNNEL_WIDEN_FORWARD, {}},
        {"S", {letterKey('S')}, SCREEN_MAIN_MENU, SCREEN_OPTIONS, TUNNEL_WIDEN_FORWARD, {}},
        {"A", {letterKey('A')}, SCREEN_MAIN_MENU, SCREEN_MAIN_MENU, TUNNEL_IDLE, {"hangar 1"}},
        {"X saves", {letterKey('X')}, SCREEN_MAIN_MENU, SCREEN_PROFILE, TUNNEL_WIDEN_BACK, {"save"}},
        {"Escape does not", {kEscape}, SCREEN_MAIN_MENU, SCREEN_PROFILE, TUNNEL_WIDEN_BACK, {}},
        {"X before Escape", {kEscape, letterKey('X')}, SCREEN_MAIN_MENU, SCREEN_PROFILE, TUNNEL_WIDEN_BACK, {"save"}},
    };
    for (const Case& c : cases) {
        // The key handler is called directly, without a frame around it, so each row puts back the
        // state that the row before has changed.
        screenState = enteredScreenState = nextScreenState = SCREEN_MAIN_MENU;
        TunnelMode = TUNNEL_IDLE;
        tunnelShortStep = 0;
        calls.clear();
        // The keys are pressed in the order given and are all down when the handler runs, so its
        // own order decides: M is pressed first, yet K acts.
        for (int k : c.keys) press(k);
        mainMenuKeys();
        for (int k : c.keys) release(k);
        EXPECT_EQ(screenState, c.screen) << c.what;
        EXPECT_EQ(nextScreenState, c.next) << c.what;
        EXPECT_EQ(TunnelMode, c.mode) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(tunnelShortStep, c.next == SCREEN_PROFILE ? 1 : 0) << c.what;
        mainMenuKeys();  // a key left over acts in the next frame
        TunnelMode = TUNNEL_IDLE;
    }
}

TEST_F(MainMenu, BackNeedsATunnelSegmentAndARightClickSaves) {
    enterMainMenu();
    // With no tunnel segment both ways back are refused. The list of calls at the end holds one
    // save, which shows that the refused right click did not save either.
    tunnelSegmentCount = 0;
    key(kEscape);
    EXPECT_EQ(TunnelMode, TUNNEL_IDLE);
    click(320, 240, 2);
    EXPECT_EQ(TunnelMode, TUNNEL_IDLE);
    tunnelSegmentCount = 1;
    click(320, 240, 2);
    EXPECT_EQ(TunnelMode, TUNNEL_WIDEN_BACK);
    EXPECT_EQ(nextScreenState, SCREEN_PROFILE);
    EXPECT_EQ(calls, std::vector<std::string>{"save"});
}

TEST_F(MainMenu, ALeftClickChoosesThePolygonUnderTheCursor) {
    enterMainMenu();
    click(170, 90);
    EXPECT_EQ(screenState, SCREEN_SKIRMISH) << "panel 0: single play, without the tunnel";
    EXPECT_EQ(enteredScreenState, SCREEN_SKIRMISH);
}

TEST_F(MainMenu, AStartingGameFliesIntoTheStage) {
    enterMainMenu();
    gameStarting = 1;
    // K would open the skirmish screen at once, as in the key table above; here the frame starts
    // the flight into the game instead.
    key(letterKey('K'));
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU) << "no input while a game starts";
    EXPECT_EQ(TunnelMode, TUNNEL_FORWARD);
    EXPECT_EQ(nextScreenState, SCREEN_IN_GAME);
    gameStarting = 0;
}
