/*
 * Runs the pilot screen of the menu through whole main-loop passes and checks what a player's
 * keys, typed text and clicks do to the dialogs, the pilot list and the files on disk. The fixture
 * builds the input, sound and hook state in a temporary working folder; its helpers feed events to
 * the input layer and then call pass(), which ticks the game once. Results are read from globals
 * such as profileScreen, userProfileStore and screenState, so SetUp and TearDown put these back
 * between tests. A test writes its pilots first, then enters the screen, then sends input, waiting
 * with settle() wherever an animation would hold that input back.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Registry.h"
#include "Synth.h"
#include "engine/Input.h"
#include "hangar/HangarInstall.h"
#include "hangar/ProfileScreen.h"
#include "hangar/UserProfileStore.h"
#include "platform/audio/RecordingSoundSink.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "shell/CharacterProfiles.h"
#include "shell/Clock.h"
#include "shell/CommandLine.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceHooks.h"
#include "shell/InterfaceSounds.h"
#include "shell/MainWindow.h"
#include "shell/MenuMouse.h"
#include "shell/MenuTunnel.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/Startup.h"
#include "shell/TextEntry.h"
#include "shell/TitleScreen.h"
#include "tests/support/DemoTextTable.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"
#include "tests/unit/hangar/InterfaceSoundRecorder.h"

namespace fs = std::filesystem;
namespace pin = platform::input;

namespace {
constexpr int kEnter = 28, kEscape = 1, kUp = 200, kDown = 208, kLeft = 203, kRight = 205;
constexpr int kN = 49, kD = 32, kI = 23, kO = 24, kC = 46;

// The pilot screen as the menu frame runs it, on the recording device, in a game folder of its
// own; input goes through the input layer and the text entry as typing does.
class PilotScreen : public ::testing::Test {
protected:
    // The members are built before this runs, so the working folder is already the temporary one
    // and the relative paths below land there. Two tests also call this by hand for each row of
    // their tables, so it must set the globals again without relying on a fresh process.
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        pin::resetInput();
        ASSERT_EQ(initInput(), 1);
        setDefaultKeys();
        initClock();
        initFolders();
        fs::create_directories("initdata");
        fs::create_directories("sound");
        loadSounds();
        characterProfileCount = 9;
        for (int c = 0; c < 9; ++c) {
            characterProfiles[c] = CharacterProfile{};
            // Gives the nine characters different numbers: character 3 gets 5 in bonus[2], for
            // example.
            for (int k = 0; k < kCharacterBonusCount; ++k) characterProfiles[c].bonus[k] = c + k;
        }
        // The store is a global and would otherwise carry the list and selection of the previous
        // test into this one.
        userProfileStore = UserProfileStore();
        // The hooks are emptied before the installers run; emptying them afterwards would drop
        // what installHangar() had put in.
        shellHooks = ShellHooks{};
        installInterfaceHooks();
        installTitleScreens();
        installHangar();
        resetTunnelAnimation();
        resetTunnel();
        screenState = SCREEN_PROFILE;
        enteredScreenState = nextScreenState = 0;
        textEntryActive = noticeOpen = panelBusy = cursorHidden = 0;
        inputCooldown = 0;
        frameFactor = 1.0f;
        // Tests that start a pilot with this at 0 expect GameConnectStep to stay 0; the
        // double-click test sets it to 1 and expects 101.
        quickLaunchMode = 0;
        GameConnectStep = 0;
        menuCursorX = 310;
        menuCursorY = 230;
    }
    // Undoes SetUp in code but leaves the temporary folder alone, because that belongs to a
    // member. Tests that call TearDown and SetUp between their cases therefore still find the
    // files of the case before.
    void TearDown() override {
        destroyEditField();
        textEntryActive = 0;
        panelBusy = 0;
        freeTunnel();
        resetTunnelAnimation();
        clearScreenHandlers();
        shellHooks = ShellHooks{};
        deleteInterfaceSounds();
        releaseSound();
        platform::audio::setSinkOverride(nullptr);
        releaseInput();
        pin::resetInput();
        // typeName() queues an Enter press with no release and other events may be left unread, so
        // the queue is emptied before the video subsystem goes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void loadSounds() { recorder.load(); }
    // Interface sounds played since the last call.
    std::vector<int> sounds() { return recorder.played(); }

    // One main-loop pass at exactly one frame unit.
    static void pass() {
        syncEditBuffer();
        gameTick();
        // Set again after the tick so that the next pass also counts as one frame unit, whatever
        // the tick made of it. The tests that count frames between moves depend on this.
        frameFactor = 1.0f;
    }
    static void passes(int n) {
        for (int i = 0; i < n; ++i) pass();
    }
    // Until no animation, cooldown or flight holds the input back.
    static void settle() {
        // The limit of 300 passes turns an animation that does not end into failed expectations
        // instead of a test that hangs.
        for (int i = 0; i < 300 && (panelBusy || inputCooldown > 0 || TunnelMode != TUNNEL_IDLE); ++i) pass();
    }
    // Waits first, because a press during an animation or cooldown would be ignored. Press and
    // release get a pass of their own, so one call costs two frames after the wait, and a second
    // call with the same code counts as a new press. The call does not wait for whatever the key
    // has started.
    static void key(int code) {
        settle();
        pin::handleEvent(pin::makeKeyEvent(code, true));
        pass();
        pin::handleEvent(pin::makeKeyEvent(code, false));
        pass();
    }
    // Typed into the open entry, then Enter.
    static void typeName(const char* utf8) {
        settle();
        // Zeroed, so that copying at most one byte less than the array leaves the text terminated.
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
        // Lets the text reach the entry before Enter is queued behind it.
        pass();
        SDL_Event enter = pin::makeKeyEvent(kEnter, true);
        SDL_PushEvent(&enter);
        passes(2);
    }
    // Unlike key(), this does not settle first: two calls in a row are two frames apart, which the
    // double-click test needs. Callers that click while a panel may still be moving have to settle
    // themselves.
    static void click(int x, int y, int button = 1) {
        menuCursorX = x;
        menuCursorY = y;
        pin::handleEvent(pin::makeButtonEvent(button, true));
        pass();
        pin::handleEvent(pin::makeButtonEvent(button, false));
        pass();
    }

    // Pilots with their files, listed by a fresh scan; the list file names the current one.
    void makePilots(const std::vector<std::string>& names, const char* current = "") {
        fs::create_directories("save");
        for (const std::string& name : names) {
            ProfileBlock block;
            // Pilots made here have character 2, and the name in the block agrees with the file
            // name.
            setDefaultProfileBlock(block, name.c_str(), 2);
            uint8_t filler[kProfileFillerSize] = {};
            std::ofstream("save/" + name + ".qvs", std::ios::binary) << formatProfileFile(block, filler);
        }
        // Count and index can stay 0, because the scan below builds the list from the profile
        // files and takes from this file just the name of the current pilot.
        PilotListHeader header{0, 0, 0, 0, {}};
        std::strncpy(header.currentName, current, sizeof header.currentName - 1);
        std::ofstream("initdata/qorvuser.dat", std::ios::binary) << formatPilotList(header, nullptr, 0);
        userProfileStore.scanProfiles();
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < userProfileStore.pilotCount; ++i) names.emplace_back(userProfileStore.pilotList[i].name);
        return names;
    }
    // Enters the screen and waits until its list panel has opened.
    static void enter() {
        // The pass has to come first: SetUp leaves panelBusy at 0, so settle() alone could return
        // before the panel has begun to open.
        pass();
        settle();
    }

    TempDir dir;
    // Must be declared after dir, whose path it needs. Members are destroyed in reverse order, so
    // the working folder is left before the temporary folder is removed.
    ScopedChdir cd{dir.path()};
    RecordingGl gl;
    InterfaceSoundRecorder recorder;
};
}  // namespace

// Follows a first start from an empty list to the main menu: the name dialog, the character
// choice, the new file and the player name in the configuration.
TEST_F(PilotScreen, WithoutPilotsTheNameDialogOpensByItself) {
    userProfileStore.scanProfiles();
    pass();
    EXPECT_EQ(profileScreen.noPilot, 1);
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
    EXPECT_EQ(panelBusy, 1) << "the list panel opens first";
    for (int i = 0; i < 100 && profileScreen.dialog == PROFILE_LIST; ++i) pass();
    EXPECT_EQ(profileScreen.dialog, PROFILE_NAME);
    EXPECT_EQ(textEntryActive, 1);
    EXPECT_EQ(editFieldX, 156);
    EXPECT_EQ(editFieldY, 206);

    typeName("Ace");
    settle();
    ASSERT_EQ(profileScreen.dialog, PROFILE_CHARACTER);
    // The choice starts at character 0, so one step right gives 1, and that number must reach the
    // list entry.
    key(kRight);
    EXPECT_EQ(profileScreen.chosenCharacter, 1);
    key(kO);
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
    EXPECT_EQ(listed(), std::vector<std::string>{"Ace"});
    EXPECT_EQ(userProfileStore.pilotList[0].character, 1);
    EXPECT_EQ(fs::file_size("save/Ace.qvs"), kProfileFileSize);

    key(kI);
    pass();
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(TunnelMode, TUNNEL_WIDEN_FORWARD);
    EXPECT_STREQ(playerSettings.playerName, "Ace");
    std::ifstream cfg("initdata/qorv.cfg");
    const std::string text((std::istreambuf_iterator<char>(cfg)), {});
    EXPECT_NE(text.find("set_player name Ace\n"), std::string::npos) << text;
    EXPECT_EQ(GameConnectStep, 0);
}

// Gives one name per outcome of the check made on Enter. With ACE listed, a taken name keeps the
// dialog open with a message, a forbidden character closes it with a notice, a blank name closes
// it silently and a free name goes on to the characters.
TEST_F(PilotScreen, NamesAreCheckedInTheirOrder) {
    struct Case {
        const char* typed;
        int dialog;
        int nameTaken;
        int notice;
        std::vector<int> sounds;  // from the Enter on
    };
    // "ace " shows two rules at once: the trailing blank is cut, and the remaining "ace" matches
    // "ACE" because case is ignored. "ace2" differs by more than case and passes without a sound.
    const std::vector<Case> cases = {
        {"Ace", PROFILE_NAME, 1, 0, {6}}, {"ace ", PROFILE_NAME, 1, 0, {6}},     {"a:b", PROFILE_LIST, 0, 1, {6}},
        {"   ", PROFILE_LIST, 0, 0, {6}}, {"ace2", PROFILE_CHARACTER, 0, 0, {}},
        {"zed", PROFILE_NAME, 1, 0, {6}},  // the name of an unlisted (damaged) profile file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Google Test has already run SetUp once and will run TearDown once more at the end, so
        // calling them in this order keeps the pairs matched, even for the first case.
        TearDown();
        SetUp();
        fs::remove("save/Zed.qvs");  // the scan would report it on entering
        makePilots({"ACE", "Bolt"}, "Bolt");
        enter();
        // Written once the list is on screen, so the clash with "zed" has to be found among the
        // files; the list holds just ACE and Bolt.
        std::ofstream("save/Zed.qvs") << "damaged";
        key(kN);
        ASSERT_EQ(profileScreen.dialog, PROFILE_NAME);
        EXPECT_STREQ(editBuffer, "") << "every new name starts empty";
        settle();
        // Throws away the sounds made by opening the dialog, so that the comparison below starts
        // at the Enter.
        sounds();
        typeName(c.typed);
        settle();
        EXPECT_EQ(profileScreen.dialog, c.dialog);
        EXPECT_EQ(profileScreen.nameTaken, c.nameTaken);
        EXPECT_EQ(noticeOpen, c.notice);
        EXPECT_EQ(sounds(), c.sounds);
        if (c.nameTaken) {
            std::string trimmed = c.typed;
            // For "ace " the last character that is not a blank is at index 2, so erasing from 3
            // leaves "ace".
            trimmed.erase(trimmed.find_last_not_of(' ') + 1);
            EXPECT_EQ(std::string(editBuffer), trimmed) << "trailing blanks are cut in place, letters kept";
            key(kEnter);
            EXPECT_EQ(profileScreen.nameTaken, 0);
            EXPECT_EQ(textEntryActive, 1) << "the field opens again";
            EXPECT_STREQ(editBuffer, "");
        }
        if (c.notice) {
            noticeOpen = 0;
            key(kN);
            EXPECT_STREQ(editBuffer, "");
        }
        if (c.dialog == PROFILE_CHARACTER) {
            key(kO);
            EXPECT_EQ(listed(), (std::vector<std::string>{"ACE", "Bolt", "ace2"}));
            // A new pilot goes to the end of the list and becomes the selected one: index 2 after
            // ACE and Bolt.
            EXPECT_EQ(userProfileStore.selectedPilot, 2);
            EXPECT_TRUE(fs::exists("save/ace2.qvs"));
        }
    }
}

// Checks the window of 13 visible rows over 20 pilots. The names run from p10 to p29, so p25 is
// index 15, shown in row 12 with the list scrolled to 3; scroll position plus cursor row gives the
// selection.
TEST_F(PilotScreen, TheListOpensOnTheCurrentPilot) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back("p" + std::to_string(10 + i));
    makePilots(names, "p25");
    enter();
    EXPECT_EQ(userProfileStore.selectedPilot, 15);
    EXPECT_EQ(userProfileStore.listScrollTop, 3);
    EXPECT_EQ(userProfileStore.listCursorRow, 12);
    // Rows are 20 pixels high from y 95: y 340 is 245 below the top, and 245 / 20 gives row 12.
    EXPECT_EQ(pilotRowAt(100, 95 + 20 * 12 + 5), 12);

    // Holding Down moves at once, then every fifth frame, and stops at the last pilot.
    pin::handleEvent(pin::makeKeyEvent(kDown, true));
    std::vector<int> moves;
    for (int frame = 1; frame <= 30; ++frame) {
        int before = userProfileStore.selectedPilot;
        pass();
        if (userProfileStore.selectedPilot != before) moves.push_back(frame);
    }
    pin::handleEvent(pin::makeKeyEvent(kDown, false));
    // Four moves take the selection from 15 to 19. Frame 21 would be the next one to move, but the
    // last pilot has been reached.
    EXPECT_EQ(moves, (std::vector<int>{1, 6, 11, 16}));
    EXPECT_EQ(userProfileStore.selectedPilot, 19);
    EXPECT_EQ(userProfileStore.listScrollTop, 7);

    // A held mouse button on the up arrow moves whenever five frame units have gathered.
    menuCursorX = 290;
    menuCursorY = 150;
    pin::handleEvent(pin::makeButtonEvent(1, true));
    moves.clear();
    for (int frame = 1; frame <= 12; ++frame) {
        int before = userProfileStore.selectedPilot;
        pass();
        if (userProfileStore.selectedPilot != before) moves.push_back(frame);
    }
    pin::handleEvent(pin::makeButtonEvent(1, false));
    // Three moves take the selection from 19 to 16.
    EXPECT_EQ(moves, (std::vector<int>{1, 6, 11}));
    EXPECT_EQ(userProfileStore.selectedPilot, 16);
}

// Covers both ends of the list: deleting the last pilot moves the selection back by one, deleting
// the first keeps index 0, where the next pilot now stands.
TEST_F(PilotScreen, DeletingSelectsThePilotBeforeOrTheOneThatMovedUp) {
    makePilots({"Ace", "Bolt", "Cap", "Dart"}, "Dart");
    enter();
    ASSERT_EQ(userProfileStore.selectedPilot, 3);
    key(kD);
    ASSERT_EQ(profileScreen.dialog, PROFILE_DELETE);
    key(kO);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Ace", "Bolt", "Cap"}));
    EXPECT_EQ(userProfileStore.selectedPilot, 2) << "the pilot before the last";
    EXPECT_FALSE(fs::exists("save/Dart.qvs"));

    key(kUp);
    key(kUp);
    ASSERT_EQ(userProfileStore.selectedPilot, 0);
    click(250, 380);  // the delete button
    settle();
    click(280, 220);  // confirm
    EXPECT_EQ(listed(), (std::vector<std::string>{"Bolt", "Cap"}));
    EXPECT_EQ(userProfileStore.selectedPilot, 0);
    EXPECT_STREQ(userProfileStore.pilotList[userProfileStore.selectedPilot].name, "Bolt");
    EXPECT_EQ(userProfileStore.pilotList[2].character, -1) << "the freed entry is cleared";

    // The confirmation keys: the cursor glides to the focused button, Enter takes it.
    key(kD);
    settle();
    key(kRight);
    // Gives the cursor time to reach the button; Enter then takes button 1, which cancels.
    passes(25);
    EXPECT_EQ(deleteConfirmButtonAt(menuCursorX, menuCursorY), 1);
    key(kEnter);
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
    EXPECT_EQ(listed().size(), 2u) << "cancelled";

    PilotListHeader header{};
    std::ifstream in("initdata/qorvuser.dat", std::ios::binary);
    ASSERT_TRUE(parsePilotListHeader(std::string((std::istreambuf_iterator<char>(in)), {}), header));
    // The file has the count from the second deletion, so the cancelled one has not changed it.
    EXPECT_EQ(header.count, 2);
}

// A pilot that cannot be saved is not listed: the list and its position are as before the
// name was given, and the notice box says what and why until it is closed.
TEST_F(PilotScreen, APilotThatCannotBeSavedLeavesTheListAsItWas) {
    DemoTextTable texts;
    std::vector<std::string> names;
    for (int i = 0; i < 15; ++i) names.push_back("P" + std::to_string(10 + i));
    makePilots(names, "P24");
    enter();
    const UserProfileStore& store = userProfileStore;
    ASSERT_EQ(store.selectedPilot, 14);
    // Adding a pilot moves the selection to the new entry, so the view from before is kept here to
    // compare with after the failure.
    const int top = store.listScrollTop, row = store.listCursorRow;
    key(kN);
    typeName("Bolt");
    settle();
    ASSERT_EQ(profileScreen.dialog, PROFILE_CHARACTER);
    {
        // A profile file is 45939 bytes, so a limit of 8192 makes its write fail. The limit ends
        // with the block, before the results are examined.
        FileSizeLimit full(8 * 1024);
        key(kO);
    }
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
    EXPECT_EQ(listed(), names);
    EXPECT_EQ(store.selectedPilot, 14);
    EXPECT_EQ(store.listScrollTop, top);
    EXPECT_EQ(store.listCursorRow, row);
    EXPECT_FALSE(fs::exists("save/Bolt.qvs"));
    ASSERT_EQ(noticeOpen, 1);
    EXPECT_STREQ(noticeText, "New pilot not saved: disk full");
    // This Enter is used up by the notice: the box closes, and the list behind it does not start
    // the selected pilot.
    key(kEnter);
    EXPECT_EQ(noticeOpen, 0);
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
}

// The nine characters stand in three rows of three, numbered along the rows. Left and Right stay
// in the row, so 5 goes right to 3; Up and Down stay in the column, so 7 goes down to 1.
TEST_F(PilotScreen, TheCharacterGridWrapsWithinRowsAndColumns) {
    makePilots({"Ace"}, "Ace");
    enter();
    key(kN);
    typeName("Bolt");
    settle();
    ASSERT_EQ(profileScreen.dialog, PROFILE_CHARACTER);
    struct Move {
        int from, key, to;
    };
    for (const Move& m : {Move{2, kRight, 0}, Move{0, kLeft, 2}, Move{5, kRight, 3}, Move{7, kDown, 1}, Move{0, kUp, 6},
                          Move{6, kDown, 0}, Move{4, kUp, 1}}) {
        profileScreen.chosenCharacter = m.from;
        key(m.key);
        EXPECT_EQ(profileScreen.chosenCharacter, m.to) << m.from << " by " << m.key;
    }
    // Buttons are 86 pixels apart from (62, 96). Column 2 of row 1 is 1 * 3 + 2 = 5, and the click
    // after it hits column 1 of row 2, which is 7.
    EXPECT_EQ(characterButtonAt(62 + 86 * 2, 96 + 86), 5);
    click(62 + 86 + 10, 96 + 86 * 2 + 10);
    EXPECT_EQ(profileScreen.chosenCharacter, 7);
    key(kC);
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
    EXPECT_EQ(listed(), std::vector<std::string>{"Ace"}) << "a cancelled choice drops the name";
}

TEST_F(PilotScreen, AFullListRefusesANewPilot) {
    fs::create_directories("save");
    UserProfileStore& store = userProfileStore;
    // Fills the list in memory and makes no profile files; the count is checked again after
    // entering, so the refusal is known to come from a full list.
    for (int i = 0; i < kPilotListCapacity; ++i) {
        UserProfileStore::clearEntry(store.pilotList[i]);
        std::snprintf(store.pilotList[i].name, sizeof store.pilotList[i].name, "p%03d", i);
        store.pilotList[i].character = 0;
    }
    store.pilotCount = kPilotListCapacity;
    ASSERT_TRUE(store.writeProfileList());
    enter();
    ASSERT_EQ(store.pilotCount, kPilotListCapacity);
    sounds();
    key(kN);
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
    EXPECT_EQ(textEntryActive, 0);
    click(120, 380);  // the new button
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
    // One refusal sound for the key and one for the click.
    EXPECT_EQ(sounds(), (std::vector<int>{6, 6}));
}

// A start needs two clicks on the same row close together. Clicks on rows 1 and 2 select, a click
// after 25 more frames comes too late, and the one right after that makes a pair with it.
TEST_F(PilotScreen, ADoubleClickOnARowStartsThatPilot) {
    makePilots({"Ace", "Bolt", "Cap"}, "Ace");
    quickLaunchMode = 1;
    enter();
    const int row1 = 95 + 20 + 5, row2 = 95 + 40 + 5;
    click(150, row1);
    click(150, row2);
    EXPECT_EQ(userProfileStore.selectedPilot, 2) << "two rows: only selected";
    passes(25);
    click(150, row2);
    EXPECT_EQ(screenState, SCREEN_PROFILE) << "too slow for a double click";
    click(150, row2);
    pass();
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    EXPECT_STREQ(playerSettings.playerName, "Cap");
    EXPECT_STREQ(userProfileStore.block.name, "Cap");
    EXPECT_EQ(GameConnectStep, 101) << "a quick launch goes on from the main menu";
}

TEST_F(PilotScreen, QuittingEndsTheProgramInTheNextFrame) {
    makePilots({"Ace"}, "Ace");
    enter();
    key(kO);
    ASSERT_EQ(profileScreen.dialog, PROFILE_QUIT);
    key(kEscape);
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST) << "Escape cancels";
    key(kO);
    settle();
    // A marker, so that a value left from earlier cannot satisfy the check below.
    ExitMode = -1;
    // Sent without key(), which would run a second pass. Here exactly one pass lies between the
    // press and the checks.
    pin::handleEvent(pin::makeKeyEvent(kO, true));
    pass();
    EXPECT_EQ(profileScreen.quitting, 1);
    EXPECT_EQ(ExitMode, EXIT_QUIT) << "the frame after the confirmation posts the quit";
    EXPECT_EQ(cursorHidden, 1);
}

// Clicks the buttons while text is still in the entry. A blank name differs from the Enter path:
// the button leaves the field open, while Enter goes back to the list.
TEST_F(PilotScreen, TheNameDialogsButtonsCheckTheOpenEntry) {
    struct Case {
        const char* typed;
        int x, y;  // where the click lands
        int entryOpen;
        int dialog;
        int notice, nameTaken;
        std::vector<int> sounds;
    };
    // Refusals play sound 6; an accepted name and a cancel play sound 0. The last two rows type
    // the same name and differ in the button hit, which is why the trace includes x.
    const std::vector<Case> cases = {
        {"  ", 300, 250, 1, PROFILE_NAME, 0, 0, {6}},   // accept a blank: the field stays open
        {"a*b", 300, 250, 0, PROFILE_LIST, 1, 0, {6}},  // accept a forbidden character
        {"ace", 300, 250, 0, PROFILE_NAME, 0, 1, {6}},  // accept a taken name
        {"Kit", 300, 250, 0, PROFILE_CHARACTER, 0, 0, {0}}, {"Kit", 420, 250, 0, PROFILE_LIST, 0, 0, {0}},  // cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.x));
        TearDown();
        SetUp();
        makePilots({"Ace"}, "Ace");
        enter();
        key(kN);
        settle();
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, c.typed, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
        pass();
        sounds();
        click(c.x, c.y);
        settle();
        EXPECT_EQ(textEntryActive, c.entryOpen);
        EXPECT_EQ(profileScreen.dialog, c.dialog);
        EXPECT_EQ(noticeOpen, c.notice);
        EXPECT_EQ(profileScreen.nameTaken, c.nameTaken);
        EXPECT_EQ(sounds(), c.sounds);
    }
    // A right click drops the name.
    noticeOpen = 0;
    key(kN);
    settle();
    click(10, 10, 2);
    settle();
    EXPECT_EQ(profileScreen.dialog, PROFILE_LIST);
    EXPECT_EQ(textEntryActive, 0);
    EXPECT_EQ(listed(), std::vector<std::string>{"Ace"});
}
