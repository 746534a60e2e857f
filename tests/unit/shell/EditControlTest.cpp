/*
 * Types into and deletes from an edit control whose limit counts bytes while its text mixes
 * one-byte and two-byte characters. The tests open a control, change its text and read back text
 * and length, checking that a pair is kept or dropped whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/EditControl.h"

TEST(EditControl, KeepsWholeCharactersWithinTheByteLimit) {
    struct Case {
        const char* name;
        int limit;
        // In the second case "ab" leaves one byte free, so the pair is refused, and the "c" after
        // it is dropped too although it would fit: insertion stops at the first character refused.
        std::string typed, kept;
    } cases[] = {
        {"ascii up to the limit", 3, "abcd", "abc"},
        {"a pair that does not fit is refused", 3, "ab\xC7\xD1" "c", "ab"},
        {"pairs fill the limit", 4, "\xC7\xD1\xB0\xA1" "x", "\xC7\xD1\xB0\xA1"},
        {"no more than the capacity", 5000, std::string(2000, 'q'), std::string(1023, 'q')},
        {"a negative limit takes nothing", -4, "a", ""},
    };
    for (const auto& c : cases) {
        EditControl edit;
        edit.open(c.limit);
        edit.insert(c.typed.data(), static_cast<int>(c.typed.size()));
        EXPECT_EQ(std::string(edit.text()), c.kept) << c.name;
        EXPECT_EQ(edit.length(), static_cast<int>(c.kept.size())) << c.name;
    }
}

TEST(EditControl, BackspaceRemovesOneCharacter) {
    EditControl edit;
    edit.open(16);
    // A trail byte looks like a lead byte; only a walk from the start tells them apart.
    edit.setText("a\xC7\xD1\xB0\xA1" "b");
    edit.backspace();
    EXPECT_STREQ(edit.text(), "a\xC7\xD1\xB0\xA1");
    edit.backspace();
    EXPECT_STREQ(edit.text(), "a\xC7\xD1");
    edit.backspace();
    EXPECT_STREQ(edit.text(), "a");
    edit.backspace();
    // One call more than there are characters: on empty text backspace changes nothing.
    edit.backspace();
    EXPECT_STREQ(edit.text(), "");
    EXPECT_EQ(edit.length(), 0);
}

TEST(EditControl, TakesNothingOnceDestroyed) {
    EditControl edit;
    edit.open(8);
    edit.destroy();
    // The limit of 8 has room for these three bytes, so only the destroyed state can keep them
    // out.
    edit.insert("abc", 3);
    EXPECT_FALSE(edit.alive());
    EXPECT_STREQ(edit.text(), "");
}
