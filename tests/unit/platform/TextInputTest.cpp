/*
 * Feeds hand-made SDL events to the text entry code and polls back what it collected. Nothing here
 * pumps SDL's queue, so a pushed event has to be taken in during the push itself. Each test sets
 * the video subsystem up anew, and the tear-down stops collecting before it quits that subsystem.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/textinput/TextInput.h"

namespace {
class TextInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override {
        platform::stopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The event starts zeroed and one byte less than the field is copied, so the text is always
    // terminated and a longer one is cut.
    static void pushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    static void pushEditing(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
        SDL_PushEvent(&e);
    }
    static void pushKey(SDL_Scancode code, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
};
}  // namespace

TEST_F(TextInput, CollectsTypingAndEntryKeysInOrder) {
    platform::startTextInput();
    pushText("A");
    pushEditing("\xE3\x85\x8E");  // the IME is building a syllable
    // The composition is given in the game's two-byte Korean encoding, not in the UTF-8 that SDL
    // delivers: three bytes in, two out.
    EXPECT_EQ(platform::textComposition(), "\xA4\xBE");
    pushText("\xED\x95\x9C");  // and commits it
    EXPECT_EQ(platform::textComposition(), "");
    pushText("\xF0\x9F\x98\x80");  // nothing of it is in KS X 1001
    pushKey(SDL_SCANCODE_X);       // typing keys arrive as text, not as entry keys
    pushKey(SDL_SCANCODE_TAB, KMOD_LSHIFT);
    pushKey(SDL_SCANCODE_KP_ENTER);

    platform::EntryEvent e;
    ASSERT_TRUE(platform::pollTextInput(e));
    EXPECT_EQ(e.kind, platform::EntryEvent::Text);
    EXPECT_EQ(e.text, "A");
    ASSERT_TRUE(platform::pollTextInput(e));
    // The emoji and the X key leave no entry of their own, so the next event after this syllable
    // is already Tab.
    EXPECT_EQ(e.text, "\xC7\xD1");
    ASSERT_TRUE(platform::pollTextInput(e));
    EXPECT_EQ(e.kind, platform::EntryEvent::Key);
    EXPECT_EQ(e.key, platform::EntryKey::Tab);
    EXPECT_TRUE(e.shift);
    ASSERT_TRUE(platform::pollTextInput(e));
    EXPECT_EQ(e.key, platform::EntryKey::Enter);
    EXPECT_FALSE(e.shift);
    EXPECT_FALSE(platform::pollTextInput(e));
}

TEST_F(TextInput, NothingIsCollectedWhileOff) {
    pushText("A");
    platform::startTextInput();
    pushText("B");
    platform::stopTextInput();
    pushText("C");
    platform::EntryEvent e;
    // B was collected while on, yet stopping makes it unreachable, and the restart below must not
    // bring it back.
    EXPECT_FALSE(platform::pollTextInput(e));
    platform::startTextInput();
    EXPECT_FALSE(platform::pollTextInput(e)) << "what an earlier entry left is dropped";
    EXPECT_TRUE(platform::textInputActive());
}

TEST_F(TextInput, CollectsAgainAfterSdlsEventsWereShutDown) {
    platform::startTextInput();
    platform::stopTextInput();
    // This gives up the set-up's hold on the subsystem; the next line takes a new one, which the
    // tear-down releases.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // forgets every event watcher
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::startTextInput();
    pushText("A");
    platform::EntryEvent e;
    ASSERT_TRUE(platform::pollTextInput(e));
    EXPECT_EQ(e.text, "A");
}
