/*
 * Gives script text to parseInputScript() and checks the events it returns and the messages it
 * adds to the error list. A line holds a pass number, an event kind and its arguments; a bad line
 * costs one message and no event, and the lines after it still count. Events come back sorted by
 * pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/InputScript.h"

using platform::ScriptEvent;

TEST(InputScript, ParsesEachEventKind) {
    std::vector<std::string> errors;
    // Nine lines give seven events, as the comment and the blank line give none. A "\r\n" ending
    // is accepted, and typed text keeps its inner space and its UTF-8 bytes.
    auto events = platform::parseInputScript(
        "# a comment\n"
        "3 key 28 down\r\n"
        "3 key 28 up\n"
        "\n"
        "1 mouse -5 12\n"
        "2 button 2 down\n"
        "4 wheel -2\n"
        "5 text \xED\x95\x9C abc\n"
        "9 quit\n",
        errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(events.size(), 7u);
    // Sorted by pass; lines of one pass keep their order.
    EXPECT_EQ(events[0].kind, ScriptEvent::mouse);
    EXPECT_EQ(events[0].a, -5);
    EXPECT_EQ(events[0].b, 12);
    EXPECT_EQ(events[1].kind, ScriptEvent::button);
    EXPECT_EQ(events[1].a, 2);
    // For keys and buttons b is 1 for down and 0 for up.
    EXPECT_EQ(events[1].b, 1);
    EXPECT_EQ(events[2].kind, ScriptEvent::key);
    EXPECT_EQ(events[2].b, 1);
    EXPECT_EQ(events[3].kind, ScriptEvent::key);
    EXPECT_EQ(events[3].a, 28);
    EXPECT_EQ(events[3].b, 0);
    EXPECT_EQ(events[4].kind, ScriptEvent::wheel);
    EXPECT_EQ(events[4].a, -2);
    EXPECT_EQ(events[5].kind, ScriptEvent::typed);
    EXPECT_EQ(events[5].text, "\xED\x95\x9C abc");
    EXPECT_EQ(events[6].kind, ScriptEvent::quit);
    EXPECT_EQ(events[6].pass, 9);
}

TEST(InputScript, BadLinesAreReportedAndSkipped) {
    // Covers pass numbers that are zero, not numeric or too large, unknown kinds, values out of
    // range, and arguments that are missing or left over.
    const char* bad[] = {
        "0 quit",          "x quit",           "3 jump",         "3 key 300 down", "3 key 28 sideways",
        "3 key 28",        "3 button 4 down",  "3 mouse 1",      "3 wheel",        "3 text",
        "3 quit now",      "99999999999 quit", "3 mouse 1 2 3",
    };
    for (const char* line : bad) {
        std::vector<std::string> errors;
        auto events = platform::parseInputScript(std::string(line) + "\n7 quit\n", errors);
        EXPECT_EQ(errors.size(), 1u) << line;
        if (!errors.empty()) {
            EXPECT_EQ(errors[0].rfind("line 1:", 0), 0u) << errors[0];
        }
        ASSERT_EQ(events.size(), 1u) << line;  // the good line still counts
        EXPECT_EQ(events[0].kind, ScriptEvent::quit);
    }
}

// "+N" counts from the pass that reads the line; the errors number the lines from where the
// read began.
TEST(InputScript, RelativePassesCountFromTheReadingPass) {
    std::vector<std::string> errors;
    auto events = platform::parseInputScript("+3 quit\n7 key 28 down\n+0 quit\n", errors, 40, 12);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].pass, 7);
    EXPECT_EQ(events[1].pass, 43);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("line 14:", 0), 0u) << errors[0];
}
