/*
 * Fills the shared keys object with setDefaultKeys, then turns its codes back into text with
 * keyNameOf and compares that with the expected names. Keys with a name of their own go through a
 * table, while digits, letters, function keys and number pad digits sit in arrays whose expected
 * name is worked out from the index.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/DefaultKeys.h"
#include "shell/KeyNameTable.h"

// Each named key must carry the code whose name the configuration file and options screen show.
TEST(DefaultKeys, NameTheirKeys) {
    // Must run before the table below, which copies the codes out of keys as it is built.
    setDefaultKeys();
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {keys.escape, "ESCAPE"},     {keys.enter, "ENTER"},          {keys.space, "SPACEBAR"},
        {keys.tab, "TAB"},           {keys.backspace, "BACKSPACE"},  {keys.minus, "-"},
        {keys.equals, "="},          {keys.leftBracket, "["},        {keys.rightBracket, "]"},
        {keys.semicolon, ";"},       {keys.apostrophe, "'"},         {keys.grave, "`"},
        {keys.backslash, "\\"},      {keys.comma, ","},              {keys.period, "."},
        {keys.slash, "/"},           {keys.leftShift, "LEFT-SHIFT"}, {keys.rightShift, "RIGHT-SHIFT"},
        {keys.leftControl, "LEFT-CONTROL"}, {keys.rightControl, "RIGHT-CONTROL"},
        {keys.leftAlt, "LEFT-ALT"},  {keys.rightAlt, "RIGHT-ALT"},   {keys.capsLock, "CAPS-LOCK"},
        {keys.up, "UP"},             {keys.down, "DOWN"},            {keys.left, "LEFT"},
        {keys.right, "RIGHT"},       {keys.home, "HOME"},            {keys.end, "END"},
        {keys.pageUp, "PGUP"},       {keys.pageDown, "PGDN"},        {keys.insert, "INSERT"},
        {keys.del, "DELETE"},        {keys.numLock, "NUM-LOCK"},     {keys.scrollLock, "SCROLL-LOCK"},
        {keys.numpadMinus, "NUM-MINUS"}, {keys.numpadAdd, "NUM-ADD"}, {keys.numpadDecimal, "NUM-DECIMAL"},
        {keys.numpadEnter, "NUM-ENTER"}, {keys.numpadDivide, "NUM-DIVIDE"}, {keys.numpadMultiply, "*"},
        {keys.leftButton, "LEFT-BUTTON"}, {keys.rightButton, "RIGHT-BUTTON"}, {keys.middleButton, "MIDDLE-BUTTON"},
        {keys.wheelUp, "WHEEL-UP"},  {keys.wheelDown, "WHEEL-DOWN"},
    };
    // Both sides are C strings, so EXPECT_STREQ compares their characters; EXPECT_EQ would compare
    // two addresses.
    for (const auto& c : cases) EXPECT_STREQ(keyNameOf(c.code), c.name);
    for (int d = 0; d < 10; ++d) EXPECT_EQ(keyNameOf(keys.digits[d]), std::to_string(d));
    for (int l = 0; l < 26; ++l) EXPECT_EQ(keyNameOf(keys.letters[l]), std::string(1, static_cast<char>('A' + l)));
    // The array counts from 0 but the names from 1: function[0] is F1 and function[11] is F12.
    for (int f = 0; f < 12; ++f) EXPECT_EQ(keyNameOf(keys.function[f]), "F" + std::to_string(f + 1));
    // Number pad digits have codes apart from the digit row: numpad[7] reads NUM-7 where digits[7]
    // reads 7.
    for (int n = 0; n < 10; ++n) EXPECT_EQ(keyNameOf(keys.numpad[n]), "NUM-" + std::to_string(n));
    EXPECT_EQ(keys.none, 0);
}
