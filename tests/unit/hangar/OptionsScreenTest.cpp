/*
 * Tests key binding edits on plain tables, then runs the whole options screen frame by frame.
 * Simulated keys, clicks and wheel notches go in through the input layer, and each pass() runs one
 * frame. A page edits its own working copy in optionsScreen; apply carries the copy to the
 * settings records and writes initdata/qorv.cfg, while cancel drops it. Flights and panel
 * animations hold a page back, so tests call settle() before they go on to the next page.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Registry.h"
#include "Synth.h"
#include "engine/Input.h"
#include "hangar/HangarInstall.h"
#include "hangar/KeyBindingEdit.h"
#include "hangar/OptionsScreen.h"
#include "platform/audio/RecordingSoundSink.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "screens/CylinderInstances.h"
#include "shell/Clock.h"
#include "shell/ConfigFile.h"
#include "shell/DefaultKeys.h"
#include "shell/HitPolygons.h"
#include "shell/InterfaceHooks.h"
#include "shell/InterfaceSounds.h"
#include "shell/KeyNameTable.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "shell/TextEntry.h"
#include "tests/unit/hangar/InterfaceSoundRecorder.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace fs = std::filesystem;

namespace {
// The same codes serve as simulated presses and as the values stored in a binding table, so a test
// can press kT and then look for kT in the table.
constexpr int kW = 17, kS = 31, kQ = 16, kT = 20, kX = 45, kA = 30, kC = 46, kD = 32, kG = 34, kU = 22, kI = 23;
constexpr int kM = 50;

// Each action owns two neighbouring places: action 3 has entries 6 and 7. A place holding 0 is
// empty.
int first(const KeyBindings& k, int action) { return k.keys[2 * action]; }
int second(const KeyBindings& k, int action) { return k.keys[2 * action + 1]; }

// These are the defaults that the controls page restores. They are not the same table as
// setDefaultConfig gives, as the alt-shoot key shows further down.
KeyBindings defaultBindings() {
    ControlsWork work{};
    restoreDefaultKeys(work);
    return work.keys;
}

// Giving keys to actions, on the page's default table.
TEST(KeyBindingEdit, AKeyIsTakenFromEveryOtherAction) {
    // The binds of a row are applied in turn to a fresh default table. The action checked need not
    // be the one bound, which is how the rows see a key being taken away.
    struct Row {
        const char* what;
        std::vector<std::pair<int, int>> binds;  // action, key, in turn
        int action, first, second;              // what one action holds afterwards
    } rows[] = {
        {"Q to forward: W then Q", {{ACTION_FORWARD, kQ}}, ACTION_FORWARD, kW, kQ},
        {"Q to forward: pre-weapon is left empty", {{ACTION_FORWARD, kQ}}, ACTION_PREVIOUS_WEAPON, 0, 0},
        {"a third key stands alone", {{ACTION_FORWARD, kQ}, {ACTION_FORWARD, kT}}, ACTION_FORWARD, kT, 0},
        {"W to backward leaves forward Q in its first place",
         {{ACTION_FORWARD, kQ}, {ACTION_BACKWARD, kW}},
         ACTION_FORWARD,
         kQ,
         0},
        {"W to backward: backward S then W", {{ACTION_FORWARD, kQ}, {ACTION_BACKWARD, kW}}, ACTION_BACKWARD, kS, kW},
        {"its own first key again keeps it alone", {{ACTION_FORWARD, kQ}, {ACTION_FORWARD, kW}}, ACTION_FORWARD, kW, 0},
        {"F1 is never bound", {{ACTION_FORWARD, kKeyF1}}, ACTION_FORWARD, kW, 0},
        {"F1 stays on help", {{ACTION_FORWARD, kKeyF1}}, ACTION_HELP, kKeyF1, 0},
        {"a mouse button from another action", {{ACTION_BOOSTER, kKeyRightButton}}, ACTION_FIXED_ALTITUDE, 0, 0},
    };
    // A new key goes to the empty second place; with both taken, it starts the pair again. Forward
    // W, 0 becomes W, Q and then, given T, becomes T, 0. Losing the first key moves the second up:
    // W, Q without W is Q, 0, so no action keeps a gap in front.
    for (const Row& row : rows) {
        KeyBindings keys = defaultBindings();
        for (const auto& [action, code] : row.binds) bindKeyToAction(keys, action, code);
        EXPECT_EQ(first(keys, row.action), row.first) << row.what;
        EXPECT_EQ(second(keys, row.action), row.second) << row.what;
    }
}

TEST(KeyBindingEdit, AKeyAHandEditedFileBindsTwiceLeavesBothActions) {
    KeyBindings keys = defaultBindings();
    keys.keys[2 * ACTION_USE_ITEM + 1] = kT;  // use-item X, T
    keys.keys[2 * ACTION_SCORE + 1] = kT;     // score Tab, T
    keys.keys[2 * ACTION_ZOOM] = kT;          // zoom T
    // T now sits in two second places and one first place. The bind has to clear them all, so a
    // search that stopped at the first match would fail here.
    bindKeyToAction(keys, ACTION_FORWARD, kT);
    EXPECT_EQ(first(keys, ACTION_USE_ITEM), kX);
    EXPECT_EQ(second(keys, ACTION_USE_ITEM), 0);
    EXPECT_EQ(first(keys, ACTION_SCORE), 15);
    EXPECT_EQ(second(keys, ACTION_SCORE), 0);
    EXPECT_EQ(first(keys, ACTION_ZOOM), 0);
    EXPECT_EQ(second(keys, ACTION_FORWARD), kT);
}

// Columns and rows count from 0. Column 3 holds the mouse settings and so has no actions, which
// gives the same -1 as a row past the end. Help has a place here although its row cannot be
// selected on the page.
TEST(KeyBindingEdit, TheRowsOfTheColumns) {
    EXPECT_EQ(keyActionAt(0, 0), ACTION_FORWARD);
    EXPECT_EQ(keyActionAt(1, 3), ACTION_HAND_WEAPON_1);
    EXPECT_EQ(keyActionAt(1, 7), ACTION_RIGHT_SHOULDER_WEAPON);
    EXPECT_EQ(keyActionAt(2, 6), ACTION_SCORE);
    EXPECT_EQ(keyActionAt(2, 9), ACTION_HELP);
    EXPECT_EQ(keyActionAt(0, 10), -1);
    EXPECT_EQ(keyActionAt(3, 0), -1);
    // Actions off the page keep an entry with column -1. Their keys still belong to the bindings
    // and are written to the config, as the quick-load line in a later test shows.
    for (const KeyActionPlace& place : keyActionPlaces) {
        if (place.slot == ACTION_QUICK_LOAD) {
            EXPECT_EQ(place.column, -1) << "quick-load is not on the page";
        }
    }
}

// The options screen as the menu frame runs it, on the recording device, with the settings
// records at their defaults and the interface sounds recorded.
class OptionsScreen : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        initClock();
        initFolders();
        // The recorder writes its tone files here before the interface sounds are loaded from
        // them, so the folder has to exist first.
        fs::create_directories("sound");
        loadSounds();
        ConfigRecords records;
        setDefaultConfig(records);
        soundSettings = records.sound;
        videoSettings = records.video;
        keyBindings = records.keys;
        mouseSettings = records.mouse;
        simpleMenu = 0;
        installHangar();
        extendTunnel();  // reached through a tunnel flight
        ExitMode = 0;
        screenState = SCREEN_OPTIONS;
        // An entered state unlike the current one makes the pass() at the end of SetUp perform the
        // screen's entry, so each test starts with the menu already flying in.
        enteredScreenState = nextScreenState = 0;
        // The menu's own view, eye at -1450 and target at -1550. Closing a page has to bring the
        // camera back to these numbers.
        menuCameraPosition[0] = menuCameraPosition[1] = 0;
        menuCameraPosition[2] = -1450;
        menuCameraTarget[0] = menuCameraTarget[1] = 0;
        menuCameraTarget[2] = -1550;
        menuCursorX = 10;
        menuCursorY = 10;
        pass();
    }
    // The buffers go before the sound device, and the override is cleared last but still before
    // the fixture dies: the sink is part of the recorder member, so a pointer left behind would
    // dangle.
    void TearDown() override {
        deleteInterfaceSounds();
        releaseSound();
        platform::audio::setSinkOverride(nullptr);
        ScreensFixture::TearDown();
    }

    void loadSounds() { recorder.load(); }
    std::vector<int> sounds() { return recorder.played(); }

    // Until no flight or panel animation holds the page back.
    static void settle() {
        // Three things can hold the page back, and one may start as another ends, so all are asked
        // in every round. The bound of 400 passes turns a page that never rests into a failed
        // check instead of a hang.
        for (int i = 0; i < 400 && (panelBusy || TunnelMode != TUNNEL_IDLE || optionsPageState != OPTIONS_IDLE); ++i)
            pass();
    }
    static void point(int x, int y) {
        menuCursorX = x;
        menuCursorY = y;
    }
    static void wheel(int notches) {
        platform::input::handleEvent(platform::input::makeWheelEvent(notches));
        pass();
        pass();
    }
    // A page opened by its key, once its panel stands.
    static void open(int letter) {
        // The page of an earlier step may still be closing, and the letter has to reach the menu,
        // not that page.
        settle();
        pass();  // a frame of the menu between two presses
        key(letter);
        settle();
    }
    // Reads the file anew on each call, since every apply may rewrite it. A missing file gives an
    // empty string, so configHas is then simply false.
    static std::string config() {
        std::ifstream in("initdata/qorv.cfg", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The added newline makes the value match to its end: a search for "sensitivity 5" would
    // otherwise be satisfied by "sensitivity 50".
    static bool configHas(const std::string& line) { return config().find(line + "\n") != std::string::npos; }

    InterfaceSoundRecorder recorder;
};

// A point inside a menu item's ring polygon.
std::pair<int, int> menuItemPoint(int item) {
    const HitPolygon& p = optionsMenuPolygons[item];
    int x = 0, y = 0;
    for (int i = 0; i < p.count; ++i) {
        x += p.x[i];
        y += p.y[i];
    }
    // The polygon's coordinates start at the middle of a 640 by 480 screen with y upward, so y is
    // subtracted: a mean corner of (50, 30) becomes the cursor point (370, 210).
    return {320 + x / p.count, 240 - y / p.count};
}
}  // namespace

TEST_F(OptionsScreen, TheMenuFliesInAndEachPageFliesTheCameraToItsViewAndBack) {
    EXPECT_EQ(optionsScreen.page, PAGE_MENU);
    EXPECT_EQ(optionsCylinderMoving, 1);
    for (int i = 0; i < 200 && optionsCylinderMoving; ++i) pass();
    EXPECT_EQ(optionsCylinderDepth, -1650.0f);

    // The eye moves sideways by half the target's distance and to the other side, 35 against -70,
    // so the camera looks across at the page.
    struct Row {
        int letter, page;
        float eyeX, targetX, targetY;
    } rows[] = {{kS, PAGE_SOUND, 35, -70, 35}, {kG, PAGE_VIDEO, 35, -70, -35}, {kC, PAGE_CONTROLS, -35, 70, 35}};
    for (const Row& row : rows) {
        key(row.letter);
        EXPECT_EQ(optionsScreen.page, row.page);
        EXPECT_EQ(optionsPageState, OPTIONS_OPENING);
        settle();
        // The floats are compared exactly, so a flight has to end by landing on its final
        // position, not merely near it. An error left over would also add up over the three rows.
        EXPECT_EQ(menuCameraPosition[0], row.eyeX);
        EXPECT_EQ(menuCameraPosition[2], -1550.0f) << "the eye moves to the target's depth";
        EXPECT_EQ(menuCameraTarget[0], row.targetX);
        EXPECT_EQ(menuCameraTarget[1], row.targetY);
        key(kEscape);
        EXPECT_EQ(optionsPageState, OPTIONS_CLOSING);
        settle();
        EXPECT_EQ(optionsScreen.page, PAGE_MENU);
        EXPECT_EQ(menuCameraPosition[0], 0.0f);
        EXPECT_EQ(menuCameraPosition[2], -1450.0f);
        EXPECT_EQ(menuCameraTarget[1], 0.0f);
    }
    EXPECT_EQ(TunnelMode, TUNNEL_IDLE);
}

TEST_F(OptionsScreen, MenuItemsByClickAndLeavingOnlyThroughATunnel) {
    settle();
    const auto [x, y] = menuItemPoint(1);
    // The mean of the corners lies inside only if the shape allows it, so this is checked before
    // the click relies on it.
    ASSERT_TRUE(pointInPolygon(x, y, optionsMenuPolygons[1]));
    click(x, y);
    EXPECT_EQ(optionsScreen.page, PAGE_VIDEO);
    key(kEscape);
    settle();
    // Without a tunnel flight behind the screen a right click stays.
    resetTunnel();
    // With no segment to fly back through, a right click and Escape do nothing. Only X starts the
    // backward flight, and it names the next screen at once, before the flight is over.
    ASSERT_EQ(tunnelSegmentCount, 0);
    click(5, 5, 2);
    EXPECT_EQ(TunnelMode, TUNNEL_IDLE);
    key(kEscape);
    EXPECT_EQ(TunnelMode, TUNNEL_IDLE);
    key(kX);
    EXPECT_EQ(TunnelMode, TUNNEL_WIDEN_BACK) << "X leaves whatever the depth";
    EXPECT_EQ(nextScreenState, SCREEN_MAIN_MENU);
}

TEST_F(OptionsScreen, SoundPageVolumesMusicAndApply) {
    open(kS);
    ASSERT_EQ(optionsScreen.page, PAGE_SOUND);
    struct Row {
        int x;
        int volume;
    } bar[] = {{194, 1}, {450, 100}, {322, 51}};
    for (const Row& row : bar) {
        click(row.x, 150);
        EXPECT_EQ(optionsScreen.soundWork.effectVolume, row.volume) << row.x;
    }
    // The music row twice is on whatever it was.
    optionsScreen.soundWork.musicVolume = 30;
    click(300, 236);
    // The row is a switch between 0 and 100: 30 goes up to 100, 100 goes to 0, and 0 goes to 100
    // again.
    EXPECT_EQ(optionsScreen.soundWork.musicVolume, 100);
    click(300, 236);
    EXPECT_EQ(optionsScreen.soundWork.musicVolume, 0);
    click(300, 236);
    EXPECT_EQ(optionsScreen.soundWork.musicVolume, 100);
    EXPECT_EQ(soundSettings.musicVolume, 100) << "nothing before apply";
    click(300, 260);  // 3D sound
    EXPECT_EQ(optionsScreen.soundWork.sound3D, !soundSettings.sound3D);

    // Apply closes the page, so each round opens it again with a fresh copy of the records.
    for (int volume : {0, 100}) {
        optionsScreen.soundWork.effectVolume = volume;
        key(kA);
        // One percent is 20 units below full volume: 0 gives -2000, 50 would give -1000 and 100
        // gives 0.
        EXPECT_EQ(interfaceVolume, volume * 20 - 2000);
        EXPECT_EQ(soundSettings.effectVolume, volume);
        EXPECT_TRUE(configHas("set_sound effectvolume " + std::to_string(volume)));
        EXPECT_EQ(optionsPageState, OPTIONS_CLOSING);
        settle();
        open(kS);
    }
    // The 3D choice was clicked before the loop. The first apply stored it, and the later copies
    // were taken from that record, so it is still there.
    EXPECT_TRUE(configHas("set_sound 3dsound " + std::string(soundSettings.sound3D ? "ON" : "OFF")));
}

TEST_F(OptionsScreen, AHeldArrowStepsAgainEachFrameUnitAndCancelDropsTheCopy) {
    open(kS);
    const int before = soundSettings.effectVolume;
    optionsScreen.soundWork.effectVolume = 50;
    point(480, 150);
    // The press is sent without a release, which click() would add, so that the button stays down
    // over the following passes.
    platform::input::handleEvent(platform::input::makeButtonEvent(1, true));
    pass();
    EXPECT_EQ(optionsScreen.soundWork.effectVolume, 51);
    EXPECT_EQ(optionsScreen.flash.arrow, 1);
    passes(10);  // a frame unit each: every second pass passes 1.0
    // One step in two passes makes about 5 more, near 56. Asking only for more than 53 keeps the
    // check independent of which pass crosses the limit.
    EXPECT_GT(optionsScreen.soundWork.effectVolume, 53);
    platform::input::handleEvent(platform::input::makeButtonEvent(1, false));
    pass();
    // Read after the frame that sees the release, so a step made in that frame is not taken for
    // one made later.
    const int held = optionsScreen.soundWork.effectVolume;
    passes(5);
    EXPECT_EQ(optionsScreen.soundWork.effectVolume, held) << "released";
    // No volume is above 100, so 120 clicks reach 0 and then keep pushing against the stop.
    for (int i = 0; i < 120; ++i) click(140, 150);  // the left arrow stops at 0
    EXPECT_EQ(optionsScreen.soundWork.effectVolume, 0);
    // Empties the recorder of the clicks' sounds, so that the next reading holds only what cancel
    // plays.
    sounds();
    key(kC);
    EXPECT_EQ(sounds(), std::vector<int>{0});
    EXPECT_EQ(soundSettings.effectVolume, before);
    EXPECT_FALSE(fs::exists("initdata/qorv.cfg"));
}

TEST_F(OptionsScreen, VideoPageRestartsOnlyForTheDisplay) {
    struct Row {
        const char* what;
        int row;
        bool restart;
        std::string line;
    } rows[] = {
        {"frame-rate display", 5, false, "set_graphic viewfps ON"},
        {"polygon detail", 2, false, "set_graphic polygondetail LOW"},
        {"colour depth", 1, true, "set_graphic colordepth 32"},
        {"mipmapping", 4, true, "set_graphic mipmapping OFF"},
    };
    for (const Row& row : rows) {
        ExitMode = 0;
        // The page copies the records when it opens, so they are set before that. Each starts at
        // the value whose click gives the expected line: colour depth 0 becomes 32, polygon detail
        // 1 becomes LOW.
        videoSettings.colorDepth = 0;
        videoSettings.viewFps = 0;
        videoSettings.polygonDetail = 1;
        videoSettings.mipmapping = 1;
        open(kG);
        ASSERT_EQ(optionsScreen.page, PAGE_VIDEO) << row.what;
        // Rows are 40 apart from y 100, so row 5, the frame-rate display, is clicked at y 300.
        click(300, 100 + 40 * row.row);
        key(kA);
        EXPECT_TRUE(configHas(row.line)) << row.what << "\n" << config();
        if (row.restart) {
            EXPECT_EQ(ExitMode, EXIT_RESTART) << row.what;
            // A page that asks for a restart is put into closing by hand, so that settle() can
            // bring the menu back for the next row.
            optionsPageState = OPTIONS_CLOSING;  // the program would end here
        } else {
            EXPECT_EQ(ExitMode, 0) << row.what;
            EXPECT_EQ(optionsPageState, OPTIONS_CLOSING) << row.what;
        }
        settle();
    }
}

TEST_F(OptionsScreen, VideoModesCycleAndSimpleMenuFlipsAtOnceEvenWhenCancelled) {
    open(kG);
    videoSettings.videoMode = 0;
    // There are eight modes, 0 to 7. Starting at 6 lets two clicks show both the last step and the
    // wrap to 0.
    optionsScreen.videoWork.videoMode = 6;
    click(300, 100);
    EXPECT_EQ(optionsScreen.videoWork.videoMode, 7);
    click(300, 100);
    EXPECT_EQ(optionsScreen.videoWork.videoMode, 0);
    EXPECT_STREQ(videoModeLabels[7], "1152 x 864");
    click(300, 100 + 40 * 6);
    EXPECT_EQ(simpleMenu, 1) << "the tunnel draws simply at once";
    key(kC);
    settle();
    // simpleMenu is the switch in use and videoSettings.simpleMenu the stored one. After cancel
    // they differ, 1 against 0, because only the stored one waits for apply.
    EXPECT_EQ(simpleMenu, 1) << "cancel leaves it";
    EXPECT_EQ(videoSettings.simpleMenu, 0);
}

TEST_F(OptionsScreen, ControlsPageBindsKeysButtonsAndTheWheelOnlyOnApply) {
    open(kC);
    ASSERT_EQ(optionsScreen.page, PAGE_CONTROLS);
    const KeyBindings before = keyBindings;
    click(200, 130);  // forward
    EXPECT_EQ(optionsScreen.controlsRow, 0);
    EXPECT_EQ(optionsScreen.awaitingKey, 1);
    key(kF1);
    EXPECT_EQ(optionsScreen.awaitingKey, 1) << "F1 is refused";
    key(kT);
    EXPECT_EQ(optionsScreen.awaitingKey, 0);
    // A reference, not a copy: the checks below follow every later change to the page's bindings.
    const KeyBindings& work = optionsScreen.controlsWork.keys;
    EXPECT_EQ(first(work, ACTION_FORWARD), kW);
    EXPECT_EQ(second(work, ACTION_FORWARD), kT);

    struct Row {
        const char* what;
        void (*act)();
        int code;
    } rows[] = {
        {"right click", [] { click(200, 154, 2); }, kKeyRightButton},
        {"wheel away from the user", [] { wheel(1); }, kKeyWheelUp},
        {"wheel toward the user", [] { wheel(-1); }, kKeyWheelDown},
        {"left click", [] { click(200, 154); }, kKeyLeftButton},
    };
    // Backward is put back to S and an empty place before each row. Otherwise the second row would
    // meet a full pair, and its key would stand alone in the first place.
    for (const Row& row : rows) {
        optionsScreen.controlsWork.keys.keys[2 * ACTION_BACKWARD] = kS;
        optionsScreen.controlsWork.keys.keys[2 * ACTION_BACKWARD + 1] = 0;
        // This first click only selects the row and starts the wait. In the last row of the table
        // a second click at the same point is then taken as the key to bind.
        click(200, 154);  // backward
        ASSERT_EQ(optionsScreen.awaitingKey, 1) << row.what;
        row.act();
        EXPECT_EQ(optionsScreen.awaitingKey, 0) << row.what;
        EXPECT_EQ(first(work, ACTION_BACKWARD), kS) << row.what;
        EXPECT_EQ(second(work, ACTION_BACKWARD), row.code) << row.what;
    }
    click(200, 154);
    // While a key is awaited, Escape goes to the wait and not to the page, so the page stays open
    // and the left button bound last remains in the copy.
    key(kEscape);
    EXPECT_EQ(optionsScreen.awaitingKey, 0) << "Escape ends the wait";
    EXPECT_EQ(optionsPageState, OPTIONS_IDLE);
    EXPECT_EQ(std::vector<int>(keyBindings.keys, keyBindings.keys + 64), std::vector<int>(before.keys, before.keys + 64));

    key(kA);
    EXPECT_EQ(first(keyBindings, ACTION_FORWARD), kW);
    EXPECT_EQ(second(keyBindings, ACTION_FORWARD), kT);
    EXPECT_TRUE(configHas("set_key forward1 W"));
    EXPECT_TRUE(configHas("set_key forward2 T"));
    EXPECT_TRUE(configHas(std::string("set_key backward2 ") + keyNameOf(kKeyLeftButton)));
}

TEST_F(OptionsScreen, DefaultsThenCancelChangeNothingAndThenApplyWriteTheTable) {
    keyBindings.keys[2 * ACTION_FORWARD] = kT;
    keyBindings.keys[2 * ACTION_FORWARD + 1] = kQ;
    // 77 differs from the default sensitivity of 50, so a change slipping through cancel would
    // show.
    mouseSettings = {1, 1, 77, 5};
    const KeyBindings before = keyBindings;
    open(kC);
    key(kD);
    EXPECT_EQ(first(optionsScreen.controlsWork.keys, ACTION_FORWARD), kW);
    // The same letter has two meanings: on the menu C opens this page, and on the page it cancels.
    // It has to be pressed while the page is open.
    key(kC);
    settle();
    EXPECT_EQ(std::vector<int>(keyBindings.keys, keyBindings.keys + 64), std::vector<int>(before.keys, before.keys + 64));
    EXPECT_EQ(mouseSettings.sensitivity, 77);
    EXPECT_FALSE(fs::exists("initdata/qorv.cfg"));

    open(kC);
    click(460, 400);  // defaults
    click(180, 400);  // apply
    std::string expected;
    // An empty place is written too, with a blank as its key name, so a key removed from an action
    // does not linger in the file.
    const std::pair<const char*, const char*> lines[] = {
        {"forward1", "W"},          {"forward2", " "},           {"alt-shoot1", keyNameOf(29)},
        {"call-menu1", keyNameOf(1)}, {"quick-load1", keyNameOf(63)}, {"help1", keyNameOf(59)},
    };
    for (const auto& [name, key] : lines)
        EXPECT_TRUE(configHas(std::string("set_key ") + name + " " + key)) << name << "\n" << config();
    EXPECT_TRUE(configHas("set_mouse sensitivity 50"));
    EXPECT_TRUE(configHas("set_mouse convertmouse OFF"));
    EXPECT_TRUE(configHas("set_mouse crosshairs 0"));
    EXPECT_EQ(first(keyBindings, ACTION_ALT_SHOOT), 29) << "the page's own default, not the start-up one";
}

TEST_F(OptionsScreen, RowsTheCursorAndTheKeysCanSelectInEachColumn) {
    open(kC);
    // Rows lie 24 apart from y 125. The highest selectable rows are 9, 10, 8 and 1. In column 2,
    // rows 4 and 9 are fixed: the cursor over them gives -1 although they have a place on the
    // page.
    struct Row {
        int column, row, selected;
    } rows[] = {
        {0, 9, 9}, {0, 10, -1}, {1, 10, 10}, {2, 3, 3}, {2, 4, -1}, {2, 8, 8}, {2, 9, -1}, {3, 1, 1}, {3, 2, -1},
    };
    for (const Row& row : rows) {
        click(150 + 120 * row.column, 50);  // the tab
        ASSERT_EQ(optionsScreen.controlsColumn, row.column);
        // No row of the table expects 0, so a cursor that changed nothing would be noticed.
        optionsScreen.controlsRow = 0;
        point(120, 125 + 24 * row.row);
        pass();
        EXPECT_EQ(optionsScreen.controlsRow, row.selected) << row.column << ":" << row.row;
    }
    // Moves the cursor off the rows, so that hovering cannot override what the keys select.
    point(20, 20);
    // The keys move over the same rows: down to the column's last, over the fixed row.
    struct Walk {
        int columnKey, column;
        std::vector<int> downs;
    } walks[] = {
        {kM, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
        {kI, 2, {1, 2, 3, 5, 6, 7, 8, 8}},
        {kU, 3, {1, 1}},
    };
    for (const Walk& walk : walks) {
        key(walk.columnKey);
        ASSERT_EQ(optionsScreen.controlsColumn, walk.column);
        optionsScreen.controlsRow = 0;
        std::vector<int> seen;
        for (size_t i = 0; i < walk.downs.size(); ++i) {
            key(kDown);
            seen.push_back(optionsScreen.controlsRow);
        }
        EXPECT_EQ(seen, walk.downs) << walk.column;
    }
    key(kI);
    optionsScreen.controlsRow = 5;
    key(kUp);
    EXPECT_EQ(optionsScreen.controlsRow, 3) << "up passes over the fixed call-menu row";
    // Enter on the mouse column does what a click does.
    key(kU);
    optionsScreen.controlsRow = 0;
    const int convert = optionsScreen.controlsWork.mouse.convertMouse;
    key(kEnter);
    EXPECT_EQ(optionsScreen.awaitingKey, 0);
    EXPECT_EQ(optionsScreen.controlsWork.mouse.convertMouse, !convert);
}

TEST_F(OptionsScreen, SensitivityBarEndsAndTheCrosshairGoesRound) {
    open(kC);
    key(kU);
    struct Row {
        int x, value;
    } bar[] = {{305, 1}, {503, 100}, {404, 51}};
    for (const Row& row : bar) {
        click(row.x, 178);
        EXPECT_EQ(optionsScreen.controlsWork.mouse.sensitivity, row.value) << row.x;
    }
    optionsScreen.controlsWork.mouse.sensitivity = 100;
    click(530, 178);
    EXPECT_EQ(optionsScreen.controlsWork.mouse.sensitivity, 100);
    // Set by hand because the bar does not go below 1. The left arrow must then leave 0 alone, as
    // the right one left 100.
    optionsScreen.controlsWork.mouse.sensitivity = 0;
    click(250, 178);
    EXPECT_EQ(optionsScreen.controlsWork.mouse.sensitivity, 0);

    optionsScreen.controlsWork.mouse.crosshair = 0;
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
        // The clicks alternate between y 224 and y 200, and both step forward. Eight clicks go
        // through all eight crosshairs, with 7 followed by 0.
        click(120, i % 2 ? 200 : 224);
        seen.push_back(optionsScreen.controlsWork.mouse.crosshair);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(mouseSettings.crosshair, 0) << "the battle's crosshair is untouched";
}
