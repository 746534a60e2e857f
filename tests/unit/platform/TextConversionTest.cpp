/*
 * Checks the conversion of typed UTF-8 into the game's Korean byte encoding, which drops what it
 * cannot express, and the general conversion beneath the same header, which reports failure
 * instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/textinput/TextConversion.h"

TEST(TextConversion, TypedTextBecomesGameBytes) {
    // Some literals are split because a hex escape takes every hex digit after it: "\xA9b" would
    // be read as one escape.
    struct Case {
        const char* name;
        std::string utf8, game;
    } cases[] = {
        {"ascii", "Pilot 7", "Pilot 7"},
        {"syllable", "\xED\x95\x9C", "\xC7\xD1"},
        {"letter and symbol", "\xE3\x84\xB1\xC2\xB7", "\xA4\xA1\xA1\xA4"},
        {"outside KS X 1001 dropped", "a\xC3\xA9" "b\xEB\x98\xA0" "c\xF0\x9F\x98\x80" "d", "abcd"},
        {"control characters dropped", "a\tb\r\nc\x7F", "abc"},
        {"malformed UTF-8 dropped", "a\xED\x95" "b\x80\xFF" "c\xE3", "abc"},
        {"overlong form dropped", "a\xC0\xAF" "b", "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::utf8ToGameText(c.utf8), c.game) << c.name;
}

TEST(TextConversion, ReportsWhatCannotBeConverted) {
    std::string out;
    EXPECT_TRUE(platform::convertEncoding("EUC-KR", "UTF-8", "A\xC7\xD1", out));
    EXPECT_EQ(out, "A\xED\x95\x9C");
    EXPECT_FALSE(platform::convertEncoding("EUC-KR", "UTF-8", "A\xC9\xA1", out));
    // The part before the failing pair is kept, and the earlier result is gone.
    EXPECT_EQ(out, "A");
    EXPECT_FALSE(platform::convertEncoding("NO-SUCH-CODE", "UTF-8", "A", out));
}
