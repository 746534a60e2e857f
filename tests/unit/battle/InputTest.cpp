/*
 * Checks how one frame of keyboard and mouse state becomes the console's commands in a battle. A
 * test puts the console into a state, sets the global cursor, clicks or session flag and the keys
 * that are down, calls readGameInput once per frame and then looks at console->commands. The
 * cursor rests at 320, 240, and its distance from there is the motion of the frame. The keyboard
 * remembers which keys were already down, so a test either rebuilds it to get a fresh press or
 * keeps it to see a key held on.
 */
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/battle/BattleFixture.h"

namespace {
// Scan codes of the keys the tests bind.
constexpr int kFire = 29, kForward = 17, kCallMenu = 50, kFirstHand = 59, kRightShoulder = 60, kTalk = 20,
              kTeamTalk = 21, kViewMode = 47, kClimb = 19;

// Starts a battle with a loaded stage and a short frame, since without a stage no commands come
// out and a long frame turns nothing. The bindings made here tie the scan codes above to actions;
// codes used bare in the tests, such as 42 or 87, are not bound here.
class GameInput : public BattleConsole {
protected:
    void SetUp() override {
        BattleConsole::SetUp();
        bind(ACTION_FIRE, kFire);
        bind(ACTION_FORWARD, kForward);
        bind(ACTION_CALL_MENU, kCallMenu);
        bind(ACTION_HAND_WEAPON_1, kFirstHand);
        bind(ACTION_RIGHT_SHOULDER_WEAPON, kRightShoulder);
        bind(ACTION_TALK, kTalk);
        bind(ACTION_TEAM_TALK, kTeamTalk);
        bind(ACTION_CHANGE_VIEWMODE, kViewMode);
        bind(ACTION_MOVE_UP, kClimb);
        console->startPlayBy(0, 0);
        console->isStageLoaded = 1;
        console->frameTime = 0.02f;
    }

    // A frame of input from a fresh keyboard with the given keys gone down.
    const ConsoleCommands& frameWith(std::initializer_list<int> down) {
        // Rebuilding the keyboard forgets the keys of the frame before. Without it a key given in
        // two calls running would count as held in the second, and the tests that step through a
        // cycle with one key would stop after one step.
        releaseAllKeys();
        releaseKeyboard();
        createKeyboard();
        for (int code : down) key(code, true);
        console->readGameInput();
        // This is a reference to the console's own commands, so the next readGameInput changes
        // what the caller sees through it.
        return console->commands;
    }
};
}  // namespace

TEST_F(GameInput, TheStateOfTheBattleDecidesWhatTheKeysMean) {
    struct Row {
        const char* name;
        std::function<void(Console&)> state;
        std::vector<int> keys;
        std::function<void(const ConsoleCommands&, const Console&)> expect;
    } rows[] = {
        {"a chat line is typed",
         [](Console& c) {
             c.chatMode = 1;
             menuCursorX = 400;
         },
         {kFire, kForward, kCallMenu},
         [](const ConsoleCommands& m, const Console&) {
             EXPECT_EQ(m.fireHeld + m.firePressed + m.moveForward + m.menuRequest, 0);
             // Slots and digits count from 0, so -1 stands for no choice.
             EXPECT_EQ(m.weaponSlot, -1);
             EXPECT_EQ(m.digitKey, -1);
             // The cursor stands at 400, yet the frame reports 0: a frame spent on chat does not
             // fill in the cursor fields.
             EXPECT_EQ(m.frameCursorX, 0);
             EXPECT_EQ(menuCursorX, 400);  // not even the cursor is taken
         }},
        {"the menu is open",
         [](Console& c) {
             c.menuOpen = 1;
             menuCursorY = 100;  // 140 up, halved: past the menu's step
         },
         {kFire, kForward, 205 /* right arrow */},
         [](const ConsoleCommands& m, const Console&) {
             EXPECT_EQ(m.menuSelect, 1);
             // Up and down are both set in one frame; neither cancels the other.
             EXPECT_EQ(m.menuUp, 1);
             EXPECT_EQ(m.menuDown, 1);
             EXPECT_EQ(m.moveForward + m.fireHeld + m.firePressed, 0);
             EXPECT_EQ(m.pitchDelta, 0.0f);
             // Unlike in the chat row, the cursor is taken here and put back to the centre.
             EXPECT_EQ(menuCursorY, 240);
         }},
        {"fire before the mech is placed calls the menu",
         [](Console&) {},
         {kFire},
         [](const ConsoleCommands& m, const Console&) {
             // The same key fires once isLocalActorPlaced is set, as the next row shows.
             EXPECT_EQ(m.menuRequest, 1);
             EXPECT_EQ(m.fireHeld + m.firePressed, 0);
         }},
        {"a placed mech fires",
         [](Console& c) { c.isLocalActorPlaced = 1; },
         {kFire, kForward},
         [](const ConsoleCommands& m, const Console&) {
             EXPECT_EQ(m.fireHeld, 1);
             EXPECT_EQ(m.firePressed, 1);
             EXPECT_EQ(m.menuRequest, 0);
             EXPECT_EQ(m.moveForward, 1);
         }},
        {"the later weapon key wins",
         [](Console& c) { c.isLocalActorPlaced = 1; },
         {kFirstHand, kRightShoulder},
         [](const ConsoleCommands& m, const Console&) { EXPECT_EQ(m.weaponSlot, 4); }},
        {"shift and main-row 7 choose player 7 as 7 alone does",
         [](Console& c) {
             // digitKey counts from 0, so player 7 is 6. Shift adds ten for key 1 in the next row,
             // but 7 with shift stays 6 and does not become 16.
             c.hasUsedMenu = 1;
             c.playKind = 1;
         },
         {42, 8},
         [](const ConsoleCommands& m, const Console&) { EXPECT_EQ(m.digitKey, 6); }},
        {"shift and main-row 1 choose player 11",
         [](Console& c) {
             // Key 1 alone would be index 0; shift makes it 0 + 10 = 10, which is player 11.
             c.hasUsedMenu = 1;
             c.playKind = 1;
         },
         {42, 2},
         [](const ConsoleCommands& m, const Console&) { EXPECT_EQ(m.digitKey, 10); }},
        {"main-row 0 is player 10 and wins as the last in order",
         [](Console& c) {
             // Code 3 is main-row 2, index 1 by itself. Code 11 is main-row 0, which counts as ten
             // and so gives index 9.
             c.hasUsedMenu = 1;
             c.playKind = 1;
         },
         {3, 11},
         [](const ConsoleCommands& m, const Console&) { EXPECT_EQ(m.digitKey, 9); }},
        {"a spectator's keypad digit and right click choose and step the preset",
         [](Console& c) {
             c.hasUsedMenu = 1;
             c.playKind = 1;
             // Starting from another preset shows that the 7 below comes from the keypad.
             c.spectatorPreset = 2;
             rightClick = 1;
             leftClick = 1;
         },
         {71 /* keypad 7 */},
         [](const ConsoleCommands& m, const Console& c) {
             EXPECT_EQ(c.spectatorPreset, 7);
             // Reading the input only asks for the step: the preset is still 7 after the right
             // click, not 8.
             EXPECT_EQ(m.nextPreset, 1);
             EXPECT_EQ(m.nextPlayer, 1);
             EXPECT_EQ(m.cameraReset, 1);
             EXPECT_EQ(c.presetHold, 1);
             EXPECT_EQ(c.followHold, 1);
             EXPECT_EQ(m.menuRequest, 0);
         }},
        {"a long frame turns nothing and its motion is dropped",
         [](Console& c) {
             c.frameTime = 0.25f;
             menuCursorX = 400;
             menuCursorY = 300;
         },
         {},
         [](const ConsoleCommands& m, const Console&) {
             EXPECT_EQ(m.turnDelta, 0.0f);
             EXPECT_EQ(m.pitchDelta, 0.0f);
             // The cursor of the frame is still reported at 400, 300 although it turned nothing.
             // Centring it below keeps the 80 and 60 units of motion from turning the view in the
             // next frame.
             EXPECT_EQ(m.frameCursorX, 400);
             EXPECT_EQ(m.frameCursorY, 300);
             EXPECT_EQ(menuCursorX, 320);
             EXPECT_EQ(menuCursorY, 240);
         }},
        {"the call-menu key within the chat guard does nothing",
         [](Console& c) { c.chatGuardTimer = 0.05f; },
         {kCallMenu, kTalk},
         [](const ConsoleCommands& m, const Console&) { EXPECT_EQ(m.menuRequest + m.talk + m.teamTalk, 0); }},
        {"the call-menu key after the guard calls the menu",
         [](Console&) {},
         {kCallMenu},
         [](const ConsoleCommands& m, const Console&) { EXPECT_EQ(m.menuRequest, 1); }},
        {"talk to all wins over talk to the team",
         [](Console&) {},
         {kTalk, kTeamTalk},
         [](const ConsoleCommands& m, const Console&) {
             EXPECT_EQ(m.talk, 1);
             EXPECT_EQ(m.teamTalk, 0);
         }},
        {"a closed session asks to leave even while a chat line is typed",
         [](Console& c) {
             // Chat mode blocks the menu key in the first row, so this request can only come from
             // the closed session.
             c.chatMode = 2;
             sessionClosed = 1;
         },
         {},
         [](const ConsoleCommands& m, const Console&) { EXPECT_EQ(m.menuRequest, 1); }},
    };
    // Rows change the console and several globals, so both are set back before each state function
    // runs. Fields such as chatMode, menuOpen and hasUsedMenu are not set back by name; the rows
    // rely on startPlayBy for them.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        console->startPlayBy(0, 0);
        console->isStageLoaded = 1;
        console->frameTime = 0.02f;
        sessionClosed = 0;
        leftClick = rightClick = 0;
        menuCursorX = 320;
        menuCursorY = 240;
        r.state(*console);
        std::vector<int> down = r.keys;
        releaseAllKeys();
        releaseKeyboard();
        createKeyboard();
        for (int code : down) key(code, true);
        console->readGameInput();
        r.expect(console->commands, *console);
    }
}

TEST_F(GameInput, NoStageNoCommands) {
    console->isStageLoaded = 0;
    // A closed session would ask for the menu by itself, so the 0 below shows that the missing
    // stage is decided first.
    sessionClosed = 1;
    const ConsoleCommands& m = frameWith({kFire, kCallMenu});
    EXPECT_EQ(m.menuRequest, 0);
    EXPECT_EQ(m.weaponSlot, -1);
    EXPECT_EQ(m.digitKey, -1);
}

TEST_F(GameInput, TheMouseTurnsBySensitivityAndHeightIsInvertedOnRequest) {
    // The cursor is 5 right of the centre and 10 below it. Sensitivity 0 scales by 0.5, giving
    // pitch 5 and turn -2.5; 50 scales by 1 and 100 by 2.5, so the scale is not linear.
    // convertMouse flips the sign of the pitch and leaves the turn alone.
    struct Row {
        int sensitivity, convert;
        float pitch, turn;
    } rows[] = {{0, 0, 5.0f, -2.5f}, {100, 0, 25.0f, -12.5f}, {0, 1, -5.0f, -2.5f}, {50, 0, 10.0f, -5.0f}};
    for (const Row& r : rows) {
        mouseSettings.sensitivity = r.sensitivity;
        mouseSettings.convertMouse = r.convert;
        menuCursorX = 325;
        menuCursorY = 250;
        const ConsoleCommands& m = frameWith({});
        EXPECT_FLOAT_EQ(m.pitchDelta, r.pitch) << r.sensitivity;
        EXPECT_FLOAT_EQ(m.turnDelta, r.turn) << r.sensitivity;
        EXPECT_EQ(menuCursorX, 320);
    }
}

TEST_F(GameInput, TheViewModeAndDisplayModeKeysStepThroughTheirCycles) {
    const int expected[] = {2, 3, 1};
    for (int view = 1; view <= 3; ++view) {
        // The key writes requestedViewMode, so the test sets the current mode itself for each
        // step.
        console->viewMode = view;
        frameWith({kViewMode});
        EXPECT_EQ(console->requestedViewMode, expected[view - 1]);
    }
    const char* texts[] = {"HIDDEN MESSAGE BOX MODE", "SCREENSHOT MODE", "NORMAL MODE", "HIDDEN MESSAGE BOX MODE"};
    // The two flags run through (1, 0), (1, 1), (0, 0), and the fourth press shows that the cycle
    // starts again.
    const int hidden[] = {1, 1, 0, 1};
    const int screenshot[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        frameWith({87});
        EXPECT_STREQ(console->centerMessage, texts[i]);
        EXPECT_EQ(console->hiddenMessageBox, hidden[i]);
        EXPECT_EQ(console->screenshotMode, screenshot[i]);
    }
}

// Works with key() directly, because frameWith would rebuild the keyboard and make the held key
// look newly pressed in the second frame.
TEST_F(GameInput, AKeyHeldOnIsPressedOnlyInTheFrameItWentDown) {
    console->isLocalActorPlaced = 1;
    key(kFire, true);
    console->readGameInput();
    EXPECT_EQ(console->commands.firePressed, 1);
    console->readGameInput();
    EXPECT_EQ(console->commands.firePressed, 0);
    EXPECT_EQ(console->commands.fireHeld, 1);
    key(kFire, false);
    key(kClimb, true);
    console->readGameInput();
    EXPECT_EQ(console->commands.fireHeld, 0);
    EXPECT_EQ(console->commands.moveUp, 1);
    key(kClimb, false);
}
