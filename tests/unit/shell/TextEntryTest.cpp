/*
 * Tests typed text on its way from SDL's event queue into the shell's edit buffer. The fixture
 * opens an entry the way a screen does, queues text and key events, then runs syncEditBuffer,
 * which must take them in and update editBuffer, editLength and the exit state. Checks come after
 * that pass, so the order in a test is open, queue, pass, check. The entry's state sits in
 * globals, which is why the fixture sets it before a test and closes the field and the input after
 * it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/Input.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/textinput/TextInput.h"
#include "shell/InterfaceHooks.h"
#include "shell/InterfaceText.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "shell/TextEntry.h"

namespace pin = platform::input;

namespace {
constexpr int kEnter = 28, kEscape = 1, kTab = 15, kBackspace = 14, kLeft = 203, kHome = 199;

// The entry driven by events in SDL's real queue, the way typing and scripted input arrive.
class TextEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        pin::resetInput();
        ASSERT_EQ(initInput(), 1);
        screenState = SCREEN_MAIN_MENU;
        textEntryActive = 0;
        // The history and the exit key are globals that outlast a test; without this, a text
        // accepted in one test could satisfy or break a check in the next.
        std::memset(editHistory, 0, sizeof editHistory);
        editExitKey = 0;
    }
    void TearDown() override {
        // Taken down in the reverse of SetUp: the field closes while input and SDL's video still
        // run. The quit at the end pairs with the init, since SDL counts the users of a subsystem.
        destroyEditField();
        textEntryActive = 0;
        releaseInput();
        pin::resetInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A screen's opening sequence; the cooldown is left at 0 unless a test keeps it.
    static void open(int maxLength, float cooldown = 0) {
        releaseKeyboard();
        textEntryActive = 1;
        resetEditBuffer(maxLength);
        inputCooldown = cooldown;
        openEditField(maxLength);
    }
    static void type(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event starts zeroed and the copy stops one byte short of the field, so the text
        // always ends in a null; longer text is cut there.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    static void compose(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
        SDL_PushEvent(&e);
    }
    static void press(int scanCode, bool shift = false) {
        // Only the key-down is queued. Shift travels in the event's modifier field, not as a key
        // press of its own.
        SDL_Event e = pin::makeKeyEvent(scanCode, true);
        if (shift) e.key.keysym.mod = KMOD_LSHIFT;
        SDL_PushEvent(&e);
    }
    // One main-loop pass.
    static void pass() { syncEditBuffer(); }
    static std::string buffer() { return std::string(editBuffer); }
};
}  // namespace

TEST_F(TextEntry, EnterInsideTheCooldownIsIgnored) {
    open(16, 5);
    type("abc");
    press(kEnter);
    pass();
    EXPECT_EQ(textEntryActive, 1) << "the Enter that opened the entry must not close it";
    EXPECT_EQ(buffer(), "abc");
    EXPECT_FALSE(pin::keyboardCreated());

    // With the cooldown gone the same key is accepted. editLength then drops to 0 while editBuffer
    // keeps the text, so after closing the length no longer describes the buffer.
    inputCooldown = 0;
    press(kEnter);
    pass();
    EXPECT_EQ(textEntryActive, 0);
    EXPECT_EQ(buffer(), "abc") << "the accepted text stays for the screen";
    EXPECT_STREQ(editHistory[0], "abc");
    EXPECT_EQ(editExitKey, 20);
    EXPECT_FLOAT_EQ(inputCooldown, 10) << "the key that ended the entry must not act on the menu";
    EXPECT_EQ(editLength, 0);
    EXPECT_TRUE(pin::keyboardCreated());
    EXPECT_FALSE(editFieldAlive());
}

TEST_F(TextEntry, AcceptedTextsShiftTheHistory) {
    for (const char* text : {"one", "two", "three", "four"}) {
        open(16);
        type(text);
        press(kEnter);
        pass();
        ASSERT_EQ(textEntryActive, 0) << text;
    }
    // Slot 0 holds the newest text and each acceptance moves the older ones down a slot, so after
    // four texts "two" has reached slot 2.
    EXPECT_STREQ(editHistory[0], "four");
    EXPECT_STREQ(editHistory[1], "three");
    EXPECT_STREQ(editHistory[2], "two");
}

TEST_F(TextEntry, KoreanIsStoredAsItsTwoBytesAndErasedWhole) {
    open(16);
    type("a\xED\x95\x9C");  // "a" and the syllable HAN in UTF-8
    pass();
    EXPECT_EQ(buffer(), "a\xC7\xD1");
    // One byte for the letter and two for the syllable: the length counts stored bytes, not
    // characters.
    EXPECT_EQ(editLength, 3);
    press(kBackspace);
    pass();
    EXPECT_EQ(buffer(), "a") << "Backspace takes the whole pair, never half of it";
    press(kBackspace);
    // This second press meets a text that is already empty and must leave it so.
    press(kBackspace);
    pass();
    EXPECT_EQ(buffer(), "");
}

TEST_F(TextEntry, TheLimitCountsBytesAndKeepsPairsWhole) {
    open(3);
    type("ab");
    type("\xED\x95\x9C");
    type("c");
    pass();
    EXPECT_EQ(buffer(), "abc") << "the pair does not fit in the one byte left, the letter does";
}

TEST_F(TextEntry, EscapeCancelsEvenInsideTheCooldown) {
    std::strcpy(editHistory[0], "kept");
    open(16, 20);
    type("secret");
    pass();
    press(kEscape);
    pass();
    EXPECT_EQ(textEntryActive, 0);
    // Cancelling has to zero the buffer itself; an early terminator alone would leave the typed
    // bytes behind it.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(editBuffer[i], 0) << i;
    EXPECT_STREQ(editHistory[0], "kept");
    EXPECT_TRUE(pin::keyboardCreated());
}

TEST_F(TextEntry, TabMovesBetweenFieldsOnlyInTheOnlineLobby) {
    struct Case {
        int state;
        bool shift;
        int open;  // still open afterwards
        int exitKey;
    } cases[] = {
        {SCREEN_ONLINE_LOBBY, false, 0, 20},
        {SCREEN_ONLINE_LOBBY, true, 0, 10},
        {SCREEN_ARENA, false, 1, 0},
        {SCREEN_ARENA, true, 1, 0},
    };
    for (const Case& c : cases) {
        screenState = c.state;
        // Cleared for each case, because the arena cases expect 0 and would otherwise see the
        // value left by the lobby cases.
        editExitKey = 0;
        open(16);
        type("pilot");
        press(kTab, c.shift);
        pass();
        EXPECT_EQ(textEntryActive, c.open) << c.state << " shift " << c.shift;
        EXPECT_EQ(editExitKey, c.exitKey) << c.state << " shift " << c.shift;
        EXPECT_EQ(buffer(), "pilot") << c.state << " shift " << c.shift;
        if (textEntryActive) {
            // Tab left this entry open, so Escape closes it before the next case opens its own.
            press(kEscape);
            pass();
        } else {
            EXPECT_STREQ(editHistory[0], "pilot");
        }
    }
}

// Home and Left must not move the insertion point: a moved one would give "cab" here.
TEST_F(TextEntry, TypingContinuesAtTheEndAfterHomeAndLeft) {
    open(16);
    type("ab");
    press(kHome);
    press(kLeft);
    type("c");
    pass();
    EXPECT_EQ(buffer(), "abc");
}

TEST_F(TextEntry, EnterHandsOverAtMost127BytesAndNeverHalfACharacter) {
    open(1023);
    const std::string a126(126, 'a');
    for (size_t i = 0; i < a126.size(); i += 21) type(a126.substr(i, 21).c_str());  // an event holds 31 bytes
    type("\xED\x95\x9C");  // bytes 127 and 128
    pass();
    ASSERT_EQ(editLength, 128);
    // The buffer holds 128 bytes, but the handover takes at most 127. Cutting there would keep
    // only the first half of the pair, so the whole pair goes and the 126 letters remain.
    press(kEnter);
    pass();
    EXPECT_EQ(buffer(), a126);
}

TEST_F(TextEntry, AnUnfinishedSyllableShowsAtTheEnd) {
    open(4);
    type("ab");
    compose("\xE3\x85\x8E");  // the IME holds the letter HIEUH
    pass();
    EXPECT_EQ(buffer(), "ab\xA4\xBE");
    // The unfinished letter counts as two bytes, 2 + 2 = 4, which just fits the limit. The
    // committed syllable then replaces it instead of following it.
    EXPECT_EQ(editLength, 4);
    type("\xED\x95\x9C");  // committed as a syllable
    pass();
    EXPECT_EQ(buffer(), "ab\xC7\xD1");

    open(3);
    type("ab");
    compose("\xE3\x85\x8E");
    pass();
    EXPECT_EQ(buffer(), "ab") << "what does not fit is not shown";
}

TEST_F(TextEntry, GameLineTakesTheTextWhenTheEntryCloses) {
    openGameTextEntry(10, 400, 56);
    EXPECT_EQ(textEntryActive, 1);
    EXPECT_FLOAT_EQ(inputCooldown, 20);
    type("gg");
    pass();
    closeGameTextEntry();
    EXPECT_STREQ(gameTextLine, "gg");
    EXPECT_EQ(textEntryActive, 0);
    EXPECT_FLOAT_EQ(inputCooldown, 5);
    EXPECT_TRUE(pin::keyboardCreated());

    // Opened again with nothing typed, so closing must overwrite the "gg" of the first round.
    openGameTextEntry(10, 400, 16);
    pass();
    closeGameTextEntry();
    EXPECT_STREQ(gameTextLine, "") << "nothing entered is an empty line";
}

TEST_F(TextEntry, ResettingTheKeyInputForgetsHeldKeys) {
    pin::handleEvent(pin::makeKeyEvent(kEnter, true));
    ASSERT_EQ(isKeyPressed(kEnter), 1);
    // The second query answers 0 although the key is still down: a press is reported once until
    // its latch is cleared.
    ASSERT_EQ(isKeyPressed(kEnter), 0);
    resetKeyInput();
    EXPECT_EQ(isKeyPressed(kEnter), 1) << "the press latches start again";
    EXPECT_FLOAT_EQ(inputCooldown, 5);
    EXPECT_TRUE(pin::keyboardCreated());
    pin::handleEvent(pin::makeKeyEvent(kEnter, false));
}

TEST_F(TextEntry, AScreenChangeEndsTheEntryAndItsTyping) {
    installInterfaceHooks();
    open(16);
    type("half");
    pass();
    returnToMainMenu();
    EXPECT_EQ(textEntryActive, 0);
    EXPECT_FALSE(editFieldAlive());
    EXPECT_FALSE(platform::textInputActive()) << "nothing is typed into an entry that is gone";
    EXPECT_TRUE(pin::keyboardCreated());
    // The hooks are global, so they are emptied here to keep later tests from running with them
    // installed.
    shellHooks = ShellHooks{};
}
